#pragma once

#include "app/planner/PlannerHost.h"
#include "app/planner/PlannerTimer.h"

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <memory>

class QListWidget;
class QSystemTrayIcon;
class QTimer;

namespace Ui {
class MainForm;
}

namespace qw {

class ContactsCommands;
class HelpWindow;

// The planner's home: the planned-events list JobBase, the due-events list
// Finshjob, the one-second timer, the caption marquee, the menus, the tray
// icon, and the contacts book's controls.
class MainForm final : public QMainWindow, public PlannerHost {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    static inline const QString Caption = QStringLiteral("Quenwick(Quenwick)");
    static QString TrayTip();

    // The planned-events list.
    QStringList Events() const;
    // What the store gets: the entries, a line read from it in its stored
    // bytes and any other line in the ANSI code page, then the reminders
    // whose box nobody has closed yet.
    QList<QByteArray> StoredEvents() const;
    void AppendEvent(const QString& line);
    // Removes the first entry equal to `line`; false when there is none.
    bool RemoveFirstEvent(const QString& line);
    // The first selected entry's index, or -1.
    int SelectedEvent() const;

    // PlannerHost
    int EventCount() const override;
    QString EventAt(int index) const override;
    QByteArray StoredEventAt(int index) const override;
    void RemoveEvent(int index) override;
    void RemoveEvents(const QList<int>& rows) override;
    void InsertEvent(int index, const QString& line) override;
    void AddDueEvent(const QString& line) override;
    bool PreCloseSave() override;
    void ShowMainWindow() override;
    QWidget* DialogParent() override { return this; }

    PlannerTimer& Planner() { return planner_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    HelpWindow* Help() const { return helpWindow_.get(); }
    // The load found a store it could not read (and said so). The run then
    // never rewrites the store from its list.
    bool StoreUnreadableAtLoad() const { return storeUnreadableAtLoad_; }

    // The start without events for today: only the tray icon is to be seen.
    void HideToTray();
    // The exit routine; false when the store could not be saved and the exit
    // was abandoned (a run that could not read the store says that it was not
    // saved and exits).
    bool ExitRoutine();
    // Rewrites the store from the list without asking or showing anything
    // (session end); false on failure, as after a failed load.
    [[nodiscard]] bool SaveQuietly() const;

    // The timers' handlers.
    void Timer1Tick();
    void Timer2Tick();

    // The commands.
    void AddEventClick();
    void EditEventClick();
    void DelEventClick();
    void EventQueryClick();
    void MyExitClick();
    void MyHideClick();
    void SysExplainingClick();
    void SysAboutClick();
    void PhoneAddClick();
    void IPAddClick();
    void OldDesClick();
    void NewDesClick();
    void MyInfoHideClick();
    void LockAndUnlockClick();
    void My_MachineClick();
    void TrayDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectMenus();
    void LoadEventStore();
    void LayOut();
    void JobBaseMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& globalPos);
    void ShowDesDialog(bool desType);
    [[nodiscard]] bool RewriteStoreFromList(const QList<QByteArray>& entries) const;

    std::unique_ptr<Ui::MainForm> ui_;
    PlannerTimer planner_;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    ContactsCommands* contacts_ = nullptr;
    std::unique_ptr<HelpWindow> helpWindow_;
    int marqueeCount_ = 0;
    bool storeUnreadableAtLoad_ = false;
};

}  // namespace qw
