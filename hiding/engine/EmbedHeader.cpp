/*
 * Builds and parses the 17-byte header hidden in a picture's first chunk, and shapes the extension
 * and password into their fixed-width fields.
 */
#include "hiding/engine/EmbedHeader.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace qw {

namespace {

// Cuts to width bytes and then pads with blanks, so each field always has exactly width bytes;
// "pw" at width 6 gets four blanks.
QByteArray fixedField(QByteArray bytes, int width)
{
    bytes.truncate(width);
    return bytes.leftJustified(width, ' ');
}

}  // namespace

QString SecretFileExtension(const QString& path)
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    // leftJustified only pads, so a longer extension stays whole here until ExtensionField cuts
    // it; "notes.txt" gives "txt ".
    const QString extension = dot < 0 ? path : path.mid(dot + 1);
    return extension.leftJustified(4, QLatin1Char(' '));
}

QByteArray ExtensionField(const QString& fileExt) { return fixedField(ToAnsi(fileExt), 4); }

QByteArray PasswordField(const QString& passText) { return fixedField(ToAnsi(passText), 6); }

EmbedHeaderBytes BuildEmbedHeader(std::uint32_t length, const QString& fileExt, const QString& passText)
{
    const QByteArray text = kEmbedMarker + ExtensionField(fileExt) + PasswordField(passText);
    EmbedHeaderBytes header{};
    // The length goes out least significant byte first, so 300 becomes 2C 01 00 00. The 13 text
    // bytes then fill bytes 4 to 16.
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<std::uint8_t>(length >> (8 * i));
    std::copy(text.begin(), text.end(), header.begin() + 4);
    return header;
}

EmbedHeaderFields ParseEmbedHeader(const EmbedHeaderBytes& bytes)
{
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    // Fields are cut at fixed offsets 4, 7 and 11. The length is assembled unsigned and then cast,
    // so a set top bit gives a negative value.
    return EmbedHeaderFields{static_cast<std::int32_t>(length), QByteArray(text + 4, 3), QByteArray(text + 7, 4),
                             QByteArray(text + 11, 6)};
}

}  // namespace qw
