/*
 * Drives the friend dialog through the menu commands in add mode and query mode. After each action
 * it checks the boxes, the button captions, the lookup state, the messages in boxes.shown and the
 * bytes of the store. Friend finds the dialog's six text boxes and three buttons by object name
 * each time the dialog turns modal. Each test compares the full list of messages only after the
 * dialog has closed.
 */
#include "FormTestSupport.h"
#include "KeyboardRuleCheck.h"
#include "UserPaste.h"

#include "app/contacts/AddPersonFrm.h"
#include "app/contacts/ContactRecord.h"
#include "app/contacts/ContactsCommands.h"
#include "common/MessageTitles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using qw::MessageBoxRecord;
using qw::MsgIcon;

namespace {

// The record a message box is expected to leave: its text, the notice title, its icon and a single
// OK button.
MessageBoxRecord Info(const QString& text) { return {text, qw::NoticeTitle, MsgIcon::Information, qw::MsgButtons::Ok}; }
MessageBoxRecord Critical(const QString& text) { return {text, qw::NoticeTitle, MsgIcon::Critical, qw::MsgButtons::Ok}; }

// The friend dialog's controls, found by name.
struct Friend {
    explicit Friend(QWidget* dialog)
        : form(qobject_cast<qw::AddPersonFrm*>(dialog))
    {
        // The boxes are named Text1 to Text6, so index i holds box i+1.
        for (int i = 0; i < 6; ++i)
            boxes[i] = Child<QLineEdit>(dialog, QStringLiteral("Text%1").arg(i + 1).toLatin1().constData());
        ok = Child<QPushButton>(dialog, "Command2");
        clear = Child<QPushButton>(dialog, "Command3");
        cancel = Child<QPushButton>(dialog, "Command1");
    }
    // Box numbers are 1-based like the control names: Type(1, ...) fills Text1.
    void Type(int box, const QString& text) { boxes[box - 1]->setText(text); }
    QStringList Texts() const
    {
        QStringList texts;
        for (QLineEdit* box : boxes)
            texts << box->text();
        return texts;
    }
    // Presses Return in the name box.
    void Enter() { QTest::keyClick(boxes[0], Qt::Key_Return); }

    qw::AddPersonFrm* form;
    QLineEdit* boxes[6];
    QPushButton* ok;
    QPushButton* clear;
    QPushButton* cancel;
};

// Formats a record with only the name, phone and mobile set, which is how the dialog saves a
// friend whose other boxes are empty.
QString Line(const QString& name, const QString& phone = {}, const QString& mobile = {})
{
    return qw::FormatContactRecord({name, phone, mobile, {}, {}, {}});
}

}  // namespace

class FriendDialog : public FormTest {
protected:
    // Opens the dialog as the menu command does and acts on it while it is open.
    void InAddMode(const std::function<void(Friend&)>& act)
    {
        // The action is registered before the command runs, because the command returns only after
        // the dialog closes.
        WhenModal([&](QWidget* dialog) {
            Friend f(dialog);
            act(f);
        });
        commands.AddPerson();
    }
    void InQueryMode(const std::function<void(Friend&)>& act)
    {
        WhenModal([&](QWidget* dialog) {
            Friend f(dialog);
            act(f);
        });
        commands.QueryPerson();
    }

    StandInMainForm mainForm;
    qw::ContactsCommands commands{&mainForm};
};

TEST_F(FriendDialog, AddSavesTheFriendAndEmptiesTheBoxes)
{
    bool opened = false;
    InAddMode([&](Friend& f) {
        opened = true;
        EXPECT_EQ(f.form->windowTitle(), QStringLiteral("添加朋友"));
        EXPECT_EQ(f.ok->text(), QStringLiteral("确 定"));
        // Both modes open in lookup state 2. A successful query moves it to 1 and clearing moves
        // it to 0.
        EXPECT_EQ(f.form->LookupState(), 2);
        f.Type(1, "张三");
        f.Type(3, "139");
        f.Enter();  // Enter runs nothing in add mode
        EXPECT_TRUE(boxes.shown.isEmpty());
        f.ok->click();
        // A saved friend empties all six boxes, ready for the next entry.
        EXPECT_EQ(f.Texts(), QStringList(6, QString()));
        EXPECT_EQ(f.ok->text(), QStringLiteral("确 定"));
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(boxes.shown, QList{Info("该朋友的联系方式已经成功保存！")});
    // The phone box was left empty, so the record carries an empty phone and 139 as the mobile,
    // and the store holds one CR LF after it.
    EXPECT_EQ(StoreBytes(), Gb(Line("张三", "", "139") + "\r\n"));
}

TEST_F(FriendDialog, PastedLineBreaksNeverSplitARecord)
{
    for (const PastedText& paste : PastedLineBreaks) {
        SCOPED_TRACE(paste.pasted.toStdString());
        // Each paste starts from no store, so the bytes compared hold only this record.
        QFile::remove(qw::ContactStorePath());
        InAddMode([&](Friend& f) {
            PasteAsUser(f.boxes[0], paste.pasted);
            f.Type(6, QStringLiteral("备注"));
            // With the cursor after the first character, the paste lands between the remark's two
            // characters.
            f.boxes[5]->setCursorPosition(1);
            PasteAsUser(f.boxes[5], paste.pasted);
            f.ok->click();
        });
        EXPECT_EQ(StoreBytes(), Gb(qw::FormatContactRecord({paste.kept, {}, {}, {}, {},
                                                            QStringLiteral("备") + paste.kept + QStringLiteral("注")}) +
                                   "\r\n"));
    }
}

TEST_F(FriendDialog, AddRefusesAnEmptyNameAndADuplicate)
{
    WriteStoreLines({Line("张三丰")});
    const QByteArray before = StoreBytes();
    InAddMode([&](Friend& f) {
        f.Type(2, "010");
        f.ok->click();
        // A click with an empty name returns focus to the name box.
        EXPECT_EQ(f.form->focusWidget(), f.boxes[0]);

        f.Type(1, "三丰");
        f.boxes[1]->setFocus();
        f.ok->click();
        // The stored name is 张三丰, yet the typed 三丰 is refused as a duplicate. The whole name is
        // selected, and focus moves back from box 2.
        EXPECT_EQ(f.form->focusWidget(), f.boxes[0]);
        EXPECT_EQ(f.boxes[0]->selectedText(), QStringLiteral("三丰"));
        EXPECT_EQ(f.boxes[0]->selectionStart(), 0);
        EXPECT_EQ(f.Texts()[1], QStringLiteral("010"));  // the boxes keep what was typed
    });
    EXPECT_EQ(boxes.shown, (QList{Critical("姓名不能为空值，请添入！"), Critical("该联系人已经存在，不能重复！")}));
    // Neither refused click changed the store.
    EXPECT_EQ(StoreBytes(), before);
}

TEST_F(FriendDialog, QueryLoadsLocksAndTurnsIntoModify)
{
    // Two names start with 张, after 李四. A query by 张 loads 张三, the first line that holds the key.
    WriteStoreLines({Line("李四", "1"), Line("张三", "2"), Line("张四", "3")});
    InQueryMode([&](Friend& f) {
        EXPECT_EQ(f.form->windowTitle(), QStringLiteral("查询朋友"));
        EXPECT_EQ(f.ok->text(), QStringLiteral("查 询"));
        EXPECT_EQ(f.form->LookupState(), 2);

        f.Type(1, "张");
        f.Enter();
        // Only the first match is loaded, and the name box becomes read-only.
        EXPECT_EQ(f.Texts(), (QStringList{"张三", "2", "", "", "", ""}));
        EXPECT_EQ(f.form->LookupState(), 1);
        EXPECT_TRUE(f.boxes[0]->isReadOnly());
        EXPECT_EQ(f.ok->text(), QStringLiteral("查 询"));

        f.Type(3, "139");
        // Editing box 3 after a query turns the button into modify.
        EXPECT_EQ(f.ok->text(), QStringLiteral("修 改"));
        f.Enter();  // Enter no longer queries
        EXPECT_TRUE(boxes.shown.isEmpty());

        f.ok->click();  // modify, then query by the last non-empty box
        EXPECT_EQ(f.Texts(), (QStringList{"张三", "2", "139", "", "", ""}));
        EXPECT_EQ(f.ok->text(), QStringLiteral("修 改"));

        f.clear->click();
        EXPECT_EQ(f.Texts(), QStringList(6, QString()));
        EXPECT_EQ(f.form->LookupState(), 0);
        EXPECT_FALSE(f.boxes[0]->isReadOnly());
        EXPECT_EQ(f.ok->text(), QStringLiteral("查 询"));
    });
    EXPECT_EQ(boxes.shown, QList{Info("该朋友的联系方式已经成功修改并保存！")});
    // The rewritten store lists the three records in the reverse of their written order, with 张三's
    // mobile changed, and ends with an empty line.
    EXPECT_EQ(StoreBytes(),
              Gb(Line("张四", "3") + "\r\n" + Line("张三", "2", "139") + "\r\n" + Line("李四", "1") + "\r\n\r\n"));
}

TEST_F(FriendDialog, QueryMessages)
{
    InQueryMode([&](Friend& f) {
        f.ok->click();  // no key
        f.Type(1, "王");
        f.Type(6, "同学");
        f.ok->click();  // no store
        WriteStoreLines({Line("王五")});
        f.ok->click();  // " 备注：同学" is nowhere
        EXPECT_EQ(f.Texts(), (QStringList{"王", "", "", "", "", "同学"}));
        EXPECT_EQ(f.form->LookupState(), 2);
        // With an unusable store, the next query gives the critical error message instead of the
        // no-match message.
        MakeStoreUnusable();
        f.ok->click();
    });
    EXPECT_EQ(boxes.shown, (QList{Info("查询条件不能全为空，请输入查询条件！"), Info("目前还不存在满足条件的记录！"),
                                  Info("目前还不存在满足条件的记录！"), Critical("系统出错，请与开发者联系！")}));
}

TEST_F(FriendDialog, ModifyOfAVanishedStoreCreatesNothing)
{
    WriteStoreLines({Line("王五")});
    InQueryMode([&](Friend& f) {
        f.Type(1, "王五");
        f.Enter();
        f.Type(2, "8");
        QFile::remove(qw::ContactStorePath());
        // The store vanishes between the query and the modify. This is reported as no matching
        // record, and the typed value stays in its box.
        f.ok->click();
        EXPECT_EQ(f.Texts()[1], QStringLiteral("8"));
    });
    EXPECT_EQ(boxes.shown, QList{Info("目前还不存在满足条件的记录！")});
    EXPECT_FALSE(StoreExists());
}

TEST_F(FriendDialog, StoreErrorsOfTheAddAreReported)
{
    MakeStoreUnusable();
    InAddMode([&](Friend& f) {
        f.Type(1, "甲");
        f.ok->click();
        EXPECT_EQ(f.Texts()[0], QStringLiteral("甲"));
    });
    EXPECT_EQ(boxes.shown, QList{Critical("系统出错，请与开发者联系！")});
}

TEST_F(FriendDialog, EachOpeningStartsFromTheDesignedState)
{
    WriteStoreLines({Line("王五")});
    InQueryMode([&](Friend& f) {
        f.Type(1, "王五");
        f.Enter();
        f.Type(2, "8");
        // Cancelling in the middle of a modify must not carry the boxes, the lock or the caption
        // into the next opening.
        f.cancel->click();
    });
    InAddMode([&](Friend& f) {
        EXPECT_EQ(f.Texts(), QStringList(6, QString()));
        EXPECT_FALSE(f.boxes[0]->isReadOnly());
        EXPECT_EQ(f.ok->text(), QStringLiteral("确 定"));
        EXPECT_EQ(f.form->LookupState(), 2);
    });
}

TEST_F(FriendDialog, KeyboardRuleHoldsInBothModes)
{
    // Enter in the name box is the query's own key, and only in query mode.
    InAddMode([&](Friend& f) { ExpectKeyboardRule(f.form); });
    InQueryMode([&](Friend& f) { ExpectKeyboardRule(f.form, {"Text1"}); });
    EXPECT_TRUE(boxes.shown.isEmpty());
}
