/*
 * Forks a child that, acting as user id when run by root, opens the path read-only, takes a
 * non-blocking exclusive flock, writes one byte to a pipe and then pauses forever. The parent
 * waits for that byte or end-of-file, and the destructor kills and reaps the child.
 */
#include "FlockHolder.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

FlockHolder::FlockHolder(unsigned id, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int taken[2];
    if (::pipe2(taken, O_CLOEXEC) != 0)
        return;
    holder_ = ::fork();
    if (holder_ == 0) {
        ::close(taken[0]);
        // Groups and gid are dropped before setuid, because after setuid the process may no longer
        // change them.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0))
            ::_exit(1);
        const int fd = ::open(name.constData(), O_RDONLY | O_NOCTTY);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(taken[1], "1", 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(taken[1]);
    char answer = 0;
    ssize_t read = 0;
    do
        read = ::read(taken[0], &answer, 1);
    while (read < 0 && errno == EINTR);
    // A failed fork, or a child that exited without writing, gives end-of-file, so held_ stays
    // false.
    held_ = holder_ > 0 && read == 1;
    ::close(taken[0]);
}

FlockHolder::~FlockHolder()
{
    if (holder_ <= 0)
        return;
    ::kill(holder_, SIGKILL);
    // Reaps the killed child, retrying when a signal interrupts the wait.
    while (::waitpid(holder_, nullptr, 0) < 0 && errno == EINTR) {
    }
}
