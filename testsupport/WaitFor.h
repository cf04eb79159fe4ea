#pragma once

#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Polls `done` until it holds or `deadline` passes: for checks that watch
// another process.
inline bool WaitFor(const std::function<bool()>& done, QDeadlineTimer deadline = QDeadlineTimer(30000))
{
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
