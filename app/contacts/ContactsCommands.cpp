/*
 * Handles the contacts menu for the main window. Import and export go through a file dialog and
 * the transfer functions, while the add, exact-query and fuzzy-query items open modal dialogs.
 * Viewing shows the main window's wait frame, then builds the listing on the next timer tick. The
 * wait frame, its label and bar, and the timer are looked up by object name each time, and any of
 * them may be absent.
 */
#include "app/contacts/ContactsCommands.h"

#include "app/contacts/AddPersonFrm.h"
#include "app/contacts/ContactTransfer.h"
#include "app/contacts/MyFuzzyQuery.h"
#include "app/contacts/MyPersonTotal.h"
#include "common/Centering.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace qw {

namespace {

QFrame* WaitFrameOf(QWidget* mainForm) { return mainForm->findChild<QFrame*>(QStringLiteral("WaitFrame")); }
QTimer* WaitTimerOf(QWidget* mainForm) { return mainForm->findChild<QTimer*>(QStringLiteral("WaitTimer")); }

// Half of a difference in pixels, taken in whole twips as the layout rules do.
int HalfInTwips(int pixels, const QWidget* widget)
{
    // The twips are truncated before halving, so an odd twip count loses one.
    const int twips = static_cast<int>(PixelsToTwips(pixels, widget));
    return TwipsToPixels(twips / 2, widget);
}

}  // namespace

// Owned by the main window, like its other children.
ContactsCommands::ContactsCommands(QWidget* mainForm)
    : QObject(mainForm)
    , mainForm_(mainForm)
{
    // Without a WaitTimer nothing is connected; MyViewer then schedules the tick with a single
    // shot.
    if (QTimer* timer = WaitTimerOf(mainForm_))
        connect(timer, &QTimer::timeout, this, &ContactsCommands::WaitTimerTick);
}

ContactsCommands::~ContactsCommands() = default;

void ContactsCommands::MyInput()
{
    const FileDialogRequest request{FileDialogRequest::Kind::Open, QStringLiteral("导入通讯簿"),
                                    ContactsImportFilter, QString(), importFileName_};
    const QString chosen = FileDialogs().Ask(mainForm_, request);
    if (chosen.isEmpty())
        return;
    // Remembered before importing, so the dialog offers the file again even after a failed import.
    importFileName_ = chosen;
    // A failed import returns without any message.
    if (!ImportContactStore(chosen))
        return;
    ShowMessage(mainForm_, QStringLiteral("恭喜，已成功导入。"), ImportSuccessTitle, MsgIcon::None, MsgButtons::Ok);
}

void ContactsCommands::MyOutput()
{
    const ExportText text = BuildExportText();
    // Both read failures are reported before the save dialog opens, so no file is chosen for an
    // export that cannot be built.
    if (text.status == ReadStatus::Missing) {
        ShowMessage(mainForm_, QStringLiteral("没有可供导出的通讯薄"), NoticeTitle, MsgIcon::Critical);
        return;
    }
    if (text.status == ReadStatus::Failed) {
        ShowMessage(mainForm_, QStringLiteral("系统出错，请与开发者联系！"), NoticeTitle, MsgIcon::Critical);
        return;
    }
    // No drive "d:" here: the dialog opens in the user's home folder.
    const FileDialogRequest request{FileDialogRequest::Kind::Save, QStringLiteral("导出通讯薄"),
                                    ContactsExportFilter, QDir::homePath(), QString()};
    const QString chosen = FileDialogs().Ask(mainForm_, request);
    if (chosen.isEmpty())
        return;
    if (!WriteExportFile(chosen, text.bytes)) {
        ShowMessage(mainForm_, QStringLiteral("系统出错，请与开发者联系！"), NoticeTitle, MsgIcon::Critical);
        return;
    }
    ShowMessage(mainForm_, QStringLiteral("通讯薄已经成功导出到") + QFileInfo(chosen).absoluteFilePath(), NoticeTitle,
                MsgIcon::Information);
}

void ContactsCommands::AddPerson()
{
    AddPersonFrm dialog(mainForm_);
    dialog.exec();
}

void ContactsCommands::QueryPerson()
{
    AddPersonFrm dialog(mainForm_);
    // The same dialog serves the exact query once its Command2 button and its title are
    // relabelled.
    dialog.findChild<QPushButton*>(QStringLiteral("Command2"))->setText(QStringLiteral("查 询"));
    dialog.setWindowTitle(QStringLiteral("查询朋友"));
    dialog.exec();
}

void ContactsCommands::FuzzyQuery()
{
    MyFuzzyQuery dialog(mainForm_);
    dialog.exec();
}

void ContactsCommands::MyViewer()
{
    // The load runs from the event loop after this returns, so the frame made visible below can be
    // drawn first.
    QTimer* timer = WaitTimerOf(mainForm_);
    if (timer)
        timer->start();
    else
        QTimer::singleShot(1, this, &ContactsCommands::WaitTimerTick);
    QFrame* frame = WaitFrameOf(mainForm_);
    if (!frame)
        return;
    // Centred horizontally on the main window's outer width, and vertically on the height of the
    // frame's parent, or of the main window when the frame has no parent.
    const QWidget* client = frame->parentWidget() ? frame->parentWidget() : mainForm_;
    frame->move(HalfInTwips(mainForm_->frameGeometry().width() - frame->width(), mainForm_),
                HalfInTwips(client->height() - frame->height(), mainForm_));
    if (auto* bar = frame->findChild<QProgressBar*>(QStringLiteral("ProBar")))
        bar->setValue(0);
    frame->raise();
    frame->setVisible(true);
}

void ContactsCommands::WaitTimerTick()
{
    // One tick does the whole load; stopped first, the timer cannot tick again
    // inside the load's message box.
    if (QTimer* timer = WaitTimerOf(mainForm_))
        timer->stop();
    QFrame* frame = WaitFrameOf(mainForm_);
    QLabel* label = frame ? frame->findChild<QLabel*>(QStringLiteral("Label1")) : nullptr;
    QProgressBar* bar = frame ? frame->findChild<QProgressBar*>(QStringLiteral("ProBar")) : nullptr;

    MyPersonTotal listing(mainForm_);
    listing.LoadListing(label, bar);
    // Hidden after loading and before the modal listing opens, so it does not stay up behind it.
    if (frame)
        frame->hide();
    listing.exec();
}

}  // namespace qw
