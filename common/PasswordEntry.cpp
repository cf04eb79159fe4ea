#include "common/PasswordEntry.h"
#include "common/TextCharacters.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>

namespace qw {

namespace {

// The mask character is a hint of the box's style. A style sheet of the box's
// own would lose it under a dialog with a style sheet, so the box gets a style
// that answers "#" whatever sheets lie over it.
class HashMaskStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void MaskPasswordBox(QLineEdit* box)
{
    auto* style = new HashMaskStyle(QApplication::style()->name());
    style->setParent(box);
    box->setStyle(style);
    box->setEchoMode(QLineEdit::Password);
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
