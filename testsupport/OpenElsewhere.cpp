#include "OpenElsewhere.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kMostBytes = 4096;

// The child's work: only calls that are safe after a fork. It answers 'o' once
// the file is open, then 'w' or 'f' for each piece written.
[[noreturn]] void holdOpen(const char* path, int flags, int commands, int replies)
{
    // Every other descriptor goes, the parent's ends of the pipes too, so
    // that the parent's close is seen as the end of the commands.
    const unsigned low = static_cast<unsigned>(std::min(commands, replies));
    const unsigned high = static_cast<unsigned>(std::max(commands, replies));
    ::close_range(3, low - 1, 0);
    ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (::write(replies, fd >= 0 ? "o" : "f", 1) != 1 || fd < 0)
        ::_exit(1);
    char piece[kMostBytes];
    for (;;) {
        const ssize_t size = ::read(commands, piece, sizeof piece);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            ::_exit(0);
        const bool written = ::write(fd, piece, static_cast<size_t>(size)) == size;
        if (::write(replies, written ? "w" : "f", 1) != 1)
            ::_exit(1);
    }
}

char readReply(int replies)
{
    char reply = 0;
    ssize_t size;
    do {
        size = ::read(replies, &reply, 1);
    } while (size < 0 && errno == EINTR);
    return size == 1 ? reply : 0;
}

}  // namespace

OpenElsewhere::OpenElsewhere(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    int commands[2];
    int replies[2];
    if (::pipe2(commands, O_CLOEXEC) != 0)
        return;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return;
    }
    child_ = ::fork();
    if (child_ == 0)
        holdOpen(name.constData(), flags, commands[0], replies[1]);
    ::close(commands[0]);
    ::close(replies[1]);
    commands_ = commands[1];
    replies_ = replies[0];
    opened_ = child_ > 0 && readReply(replies_) == 'o';
}

OpenElsewhere::~OpenElsewhere() { Close(); }

bool OpenElsewhere::Write(const QByteArray& bytes)
{
    if (!opened_ || bytes.isEmpty() || bytes.size() > kMostBytes)
        return false;
    // One piece of at most a pipe's atomic size reaches the child whole.
    if (::write(commands_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        return false;
    return readReply(replies_) == 'w';
}

void OpenElsewhere::Close()
{
    if (commands_ >= 0)
        ::close(commands_);
    if (replies_ >= 0)
        ::close(replies_);
    commands_ = replies_ = -1;
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    child_ = -1;
    opened_ = false;
}
