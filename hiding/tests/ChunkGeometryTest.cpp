#include "hiding/engine/ChunkGeometry.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

TEST(NearestEven, HalfwayGoesToTheEvenNeighbour)
{
    EXPECT_EQ(NearestEven(2.5), 2);
    EXPECT_EQ(NearestEven(3.5), 4);
    EXPECT_EQ(NearestEven(12.5), 12);
    EXPECT_EQ(NearestEven(16.125), 16);
    EXPECT_EQ(NearestEven(16.75), 17);
}

struct GeometryCase {
    int bitsPerPixel;
    std::int64_t width;
    int startBits;
    std::optional<ChunkGeometry> expected;
};

class ChunkGeometryTable : public testing::TestWithParam<GeometryCase> {};

TEST_P(ChunkGeometryTable, AlignsWidensAndRounds)
{
    const GeometryCase& c = GetParam();
    EXPECT_EQ(ComputeChunkGeometry(c.bitsPerPixel, c.width, c.startBits), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkGeometryTable,
    testing::Values(
        GeometryCase{24, 100, 4, ChunkGeometry{4, 300, 150}},
        GeometryCase{8, 100, 1, ChunkGeometry{2, 104, 26}},    // 100 aligns to 104 < 136: widened
        GeometryCase{8, 1024, 1, ChunkGeometry{1, 1024, 128}},
        GeometryCase{16, 10, 2, ChunkGeometry{8, 20, 20}},     // 2, 4, then 8 bits per byte
        GeometryCase{24, 11, 4, ChunkGeometry{4, 34, 17}},     // 33 aligns to 34: exactly the header
        GeometryCase{24, 102, 4, ChunkGeometry{4, 306, 153}},  // chunks run across the padded rows
        GeometryCase{24, 5, 4, std::nullopt},                  // 15 aligns to 16: too small at 8 bits
        GeometryCase{32, 4, 4, std::nullopt},
        GeometryCase{32, 5, 4, ChunkGeometry{8, 20, 20}},
        GeometryCase{8, 1025, 1, ChunkGeometry{1, 1032, 129}},  // longer than the stored row of 1028
        // Fractional chunks of 1 and 4 bits per pixel: rounding decides the alignment.
        GeometryCase{1, 1001, 1, ChunkGeometry{2, 128, 32}},  // 125.125 → 128.125
        GeometryCase{1, 100, 1, std::nullopt},                // 12.5 → 16.5 < 17 at 8 bits
        GeometryCase{4, 35, 1, ChunkGeometry{8, 24, 24}},     // 17.5 rounds to 18 → 23.5, chunk 24
        // Header values no real picture has.
        GeometryCase{24, 0, 4, std::nullopt},
        GeometryCase{24, -40, 4, std::nullopt},
        GeometryCase{32, std::int64_t{1} << 26, 4, std::nullopt}));

}  // namespace
}  // namespace qw
