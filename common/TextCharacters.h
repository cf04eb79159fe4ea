#pragma once

#include <QString>
#include <QStringView>

namespace qw {

// Every length, key part and cut of a text the user typed counts 16-bit
// characters: a character beyond the basic plane counts two, and a cut may
// fall between its halves (the ANSI conversion turns each half into "?").
// Files made here thus open with the same passwords elsewhere, and back.
// Header only, so that the engines without widgets count alike.

inline qsizetype CharacterCount(QStringView text) { return text.size(); }

// The first `count` characters (all of them when the text is shorter).
inline QString FirstCharacters(const QString& text, qsizetype count) { return text.left(count); }

// `count` characters from the 0-based position `first`.
inline QString CharactersAt(const QString& text, qsizetype first, qsizetype count) { return text.mid(first, count); }

// The last `count` characters.
inline QString LastCharacters(const QString& text, qsizetype count) { return text.right(count); }

}  // namespace qw
