#pragma once

#include <QObject>

namespace qw {

class TerminationSignals;

// Keeps the planned events when the session ends or the program is told to
// stop (log-out, SIGTERM, the display going away): the planner is stopped, so
// that nothing it does starts while the program ends, the store is rewritten
// from the list, as the exit does, without showing anything, and the program
// ends.
class SessionEnd final : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    // Runs the program's event loop. A stop that came while the start still
    // showed a message ends the program at once, after the save: that
    // message's loop took the stop, and the main loop would never see it.
    int RunEventLoop();

private:
    static void SaveEvents();
    // Qt says that the display went away and then ends the program through
    // exit(), which returns to no loop and emits nothing: the save comes here.
    static void WatchForDisplayLoss(QtMsgType type, const QMessageLogContext& context, const QString& message);

    TerminationSignals* signals_ = nullptr;
    bool stopRequested_ = false;
};

}  // namespace qw
