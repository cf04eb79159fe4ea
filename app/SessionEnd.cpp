#include "app/SessionEnd.h"

#include "app/MainForm.h"
#include "app/Module1.h"
#include "app/planner/TerminationSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QThread>
#include <cstdio>

namespace qw {

namespace {

QtMessageHandler previousMessageHandler = nullptr;

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    signals_ = new TerminationSignals(this);
    // exit(), not quit(): quit() would close the windows first, and closing
    // the main window runs the exit with its display.
    connect(signals_, &TerminationSignals::terminationRequested, this, [this] {
        stopRequested_ = true;
        QCoreApplication::exit(0);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SessionEnd::SaveEvents);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) { SaveEvents(); });
    previousMessageHandler = qInstallMessageHandler(&SessionEnd::WatchForDisplayLoss);
}

SessionEnd::~SessionEnd() { qInstallMessageHandler(previousMessageHandler); }

int SessionEnd::RunEventLoop()
{
    if (!stopRequested_)
        return QCoreApplication::exec();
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
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    // The X11 platform's words, from its event loop or from Xlib's I/O error
    // handler, both on the thread that owns the windows.
    const QCoreApplication* application = QCoreApplication::instance();
    if (message.startsWith(QLatin1String("The X11 connection broke")) && application &&
        QThread::currentThread() == application->thread())
        SaveEvents();
}

}  // namespace qw
