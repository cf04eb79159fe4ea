#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qw {

// The system's ANSI code page: GB18030 unless QUENWICK_CODEPAGE names another.

// Checks the configured code page; false with a message for an unknown name.
[[nodiscard]] bool CodePageIsUsable(QString* error = nullptr);
QByteArray CodePageName();

// A character that the code page lacks, and a lone half of a surrogate pair,
// becomes "?" (63).
QByteArray ToAnsi(const QString& text);
// Bytes that are no valid character become U+FFFD, a character cut off at
// the end too, just as before a line end; never fails. `valid`, when given,
// tells whether every byte was part of a whole, valid character.
QString FromAnsi(QByteArrayView bytes, bool* valid = nullptr);

}  // namespace qw
