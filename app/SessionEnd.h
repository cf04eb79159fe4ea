#pragma once

#include <QObject>

namespace qw {

class TerminationSignals;

// Keeps the planned events when the session ends or the program is told to
// stop (log-out, SIGTERM): the store is rewritten from the list, as the exit
// does, without showing anything, and the program ends.
class SessionEnd final : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);

private:
    static void SaveEvents();

    TerminationSignals* signals_ = nullptr;
};

}  // namespace qw
