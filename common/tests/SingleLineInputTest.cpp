/*
 * Tests the rules that keep user input on one line. FirstLineOf cuts a text at its first CR or LF.
 * KeepUserInputOnOneLine makes pastes into a form's line edits keep only that first line, while
 * text the form sets itself keeps its breaks. The OneLineForm fixture installs the rule once on a
 * dialog with a line edit and a date edit, and records every textChanged text so tests can check
 * that no signalled text ever holds a break. FirstLinePasteEdit applies the same cut to a plain
 * text edit.
 */
#include "common/SingleLineInput.h"

#include "UserPaste.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(SingleLineInput, FirstLineEndsAtCrOrLf)
{
    // Only CR and LF end a line. A leading break gives an empty first line, and U+2028 stays as
    // ordinary text.
    const struct {
        QString text;
        QString first;
    } cases[] = {
        {"", ""}, {"abc", "abc"}, {"a\r\nb", "a"}, {"a\nb", "a"}, {"a\rb", "a"}, {"ab\r\n", "ab"}, {"\nab", ""},
        {QStringLiteral("a\u2028b"), QStringLiteral("a\u2028b")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qw::FirstLineOf(c.text), c.first) << c.text.toStdString();
}

class OneLineForm : public ::testing::Test {
protected:
    OneLineForm()
    {
        // The date edit's validator is read before the rule is installed, so
        // DateBoxesKeepTheirOwnCheck can compare it afterwards.
        dateValidator = date->findChild<QLineEdit*>()->validator();
        qw::KeepUserInputOnOneLine(&form);
        // Each text the box signals is kept for the no-break check.
        QObject::connect(box, &QLineEdit::textChanged, [this](const QString& text) { signalled << text; });
    }

    QDialog form;
    QLineEdit* box = new QLineEdit(&form);
    QDateEdit* date = new QDateEdit(&form);
    QStringList signalled;
    const QValidator* dateValidator = nullptr;
};

TEST_F(OneLineForm, PasteKeepsTheTextBeforeTheFirstBreakWhereverItGoes)
{
    // The first line of the paste replaces the selection and the cursor lands after it. For
    // example, "xy" with the cursor at 1 and "a\nb" pasted gives "xay" with the cursor at 2. A
    // paste that starts with a break just deletes the selection.
    const struct {
        const char* before;
        int selectionStart;
        int selectionLength;  // 0: the cursor stands at selectionStart
        QString pasted;
        const char* after;
        int cursor;
    } cases[] = {
        {"", 0, 0, "a\r\nb", "a", 1},
        {"xy", 1, 0, "a\nb", "xay", 2},
        {"xy", 2, 0, "ab\r", "xyab", 4},
        {"xy", 0, 2, "\r\nb", "", 0},
        {"aa", 1, 0, "a\na", "aaa", 2},  // the pasted text begins like the old text goes on
        {"ab", 1, 1, "b\nc", "ab", 2},
        {"ab", 1, 0, "no break", "ano breakb", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        box->setText(QString::fromUtf8(c.before));
        if (c.selectionLength > 0)
            box->setSelection(c.selectionStart, c.selectionLength);
        else
            box->setCursorPosition(c.selectionStart);
        signalled.clear();
        PasteAsUser(box, c.pasted);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(box->cursorPosition(), c.cursor);
        // No signalled text may contain a break, so listeners never see the uncut paste.
        for (const QString& text : signalled)
            EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r')) << text.toStdString();
    }
}

TEST_F(OneLineForm, PasswordBoxesCutTheirPastesToo)
{
    // Password echo mode does not exempt a box from the cut.
    box->setEchoMode(QLineEdit::Password);
    PasteAsUser(box, "secret\r\n");
    EXPECT_EQ(box->text(), "secret");
}

TEST_F(OneLineForm, TextTheFormSetsKeepsItsBreaks)
{
    // setText keeps the break. Typing at the end, or pasting at the start, leaves that break in
    // place, and only the pasted part is cut.
    box->setText("picked\npath");
    EXPECT_EQ(box->text(), "picked\npath");
    box->end(false);
    QTest::keyClicks(box, "z");
    EXPECT_EQ(box->text(), "picked\npathz");
    box->home(false);
    PasteAsUser(box, "x\ny");
    EXPECT_EQ(box->text(), "xpicked\npathz");
}

TEST_F(OneLineForm, DateBoxesKeepTheirOwnCheck)
{
    // The rule must leave the validator of the date edit's inner line edit in place.
    EXPECT_EQ(date->findChild<QLineEdit*>()->validator(), dateValidator);
}

TEST(FirstLinePasteEdit, PasteKeepsTheFirstLineTypedTextStays)
{
    qw::FirstLinePasteEdit edit;
    edit.setPlainText("ab");
    edit.moveCursor(QTextCursor::End);
    // Pasting "c\r\nd" at the end keeps only "c", while setPlainText afterwards keeps its break.
    PasteAsUser(&edit, "c\r\nd");
    EXPECT_EQ(edit.toPlainText(), "abc");
    edit.setPlainText("set\nby the form");
    EXPECT_EQ(edit.toPlainText(), "set\nby the form");
}

}  // namespace
