#pragma once

#include <QObject>

class QSocketNotifier;

namespace qw {

// Turns SIGTERM, SIGHUP and SIGINT (log-out, session end, kill) into a Qt
// signal delivered on the event loop, so the program can save before it ends.
// One instance at a time; the previous handlers come back when it is destroyed.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qw
