#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace qw {

// The 17 data bytes that chunk 1 of a picture carries: the secret's length
// (4 bytes, little-endian), the marker "KVt", the extension (4 bytes) and the
// password field (6 bytes), the last three in the ANSI code page.
inline constexpr int kEmbedHeaderSize = 17;
using EmbedHeaderBytes = std::array<std::uint8_t, kEmbedHeaderSize>;

inline const QByteArray kEmbedMarker = QByteArrayLiteral("KVt");

// The secret file's extension as the dialog keeps it: the text after the
// first "." of the whole path (the whole path when there is none), filled
// with blanks up to 4 characters.
QString SecretFileExtension(const QString& path);

// The extension field: the ANSI bytes cut to 4, filled with blanks.
QByteArray ExtensionField(const QString& fileExt);
// The password field: the first 6 ANSI bytes of the password, filled with
// blanks when it has fewer.
QByteArray PasswordField(const QString& passText);

EmbedHeaderBytes BuildEmbedHeader(std::uint32_t length, const QString& fileExt, const QString& passText);

struct EmbedHeaderFields {
    std::int32_t length = 0;  // signed: a negative value does not fit
    QByteArray marker;
    QByteArray extension;
    QByteArray password;
};
EmbedHeaderFields ParseEmbedHeader(const EmbedHeaderBytes& bytes);

}  // namespace qw
