/*
 * Drives Close_Form and ClassPCClose through their widgets by object name. The tests check that
 * confirming builds the expected line, that empty or out-of-range time boxes are refused with the
 * expected messages, that window switches skip the range check and that the keyboard rule holds.
 * Message boxes are scripted, and the component's modal dialog is worked from a zero-delay timer.
 */
#include "shutdown/ClassPCClose.h"
#include "shutdown/Close_Form.h"

#include "KeyboardRuleCheck.h"
#include "common/MessageBoxService.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A fixed day passed as the date source keeps the expected lines independent of the clock.
const QDate kDay(2009, 6, 18);

class CloseFormTest : public ::testing::Test {
protected:
    void SetUp() override { qw::SetMessageBoxService(&boxes); }
    void TearDown() override { qw::SetMessageBoxService(nullptr); }

    static QLineEdit* box(QWidget* form, const char* name) { return form->findChild<QLineEdit*>(name); }
    static void click(QWidget* form, const char* name) { form->findChild<QPushButton*>(name)->click(); }
    // Sends a focus-out with the default reason, Qt::OtherFocusReason, which the form counts as
    // leaving the box.
    static void leave(QLineEdit* edit)
    {
        QFocusEvent focusOut(QEvent::FocusOut);
        QApplication::sendEvent(edit, &focusOut);
    }

    qw::ScriptedMessageBoxes boxes;
};

TEST_F(CloseFormTest, ConfirmBuildsTodaysLineFromTheTextsAsTyped)
{
    struct Case {
        const char* hour;
        const char* minute;
        const char* option;  // null: leave the default
        QString line;
    };
    // The date has no zero padding, while the times keep the text as typed, so "07" stays "07" and
    // "7" stays "7"; with no option set, Option2's caption is used.
    const Case cases[] = {
        {"22", "30", nullptr, QStringLiteral("(2009-6-18 22:30)重启计算机")},
        {"7", "5", nullptr, QStringLiteral("(2009-6-18 7:5)重启计算机")},
        {"07", "05", "Option3", QStringLiteral("(2009-6-18 07:05)关闭计算机")},
        {"0", "30", "Option1", QStringLiteral("(2009-6-18 0:30)注销当前用户")},
        {"23", "59", "Option4", QStringLiteral("(2009-6-18 23:59)休眠计算机")},
    };
    for (const Case& c : cases) {
        // A new form for each case, so no text or option carries over.
        qw::Close_Form form(nullptr, [] { return kDay; });
        box(&form, "JobTime1")->setText(c.hour);
        box(&form, "JobTime2")->setText(c.minute);
        if (c.option)
            form.findChild<QRadioButton*>(c.option)->setChecked(true);
        click(&form, "Comm_ok");
        EXPECT_EQ(form.PlanLine(), c.line);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(CloseFormTest, FreshDialogHasEmptyBoxesAndRestartSelected)
{
    qw::Close_Form form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("定时关机"));
    EXPECT_TRUE(box(&form, "JobTime1")->text().isEmpty());
    EXPECT_TRUE(form.findChild<QRadioButton*>("Option2")->isChecked());
    EXPECT_EQ(form.findChild<QPushButton*>("Com_Cancel")->text(), QStringLiteral("取  消"));
    EXPECT_EQ(form.findChild<QPushButton*>("Comm_ok")->text(), QStringLiteral("确  定"));
}

TEST_F(CloseFormTest, KeyboardRuleHolds)
{
    qw::Close_Form form;
    ExpectKeyboardRule(&form);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(CloseFormTest, EmptyHourIsReportedBeforeEmptyMinuteAndTheDialogStays)
{
    qw::Close_Form form(nullptr, [] { return kDay; });
    // With both boxes empty only the hour message appears; the second click, with an hour, then
    // reports the minute.
    click(&form, "Comm_ok");
    box(&form, "JobTime1")->setText("8");
    click(&form, "Comm_ok");
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0], (qw::MessageBoxRecord{QStringLiteral("时间之小时设置不能为空值，请添入！"),
                                                    QStringLiteral("Quenwick提示"), qw::MsgIcon::Critical,
                                                    qw::MsgButtons::Ok}));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("时间之分钟设置不能为空值，请添入！"));
    EXPECT_TRUE(form.PlanLine().isEmpty());
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(CloseFormTest, LeavingATimeBoxRefusesOutOfRangeValues)
{
    qw::Close_Form form;
    QLineEdit* minute = box(&form, "JobTime2");
    minute->setText("60");
    // "60" is over the minute bound, so the box is cleared and one message is shown.
    leave(minute);
    EXPECT_TRUE(minute->text().isEmpty());
    QLineEdit* hour = box(&form, "JobTime1");
    hour->setText("24");
    leave(hour);
    // "23" is in range, so leaving again adds no message and keeps the text.
    hour->setText("23");
    leave(hour);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("时间之分钟应该为0-59的数值，请重新设置"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("时间之小时应该为0-23的数值，请重新设置"));
    EXPECT_EQ(hour->text(), "23");
}

TEST_F(CloseFormTest, SwitchingWindowsIsNoLeavingOfATimeBox)
{
    // Another window taking the activation (a message box, another program,
    // the dialog closing) must not run the check on a half-typed value.
    for (const Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        qw::Close_Form form;
        QLineEdit* hour = box(&form, "JobTime1");
        hour->setText("99");
        // These two reasons mark a window change, so "99" must survive without a message.
        QFocusEvent focusOut(QEvent::FocusOut, reason);
        QApplication::sendEvent(hour, &focusOut);
        EXPECT_EQ(hour->text(), "99") << reason;
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Acts on the modal dialog once PCCloseShow has opened it.
void whenDialogOpens(const std::function<void(QWidget*)>& act)
{
    // The zero-delay timer fires once exec's event loop runs, so activeModalWidget is the dialog
    // that PCCloseShow opened.
    QTimer::singleShot(0, [act] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
    });
}

TEST_F(CloseFormTest, CurContentHoldsOnlyTheLineOfTheLatestCall)
{
    qw::ClassPCClose component;
    EXPECT_TRUE(component.CurContent().isEmpty());

    whenDialogOpens([](QWidget* dialog) {
        box(dialog, "JobTime1")->setText("0");
        box(dialog, "JobTime2")->setText("30");
        click(dialog, "Comm_ok");
    });
    // PCCloseShow returns an empty Variant; the line reaches the caller only through CurContent.
    EXPECT_TRUE(component.PCCloseShow().isEmpty());
    // The component uses the real clock, so the expected date is built from it in the same
    // yyyy-M-d form.
    const QString today = QDate::currentDate().toString("yyyy-M-d");
    EXPECT_EQ(component.CurContent(), "(" + today + QStringLiteral(" 0:30)重启计算机"));

    whenDialogOpens([](QWidget* dialog) {
        box(dialog, "JobTime1")->setText("9");
        // Cancel after typing an hour: PCCloseShow clears the previous line first, so CurContent
        // ends up empty.
        click(dialog, "Com_Cancel");
    });
    component.PCCloseShow();
    EXPECT_TRUE(component.CurContent().isEmpty());

    // Closing the window rejects the dialog just as cancel does.
    whenDialogOpens([](QWidget* dialog) { dialog->close(); });
    component.PCCloseShow();
    EXPECT_TRUE(component.CurContent().isEmpty());
}

}  // namespace
