#include "app/SessionEnd.h"

#include "app/MainForm.h"
#include "app/Module1.h"
#include "app/planner/TerminationSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace qw {

namespace {

QtMessageHandler previousMessageHandler = nullptr;
QLoggingCategory::CategoryFilter previousCategoryFilter = nullptr;
// What the user's logging rules (QT_LOGGING_RULES and the like) say of the
// default category's warnings.
std::atomic<bool> defaultWarningsWanted = true;

bool IsDefaultCategory(const char* name) { return name && qstrcmp(name, "default") == 0; }

// Qt says that the display went away in a warning of the default category,
// which the user's rules may switch off: QW hears those warnings whatever the
// rules say, and passes on only what the rules let through.
void HearDefaultWarnings(QLoggingCategory* category)
{
    if (previousCategoryFilter)
        previousCategoryFilter(category);
    if (IsDefaultCategory(category->categoryName())) {
        defaultWarningsWanted = category->isWarningEnabled();
        category->setEnabled(QtWarningMsg, true);
    }
}

// QW is ending: nothing the planner does may start now, a power action least of all.
void StopPlanner()
{
    if (MainForm* mainForm = Module1::LoadedMainForm())
        mainForm->Planner().Stop();
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    signals_ = new TerminationSignals(this);
    // exit(), not quit(): quit() would close the windows first, and closing
    // the main window runs the exit with its display.
    connect(signals_, &TerminationSignals::terminationRequested, this, [this] {
        stopRequested_ = true;
        StopPlanner();
        QCoreApplication::exit(0);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] {
        StopPlanner();
        SaveEvents();
    });
    // The session may yet go on: the planner keeps running.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { SaveEvents(); });
    previousMessageHandler = qInstallMessageHandler(&SessionEnd::WatchForDisplayLoss);
    previousCategoryFilter = QLoggingCategory::installFilter(&HearDefaultWarnings);
}

SessionEnd::~SessionEnd()
{
    QLoggingCategory::installFilter(previousCategoryFilter);
    qInstallMessageHandler(previousMessageHandler);
}

int SessionEnd::RunEventLoop()
{
    if (!stopRequested_)
        return QCoreApplication::exec();
    StopPlanner();
    SaveEvents();
    return 0;
}

void SessionEnd::SaveEvents()
{
    // Nothing to keep before the main window has loaded the list, or after it
    // was closed (its exit saved the list then).
    const MainForm* mainForm = Module1::LoadedMainForm();
    if (mainForm && !mainForm->SaveQuietly())
        std::fprintf(stderr, "QW: the planned events could not be saved\n");
}

void SessionEnd::WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool wanted = type != QtWarningMsg || !IsDefaultCategory(context.category) || defaultWarningsWanted;
    if (wanted && previousMessageHandler)
        previousMessageHandler(type, context, message);
    // The X11 platform's words, from its event loop or from Xlib's I/O error
    // handler, both on the thread that owns the windows.
    const QCoreApplication* application = QCoreApplication::instance();
    if (message.startsWith(QLatin1String("The X11 connection broke")) && application &&
        QThread::currentThread() == application->thread()) {
        StopPlanner();
        SaveEvents();
    }
}

}  // namespace qw
