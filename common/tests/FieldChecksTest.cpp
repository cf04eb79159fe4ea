/*
 * Tests the shared field checks: time fields that accept only ASCII digits up to a bound, the
 * refusal path that shows a message through a scripted message-box service, password length and
 * comparison verdicts, hash masking with select-all, and the splitting of file filter texts
 * together with a scripted file-dialog service. Each test that installs a scripted service sets
 * the service back to null at its end, so later tests do not find the recording service still in
 * place.
 */
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PasswordEntry.h"
#include "common/TimeField.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(TimeField, AcceptsOnlyAsciiDigitsWithinTheBound)
{
    struct Case {
        QString text;
        int bound;
        bool accepted;
    };
    // An empty text is accepted and leading zeros are fine ("007" against 23). Blanks, signs,
    // decimal points, full-width digits and non-ASCII numerals are refused. The twenty-digit text
    // is refused too, so a number too large for an int still counts as out of bounds.
    const Case cases[] = {
        {"24", 23, false}, {"23", 23, true},  {"60", 59, false},     {"59", 59, true},
        {"007", 23, true}, {" 7", 23, false}, {"7.5", 23, false},    {"-1", 23, false},
        {"", 23, true},    {"0", 59, true},   {QStringLiteral("７"), 23, false},
        {QStringLiteral("七"), 23, false},    {"99999999999999999999", 59, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qw::TimeFieldAccepts(c.text, c.bound), c.accepted) << c.text.toStdString();
}

TEST(TimeField, RefusalShowsMessageEmptiesTheBoxAndKeepsFocus)
{
    qw::ScriptedMessageBoxes boxes;
    qw::SetMessageBoxService(&boxes);
    QLineEdit box;
    box.setText("24");
    // "24" exceeds the hour bound 23, so the check fails, empties the box and records exactly one
    // critical message with only an Ok button.
    EXPECT_FALSE(qw::CheckTimeField(&box, qw::HourUpperBound, qw::HourRefusalText));
    EXPECT_TRUE(box.text().isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0], (qw::MessageBoxRecord{QStringLiteral("时间之小时应该为0-23的数值，请重新设置"),
                                                    QStringLiteral("Quenwick提示"), qw::MsgIcon::Critical,
                                                    qw::MsgButtons::Ok}));
    // An accepted value keeps its text and adds no message, so the count stays at one.
    box.setText("05");
    EXPECT_TRUE(qw::CheckTimeField(&box, qw::MinuteUpperBound, qw::MinuteRefusalText));
    EXPECT_EQ(box.text(), "05");
    EXPECT_EQ(boxes.shown.size(), 1);
    qw::SetMessageBoxService(nullptr);
}

TEST(PasswordEntry, LengthThenComparison)
{
    const QString same = QStringLiteral("密码密码密码");
    // Six Chinese characters count as six, which meets a minimum of 6; a pointer to the same text
    // compares equal.
    EXPECT_EQ(qw::CheckPasswordEntry(same, &same, 6), qw::PasswordVerdict::Accepted);
    // A null second entry still gets the length check: five characters under a minimum of 6 give
    // TooShort.
    EXPECT_EQ(qw::CheckPasswordEntry("12345", nullptr, 6), qw::PasswordVerdict::TooShort);
    const QString other = "Abcdefgh";
    // The comparison is case-sensitive: "abcdefgh" against "Abcdefgh" is a Mismatch.
    EXPECT_EQ(qw::CheckPasswordEntry("abcdefgh", &other, 8), qw::PasswordVerdict::Mismatch);
    // Length is checked before comparison: seven characters give TooShort even though they also
    // differ.
    EXPECT_EQ(qw::CheckPasswordEntry("abcdefg", &other, 8), qw::PasswordVerdict::TooShort);
}

TEST(PasswordEntry, LengthsCountSixteenBitCharacters)
{
    // A character beyond the basic plane counts two, as the cuts of the keys do.
    const struct {
        QString password;
        int minimum;
        qw::PasswordVerdict verdict;
    } cases[] = {
        {QStringLiteral("😀😀😀"), 6, qw::PasswordVerdict::Accepted},
        {QStringLiteral("😀ab"), 6, qw::PasswordVerdict::TooShort},
        {QStringLiteral("𠀀𠀀𠀀𠀀"), 8, qw::PasswordVerdict::Accepted},
        {QStringLiteral("abcdefg😀hijklmn"), 16, qw::PasswordVerdict::Accepted},
        {QStringLiteral("abcdefg😀hijklm"), 16, qw::PasswordVerdict::TooShort},
    };
    // Three emoji are six 16-bit units and meet 6. "😀ab" is four units and falls short of 6.
    // "abcdefg😀hijklmn" is 7+2+7 = 16 units and passes; dropping the final letter gives 15, which
    // is TooShort.
    for (const auto& c : cases)
        EXPECT_EQ(qw::CheckPasswordEntry(c.password, nullptr, c.minimum), c.verdict) << c.password.toStdString();
}

TEST(PasswordEntry, MasksWithHashUnderAnyDialogAndSelectsAll)
{
    // A dialog's own style sheet (a background picture) must not bring the
    // style's default mask back.
    for (const QString& dialogSheet : {QString(), QStringLiteral("QDialog { background: white; }")}) {
        // Each run builds a fresh dialog and parents the box to it, so the dialog's style sheet
        // applies to the box.
        QDialog dialog;
        dialog.setStyleSheet(dialogSheet);
        auto* box = new QLineEdit(&dialog);
        qw::MaskPasswordBox(box);
        box->setText(QStringLiteral("秘密secret"));
        dialog.show();
        // The display shows one '#' per character: the eight characters of the text give eight
        // hashes, while text() keeps the real content.
        EXPECT_EQ(box->displayText(), "########") << dialogSheet.toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("秘密secret"));
        box->setCursorPosition(2);
        // The cursor sits mid-text, yet SelectAllText still selects the whole content.
        qw::SelectAllText(box);
        EXPECT_EQ(box->selectedText(), QStringLiteral("秘密secret"));
    }
}

TEST(FileDialog, FiltersSplitIntoLabelsAndPatterns)
{
    using Entries = QList<qw::FileFilterEntry>;
    // Each label|pattern pair becomes one entry, and the label keeps its parenthesised patterns.
    EXPECT_EQ(qw::FileFilterEntries(QStringLiteral("文本文件(*.txt)|*.txt|数据文件(*.dat)|*.dat")),
              (Entries{{QStringLiteral("文本文件(*.txt)"), "*.txt"}, {QStringLiteral("数据文件(*.dat)"), "*.dat"}}));
    // Semicolons between patterns become blanks, and "*.*" becomes "*".
    EXPECT_EQ(qw::FileFilterEntries("Pictures|*.bmp;*.dib|All Files|*.*"),
              (Entries{{"Pictures", "*.bmp *.dib"}, {"All Files", "*"}}));
    // The pattern loses its trailing blank while the label keeps its own.
    EXPECT_EQ(qw::FileFilterEntries(QStringLiteral("DES密文（*.txt ）|*.txt ")),
              (Entries{{QStringLiteral("DES密文（*.txt ）"), "*.txt"}}));
    qw::ScriptedFileDialogs dialogs;
    dialogs.answers.enqueue("/tmp/x.dat");
    qw::SetFileDialogService(&dialogs);
    const qw::FileDialogRequest request{qw::FileDialogRequest::Kind::Save, "t", "a|*.dat", "/home", "x"};
    // The first Ask returns the one queued answer. The second finds the queue empty and returns an
    // empty text. Both calls are recorded in asked.
    EXPECT_EQ(qw::FileDialogs().Ask(nullptr, request), "/tmp/x.dat");
    EXPECT_EQ(qw::FileDialogs().Ask(nullptr, request), "");
    EXPECT_EQ(dialogs.asked.size(), 2);
    qw::SetFileDialogService(nullptr);
}

}  // namespace
