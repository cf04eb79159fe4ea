/*
 * Tests the 17-byte header placed ahead of the secret: a 4-byte little-endian length, the 3-byte
 * marker, a 4-byte extension and a 6-byte password, both text fields in the default ANSI code
 * page. Also tests the extension taken from the secret's path and a round trip through
 * ParseEmbedHeader.
 */
#include "hiding/engine/EmbedHeader.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

// The first dot of the whole path counts, even one in a folder name; with no dot the whole path
// comes back, and only results shorter than four are padded with spaces.
TEST(SecretFileExtension, TakesEverythingAfterTheFirstDotPaddedToFour)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"/home/u/docs/report.txt", "txt "},
        {"/home/u/docs/photo.jpeg", "jpeg"},
        {"/home/u/my.docs/report.txt", "docs/report.txt"},
        {"/home/u/docs/README", "/home/u/docs/README"},
        {"/a/b.c", "c   "},
        {"/a/b.", "    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecretFileExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension)) << c.path;
}

TEST(EmbedHeader, LaysOutLengthMarkerExtensionAndPassword)
{
    const EmbedHeaderBytes header = BuildEmbedHeader(0x01020304u, QStringLiteral("txt "), QStringLiteral("secret"));
    const QByteArray bytes(reinterpret_cast<const char*>(header.data()), kEmbedHeaderSize);
    // 0x01020304 is stored low byte first, as 04 03 02 01.
    EXPECT_EQ(bytes, QByteArray("\x04\x03\x02\x01" "KVt" "txt " "secret", 17));
}

TEST(EmbedHeader, CutsOrPadsTheExtensionToFourBytes)
{
    EXPECT_EQ(ExtensionField(QStringLiteral("txt ")), QByteArray("txt "));
    EXPECT_EQ(ExtensionField(QStringLiteral("c")), QByteArray("c   "));
    // A longer extension keeps only its first four bytes.
    EXPECT_EQ(ExtensionField(QStringLiteral("docs/report.txt")), QByteArray("docs"));
    // Chinese characters are two bytes each in the default code page.
    EXPECT_EQ(ExtensionField(QStringLiteral("文档说明")), ToAnsi(QStringLiteral("文档")));
}

TEST(EmbedHeader, PasswordFieldIsTheFirstSixAnsiBytes)
{
    EXPECT_EQ(PasswordField(QStringLiteral("abcdef")), QByteArray("abcdef"));
    // Six Chinese characters: the field holds the first three, two bytes each.
    const QString chinese = QStringLiteral("密码保护安全");
    EXPECT_EQ(PasswordField(chinese), ToAnsi(chinese).left(6));
    EXPECT_EQ(PasswordField(chinese), ToAnsi(QStringLiteral("密码保")));
    // A short password is padded with spaces to six bytes.
    EXPECT_EQ(PasswordField(QStringLiteral("ab")), QByteArray("ab    "));
}

TEST(EmbedHeader, ParsesWhatItBuilds)
{
    const EmbedHeaderFields fields =
        ParseEmbedHeader(BuildEmbedHeader(11850, QStringLiteral("jpeg"), QStringLiteral("密码保护安全")));
    EXPECT_EQ(fields.length, 11850);
    EXPECT_EQ(fields.marker, kEmbedMarker);
    EXPECT_EQ(fields.extension, QByteArray("jpeg"));
    EXPECT_EQ(fields.password, PasswordField(QStringLiteral("密码保护安全")));
}

TEST(EmbedHeader, LengthWithTopBitSetReadsNegative)
{
    EmbedHeaderBytes bytes = BuildEmbedHeader(0, QStringLiteral("txt "), QStringLiteral("secret"));
    // Byte 3 is the length's high byte, so 0x80 there makes the signed length negative.
    bytes[3] = 0x80;
    EXPECT_LT(ParseEmbedHeader(bytes).length, 0);
}

}  // namespace
}  // namespace qw
