/*
 * Tests CipherEngine through the entry points the dialog uses: zero fill of the input, progress
 * calls, round trips, how key text is cut to 8 ANSI bytes, electronic-codebook behaviour, table
 * initialization and shared buffers. ReadyEngine returns an engine on which Data_Initializing has
 * already been called. Encrypt and Decrypt take their input by value, so the caller's array is not
 * padded, and they return a new output. Progress calls are checked as recorded strings such as
 * "min 0" or "value 8".
 */
#include "RecordingProgress.h"
#include "crypt/engine/CipherEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using qw::CipherEngine;

CipherEngine ReadyEngine()
{
    CipherEngine engine;
    engine.Data_Initializing();
    return engine;
}

QByteArray Encrypt(CipherEngine& engine, QByteArray input, const QString& key)
{
    QByteArray output;
    engine.Data_Encrypting(input, key, output);
    return output;
}

QByteArray Decrypt(CipherEngine& engine, QByteArray input, const QString& key)
{
    QByteArray output;
    engine.Data_DeEncrypting(input, key, output);
    return output;
}

TEST(CipherEngineLengths, ZeroFillProgressAndRoundTrip)
{
    struct Case {
        int length;
        int padded;
        std::vector<QString> progress;
    };
    // Lengths 1 and 8 make one block (max 0, one value). Lengths 9 to 16 make two blocks, at
    // offsets 0 and 8. Length 17 needs a third block at offset 16.
    const Case cases[] = {
        {1, 8, {"min 0", "max 0", "value 0"}},
        {8, 8, {"min 0", "max 0", "value 0"}},
        {9, 16, {"min 0", "max 8", "value 0", "value 8"}},
        {13, 16, {"min 0", "max 8", "value 0", "value 8"}},
        {16, 16, {"min 0", "max 8", "value 0", "value 8"}},
        {17, 24, {"min 0", "max 16", "value 0", "value 8", "value 16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        for (const bool decrypt : {false, true}) {
            CipherEngine engine = ReadyEngine();
            RecordingProgress progress;
            engine.SetProgressTarget(&progress);
            QByteArray input(c.length, 'x');
            // A non-empty, longer output shows that old contents are replaced, not kept or
            // appended to.
            QByteArray output("stale contents that must go");
            if (decrypt)
                engine.Data_DeEncrypting(input, QStringLiteral("password"), output);
            else
                engine.Data_Encrypting(input, QStringLiteral("password"), output);

            // The input array itself is lengthened: 13 'x' bytes become 13 'x' bytes followed by 3
            // zeros.
            EXPECT_EQ(input, QByteArray(c.length, 'x') + QByteArray(c.padded - c.length, '\0'));
            EXPECT_EQ(output.size(), c.padded);
            EXPECT_EQ(progress.writes, c.progress);

            engine.SetProgressTarget(nullptr);
            // Running the opposite direction undoes either transform, so the round trip works
            // whichever direction came first.
            const QByteArray back = decrypt ? Encrypt(engine, output, QStringLiteral("password"))
                                            : Decrypt(engine, output, QStringLiteral("password"));
            // The result is compared with the padded input, since the zero fill is part of what
            // was transformed.
            EXPECT_EQ(back, input);
        }
    }
}

TEST(CipherEngineLengths, EmptyInputIsAnErrorAndTransformsNothing)
{
    CipherEngine engine = ReadyEngine();
    RecordingProgress progress;
    engine.SetProgressTarget(&progress);
    QByteArray input;
    QByteArray output("kept");
    // Both calls throw before any progress call or any write to output.
    EXPECT_THROW(engine.Data_Encrypting(input, QStringLiteral("password"), output), std::out_of_range);
    EXPECT_THROW(engine.Data_DeEncrypting(input, QStringLiteral("password"), output), std::out_of_range);
    EXPECT_TRUE(progress.writes.empty());
    EXPECT_EQ(output, QByteArray("kept"));
}

// The pairs cover trailing zeros against a short key, an empty key against 8 zeros, and bytes past
// the eighth being ignored. 'p0000000' and 'q1111111' differ only in the lowest bit of each byte,
// the parity bits that PC-1 drops.
TEST(CipherEngineKeys, OnlyTheFirstEightAnsiBytesWithoutParityCount)
{
    // Each pair must give the same ciphertext.
    const std::pair<QString, QString> same[] = {
        {QStringLiteral("abc"), QStringLiteral("abc") + QString(5, QChar(0))},
        {QString(), QString(8, QChar(0))},
        {QStringLiteral("abcdefgh"), QStringLiteral("abcdefghXYZ")},
        {QStringLiteral("abcdefgh12345678"), QStringLiteral("abcdefgh87654321")},
        {QStringLiteral("p0000000"), QStringLiteral("q1111111")},
        {QStringLiteral("中文密码"), QStringLiteral("中文密码更多的字")},
        {QStringLiteral("a中文密码"), QStringLiteral("a中文密码ab")},
    };
    CipherEngine engine = ReadyEngine();
    const QByteArray plain("Sixteen byte txt");
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a.toStdString());
        EXPECT_EQ(Encrypt(engine, plain, a), Encrypt(engine, plain, b));
    }
    // Keys that differ in a key bit differ in the result.
    EXPECT_NE(Encrypt(engine, plain, QStringLiteral("abcdefgh")), Encrypt(engine, plain, QStringLiteral("abcdefgj")));
    // 'a' and 'b' differ in their two lowest bits, so a key bit changes and not only a parity bit.
    EXPECT_NE(Encrypt(engine, plain, QStringLiteral("abcdefgh")), Encrypt(engine, plain, QStringLiteral("bbcdefgh")));
}

TEST(CipherEngineKeys, ChineseCharactersTakeTwoBytesEach)
{
    using Key = qw::CipherKey;
    // Four such characters fill the 8 bytes exactly. With a leading 'a', the last character's
    // second byte is cut off.
    EXPECT_EQ(CipherEngine::KeyFromText(QStringLiteral("中文密码")),
              (Key{0xD6, 0xD0, 0xCE, 0xC4, 0xC3, 0xDC, 0xC2, 0xEB}));
    EXPECT_EQ(CipherEngine::KeyFromText(QStringLiteral("a中文密码")),
              (Key{0x61, 0xD6, 0xD0, 0xCE, 0xC4, 0xC3, 0xDC, 0xC2}));
    // Short keys are zero-filled.
    EXPECT_EQ(CipherEngine::KeyFromText(QStringLiteral("ab")), (Key{0x61, 0x62, 0, 0, 0, 0, 0, 0}));
}

TEST(CipherEngineBlocks, EqualBlocksGiveEqualOutputAndRepeatedKeysCollapseToOne)
{
    CipherEngine engine = ReadyEngine();
    const QByteArray block("8 bytes!");
    // Blocks 0 and 2 hold equal plaintext, so in electronic codebook they encrypt to equal
    // ciphertext; block 1 differs.
    const QByteArray out = Encrypt(engine, block + "other..." + block, QStringLiteral("password"));
    EXPECT_EQ(out.mid(0, 8), out.mid(16, 8));
    EXPECT_NE(out.mid(0, 8), out.mid(8, 8));

    // Encrypt, decrypt, encrypt under one key is one encryption: the
    // three-pass mode with repeated key halves equals the single mode.
    const QString k1 = QStringLiteral("12345678");
    QByteArray input("thirteen byte");
    QByteArray output;
    engine.Data_Encrypting(input, k1, output);
    // The 16-byte output is decrypted into input, so the third call sees 16 bytes, already a
    // multiple of 8, and adds no fill.
    engine.Data_DeEncrypting(output, k1, input);
    engine.Data_Encrypting(input, k1, output);
    // Compared with a single encryption of the original 13 bytes, which are padded to the same 16.
    EXPECT_EQ(output, Encrypt(engine, QByteArray("thirteen byte"), k1));
}

TEST(CipherEngineTables, ZeroUntilInitializedThenStandardEveryTime)
{
    CipherEngine engine;
    const qw::CipherTables zero{};
    // A default-constructed engine's tables compare equal to value-initialized, all-zero tables.
    EXPECT_EQ(engine.Tables(), zero);
    engine.Data_Initializing();
    EXPECT_EQ(engine.Tables(), qw::StandardCipherTables());
    // A second initialization leaves the same standard tables.
    engine.Data_Initializing();
    EXPECT_EQ(engine.Tables(), qw::StandardCipherTables());
    EXPECT_EQ(qw::StandardCipherTables().ip[0], 57);
    EXPECT_EQ(qw::StandardCipherTables().sboxes[7][3][15], 11);
}

TEST(CipherEngineTables, BeforeInitializingEachBlockFollowsItsFirstBit)
{
    CipherEngine engine;
    RecordingProgress progress;
    engine.SetProgressTarget(&progress);
    // Three blocks: the first has only its first bit set, and the second has every bit but the
    // first. The trailing FF byte becomes a zero-padded third block. Under zero tables each block
    // becomes a copy of its first bit whatever the key is.
    QByteArray input = QByteArray::fromHex("80000000000000007FFFFFFFFFFFFFFFFF");
    QByteArray encrypted;
    engine.Data_Encrypting(input, QStringLiteral("password"), encrypted);
    EXPECT_EQ(encrypted.toHex(), QByteArray("ffffffffffffffff0000000000000000ffffffffffffffff"));
    QByteArray decrypted;
    // An empty key and the other direction give the same output, since under zero tables neither
    // key nor direction matters.
    engine.Data_DeEncrypting(input, QString(), decrypted);
    EXPECT_EQ(decrypted, encrypted);
    // Two transforms of three blocks each: min, max and three values per transform.
    EXPECT_EQ(progress.writes.size(), 2u * (2 + 3));
}

TEST(CipherEngineBuffers, SharedAndAliasedBuffersStayCorrect)
{
    CipherEngine engine = ReadyEngine();
    const QString key = QStringLiteral("password");
    const QByteArray plain("seventeen bytes!!");
    const QByteArray expected = Encrypt(engine, plain, key);

    // An output that shares its data with another array must not write into it.
    QByteArray output(24, 'o');
    // sharedCopy shares output's data, so the engine must detach rather than write through it.
    const QByteArray sharedCopy = output;
    QByteArray input = plain;
    engine.Data_Encrypting(input, key, output);
    EXPECT_EQ(output, expected);
    EXPECT_EQ(sharedCopy, QByteArray(24, 'o'));

    // An input shared with a copy keeps the copy as it was while padding.
    QByteArray shared = plain;
    const QByteArray before = shared;
    // before shares shared's data; padding shared must leave before unchanged.
    engine.Data_Encrypting(shared, key, output);
    EXPECT_EQ(before, plain);

    // The same array as input and output transforms in place.
    QByteArray inPlace = plain;
    // One array serves as input and output; the result must still be the ciphertext of the 17
    // bytes padded to 24.
    engine.Data_Encrypting(inPlace, key, inPlace);
    EXPECT_EQ(inPlace, expected);
}

}  // namespace
