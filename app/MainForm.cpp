#include "app/MainForm.h"

#include "app/AddForm.h"
#include "app/HelpKey.h"
#include "app/HelpWindow.h"
#include "app/Module1.h"
#include "app/QueryForm.h"
#include "app/ShowForm.h"
#include "app/contacts/ContactsCommands.h"
#include "app/planner/EventStore.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PlannedEventLine.h"
#include "common/PowerAction.h"
#include "common/TextCharacters.h"
#include "component/ComponentRuntime.h"
#include "crypt/Class1Interface.h"
#include "hiding/ClassIHSInterface.h"
#include "lock/ClassLockInterface.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/SoundPlayer.h"
#include "shutdown/ClassPCCloseInterface.h"
#include "ui_MainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace qw {

namespace {

// Design positions, in twips, that the layout keeps as margins.
constexpr int kFrame2Margin = 120;
constexpr int kListLeft = 120;
constexpr int kListTop = 480;
constexpr int kLabelTop = 240;

// An entry read from the store keeps the bytes it was stored in, so that a
// rewrite gives back what it does not change byte for byte.
class StoredEventItem final : public QListWidgetItem {
public:
    static constexpr int Type = QListWidgetItem::UserType;

    StoredEventItem(const QString& line, QByteArray stored)
        : QListWidgetItem(line, nullptr, Type), stored_(std::move(stored))
    {
    }
    const QByteArray& Stored() const { return stored_; }

private:
    QByteArray stored_;
};

// An empty title makes the window system show the program's name instead; a
// zero-width space shows nothing.
const QString kNothingToShow = QStringLiteral("\u200B");

QTimer* NamedTimer(QObject* parent, const char* name, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(interval);
    return timer;
}

}  // namespace

QString MainForm::TrayTip() { return QStringLiteral("Orvek之Quenwick(") + Module1::VersionText() + QLatin1Char(')'); }

MainForm::MainForm(QWidget* parent) : QMainWindow(parent), ui_(std::make_unique<Ui::MainForm>()), planner_(*this)
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Restored, the window stands in the middle of the screen; it opens maximised.
    CenterOnScreen(this);
    setWindowState(Qt::WindowMaximized);
    // The event and contacts menus exist only as popups over JobBase; the
    // location look-ups are never reachable.
    for (QMenu* menu : {ui_->Opr_Event, ui_->MyTools, ui_->MyQA}) {
        menu->menuAction()->setVisible(false);
        menu->menuAction()->setEnabled(false);
        menu->setEnabled(true);  // the popup itself stays usable
    }
    ApplyFormRules(this);
    new HelpKey([this] { SysExplainingClick(); }, this);

    timer1_ = NamedTimer(this, "Timer1", 1000);
    timer2_ = NamedTimer(this, "Timer2", 180);
    NamedTimer(this, "WaitTimer", 1);  // the contacts listing's hand-off, found by name
    // A tick never waits in a box (the planner's boxes open without a loop of
    // their own), so the next tick always comes on time.
    connect(timer1_, &QTimer::timeout, this, &MainForm::Timer1Tick);
    connect(timer2_, &QTimer::timeout, this, &MainForm::Timer2Tick);

    ui_->JobBase->viewport()->installEventFilter(this);
    ui_->centralwidget->installEventFilter(this);
    contacts_ = new ContactsCommands(this);
    ConnectMenus();

    // The load.
    if (!Module1::StartupDesEngine) {
        QString error;
        Module1::StartupDesEngine = CreateInstance<_Class1>(CLSID_Class1, &error);
        if (!Module1::StartupDesEngine)
            ReportStartupComponentFailure(error);
    }
    if (Module1::StartupDesEngine)
        Module1::StartupDesEngine->Data_Initializing();
    planner_.Reset(Module1::Now());
    LoadEventStore();

    trayIcon_ = new QSystemTrayIcon(windowIcon(), this);
    trayIcon_->setToolTip(TrayTip());
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            TrayDoubleClicked();
    });
    trayIcon_->show();

    Sounds().Play(GetProgramFolder() + QStringLiteral("/wav/Notify.wav"));

    marqueeCount_ = static_cast<int>(Module1::MarqueeText.size());
    Module1::MarqueeText = windowTitle();

    LayOut();
    timer1_->start();
    timer2_->start();
}

MainForm::~MainForm() = default;

void MainForm::ConnectMenus()
{
    connect(ui_->AddEvent, &QAction::triggered, this, &MainForm::AddEventClick);
    connect(ui_->EditEvent, &QAction::triggered, this, &MainForm::EditEventClick);
    connect(ui_->DelEvent, &QAction::triggered, this, &MainForm::DelEventClick);
    connect(ui_->EventQuery, &QAction::triggered, this, &MainForm::EventQueryClick);
    connect(ui_->MyExit, &QAction::triggered, this, &MainForm::MyExitClick);
    connect(ui_->MyHide, &QAction::triggered, this, &MainForm::MyHideClick);
    connect(ui_->SysExplaining, &QAction::triggered, this, &MainForm::SysExplainingClick);
    connect(ui_->SysAbout, &QAction::triggered, this, &MainForm::SysAboutClick);
    connect(ui_->PhoneAdd, &QAction::triggered, this, &MainForm::PhoneAddClick);
    connect(ui_->IPAdd, &QAction::triggered, this, &MainForm::IPAddClick);
    connect(ui_->OldDes, &QAction::triggered, this, &MainForm::OldDesClick);
    connect(ui_->NewDes, &QAction::triggered, this, &MainForm::NewDesClick);
    connect(ui_->MyInfoHide, &QAction::triggered, this, &MainForm::MyInfoHideClick);
    connect(ui_->LockAndUnlock, &QAction::triggered, this, &MainForm::LockAndUnlockClick);
    connect(ui_->My_Machine, &QAction::triggered, this, &MainForm::My_MachineClick);

    connect(ui_->MyInput, &QAction::triggered, contacts_, &ContactsCommands::MyInput);
    connect(ui_->AddPerson, &QAction::triggered, contacts_, &ContactsCommands::AddPerson);
    connect(ui_->QueryPerson, &QAction::triggered, contacts_, &ContactsCommands::QueryPerson);
    connect(ui_->FuzzyQuery, &QAction::triggered, contacts_, &ContactsCommands::FuzzyQuery);
    connect(ui_->MyViewer, &QAction::triggered, contacts_, &ContactsCommands::MyViewer);
    connect(ui_->MyOutput, &QAction::triggered, contacts_, &ContactsCommands::MyOutput);
}

void MainForm::LoadEventStore()
{
    EventStoreRead store = ReadEventStore();
    storeUnreadableAtLoad_ = !store.ok;
    if (!store.ok)
        ShowMessage(this, EventStoreFailureText, NoticeTitle, MsgIcon::Critical);
    // An item made inside the list looks itself up in the whole list as it
    // takes its text, which made the load quadratic: each is made alone. The
    // store's lines are handed over as the list fills, each touched once.
    for (qsizetype i = 0; i < store.lines.size(); ++i)
        ui_->JobBase->addItem(new StoredEventItem(std::exchange(store.lines[i], {}), std::move(store.bytes[i])));
}

// --- the planned-events list ---

QStringList MainForm::Events() const
{
    QStringList lines;
    for (int i = 0; i < ui_->JobBase->count(); ++i)
        lines.append(ui_->JobBase->item(i)->text());
    return lines;
}

QList<QByteArray> MainForm::StoredEvents() const
{
    QList<QByteArray> lines;
    lines.reserve(EventCount());
    for (int i = 0; i < EventCount(); ++i)
        lines.append(StoredEventAt(i));
    return lines + planner_.UnclosedReminders();
}

QByteArray MainForm::StoredEventAt(int index) const
{
    const QListWidgetItem* item = ui_->JobBase->item(index);
    return item->type() == StoredEventItem::Type ? static_cast<const StoredEventItem*>(item)->Stored()
                                                 : ToAnsi(item->text());
}

void MainForm::AppendEvent(const QString& line) { ui_->JobBase->addItem(line); }

bool MainForm::RemoveFirstEvent(const QString& line)
{
    for (int i = 0; i < ui_->JobBase->count(); ++i) {
        if (ui_->JobBase->item(i)->text() == line) {
            RemoveEvent(i);
            return true;
        }
    }
    return false;
}

int MainForm::SelectedEvent() const
{
    // Asked one by one, items behind a removed entry each search the whole
    // list for their own row: the selection knows its rows.
    const QModelIndexList selected = ui_->JobBase->selectionModel()->selectedRows();
    const auto first = std::min_element(selected.cbegin(), selected.cend(),
                                        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return first == selected.cend() ? -1 : first->row();
}

int MainForm::EventCount() const { return ui_->JobBase->count(); }

QString MainForm::EventAt(int index) const
{
    const QListWidgetItem* item = ui_->JobBase->item(index);
    return item ? item->text() : QString();
}

void MainForm::RemoveEvent(int index)
{
    // The list would make the neighbour current and select it: a later delete
    // or edit must not act on an entry the user never picked, and a walk that
    // removes one entry after another would lay the whole list out each time.
    QItemSelectionModel* selection = ui_->JobBase->selectionModel();
    if (selection->currentIndex().row() == index)
        selection->clearCurrentIndex();
    delete ui_->JobBase->takeItem(index);
}

// Taken one by one from all over the list, each removal would move the list's
// tail: every entry from the first removed one on is taken off the end, where
// nothing moves, and the kept ones go back in their order.
void MainForm::RemoveEvents(const QList<int>& rows)
{
    if (rows.size() < 2) {
        PlannerHost::RemoveEvents(rows);
        return;
    }
    QListWidget* list = ui_->JobBase;
    QListWidgetItem* current = list->currentItem();
    const bool currentSelected = current && current->isSelected();
    list->selectionModel()->clearCurrentIndex();
    std::vector<QListWidgetItem*> kept;
    qsizetype next = rows.size() - 1;
    for (int row = list->count() - 1; row >= rows.first(); --row) {
        QListWidgetItem* item = list->takeItem(row);
        if (next >= 0 && rows[next] == row) {
            if (item == current)
                current = nullptr;
            delete item;
            --next;
        } else {
            kept.push_back(item);
        }
    }
    for (auto item = kept.crbegin(); item != kept.crend(); ++item)
        list->addItem(*item);
    if (current)
        list->setCurrentItem(current, currentSelected ? QItemSelectionModel::ClearAndSelect
                                                      : QItemSelectionModel::NoUpdate);
}

void MainForm::InsertEvent(int index, const QString& line) { ui_->JobBase->insertItem(index, line); }

void MainForm::AddDueEvent(const QString& line) { ui_->Finshjob->addItem(line); }

// A list loaded without the store's events would wipe them: a run whose load
// failed leaves the store as it is, and such a save fails.
bool MainForm::RewriteStoreFromList(const QList<QByteArray>& entries) const
{
    return !storeUnreadableAtLoad_ && RewriteEventStoreBytes(entries);
}

bool MainForm::PreCloseSave() { return SaveQuietly(); }

bool MainForm::SaveQuietly() const { return RewriteStoreFromList(StoredEvents()); }

void MainForm::ShowMainWindow()
{
    // Minimised in place of hidden (no tray), it comes back all the same.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// --- window, tray, layout ---

void MainForm::TrayDoubleClicked()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    ShowMainWindow();
}

void MainForm::MyHideClick()
{
    // Without a tray the window could not be brought back, so it only goes down.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void MainForm::HideToTray() { MyHideClick(); }

void MainForm::LayOut()
{
    const QWidget* client = ui_->centralwidget;
    if (client->width() == 0)
        return;
    const int frameLeft = TwipsToPixels(kFrame2Margin, this);
    const int frameTop = TwipsToPixels(kFrame2Margin, this);
    const int listLeft = TwipsToPixels(kListLeft, this);
    const int listTop = TwipsToPixels(kListTop, this);
    const int labelTop = TwipsToPixels(kLabelTop, this);

    ui_->Frame2->setGeometry(frameLeft, frameTop, std::max(0, client->width() - 2 * frameLeft),
                             std::max(0, client->height() - 2 * frameTop));
    const int frameWidth = ui_->Frame2->width();
    const int frameHeight = ui_->Frame2->height();
    const int line1Width = ui_->MyLine1->width();
    const int line2Width = ui_->MyLine2->width();

    ui_->MyLine1->setGeometry(frameWidth / 2, frameTop, line1Width, frameHeight);
    ui_->MyLine2->setGeometry(frameWidth / 2 + line1Width, frameTop, line2Width, frameHeight);
    ui_->JobBase->setGeometry(listLeft, listTop, std::max(0, frameWidth / 2 - 2 * listLeft),
                              std::max(0, frameHeight - listTop));
    const int rightLeft = frameWidth / 2 + line1Width + line2Width + listLeft;
    ui_->Finshjob->setGeometry(rightLeft, listTop,
                               std::max(0, frameWidth / 2 - line1Width - line2Width - 2 * listLeft),
                               std::max(0, frameHeight - listTop));
    ui_->Label4->move(listLeft, labelTop);
    ui_->Label5->move(rightLeft, labelTop);
}

void MainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restored from the task bar: the lists are laid out again.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        LayOut();
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->centralwidget && event->type() == QEvent::Resize) {
        // The client area is the central widget, below the menu bar.
        LayOut();
    } else if (watched == ui_->JobBase->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            JobBaseMouseUp(mouse->button(), mouse->modifiers(), mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The double click's first press has already selected the entry.
            EditEventClick();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::JobBaseMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPos)
{
    if (button != Qt::RightButton)
        return;
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier)
        ui_->Opr_Event->popup(globalPos);
    else if (modifiers == Qt::ShiftModifier)
        ui_->MyTools->popup(globalPos);
}

void MainForm::Timer1Tick() { planner_.Tick(Module1::Now()); }

void MainForm::Timer2Tick()
{
    const QString& text = Module1::MarqueeText;
    setWindowTitle(FirstCharacters(text, marqueeCount_));
    if (windowTitle().isEmpty() && windowHandle())
        windowHandle()->setTitle(kNothingToShow);
    ++marqueeCount_;
    if (windowTitle() == text)
        marqueeCount_ = 0;
}

// --- exit ---

bool MainForm::ExitRoutine()
{
    const QDate today = Module1::Now().date();
    const QString shutDownAt23 = BuildPlannedEventLine(today, QStringLiteral("23"), QStringLiteral("00"), kShutDownText);
    const qsizetype dropped = Events().indexOf(shutDownAt23);
    QList<QByteArray> entries = StoredEvents();
    if (dropped >= 0)
        entries.removeAt(dropped);
    if (!RewriteStoreFromList(entries)) {
        ShowMessage(this, EventStoreFailureText, NoticeTitle, MsgIcon::Critical);
        // Nothing is lost: the exit is abandoned and the list stays whole.
        // A run that could not read the store can never save its list, so
        // holding the exit back would only keep the user from leaving.
        if (!storeUnreadableAtLoad_) {
            ShowMainWindow();
            return false;
        }
    }
    if (dropped >= 0)
        RemoveEvent(static_cast<int>(dropped));

    ShowForm& display = Module1::DayDisplay();
    display.setWindowTitle(Module1::TomorrowCaption);
    // The failure was just told; tomorrow's events are then read without a second message.
    Module1::LoadDayEvents(today.addDays(1), !storeUnreadableAtLoad_);
    trayIcon_->hide();
    display.ShowModeless();
    return true;
}

void MainForm::MyExitClick()
{
    if (ExitRoutine())
        hide();
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (ExitRoutine())
        event->accept();
    else
        event->ignore();
}

// --- event commands ---

void MainForm::AddEventClick()
{
    AddForm form(*this);
    form.exec();
}

void MainForm::EditEventClick()
{
    const int index = SelectedEvent();
    if (index < 0)
        return;
    const QString line = EventAt(index);
    const auto fields = SplitPlannedEventLine(line);
    if (line.isEmpty() || !fields)
        return;
    Module1::EditingLine = line;
    AddForm form(*this);
    form.OpenForEdit(fields->date, fields->hourText, fields->minuteText, fields->eventText);
    form.exec();
}

void MainForm::DelEventClick()
{
    if (ShowMessage(this, QStringLiteral("确实要删除该计划事件么？"), NoticeTitle, MsgIcon::None, MsgButtons::YesNo) !=
        MsgAnswer::Yes)
        return;
    const int index = SelectedEvent();
    if (index >= 0)
        RemoveEvent(index);
}

void MainForm::EventQueryClick()
{
    // A day display open without a mode cannot become modal: it goes first.
    if (ShowForm* open = Module1::LoadedDayDisplay(); open && open->isVisible())
        open->Dismiss();
    QueryForm form(this);
    form.exec();
}

// --- help and outside components ---

void MainForm::SysExplainingClick()
{
    if (!helpWindow_)
        helpWindow_ = std::make_unique<HelpWindow>(GetProgramFolder() + QStringLiteral("/QWHelp.html"));
    // A modal dialog blocks every window but its own: opened from one, the
    // help belongs to it, so that it can be read beside the dialog.
    const QWidget* modal = QApplication::activeModalWidget();
    QWindow* owner = modal ? modal->windowHandle() : nullptr;
    helpWindow_->winId();
    if (helpWindow_->windowHandle()->transientParent() != owner) {
        helpWindow_->hide();
        helpWindow_->windowHandle()->setTransientParent(owner);
    }
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
}

void MainForm::SysAboutClick()
{
    QString error;
    ComPtr<_AppInfoHelper> appInfo = CreateInstance<_AppInfoHelper>(CLSID_AppInfoHelper, &error);
    if (!appInfo) {
        ReportComponentFailure(error);
        return;
    }
    QString title = Module1::ProgramTitle;
    QString version = Module1::VersionText();
    appInfo->ShowAbout(title, version);
}

void MainForm::PhoneAddClick()
{
    QString error;
    ComPtr<_LocationLookup> lookup = CreateInstance<_LocationLookup>(CLSID_LocationLookup, &error);
    if (lookup)
        lookup->ShowMobileLocation();
    else
        ReportComponentFailure(error);
}

void MainForm::IPAddClick()
{
    QString error;
    ComPtr<_LocationLookup> lookup = CreateInstance<_LocationLookup>(CLSID_LocationLookup, &error);
    if (lookup)
        lookup->ShowIpLocation();
    else
        ReportComponentFailure(error);
}

// --- tool components ---

void MainForm::ShowDesDialog(bool desType)
{
    QString error;
    ComPtr<_ClassDES> des = CreateInstance<_ClassDES>(CLSID_ClassDES, &error);
    if (!des) {
        ReportComponentFailure(error);
        return;
    }
    des->ShowMyFrm(desType);
}

void MainForm::OldDesClick() { ShowDesDialog(false); }

void MainForm::NewDesClick() { ShowDesDialog(true); }

void MainForm::MyInfoHideClick()
{
    QString error;
    ComPtr<_ClassIHS> hiding = CreateInstance<_ClassIHS>(CLSID_ClassIHS, &error);
    if (!hiding) {
        ReportComponentFailure(error);
        return;
    }
    QString s;
    hiding->ShowMyForm(s);
}

void MainForm::LockAndUnlockClick()
{
    QString error;
    ComPtr<_ClassLock> lock = CreateInstance<_ClassLock>(CLSID_ClassLock, &error);
    if (lock)
        lock->ShowMyLock();
    else
        ReportComponentFailure(error);
}

void MainForm::My_MachineClick()
{
    QString error;
    ComPtr<_ClassPCClose> shutdown = CreateInstance<_ClassPCClose>(CLSID_ClassPCClose, &error);
    if (!shutdown) {
        ReportComponentFailure(error);
        return;
    }
    shutdown->PCCloseShow();
    const QString line = shutdown->CurContent();
    if (!line.isEmpty())
        AppendEvent(line);
}

}  // namespace qw
