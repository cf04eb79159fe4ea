/*
 * Installs handlers for SIGTERM, SIGHUP and SIGINT that only write the signal number as one byte
 * into one end of a socket pair. A QSocketNotifier on the other end reads that byte on the event
 * loop and emits terminationRequested. The previous actions are saved and come back in the
 * destructor.
 */
#include "app/planner/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qw {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// The handler may only write to the pipe; the event loop does the rest.
int signalPipe[2] = {-1, -1};
// One saved action for each entry of kSignals, at the same index.
std::array<struct sigaction, kSignals.size()> previousActions{};

void onSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The write end is non-blocking, so when the buffer is full the byte is dropped rather than
    // the handler blocking.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // If the pair cannot be made, no handler is installed and notifier_ stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &previousActions[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    // The old handlers come back before the descriptors close, so no handler writes to a closed
    // descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    // Each activation reads one byte, so one signal gives one emission.
    if (::read(signalPipe[1], &byte, 1) == 1)
        emit terminationRequested(byte);
}

}  // namespace qw
