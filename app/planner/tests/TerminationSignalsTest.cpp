/*
 * Checks that a live TerminationSignals takes over SIGTERM and SIGHUP. It reports each raised
 * signal through terminationRequested, in raise order, only once the event loop runs, and never
 * passes them to the handler it replaced. After the watcher is destroyed, the earlier SIGTERM
 * handler receives the signal again.
 */
#include "app/planner/TerminationSignals.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace qw {
namespace {

volatile std::sig_atomic_t previousHandlerCalls = 0;
void previousHandler(int) { previousHandlerCalls = previousHandlerCalls + 1; }

TEST(TerminationSignalsTest, DeliversEachSignalOnTheEventLoopAndRestoresTheOldHandler)
{
    std::signal(SIGTERM, previousHandler);
    {
        TerminationSignals watcher;
        QList<int> received;
        QEventLoop loop;
        QObject::connect(&watcher, &TerminationSignals::terminationRequested, &loop, [&](int number) {
            received.append(number);
            if (received.size() == 2)
                loop.quit();
        });
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);  // only so that a fault cannot hang the run

        std::raise(SIGTERM);
        std::raise(SIGHUP);
        EXPECT_TRUE(received.isEmpty());  // nothing runs inside the handler
        loop.exec();

        EXPECT_EQ(received, QList<int>({SIGTERM, SIGHUP}));
        EXPECT_EQ(previousHandlerCalls, 0);
    }
    std::raise(SIGTERM);
    EXPECT_EQ(previousHandlerCalls, 1);
    // Puts SIGTERM back to the default so no later test reaches previousHandler.
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
}  // namespace qw
