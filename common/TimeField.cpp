/*
 * Checks an hour or minute box's text for digits within a bound; on a refusal it tells the user,
 * empties the box and gives it the focus back.
 */
#include "common/TimeField.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QLineEdit>

namespace qw {

bool TimeFieldAccepts(const QString& text, int upperBound)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        value = value * 10 + (c.unicode() - '0');
        // Stopping as soon as the bound is passed keeps a long run of digits from overflowing.
        if (value > upperBound)
            return false;
    }
    return true;
}

bool CheckTimeField(QLineEdit* box, int upperBound, const QString& refusalText)
{
    if (TimeFieldAccepts(box->text(), upperBound))
        return true;
    ShowMessage(box->window(), refusalText, NoticeTitle, MsgIcon::Critical);
    box->clear();
    box->setFocus();
    return false;
}

}  // namespace qw
