/*
 * Reads the few little-endian header fields that hiding uses from the start of a picture,
 * rejecting headers that cannot hold them, and checks the "BM" signature.
 */
#include "hiding/engine/BitmapFields.h"

#include <QIODevice>

namespace qw {

namespace {

// Assembles width bytes from offset, least significant first: bytes 36 00 00 00 at offset 10 give
// 54.
std::uint32_t le(const QByteArray& bytes, int offset, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

}  // namespace

std::optional<BitmapFields> ReadBitmapFields(QIODevice& file)
{
    // Reads from the start whatever the device's position was, leaving the position just after the
    // 54 header bytes.
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray bytes = file.read(kBitmapHeadersSize);
    if (bytes.size() != kBitmapHeadersSize)
        return std::nullopt;
    BitmapFields fields;
    fields.pixelOffset = le(bytes, 10, 4);
    fields.infoHeaderSize = le(bytes, 14, 4);
    fields.width = static_cast<std::int32_t>(le(bytes, 18, 4));
    fields.height = static_cast<std::int32_t>(le(bytes, 22, 4));
    fields.bitsPerPixel = static_cast<std::uint16_t>(le(bytes, 28, 2));
    if (fields.infoHeaderSize < 40 || fields.pixelOffset < kBitmapHeadersSize ||
        fields.pixelOffset > static_cast<std::uint64_t>(file.size()))
        return std::nullopt;
    return fields;
}

bool HasBitmapSignature(QIODevice& file)
{
    // A successful check leaves the position at byte 2, so callers must seek before reading again.
    return file.seek(0) && file.read(2) == QByteArrayLiteral("BM");
}

}  // namespace qw
