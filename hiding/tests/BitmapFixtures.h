#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Small bitmaps written by the tests themselves: a file header and a 40-byte
// information header, a grey palette up to 8 bits per pixel, and rows of
// pseudo-random pixel bytes padded to 4 bytes.
struct BitmapSpec {
    int bitsPerPixel = 24;
    std::int32_t width = 16;
    std::int32_t height = 16;
};
QByteArray MakeBitmap(const BitmapSpec& spec);

// Bytes that are the same for the same seed on every run.
QByteArray PatternBytes(qsizetype count, std::uint32_t seed = 1);

// Overwrites a little-endian field of `width` bytes at `offset`.
void PutField(QByteArray& bytes, int offset, int width, std::int64_t value);

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);

// A picture the tests keep under tests/fixtures (written by ImageMagick).
QString FixturePath(const QString& name);
