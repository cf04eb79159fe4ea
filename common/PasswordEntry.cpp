#include "common/PasswordEntry.h"
#include "common/TextCharacters.h"

#include <QLineEdit>

namespace qw {

void MaskPasswordBox(QLineEdit* box)
{
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(box->styleSheet() + QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
}

void SelectAllText(QLineEdit* box)
{
    box->home(false);
    box->end(true);
}

PasswordVerdict CheckPasswordEntry(const QString& password, const QString* confirmation, int minimumLength)
{
    if (CharacterCount(password) < minimumLength)
        return PasswordVerdict::TooShort;
    if (confirmation && *confirmation != password)
        return PasswordVerdict::Mismatch;
    return PasswordVerdict::Accepted;
}

}  // namespace qw
