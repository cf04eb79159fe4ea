/*
 * Drives the add and edit dialog AddForm and the main window's edit and delete commands through
 * AppFixture, with scripted message boxes and a clock fixed on 2011-1-23. Some tests build an
 * AddForm directly on the main window and call ComAddClick. Others trigger the main window's
 * actions and act on the modal dialog through Edit, which queues the callback before the trigger.
 * Every check compares the list widgets, the store's exact bytes and the recorded boxes, so line
 * order and CR LF endings matter.
 */
#include "AppFixture.h"
#include "UserPaste.h"

#include "app/AddForm.h"
#include "common/MessageTitles.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace qw {
namespace {

class AddFormTest : public AppFixture {
protected:
    // Loads the main window with the store as it is now.
    void Load()
    {
        // Main() runs before the clear, so any box recorded while the main window loads is dropped
        // and later counts cover only the test's own steps.
        Main();
        boxes.shown.clear();
    }

    struct Fields {
        QDateEdit* date;
        QLineEdit* hour;
        QLineEdit* minute;
        QPlainTextEdit* text;
        QPushButton* add;
        QPushButton* cancel;
        QLabel* warning;
    };
    // Looks the controls up by object name; Find records a failure and yields null for any name
    // that is missing.
    Fields FieldsOf(QWidget* form)
    {
        return {Find<QDateEdit>(form, "MyDTPicker"),  Find<QLineEdit>(form, "JobTime1"),
                Find<QLineEdit>(form, "JobTime2"),    Find<QPlainTextEdit>(form, "MyJob"),
                Find<QPushButton>(form, "Com_add"),   Find<QPushButton>(form, "Com_Cancel"),
                Find<QLabel>(form, "Label4")};
    }
    static void Fill(const Fields& f, const QDate& date, const QString& hour, const QString& minute,
                     const QString& text)
    {
        f.date->setDate(date);
        f.hour->setText(hour);
        f.minute->setText(minute);
        f.text->setPlainText(text);
    }
    // Sends the focus-out event directly, so the box's check on leaving runs without a shown
    // window or a real change of focus.
    static void LeaveBox(QLineEdit* box)
    {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &leave);
    }
    // Keeps only the notice-titled texts, in the order shown; BoxesWithTitle has already left out
    // the component-creation messages.
    QStringList NoticeTexts() const
    {
        QStringList texts;
        for (const MessageBoxRecord& box : BoxesWithTitle(NoticeTitle))
            texts.append(box.text);
        return texts;
    }
    // Opens the selected entry with the edit command and acts on the dialog.
    void Edit(std::function<void(AddForm*, const Fields&)> act)
    {
        // The callback is queued before the action runs, so it fires inside the dialog's modal
        // loop; a dialog still visible after act is rejected so that trigger can return.
        WhenModal([this, act](QWidget* modal) {
            auto* form = qobject_cast<AddForm*>(modal);
            ASSERT_NE(form, nullptr);
            act(form, FieldsOf(form));
            if (form->isVisible())
                form->reject();
        });
        Find<QAction>(&Main(), "EditEvent")->trigger();
    }
};

TEST_F(AddFormTest, OpensInAddModeOnTodayCentredOnTheMainWindow)
{
    Load();
    AddForm form(Main());
    const Fields f = FieldsOf(&form);
    EXPECT_EQ(form.windowTitle(), "添加计划事件");
    EXPECT_EQ(f.add->text(), "添 加");
    EXPECT_EQ(f.cancel->text(), "关 闭");
    EXPECT_TRUE(f.add->isEnabled());
    EXPECT_FALSE(form.IsEditMode());
    // The date comes from the fixture's clock, 2011-1-23 10:00:30, not from the real day.
    EXPECT_EQ(f.date->date(), QDate(2011, 1, 23));
    EXPECT_EQ(f.warning->text(), "注意：事件内容不能回车！");
}

TEST_F(AddFormTest, EmptyFieldsAreReportedTextFirstThenHourThenMinute)
{
    Load();
    struct Row {
        const char* hour;
        const char* minute;
        const char* text;
        const char* message;
        const char* focus;
    };
    // Text is checked first, so the first row reports the text even though all three fields are
    // empty; text of two spaces passes as filled, while a lone newline counts as empty, as rows
    // two and four show.
    const Row rows[] = {
        {"", "", "", "计划事件不能为空值，请添入！", "MyJob"},
        {"", "", "  ", "时间之小时设置不能为空值，请添入！", "JobTime1"},
        {"8", "", "读书", "时间之分钟设置不能为空值，请添入！", "JobTime2"},
        {"8", "5", "\n", "计划事件不能为空值，请添入！", "MyJob"},
    };
    for (const Row& row : rows) {
        AddForm form(Main());
        form.show();
        const Fields f = FieldsOf(&form);
        Fill(f, QDate(2011, 1, 23), row.hour, row.minute, row.text);
        boxes.shown.clear();
        form.ComAddClick();
        ASSERT_EQ(boxes.shown.size(), 1) << row.message;
        EXPECT_EQ(boxes.shown[0], (MessageBoxRecord{row.message, NoticeTitle, MsgIcon::Critical, MsgButtons::Ok}));
        // Each message also moves the focus to the box at fault, named here by its object name.
        EXPECT_EQ(form.focusWidget() ? form.focusWidget()->objectName() : QString(), row.focus);
    }
    EXPECT_TRUE(Planned().isEmpty());
    // No row saves, so the store is never created and StoreBytes gives its "<missing>" marker.
    EXPECT_EQ(StoreBytes(), "<missing>");
}

TEST_F(AddFormTest, HourAndMinuteBoxesAreTestedWhenLeft)
{
    Load();
    struct Row {
        const char* box;
        const char* typed;
        bool accepted;
    };
    // Only plain ASCII digits in range pass: leading zeros as in "007" are fine, while a space, a
    // decimal point, a sign or a full-width digit is refused, and an empty box is not checked.
    const Row rows[] = {
        {"JobTime1", "24", false}, {"JobTime1", "23", true},  {"JobTime2", "60", false}, {"JobTime2", "59", true},
        {"JobTime1", "007", true}, {"JobTime1", " 7", false}, {"JobTime1", "7.5", false}, {"JobTime2", "-1", false},
        {"JobTime1", "７", false}, {"JobTime2", "", true},
    };
    // One form serves every row; a refused value is cleared from its box, so each row sets its own
    // text first.
    AddForm form(Main());
    for (const Row& row : rows) {
        QLineEdit* box = Find<QLineEdit>(&form, row.box);
        box->setText(QString::fromUtf8(row.typed));
        boxes.shown.clear();
        LeaveBox(box);
        if (row.accepted) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << row.typed;
            EXPECT_EQ(box->text(), QString::fromUtf8(row.typed));
        } else {
            ASSERT_EQ(boxes.shown.size(), 1) << row.typed;
            const bool hour = QByteArray(row.box) == "JobTime1";
            EXPECT_EQ(boxes.shown[0].text, hour ? "时间之小时应该为0-23的数值，请重新设置"
                                                : "时间之分钟应该为0-59的数值，请重新设置");
            EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Critical);
            EXPECT_TRUE(box->text().isEmpty());
        }
    }
}

TEST_F(AddFormTest, AddWritesTheStoreWithOldLinesReversedAndTheNewLineLast)
{
    WriteStore({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"});
    Load();
    AddForm form(Main());
    const Fields f = FieldsOf(&form);

    // The old store A, B is written back reversed as B, A with C last; the second add reverses B,
    // A, C into C, A, B and puts D last, while the list keeps plain append order.
    Fill(f, QDate(2011, 1, 25), "7", "05", "C");
    form.ComAddClick();
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 9:00)B", "(2011-1-24 8:00)A", "(2011-1-25 7:05)C"}));
    EXPECT_EQ(NoticeTexts(), QStringList({"您的事件已经成功保存！"}));
    EXPECT_EQ(BoxesWithTitle(NoticeTitle)[0].icon, MsgIcon::Information);
    // A successful add disables Add until the text changes again.
    EXPECT_FALSE(f.add->isEnabled());
    EXPECT_TRUE(form.isVisibleTo(nullptr) || !form.isVisible());

    f.text->setPlainText("D");
    EXPECT_TRUE(f.add->isEnabled());
    form.ComAddClick();
    EXPECT_EQ(StoreBytes(),
              CrLf({"(2011-1-25 7:05)C", "(2011-1-24 8:00)A", "(2011-1-24 9:00)B", "(2011-1-25 7:05)D"}));
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B", "(2011-1-25 7:05)C",
                                      "(2011-1-25 7:05)D"}));
}

TEST_F(AddFormTest, FirstAddCreatesTheStoreAndAnEndingEmptyLineMovesToTheFront)
{
    Load();
    AddForm form(Main());
    const Fields f = FieldsOf(&form);
    // Hour and minute go into the line as typed, giving "08:5" without padding.
    Fill(f, QDate(2011, 2, 3), "08", "5", "看牙");
    form.ComAddClick();
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-2-3 08:5)看牙"}));

    // The reversal treats the empty last line as a line of its own, so it moves to the front.
    WriteStore({"(2011-2-3 08:5)看牙", ""});
    f.text->setPlainText("洗车");
    form.ComAddClick();
    EXPECT_EQ(StoreBytes(), CrLf({"", "(2011-2-3 08:5)看牙", "(2011-2-3 08:5)洗车"}));
}

TEST_F(AddFormTest, DuplicateTestSearchesTheStoreOnly)
{
    WriteStore({"(2011-1-24 8:00)开会讨论", "(2011-1-24 9:00)已删除但仍在文件中"});
    Load();
    // The deleted line stays in the file and the list-only line is never written, so the duplicate
    // check, which reads the store, sees only the file's two lines.
    Main().RemoveFirstEvent("(2011-1-24 9:00)已删除但仍在文件中");
    Main().AppendEvent("(2011-1-24 10:00)只在列表中");
    struct Row {
        const char* hour;
        const char* minute;
        const char* text;
        bool refused;
    };
    const Row rows[] = {
        {"8", "00", "开会讨论", true},          // the same line
        {"8", "00", "开会", true},              // the beginning of a stored line
        {"9", "00", "已删除但仍在文件中", true},  // deleted in this run, still stored
        {"10", "00", "只在列表中", false},       // only in the list
        {"08", "00", "开会讨论", false},         // another line: 08 is not 8
    };
    for (const Row& row : rows) {
        // Written again before each row because every accepted add rewrites the store.
        WriteStore({"(2011-1-24 8:00)开会讨论", "(2011-1-24 9:00)已删除但仍在文件中"});
        AddForm form(Main());
        const Fields f = FieldsOf(&form);
        Fill(f, QDate(2011, 1, 24), row.hour, row.minute, QString::fromUtf8(row.text));
        boxes.shown.clear();
        // A refused add leaves the list as it was and keeps Add enabled; an accepted add appends
        // exactly one entry.
        const int before = Main().EventCount();
        form.ComAddClick();
        if (row.refused) {
            EXPECT_EQ(NoticeTexts(), QStringList({"该事件已经在计划事件列表中存在，事件不能重复！"})) << row.text;
            EXPECT_EQ(Main().EventCount(), before);
            EXPECT_TRUE(f.add->isEnabled());
        } else {
            EXPECT_EQ(NoticeTexts(), QStringList({"您的事件已经成功保存！"})) << row.text;
            EXPECT_EQ(Main().EventCount(), before + 1);
        }
    }
}

TEST_F(AddFormTest, FailedSaveKeepsTheLineInTheListAndTheDialogReady)
{
    WriteStore({"(2011-1-24 8:00)A"});
    Load();
    AddForm form(Main());
    const Fields f = FieldsOf(&form);
    Fill(f, QDate(2011, 1, 24), "9", "30", "B");
    // Only the next store write fails.
    InjectWriteFailures(1);
    form.ComAddClick();
    EXPECT_EQ(NoticeTexts(), QStringList({"系统故障，您的事件未能成功保存！"}));
    EXPECT_EQ(BoxesWithTitle(NoticeTitle)[0].icon, MsgIcon::Critical);
    // The list already holds B after the failed save while the file keeps only A, so the two
    // differ until a later write succeeds.
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 8:00)A", "(2011-1-24 9:30)B"}));
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 8:00)A"}));
    EXPECT_TRUE(f.add->isEnabled());
}

TEST_F(AddFormTest, LineBreaksNeverReachTheLine)
{
    Load();
    AddForm form(Main());
    form.show();
    const Fields f = FieldsOf(&form);
    f.text->setFocus();
    QTest::keyClicks(f.text, "abc");
    // A Return typed into the text is swallowed and instead turns the warning label bold red.
    QTest::keyClick(f.text, Qt::Key_Return);
    EXPECT_EQ(f.text->toPlainText(), "abc");
    EXPECT_EQ(f.warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(f.warning->font().bold());

    // A lone LF and a CR LF are both removed outright, joining the three parts with no separator.
    Fill(f, QDate(2011, 1, 24), "9", "30", "第一行\n第二行\r\n第三行");
    form.ComAddClick();
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 9:30)第一行第二行第三行"}));
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 9:30)第一行第二行第三行"}));
}

TEST_F(AddFormTest, PastesKeepTheirFirstLine)
{
    Load();
    AddForm form(Main());
    form.show();
    const Fields f = FieldsOf(&form);
    f.date->setDate(QDate(2011, 1, 24));
    // Each paste keeps only what precedes its first line break: "9\r\n" gives 9, "30\n15" gives
    // 30, and the text paste adds only its first line after the typed "abc".
    PasteAsUser(f.hour, "9\r\n");
    PasteAsUser(f.minute, "30\n15");
    QTest::keyClicks(f.text, "abc");
    PasteAsUser(f.text, QStringLiteral("复制的\r\n第二行"));
    EXPECT_EQ(f.text->toPlainText(), QStringLiteral("abc复制的"));
    form.ComAddClick();
    EXPECT_EQ(Planned(), QStringList({QStringLiteral("(2011-1-24 9:30)abc复制的")}));
}

TEST_F(AddFormTest, ForeignStoreLinesSurviveAnAddByteForByte)
{
    // Edited by another program: a lone LF inside a line, bytes that are no
    // character of the code page, and a CR LF at the end.
    const QByteArray foreign = QByteArrayLiteral("(2011-1-24 8:00)\xff\x81odd\r\n(2011-1-24 9:00)a\nb\r\n");
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    Load();
    AddForm form(Main());
    const Fields f = FieldsOf(&form);
    Fill(f, QDate(2011, 1, 25), "7", "05", "C");
    form.ComAddClick();
    // The add reverses whole stored lines byte for byte: the line with a lone LF stays one line
    // because only CR LF ends a line, and the first line's bytes come through unchanged.
    EXPECT_EQ(StoreBytes(), QByteArrayLiteral("(2011-1-24 9:00)a\nb\r\n(2011-1-24 8:00)\xff\x81odd\r\n") +
                                CrLf({"(2011-1-25 7:05)C"}));

    // The rewrite from the list at exit keeps them too.
    Find<QAction>(&Main(), "MyExit")->trigger();
    // The exit rewrite writes the list in its own order, so the foreign lines return to their
    // first order, followed by C and then an empty line.
    EXPECT_EQ(StoreBytes(), foreign + CrLf({"(2011-1-25 7:05)C", ""}));
}

TEST_F(AddFormTest, EditReplacesTheLineInTheListOnly)
{
    WriteStore({"(2009-4-30 08:05)旧事 (含:冒号)", "(2011-1-24 9:00)B"});
    Load();
    const QByteArray stored = StoreBytes();
    now = QDateTime(QDate(2011, 1, 31), QTime(10, 0, 30));
    // The dialog splits the selected line into the date, hour "08", minute "05" and the text after
    // the closing parenthesis, with its colon and brackets kept.
    Select(0);

    Edit([](AddForm* form, const Fields& f) {
        EXPECT_TRUE(form->IsEditMode());
        EXPECT_EQ(form->windowTitle(), "修改计划事件");
        EXPECT_EQ(f.cancel->text(), "放 弃");
        EXPECT_FALSE(f.add->isEnabled());
        EXPECT_EQ(f.date->date(), QDate(2009, 4, 30));
        EXPECT_EQ(f.hour->text(), "08");
        EXPECT_EQ(f.minute->text(), "05");
        EXPECT_EQ(f.text->toPlainText(), "旧事 (含:冒号)");
        f.text->setPlainText("新事");
        EXPECT_TRUE(f.add->isEnabled());
        f.add->click();
        EXPECT_FALSE(form->isVisible());
    });

    // The edited line leaves its place and is appended after B; Module1::EditingLine still holds
    // the old line, and the store bytes are untouched.
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 9:00)B", "(2009-4-30 08:05)新事"}));
    EXPECT_EQ(Module1::EditingLine, "(2009-4-30 08:05)旧事 (含:冒号)");
    EXPECT_EQ(StoreBytes(), stored);
}

TEST_F(AddFormTest, EditWithoutARealChangeMovesTheLineToTheEnd)
{
    WriteStore({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"});
    Load();
    Select(0);
    Edit([](AddForm*, const Fields& f) {
        // Changing the minute and setting it back enables Add although the built line is
        // unchanged; the click still removes the entry and appends it at the end.
        f.minute->setText("01");
        f.minute->setText("00");
        f.add->click();
    });
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 9:00)B", "(2011-1-24 8:00)A"}));
}

TEST_F(AddFormTest, EditCancelledChangesNothing)
{
    WriteStore({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"});
    Load();
    Select(1);
    Edit([](AddForm*, const Fields& f) {
        f.text->setPlainText("C");
        // Cancel discards the edited text, leaving both entries where they were.
        f.cancel->click();
    });
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"}));
}

TEST_F(AddFormTest, EditOpensNothingWithoutASelectionOrForAMalformedLine)
{
    WriteStore({"没有日期的一行", "(2011-1-24 8:00)A"});
    Load();
    bool opened = false;
    // The zero timer fires when events are next processed, inside a modal loop if Edit opened a
    // dialog, otherwise at processEvents below; a modal widget found there means a dialog was
    // opened.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    Find<QAction>(&Main(), "EditEvent")->trigger();  // nothing selected
    Select(0);
    // This line has no date in parentheses, so Edit opens nothing for it either.
    Find<QAction>(&Main(), "EditEvent")->trigger();  // malformed
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(Planned(), QStringList({"没有日期的一行", "(2011-1-24 8:00)A"}));
}

TEST_F(AddFormTest, DeleteAsksAndRemovesTheSelectedEntryFromTheListOnly)
{
    WriteStore({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"});
    Load();
    QAction* del = Find<QAction>(&Main(), "DelEvent");
    const MessageBoxRecord question{"确实要删除该计划事件么？", NoticeTitle, MsgIcon::None, MsgButtons::YesNo};

    // The question appears even with no selection, but it removes nothing.
    del->trigger();  // nothing selected: asks, removes nothing
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0], question);
    EXPECT_EQ(Main().EventCount(), 2);

    Select(1);
    boxes.answers.enqueue(MsgAnswer::No);
    del->trigger();
    EXPECT_EQ(Main().EventCount(), 2);

    // With the answer queue empty, the question is taken as confirmed, as the removal of B shows;
    // the store still holds both lines.
    del->trigger();
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 8:00)A"}));
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 8:00)A", "(2011-1-24 9:00)B"}));
}

TEST_F(AddFormTest, RemovedEntryTakesItsSelectionAlong)
{
    // Delete and edit must never fall on a neighbour the user did not pick.
    WriteStore({"(2011-1-23 10:00)到点", "(2011-1-24 8:00)A", "(2011-1-24 9:00)B", "(2011-1-24 10:00)C"});
    // At 9:59:30 the first entry is still pending; the clock later moves to 10:00 so that the tick
    // moves the entry to the due list.
    now = QDateTime(QDate(2011, 1, 23), QTime(9, 59, 30));
    Load();
    QAction* del = Find<QAction>(&Main(), "DelEvent");

    Select(1);
    del->trigger();
    // Deleting clears the selection rather than moving it to the next row, so the second delete
    // removes nothing.
    EXPECT_EQ(Main().SelectedEvent(), -1);
    del->trigger();
    EXPECT_EQ(Planned(), QStringList({"(2011-1-23 10:00)到点", "(2011-1-24 9:00)B", "(2011-1-24 10:00)C"}));

    Select(0);
    now = QDateTime(QDate(2011, 1, 23), QTime(10, 0, 0));
    Main().Timer1Tick();  // the reminder moves the selected entry away
    EXPECT_EQ(Due(), QStringList({"(2011-1-23 10:00)到点"}));
    // The tick clears the selection along with the entry it moves, so the delete that follows
    // leaves B and C in place.
    EXPECT_EQ(Main().SelectedEvent(), -1);
    del->trigger();
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 9:00)B", "(2011-1-24 10:00)C"}));
}

TEST_F(AddFormTest, EnterThatDismissesAMessageIsNotTypedIntoTheText)
{
    Load();
    SetMessageBoxService(nullptr);  // the real boxes, dismissed with the keyboard
    AddForm form(Main());
    form.show();
    QApplication::setActiveWindow(&form);
    const Fields f = FieldsOf(&form);
    const QColor designed = f.warning->palette().color(QPalette::WindowText);

    // The real box is dismissed by a key press alone, and the matching release is then sent to the
    // text box, which holds the focus once the box closes.
    WhenModal([](QWidget* message) { QTest::keyPress(message, Qt::Key_Return); });
    form.ComAddClick();  // "计划事件不能为空值，请添入！", then the focus goes to MyJob
    QTest::keyRelease(f.text, Qt::Key_Return);
    // A release with no press of its own in the text box leaves the label in its designed colour
    // and weight.
    EXPECT_FALSE(f.warning->font().bold());
    EXPECT_EQ(f.warning->palette().color(QPalette::WindowText), designed);

    // Enter typed into MyJob itself marks the warning.
    QTest::keyClick(f.text, Qt::Key_Return);
    EXPECT_TRUE(f.warning->font().bold());
    EXPECT_EQ(f.warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

}  // namespace
}  // namespace qw
