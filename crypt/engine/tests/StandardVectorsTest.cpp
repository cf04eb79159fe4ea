// Standard DES vectors, checked through the stated relation: the engine's
// block is the standard's ciphertext put through IP, its halves exchanged,
// and put through IP^-1.
#include "crypt/engine/CipherEngine.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdint>

namespace {

// Bit k counts from the most significant end, as the standard numbers bits:
// Bit(0x8000000000000000, 0) is 1 and Bit(1, 63) is 1.
std::uint64_t Bit(std::uint64_t v, int k)
{
    return (v >> (63 - k)) & 1;
}

// The initial permutation from its regular pattern, not from the engine's tables.
int IpSource(int i)
{
    const int row = i / 8;
    const int column = i % 8;
    // Rows 0 to 3 start at 58, 60, 62, 64 and rows 4 to 7 at 57, 59, 61, 63, each column stepping
    // 8 down; i = 0 gives 58, i = 7 gives 2, i = 32 gives 57, all one-based.
    const int oneBased = (row < 4 ? 58 + 2 * row : 57 + 2 * (row - 4)) - 8 * column;
    return oneBased - 1;
}

// Forward, output bit i takes input bit IpSource(i). Inverse, input bit i goes back to position
// IpSource(i), which undoes the forward step because IpSource is a permutation of 0 to 63.
std::uint64_t ApplyIp(std::uint64_t v, bool inverse)
{
    std::uint64_t result = 0;
    for (int i = 0; i < 64; ++i) {
        if (inverse)
            result |= Bit(v, i) << (63 - IpSource(i));
        else
            result |= Bit(v, IpSource(i)) << (63 - i);
    }
    return result;
}

std::uint64_t EngineBlockOf(std::uint64_t standard)
{
    const std::uint64_t permuted = ApplyIp(standard, false);
    // Shifting each way by 32 and joining the results exchanges the two 32-bit halves before
    // IP^-1.
    return ApplyIp(permuted << 32 | permuted >> 32, true);
}

// Most significant byte first: 0x0123456789ABCDEF becomes the bytes 01 23 45 67 89 AB CD EF.
QByteArray BytesOf(std::uint64_t v)
{
    QByteArray bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(v >> (56 - 8 * i));
    return bytes;
}

struct Vector {
    std::uint64_t key, plain, cipher;
};

// Lines are trimmed, and blank and '#' lines are skipped. simplified collapses runs of whitespace,
// so split yields exactly three hex fields on a good line. A line with another count fails the
// test and is left out; a field that is not hex parses as 0.
std::vector<Vector> ReadVectors()
{
    QFile file(QStringLiteral(QW_CIPHER_VECTORS));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Vector> vectors;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        EXPECT_EQ(fields.size(), 3) << line.constData();
        if (fields.size() == 3)
            vectors.push_back({fields[0].toULongLong(nullptr, 16), fields[1].toULongLong(nullptr, 16),
                               fields[2].toULongLong(nullptr, 16)});
    }
    return vectors;
}

qw::CipherKey KeyOf(std::uint64_t v)
{
    qw::CipherKey key{};
    for (int i = 0; i < 8; ++i)
        key[i] = std::uint8_t(v >> (56 - 8 * i));
    return key;
}

TEST(StandardVectors, EngineBlocksFollowFromTheStandardsCiphertext)
{
    const std::vector<Vector> vectors = ReadVectors();
    // At least ten vectors must be read, so a missing or empty vectors file fails instead of
    // passing with nothing checked.
    ASSERT_GE(vectors.size(), 10u);
    qw::CipherEngine engine;
    engine.Data_Initializing();
    for (const Vector& v : vectors) {
        SCOPED_TRACE(BytesOf(v.key).toHex().toStdString());
        const QByteArray expected = BytesOf(EngineBlockOf(v.cipher));

        QByteArray plain = BytesOf(v.plain);
        QByteArray encrypted;
        engine.Transform(plain, KeyOf(v.key), encrypted, qw::CipherDirection::Encrypt);
        EXPECT_EQ(encrypted.toHex(), expected.toHex());

        QByteArray decrypted;
        // Decrypting the engine's own block must give the plaintext back, which checks the reverse
        // direction from the same vector.
        engine.Transform(encrypted, KeyOf(v.key), decrypted, qw::CipherDirection::Decrypt);
        EXPECT_EQ(decrypted.toHex(), plain.toHex());
    }
}

TEST(StandardVectors, TheFirstVectorThroughATextKey)
{
    // FIPS 81's key has bytes that no text in the default code page gives;
    // Latin-1 maps each byte to one character.
    const QByteArray saved = qgetenv("QUENWICK_CODEPAGE");
    // Set before the engine is built and restored once the block is encrypted, so the Latin-1
    // setting covers only this call.
    qputenv("QUENWICK_CODEPAGE", "ISO-8859-1");
    qw::CipherEngine engine;
    engine.Data_Initializing();
    QByteArray plain = QByteArray::fromHex("0123456789ABCDEF");
    QByteArray encrypted;
    engine.Data_Encrypting(plain, QString::fromLatin1(QByteArray::fromHex("133457799BBCDFF1")), encrypted);
    qputenv("QUENWICK_CODEPAGE", saved);
    EXPECT_EQ(encrypted.toHex(), BytesOf(EngineBlockOf(0x85E813540F0AB405ull)).toHex());
}

}  // namespace
