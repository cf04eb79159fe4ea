/*
 * Holds the program-wide state and the start-up sequence. Main creates the application-information
 * component, refuses a second instance, and reports an unusable hive or a missing component. It
 * then loads the day display, which loads the main window, and either shows today's events or
 * hides to the tray. Last, it writes the autostart value. Both forms sit behind QPointer globals
 * that are built on first use, and Now and EndProgram call replaceable functions that fall back to
 * the system clock and QCoreApplication::exit.
 */
#include "app/Module1.h"

#include "app/MainForm.h"
#include "app/ShowForm.h"
#include "app/planner/EventStore.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "component/ComponentRuntime.h"
#include "platform/Folders.h"
#include "platform/SingleInstance.h"
#include "registry/ClassRegEditInterface.h"

#include <QCoreApplication>
#include <QPointer>

namespace qw {

QString Module1::UnusableHiveMessage;
QString Module1::MarqueeText;
QString Module1::EditingLine;
ComPtr<_Class1> Module1::StartupDesEngine;
ComPtr<_AppInfoHelper> Module1::AppInfo;

namespace {

// QPointer clears itself when its form is deleted (the day display deletes itself on close), so
// the lazy getters build a fresh form on the next call.
QPointer<MainForm> mainForm;
QPointer<ShowForm> dayDisplay;
std::function<QDateTime()> clock;
std::function<void()> programEnd;

// Step 2 of the start. Without the application information the platform's
// lock keeps the program single all the same.
bool AnotherInstanceRuns()
{
    // AppInfo is null when the hive is unusable or creation failed; the named lock then decides,
    // and a failed hold counts as another instance running.
    if (Module1::AppInfo) {
        QString title = Module1::ProgramTitle;
        QString version = Module1::VersionText();
        Module1::AppInfo->SetAppIdentity(title, version);
        return Module1::AppInfo->IsAlreadyRunning();
    }
    return !HoldInstanceLock(QStringLiteral("QW"));
}

}  // namespace

void ReportComponentFailure(const QString& error)
{
    ShowMessage(Module1::LoadedMainForm(), QStringLiteral("无法创建所需的组件：\r\n") + error, NoticeTitle,
                MsgIcon::Critical);
}

void ReportStartupComponentFailure(const QString& error)
{
    if (Module1::UnusableHiveMessage.isEmpty())
        ReportComponentFailure(error);
}

QString Module1::VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(QW_VERSION_MAJOR).arg(QW_VERSION_MINOR).arg(QW_VERSION_PATCH);
}

bool Module1::Main()
{
    QString appInfoError;
    // Skipped when the hive is unusable, since no component can be created then; appInfoError
    // stays empty, and the hive message takes the first branch below instead.
    if (!AppInfo && UnusableHiveMessage.isEmpty())
        AppInfo = CreateInstance<_AppInfoHelper>(CLSID_AppInfoHelper, &appInfoError);
    if (AnotherInstanceRuns()) {
        ShowMessage(nullptr, AlreadyRunningText, NoticeTitle, MsgIcon::Information);
        return false;
    }
    // Told only now, so that a second start is refused without it.
    if (!UnusableHiveMessage.isEmpty())
        ShowMessage(nullptr, UnusableHiveMessage, NoticeTitle, MsgIcon::Critical);
    else if (!AppInfo)
        ReportComponentFailure(appInfoError);

    // Loading the display loads the main window, whose load reports a store it
    // cannot read: filling the display then does not report it a second time.
    ShowForm& display = DayDisplay();
    LoadDayEvents(Now().date(), !Main_Form().StoreUnreadableAtLoad());
    display.setWindowTitle(TodayCaption);
    // An empty text means nothing is planned today: only the tray icon shows, never an empty
    // display.
    if (!display.Text().isEmpty())
        display.ShowModeless();
    else
        Main_Form().HideToTray();

    WriteAutostartValue();
    return true;
}

MainForm& Module1::Main_Form()
{
    if (!mainForm)
        mainForm = new MainForm();
    return *mainForm;
}

MainForm* Module1::LoadedMainForm() { return mainForm; }

ShowForm& Module1::DayDisplay()
{
    if (!dayDisplay)
        dayDisplay = new ShowForm();
    return *dayDisplay;
}

ShowForm* Module1::LoadedDayDisplay() { return dayDisplay; }

void Module1::DayDisplayUnloaded(const ShowForm* display)
{
    // Only the display currently held is forgotten, so an older display closing late cannot clear
    // a newer one.
    if (dayDisplay == display)
        dayDisplay = nullptr;
}

void Module1::LoadDayEvents(const QDate& day, bool reportFailure)
{
    ShowForm& display = DayDisplay();
    // Cleared first, so no earlier day's events show behind the failure box, which has the display
    // as its parent.
    display.SetText(QString());
    const DayEvents events = LoadDayEventsText(day);
    if (!events.ok && reportFailure)
        ShowMessage(&display, EventStoreFailureText, NoticeTitle, MsgIcon::Critical);
    display.SetText(events.text);
}

void Module1::WriteAutostartValue()
{
    QString error;
    ComPtr<_ClassRegEdit> registry = CreateInstance<_ClassRegEdit>(CLSID_ClassRegEdit, &error);
    if (!registry) {
        ReportStartupComponentFailure(error);
        return;
    }
    QString subKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    QString entry = QStringLiteral("Quenwick");
    QString value = GetProgramFolder() + QStringLiteral("/QW");
    registry->SetStringValue(subKey, entry, value);
}

QDateTime Module1::Now() { return clock ? clock() : QDateTime::currentDateTime(); }

void Module1::SetClock(std::function<QDateTime()> newClock) { clock = std::move(newClock); }

void Module1::EndProgram()
{
    if (programEnd)
        programEnd();
    else
        QCoreApplication::exit(0);
}

void Module1::SetProgramEnd(std::function<void()> end) { programEnd = std::move(end); }

void Module1::UnloadAll()
{
    // Deleting through a null QPointer does nothing, so this works whether or not each form was
    // ever loaded.
    delete dayDisplay.data();
    delete mainForm.data();
    StartupDesEngine = {};
    AppInfo = {};
    UnusableHiveMessage.clear();
    EditingLine.clear();
    MarqueeText.clear();
}

}  // namespace qw
