#include "app/Module1.h"

#include "app/MainForm.h"
#include "app/ShowForm.h"
#include "app/planner/EventStore.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "component/ComponentRuntime.h"
#include "platform/Folders.h"
#include "registry/ClassRegEditInterface.h"

#include <QCoreApplication>
#include <QPointer>

namespace qw {

QString Module1::MarqueeText;
QString Module1::EditingLine;
ComPtr<_Class1> Module1::StartupDesEngine;
ComPtr<_AppInfoHelper> Module1::AppInfo;

namespace {

QPointer<MainForm> mainForm;
QPointer<ShowForm> dayDisplay;
std::function<QDateTime()> clock;
std::function<void()> programEnd;

}  // namespace

void ReportComponentFailure(const QString& error)
{
    ShowMessage(Module1::LoadedMainForm(), QStringLiteral("无法创建所需的组件：\r\n") + error, NoticeTitle,
                MsgIcon::Critical);
}

QString Module1::VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(QW_VERSION_MAJOR).arg(QW_VERSION_MINOR).arg(QW_VERSION_PATCH);
}

bool Module1::Main()
{
    if (!AppInfo) {
        QString error;
        AppInfo = CreateInstance<_AppInfoHelper>(CLSID_AppInfoHelper, &error);
        if (!AppInfo)
            ReportComponentFailure(error);
    }
    if (AppInfo) {
        QString title = ProgramTitle;
        QString version = VersionText();
        AppInfo->SetAppIdentity(title, version);
        if (AppInfo->IsAlreadyRunning()) {
            ShowMessage(nullptr, AlreadyRunningText, NoticeTitle, MsgIcon::Information);
            return false;
        }
    }

    // Loading the display loads the main window, whose load reports a store it
    // cannot read: filling the display then does not report it a second time.
    ShowForm& display = DayDisplay();
    LoadDayEvents(Now().date(), !Main_Form().StoreUnreadableAtLoad());
    display.setWindowTitle(TodayCaption);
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
    if (dayDisplay == display)
        dayDisplay = nullptr;
}

void Module1::LoadDayEvents(const QDate& day, bool reportFailure)
{
    ShowForm& display = DayDisplay();
    display.SetText(QString());
    const DayEvents events = LoadDayEventsText(day);
    if (!events.ok && reportFailure)
        ShowMessage(&display, StoreFailureText, NoticeTitle, MsgIcon::Critical);
    display.SetText(events.text);
}

void Module1::WriteAutostartValue()
{
    QString error;
    ComPtr<_ClassRegEdit> registry = CreateInstance<_ClassRegEdit>(CLSID_ClassRegEdit, &error);
    if (!registry) {
        ReportComponentFailure(error);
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
    delete dayDisplay.data();
    delete mainForm.data();
    StartupDesEngine = {};
    AppInfo = {};
    EditingLine.clear();
    MarqueeText.clear();
}

}  // namespace qw
