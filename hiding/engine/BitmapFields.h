#pragma once

#include <cstdint>
#include <optional>

class QIODevice;

namespace qw {

// The fields of a picture's file header and information header that hiding
// uses; all little-endian at their fixed offsets.
struct BitmapFields {
    std::uint32_t pixelOffset = 0;     // offset 10
    std::uint32_t infoHeaderSize = 0;  // offset 14
    std::int32_t width = 0;            // offset 18
    std::int32_t height = 0;           // offset 22
    std::uint16_t bitsPerPixel = 0;    // offset 28
};

// The size of the file header and the smallest information header whose
// fields lie where the ones above are read.
inline constexpr std::int64_t kBitmapHeadersSize = 54;

// Reads the fields from the start of `file`; empty when the file is shorter
// than both headers, or when the headers cannot be those fields (an
// information header of fewer than 40 bytes, pixel data that begins inside
// the headers or beyond the end of the file).
std::optional<BitmapFields> ReadBitmapFields(QIODevice& file);

// Whether the file begins with "BM".
bool HasBitmapSignature(QIODevice& file);

}  // namespace qw
