#pragma once

#include <cstdint>
#include <optional>

namespace qw {

// The nearest whole number; a value exactly halfway goes to the even one.
std::int64_t NearestEven(double value);

// How the pixel data is cut: chunks of `chunkBytes` carrier bytes, each
// carrying `payloadBytes` data bytes in the low `bitsPerByte` bits.
struct ChunkGeometry {
    int bitsPerByte = 0;
    std::int64_t chunkBytes = 0;
    std::int64_t payloadBytes = 0;
    bool operator==(const ChunkGeometry&) const = default;
};

// The chunk of a picture `width` pixels wide at `bitsPerPixel`, starting from
// `bitsPerByte`: aligned to whole carrier groups and widened until one chunk
// holds the 17-byte header. Empty when even 8 bits per byte cannot hold it,
// or when the width is not positive or its row bits do not fit 32 bits.
std::optional<ChunkGeometry> ComputeChunkGeometry(int bitsPerPixel, std::int64_t width, int bitsPerByte);

// Bits per carrier byte when taking data out of a picture of this depth;
// empty for a depth that never holds hidden data.
std::optional<int> ExtractionBitsPerByte(int bitsPerPixel);

}  // namespace qw
