/*
 * Checks that each of the program's forms passes the shared keyboard-rule check: the main window,
 * the add form both empty and opened for edit, the query form and the day display, with no notice
 * raised and no program end.
 */
#include "AppFixture.h"
#include "KeyboardRuleCheck.h"

#include "app/AddForm.h"
#include "app/QueryForm.h"
#include "common/MessageTitles.h"

namespace qw {
namespace {

using ProgramForms = AppFixture;

TEST_F(ProgramForms, EveryFormFollowsTheKeyboardRule)
{
    ExpectKeyboardRule(&Main());
    {
        AddForm add(Main());
        ExpectKeyboardRule(&add);
    }
    {
        AddForm edit(Main());
        // Opening for edit fills the form with one event, so the rule is also checked on a filled
        // form.
        edit.OpenForEdit(QDate(2011, 1, 23), "9", "05", QStringLiteral("早会"));
        ExpectKeyboardRule(&edit);
    }
    {
        QueryForm query(&Main());
        ExpectKeyboardRule(&query);
    }
    ShowForm& display = Module1::DayDisplay();
    display.setWindowTitle(Module1::TodayCaption);
    display.SetText(QStringLiteral("(2011-1-23 9:05)早会\r\n\r\n"));
    ExpectKeyboardRule(&display);
    EXPECT_TRUE(BoxesWithTitle(NoticeTitle).isEmpty());
    EXPECT_EQ(programEnds, 0);
}

}  // namespace
}  // namespace qw
