#include "common/MessageBoxService.h"

#include "common/ChineseQtTexts.h"
#include "common/StrayKeyReleases.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <memory>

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
// A title bar that centres its title keeps the room of its wider side, the
// three buttons and their gaps, on both sides of it. The box's layout gets a
// row as wide as that, so that each of Qt's own layouts of the box keeps it.
class TitledMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        // Before Qt sizes the box: on showing and on each layout request.
        if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
            MakeRoomForTitle();
        const bool handled = QMessageBox::event(event);
        // After what changes the room or gives the box a new layout.
        switch (event->type()) {
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::WindowTitleChange:
            MakeRoomForTitle();
            break;
        default:
            break;
        }
        return handled;
    }

private:
    // Both sides of a centred title, in ems of the title's font. Ems, not
    // lines: a Latin family's lines are a fifth lower than a CJK one's, and a
    // host without QW's font would get a narrower box for the same title.
    static constexpr int kTitleBarAllowanceEms = 10;

    void MakeRoomForTitle()
    {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid)
            return;
        QFont titleFont = font();
        titleFont.setBold(true);
        const QMargins margins = grid->contentsMargins();
        const int width = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                          kTitleBarAllowanceEms * QFontInfo(titleFont).pixelSize() - margins.left() - margins.right();
        // A change of style or icon gives the box a new layout.
        if (roomLayout_ != grid) {
            titleRoom_ = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            grid->addItem(titleRoom_, grid->rowCount(), 0, 1, grid->columnCount());
            roomLayout_ = grid;
        } else if (titleRoom_->sizeHint().width() != width) {
            titleRoom_->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            grid->invalidate();
        } else {
            return;
        }
        // Have Qt size the box again: a new layout that Qt has already sized
        // the box by leaves no request pending.
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }

    QPointer<QGridLayout> roomLayout_;
    QSpacerItem* titleRoom_ = nullptr;  // owned by roomLayout_
};

bool ScreenIsUnseen() { return qEnvironmentVariableIntValue("QUENWICK_UNSEEN_SCREEN") == 1; }

void TellStandardError(const MessageBoxRecord& box)
{
    const QByteArray line = StandardErrorLine(box).toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

MsgAnswer AnswerOf(int answer, MsgButtons buttons)
{
    switch (answer) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
}

// The box as Show and Open show it, told to standard error first.
std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, const MessageBoxRecord& box)
{
    TellStandardError(box);
    InstallChineseQtTexts();
    auto message =
        std::make_unique<TitledMessageBox>(qtIcon(box.icon), box.title, box.text, qtButtons(box.buttons), parent);
    if (box.buttons == MsgButtons::Ok && ScreenIsUnseen()) {
        QTimer::singleShot(QtMessageBoxService::kUnseenBoxSeconds * 1000, message.get(), [box = message.get()] {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
        });
    }
    return message;
}

}  // namespace

QString StandardErrorLine(const MessageBoxRecord& box)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    return box.title + QLatin1String(": ") + QString(box.text).replace(lineBreaks, QStringLiteral(" "));
}

MsgAnswer QtMessageBoxService::Show(QWidget* parent, const MessageBoxRecord& box)
{
    std::unique_ptr<QMessageBox> message = MakeBox(parent, box);
    int answer = 0;
    {
        const StrayKeyReleaseGuard guard;
        answer = message->exec();
    }
    return AnswerOf(answer, box.buttons);
}

void QtMessageBoxService::Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed)
{
    QMessageBox* message = MakeBox(parent, box).release();
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->setWindowModality(Qt::ApplicationModal);
    // The guard ends as the box closes, as it does when exec() returns.
    auto* guard = new StrayKeyReleaseGuard(message);
    QObject::connect(message, &QMessageBox::finished, message,
                     [guard, buttons = box.buttons, closed = std::move(closed)](int answer) {
                         delete guard;
                         closed(AnswerOf(answer, buttons));
                     });
    message->show();
}

MsgAnswer ScriptedMessageBoxes::NextAnswer(const MessageBoxRecord& box)
{
    shown.append(box);
    if (onShow)
        onShow(box);
    if (!answers.isEmpty())
        return answers.dequeue();
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

MsgAnswer ScriptedMessageBoxes::Show(QWidget*, const MessageBoxRecord& box) { return NextAnswer(box); }

void ScriptedMessageBoxes::Open(QWidget*, const MessageBoxRecord& box, BoxClosed closed)
{
    const MsgAnswer answer = NextAnswer(box);
    if (keepOpen)
        open.enqueue({answer, std::move(closed)});
    else
        closed(answer);
}

bool ScriptedMessageBoxes::CloseOldest()
{
    if (open.isEmpty())
        return false;
    auto [answer, closed] = open.dequeue();
    closed(answer);
    return true;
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
