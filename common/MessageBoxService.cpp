#include "common/MessageBoxService.h"

#include <QMessageBox>

namespace qw {

namespace {

MessageBoxService* installedService = nullptr;

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

}  // namespace

MsgAnswer QtMessageBoxService::Show(QWidget* parent, const MessageBoxRecord& box)
{
    QMessageBox message(qtIcon(box.icon), box.title, box.text, qtButtons(box.buttons), parent);
    switch (message.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return box.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

MsgAnswer ScriptedMessageBoxes::Show(QWidget*, const MessageBoxRecord& box)
{
    shown.append(box);
    if (onShow)
        onShow(box);
    if (!answers.isEmpty())
        return answers.dequeue();
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

MessageBoxService& MessageBoxes()
{
    if (installedService)
        return *installedService;
    static QtMessageBoxService real;
    return real;
}

void SetMessageBoxService(MessageBoxService* service) { installedService = service; }

MsgAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons)
{
    return MessageBoxes().Show(parent, MessageBoxRecord{text, title, icon, buttons});
}

}  // namespace qw
