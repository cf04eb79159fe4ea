#include "common/MessageBoxService.h"

#include "common/ChineseQtTexts.h"
#include "common/StrayKeyReleases.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <algorithm>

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

// Qt sizes a box for its text, every time it lays itself out, and leaves its
// title 50 pixels of room; a window manager draws the title bold between an
// icon and up to three buttons, so a box with a short text clipped its title.
class TitledMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::LayoutRequest:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::WindowTitleChange:
            WidenForTitle();
            break;
        default:
            break;
        }
        return handled;
    }

private:
    // The window icon, three buttons and the gaps, in lines of title text.
    static constexpr int kTitleBarAllowance = 7;

    void WidenForTitle()
    {
        if (!isVisible())
            return;
        QFont titleFont = font();
        titleFont.setBold(true);
        const QFontMetrics metrics(titleFont);
        const int needed = metrics.horizontalAdvance(windowTitle()) + kTitleBarAllowance * metrics.height();
        if (width() >= needed)
            return;
        const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(needed) : this->height();
        setFixedSize(needed, std::max(height, this->height()));
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    }
};

}  // namespace

MsgAnswer QtMessageBoxService::Show(QWidget* parent, const MessageBoxRecord& box)
{
    InstallChineseQtTexts();
    TitledMessageBox message(qtIcon(box.icon), box.title, box.text, qtButtons(box.buttons), parent);
    int answer = 0;
    {
        const StrayKeyReleaseGuard guard;
        answer = message.exec();
    }
    switch (answer) {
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
