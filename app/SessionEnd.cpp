#include "app/SessionEnd.h"

#include "app/MainForm.h"
#include "app/Module1.h"
#include "app/planner/TerminationSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <cstdio>

namespace qw {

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
}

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

}  // namespace qw
