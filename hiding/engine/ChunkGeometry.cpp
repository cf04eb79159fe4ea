#include "hiding/engine/ChunkGeometry.h"

#include "hiding/engine/EmbedHeader.h"

#include <cmath>
#include <limits>

namespace qw {

namespace {

// Rounds C up to a whole number of carrier groups of u bytes, judged on the
// rounded value of C while keeping its fraction.
double align(double c, int u)
{
    const std::int64_t r = NearestEven(c) % u;
    return r == 0 ? c : c + u - r;
}

}  // namespace

std::int64_t NearestEven(double value)
{
    // The default rounding mode rounds halfway cases to even.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

std::optional<ChunkGeometry> ComputeChunkGeometry(int bitsPerPixel, std::int64_t width, int bitsPerByte)
{
    const std::int64_t rowBits = static_cast<std::int64_t>(bitsPerPixel) * width;
    if (width <= 0 || bitsPerPixel <= 0 || rowBits > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    int n = bitsPerByte;
    double c = static_cast<double>(rowBits) / 8.0;
    c = align(c, 8 / n);
    while (c < kEmbedHeaderSize * (8 / n)) {
        if (n == 8)
            return std::nullopt;
        n *= 2;
    }
    const int u = 8 / n;
    c = align(c, u);
    return ChunkGeometry{n, NearestEven(c), NearestEven(c / u)};
}

std::optional<int> ExtractionBitsPerByte(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: return 1;
    case 16: return 2;
    case 24:
    case 32: return 4;
    default: return std::nullopt;
    }
}

}  // namespace qw
