#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

class CodePageEnv {
public:
    explicit CodePageEnv(const char* name) : saved_(qgetenv("QUENWICK_CODEPAGE")) { qputenv("QUENWICK_CODEPAGE", name); }
    ~CodePageEnv() { qputenv("QUENWICK_CODEPAGE", saved_); }

private:
    QByteArray saved_;
};

TEST(CodePage, DefaultIsGb18030AndRoundTripsChinese)
{
    CodePageEnv env("");
    const QString text = QStringLiteral("计划事件：重启计算机 (2011-1-23 8:05)");
    const QByteArray bytes = qw::ToAnsi(text);
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("中")), QByteArray("\xD6\xD0"));
    EXPECT_EQ(qw::FromAnsi(bytes), text);
    EXPECT_EQ(qw::CodePageName(), "GB18030");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    CodePageEnv env("windows-1252");
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("a中€😀b")), QByteArray("a?\x80?b"));
    CodePageEnv gbk("GBK");
    EXPECT_EQ(qw::ToAnsi(QStringLiteral("中😀")), QByteArray("\xD6\xD0?"));
}

TEST(CodePage, UnknownNameIsReported)
{
    CodePageEnv env("no-such-page");
    QString error;
    EXPECT_FALSE(qw::CodePageIsUsable(&error));
    EXPECT_TRUE(error.contains("no-such-page"));
}

TEST(CodePage, InvalidBytesDecodeWithoutFailing)
{
    CodePageEnv env("GB18030");
    const QString text = qw::FromAnsi(QByteArray("\x81\x30\xD6\xD0\x00z", 6));
    EXPECT_TRUE(text.contains(QStringLiteral("中")));
    EXPECT_TRUE(text.endsWith(QLatin1Char('z')));
}

}  // namespace
