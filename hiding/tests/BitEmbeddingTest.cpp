/*
 * Tests EmbedBytes and ExtractBytes, which spread each data byte over the low n bits of 8/n
 * carrier bytes, least significant bits first, and read them back. One case fixes an exact result.
 * The others check that high bits and carrier bytes past the data stay as they were, and that
 * every width of 1, 2, 4 and 8 reads back what it wrote, for every length from 0 to 41.
 */
#include "hiding/engine/BitEmbedding.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qw {
namespace {

TEST(EmbedBytes, PutsLeastSignificantBitsIntoTheFirstCarrierByte)
{
    // B4 = 1011 0100: with two bits per byte the low bits read 00, 01, 11, 10.
    std::array<std::uint8_t, 5> carrier{0xFF, 0xFC, 0x00, 0xA5, 0x77};
    const std::array<std::uint8_t, 1> data{0xB4};
    EmbedBytes(carrier, data, 2);
    // Only the low two bits change, so 0xA5 becomes 0xA6; the fifth byte lies past the four
    // carrier bytes that one data byte needs and stays 0x77.
    EXPECT_EQ(carrier, (std::array<std::uint8_t, 5>{0xFC, 0xFD, 0x03, 0xA6, 0x77}));
}

TEST(EmbedBytes, KeepsHighBitsAndLaterBytesForEveryWidth)
{
    const std::vector<std::uint8_t> data{0x00, 0xFF, 0x5A, 0xC3, 0x81};
    for (int n : {1, 2, 4, 8}) {
        SCOPED_TRACE(n);
        // Carrier bytes per data byte: 8 for n = 1, 4 for n = 2, 2 for n = 4, 1 for n = 8.
        const int u = 8 / n;
        // Three spare bytes past the data show whether anything beyond it is touched.
        std::vector<std::uint8_t> original(data.size() * u + 3);
        for (std::size_t i = 0; i < original.size(); ++i)
            original[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::vector<std::uint8_t> carrier = original;
        EmbedBytes(carrier, data, n);

        // For n = 2 the mask is 0xFC; at 8 bits no bit is kept, so the mask is 0 and the check
        // holds trivially.
        const unsigned highMask = n == 8 ? 0u : (0xFFu & ~((1u << n) - 1u));
        for (std::size_t i = 0; i < data.size() * u; ++i)
            EXPECT_EQ(carrier[i] & highMask, original[i] & highMask) << "byte " << i;
        for (std::size_t i = data.size() * u; i < carrier.size(); ++i)
            EXPECT_EQ(carrier[i], original[i]) << "byte " << i;

        std::vector<std::uint8_t> back(data.size());
        ExtractBytes(carrier, back, n);
        EXPECT_EQ(back, data);
    }
}

TEST(EmbedBytes, EightBitsReplaceEachCarrierByteWhole)
{
    std::array<std::uint8_t, 2> carrier{0x12, 0x34};
    const std::array<std::uint8_t, 2> data{0xAB, 0xCD};
    EmbedBytes(carrier, data, 8);
    EXPECT_EQ(carrier, data);
}

TEST(ExtractBytes, ReadsOnlyTheLowBits)
{
    // One bit per byte, least significant first: 1,0,1,1,0,0,0,0 plus noise above.
    const std::array<std::uint8_t, 8> carrier{0xF1, 0xF0, 0x03, 0x81, 0x7E, 0x00, 0x02, 0xFE};
    std::array<std::uint8_t, 1> data{};
    ExtractBytes(carrier, data, 1);
    // The low bits 1,0,1,1,0,0,0,0 give 1 + 4 + 8 = 13, that is 0x0D.
    EXPECT_EQ(data[0], 0x0D);
}

// Data byte i, bit k lies in carrier byte i*u + k/n, bit k%n: checked bit by
// bit on runs of every length around the word-wide paths.
TEST(EmbedBytes, AgreesWithTheBitLayoutForEveryLengthAndWidth)
{
    for (int n : {1, 2, 4, 8}) {
        const std::size_t u = 8 / n;
        // Count 0 checks that an empty run writes nothing at all.
        for (std::size_t count = 0; count <= 41; ++count) {
            SCOPED_TRACE(testing::Message() << "n=" << n << " count=" << count);
            std::vector<std::uint8_t> data(count);
            // Nine spare bytes follow the data, enough to catch an overrun of a whole word.
            std::vector<std::uint8_t> carrier(count * u + 9);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<std::uint8_t>(i * 73 + 41);
            for (std::size_t i = 0; i < carrier.size(); ++i)
                carrier[i] = static_cast<std::uint8_t>(i * 151 + 7);
            const std::vector<std::uint8_t> original = carrier;
            EmbedBytes(carrier, data, n);
            for (std::size_t i = 0; i < count; ++i) {
                for (int k = 0; k < 8; ++k) {
                    // For n = 2, data byte 3, bit 5 lands in carrier byte 3*4 + 2 = 14, bit 1.
                    const std::size_t at = i * u + k / n;
                    ASSERT_EQ((carrier[at] >> (k % n)) & 1, (data[i] >> k) & 1) << "byte " << i << " bit " << k;
                }
            }
            for (std::size_t i = count * u; i < carrier.size(); ++i)
                ASSERT_EQ(carrier[i], original[i]);
            std::vector<std::uint8_t> back(count);
            ExtractBytes(carrier, back, n);
            ASSERT_EQ(back, data);
        }
    }
}

}  // namespace
}  // namespace qw
