#pragma once

#include "appinfo/OutsideComponentsInterface.h"
#include "crypt/Class1Interface.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace qw {

class MainForm;
class ShowForm;

// The program's module: its state for the run, the start-up procedure and the
// day display's filling. One copy per process, shared by every form.
class Module1 final {
public:
    Module1() = delete;

    static inline const QString ProgramTitle = QStringLiteral("Quenwick");
    static inline const QString TodayCaption = QStringLiteral("清注意，您今天要做的事情如下。请做好准备！");
    static inline const QString TomorrowCaption = QStringLiteral("清注意，您明天要做的事情如下。请做好准备！");
    static inline const QString AlreadyRunningText =
        QStringLiteral("系统中该程序已经在运行，本次启动将被终止！");

    // major.minor.revision of the program, e.g. "4.2.10".
    static QString VersionText();

    // The start-up procedure. False when the program must end at once (a
    // second instance); otherwise the program runs on its windows.
    static bool Main();

    // Loads the main window on first use (its load runs then) and returns it.
    static MainForm& Main_Form();
    static MainForm* LoadedMainForm();
    // Loads the day display on first use (its load runs then) and returns it.
    static ShowForm& DayDisplay();
    static ShowForm* LoadedDayDisplay();
    // A closed display is unloaded: the next use loads a fresh one.
    static void DayDisplayUnloaded(const ShowForm* display);

    // Fills the day display with the stored events of `day`; a store that
    // cannot be read is reported when `reportFailure`.
    static void LoadDayEvents(const QDate& day, bool reportFailure = true);

    // The autostart write at the end of every start.
    static void WriteAutostartValue();

    // The clock every form reads; tests set their own.
    static QDateTime Now();
    static void SetClock(std::function<QDateTime()> clock);

    // Ends the program at once; tests set their own ending.
    static void EndProgram();
    static void SetProgramEnd(std::function<void()> end);

    // Unloads every form and releases the module's objects (the end of a run).
    static void UnloadAll();

    // Set before Main when the data root's hive cannot be opened: the message
    // that says so, which Main shows once; no component can be created then.
    static QString UnusableHiveMessage;

    static QString MarqueeText;
    static QString EditingLine;
    static ComPtr<_Class1> StartupDesEngine;
    static ComPtr<_AppInfoHelper> AppInfo;
};

// Reports a component that could not be created: the error in a critical box.
void ReportComponentFailure(const QString& error);
// The same for the components that every start needs, unless the start has
// already said that the hive cannot be opened.
void ReportStartupComponentFailure(const QString& error);

}  // namespace qw
