/*
 * Builds test bitmaps in memory and moves bytes to and from files. MakeBitmap writes the file and
 * information headers with PutField, adds a grey palette at 8 bits per pixel or fewer, and fills
 * the rows with PatternBytes seeded from the width and height, so equal specs always give equal
 * pixels.
 */
#include "BitmapFixtures.h"

#include <QFile>

QByteArray PatternBytes(qsizetype count, std::uint32_t seed)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The seed is mixed first so that neighbouring seeds start far apart; each byte is then the
    // top 8 bits of a linear congruential step, since its low bits repeat sooner.
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (qsizetype i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

void PutField(QByteArray& bytes, int offset, int width, std::int64_t value)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

QByteArray MakeBitmap(const BitmapSpec& spec)
{
    const int paletteEntries = spec.bitsPerPixel <= 8 ? (1 << spec.bitsPerPixel) : 0;
    const qsizetype pixelOffset = 54 + 4 * paletteEntries;
    // Row bits are rounded up to a multiple of 32: 24 bits per pixel at width 5 is 120 bits,
    // giving 151 / 32 = 4 words, 16 bytes.
    const qsizetype rowBytes = (static_cast<qsizetype>(spec.bitsPerPixel) * spec.width + 31) / 32 * 4;
    // A negative height gets no pixel rows, although the header still stores it.
    const qsizetype rows = spec.height > 0 ? spec.height : 0;
    QByteArray bytes(pixelOffset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutField(bytes, 2, 4, pixelOffset + rowBytes * rows);
    PutField(bytes, 10, 4, pixelOffset);
    PutField(bytes, 14, 4, 40);
    PutField(bytes, 18, 4, spec.width);
    PutField(bytes, 22, 4, spec.height);
    PutField(bytes, 26, 2, 1);
    PutField(bytes, 28, 2, spec.bitsPerPixel);
    PutField(bytes, 34, 4, rowBytes * rows);
    for (int i = 0; i < paletteEntries; ++i) {
        // Grey levels spread evenly from 0 to 255: 0 and 255 at 1 bit per pixel, i itself at 8.
        const char grey = static_cast<char>(i * 255 / (paletteEntries - 1));
        bytes[54 + 4 * i] = grey;
        bytes[54 + 4 * i + 1] = grey;
        bytes[54 + 4 * i + 2] = grey;
    }
    bytes += PatternBytes(rowBytes * rows, static_cast<std::uint32_t>(spec.width * 31 + spec.height));
    return bytes;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file reads as empty, the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A file that cannot be opened is left unwritten without any report.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QString FixturePath(const QString& name) { return QStringLiteral(HIDING_FIXTURES_DIR "/") + name; }
