#pragma once

#include <QString>

class QLineEdit;

namespace qw {

inline const QString PasswordMismatchText = QStringLiteral("两次输入的密码不同，请重新输入！");

// Shows "#" for every typed character.
void MaskPasswordBox(QLineEdit* box);

// Selects the box's whole text as Home then Shift+End would.
void SelectAllText(QLineEdit* box);

enum class PasswordVerdict { Accepted, TooShort, Mismatch };

// Lengths count 16-bit characters (TextCharacters.h). `confirmation`
// is null where only one entry is asked for; the comparison is exact.
PasswordVerdict CheckPasswordEntry(const QString& password, const QString* confirmation, int minimumLength);

}  // namespace qw
