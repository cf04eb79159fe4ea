/*
 * Checks the conversion between QString and the code page named to CodePageEnv: encoding with
 * qw::ToAnsi, decoding with qw::FromAnsi and its optional validity flag, plus qw::CodePageName and
 * qw::CodePageIsUsable. An empty name must fall back to GB18030, and a CodePageEnv made while
 * another is still alive switches the page for what follows. The cases pin down how characters the
 * page lacks, lone UTF-16 surrogate halves, malformed bytes and a character cut off at the end of
 * the input come out, so that every failure becomes a replacement character or '?' and never an
 * error.
 */
#include "platform/CodePage.h"

#include "CodePageEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, DefaultIsGb18030AndRoundTripsChinese)
{
    // An empty name leaves the choice to the default, which the last expectation requires to be
    // GB18030.
    CodePageEnv env("");
    const QString text = QStringLiteral("计划事件：重启计算机 (2011-1-23 8:05)");
    const QByteArray bytes = qw::ToAnsi(text);
    // A single character pins the encoding to exact bytes, while the long sentence only has to
    // come back unchanged through FromAnsi.
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    EXPECT_EQ(qw::FromAnsi(bytes), text);
    EXPECT_EQ(qw::CodePageName(), "GB18030");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    CodePageEnv env("windows-1252");
    // Under windows-1252 the euro sign has a byte but the Chinese character and the emoji do not,
    // and each missing character gives one '?', not one per UTF-16 unit: the emoji is a surrogate
    // pair yet yields a single '?'.
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("a中€😀b")), QByteArray("a?\x80?b"));
    // Made while env is still alive, this one takes over for the rest of the test.
    CodePageEnv gbk("GBK");
    // GBK holds the Chinese character but not the emoji, which again collapses to a single '?'.
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("中😀")), QByteArray("\xD6\xD0?"));
}

TEST(CodePage, LoneSurrogatesBecomeQuestionMarks)
{
    // Each half alone is no character; only a high half directly followed by a low one forms one.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    // A half without its partner becomes '?', while a high half directly followed by a low one is
    // encoded as one character where the page has it (GB18030) and as one '?' where it does not
    // (windows-1252).
    const struct {
        QString text;
        QByteArray gb18030;
        QByteArray windows1252;
    } cases[] = {
        {QString("abcdefg") + high, "abcdefg?", "abcdefg?"},  // a key cut inside a pair
        {QString(low) + "hijklmn", "?hijklmn", "?hijklmn"},
        {QString("a") + high + "b", "a?b", "a?b"},
        {QString("a") + low + high + "b", "a??b", "a??b"},
        {QString(high) + high + low, "?\x94\x39\xFC\x36", "??"},  // the second half has its pair
        {QStringLiteral("中") + high, "\xD6\xD0?", "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gb18030.toHex().toStdString());
        // Both environments are made inside the loop, so every case is encoded first under GB18030
        // and then under windows-1252.
        CodePageEnv gb("GB18030");
        EXPECT_EQ(qw::ToAnsi(c.text), c.gb18030);
        CodePageEnv western("windows-1252");
        EXPECT_EQ(qw::ToAnsi(c.text), c.windows1252);
    }
}

// In Chinese like every text the program shows; only the variable's name and
// its value (as the user wrote it, spaces around it aside) stand in it as they are.
TEST(CodePage, UnknownNameIsReportedInChinese)
{
    // The second value shows that spaces and a tab around the name are trimmed before it is
    // quoted; the third, that a non-ASCII name is quoted as written.
    const struct {
        const char* value;
        QString error;
    } cases[] = {
        {"nonsense", QStringLiteral("QUENWICK_CODEPAGE 指定了未知的代码页：nonsense")},
        {" no-such-page\t", QStringLiteral("QUENWICK_CODEPAGE 指定了未知的代码页：no-such-page")},
        {"简体中文", QStringLiteral("QUENWICK_CODEPAGE 指定了未知的代码页：简体中文")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CodePageEnv env(c.value);
        QString error;
        // An unknown name makes the check fail and fill in the error text rather than fall back to
        // the default page.
        EXPECT_FALSE(qw::CodePageIsUsable(&error));
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
    }
}

TEST(CodePage, InvalidBytesDecodeWithoutFailing)
{
    CodePageEnv env("GB18030");
    // The length is passed because the bytes hold a NUL; without it QByteArray would stop there
    // and drop the 'z'. The decoder must resume after the broken sequence, so the whole character
    // after it and the byte after the NUL still come through.
    const QString text = qw::FromAnsi(QByteArray("\x81\x30\xD6\xD0\x00z", 6));
    EXPECT_TRUE(text.contains(QStringLiteral("中")));
    EXPECT_TRUE(text.endsWith(QLatin1Char('z')));
}

TEST(CodePage, ACharacterCutOffAtTheEndDecodesAsItWouldBeforeALineEnd)
{
    // The expected text is also what the same bytes give when a line end follows, which the loop
    // checks by decoding them again with "\r\n" added; an incomplete sequence becomes U+FFFD and
    // the bytes after its lead are decoded on their own, as "\x81\x30" gives U+FFFD then '0'.
    const struct {
        const char* codePage;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"GB18030", "\xBA", u"\uFFFD"_qs},
        {"GB18030", "a\xBA", u"a\uFFFD"_qs},
        {"GB18030", "\xD6\xD0\xD6", u"中\uFFFD"_qs},
        {"GB18030", "\x81\x30", u"\uFFFD0"_qs},  // a four-byte character cut after two
        {"GB18030", "\x81\x30\x81", u"\uFFFD0\uFFFD"_qs},
        {"GB18030", "\x81\x30\x81\x30", u"\u0080"_qs},
        // Bytes held back past the line end itself: the end reads as inside a file.
        {"GB18030", "\xBD\x34\x82", u"\uFFFD4\uFFFD"_qs},
        {"GB18030", "\xF6\x39\xCB", u"\uFFFD9\uFFFD"_qs},
        {"UTF-8", "\x97\xE4\x87", u"\uFFFD\uFFFD\uFFFD"_qs},
        {"GB18030", "\xA3\r\n\xBA", u"\uFFFD\r\n\uFFFD"_qs},
        {"GB18030", "", u""_qs},
        {"GBK", "\xD6\xD0\xD6", u"中\uFFFD"_qs},
        {"GBK", "\xA3\r\n\xBA", u"\uFFFD\r\n\uFFFD"_qs},
        {"windows-1252", "\xA3\r\n\xBA", u"£\r\nº"_qs},
    };
    for (const auto& c : cases) {
        CodePageEnv env(c.codePage);
        const QString text = qw::FromAnsi(c.bytes);
        SCOPED_TRACE(std::string(c.codePage) + " " + c.bytes.toHex(' ').toStdString());
        // The decoded text is streamed so a failure shows it next to the traced input bytes.
        EXPECT_EQ(text, c.text) << text.toStdString();
        // The same bytes followed by a line end, as in the middle of a file.
        EXPECT_EQ(qw::FromAnsi(c.bytes + "\r\n"), c.text + "\r\n");
    }
}

TEST(CodePage, TellsWhetherEveryByteWasAWholeValidCharacter)
{
    // The flag is set only when every byte belongs to a whole valid character; input cut inside a
    // character, or a lead byte followed by a line end, clears it.
    CodePageEnv env("GB18030");
    const struct {
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"a\xD6\xD0\r\n\x81\x30\x81\x30", true},
        {"\xD6\xD0\xD6", false},  // cut off at the end
        {"\xA3\r\nz", false},
        {"\xBD\x34\x82", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        // The flag starts as the opposite of the expected value, so each case fails unless
        // FromAnsi writes it, the empty input included.
        bool valid = !c.valid;
        (void)qw::FromAnsi(c.bytes, &valid);
        EXPECT_EQ(valid, c.valid);
    }
}

}  // namespace
