#include "OpenElsewhere.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kMostBytes = 4096;

bool writeAll(int fd, const void* bytes, size_t size)
{
    return ::write(fd, bytes, size) == static_cast<ssize_t>(size);
}

// Sends the whole content of `fd`, its size first.
bool sendContent(int fd, int replies)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    const std::int64_t size = info.st_size;
    if (!writeAll(replies, &size, sizeof size))
        return false;
    char piece[kMostBytes];
    for (std::int64_t at = 0; at < size;) {
        const ssize_t read = ::pread(fd, piece, static_cast<size_t>(std::min<std::int64_t>(size - at, kMostBytes)), at);
        if (read <= 0 || !writeAll(replies, piece, static_cast<size_t>(read)))
            return false;
        at += read;
    }
    return true;
}

// The child's work: only calls that are safe after a fork. It answers 'o' once
// the file is open, then 'w' or 'f' for each piece written; a file open for
// reading only answers each command with its content.
[[noreturn]] void holdOpen(const char* path, int flags, std::optional<unsigned> user, int commands, int replies)
{
    // Every other descriptor goes, the parent's ends of the pipes too, so
    // that the parent's close is seen as the end of the commands.
    const unsigned low = static_cast<unsigned>(std::min(commands, replies));
    const unsigned high = static_cast<unsigned>(std::max(commands, replies));
    ::close_range(3, low - 1, 0);
    ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
    if (user && ::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0))
        ::_exit(1);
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
        if ((flags & O_ACCMODE) == O_RDONLY) {
            if (!sendContent(fd, replies))
                ::_exit(1);
            continue;
        }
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

OpenElsewhere::OpenElsewhere(const QString& path, int flags, std::optional<unsigned> user)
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
        holdOpen(name.constData(), flags, user, commands[0], replies[1]);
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

QByteArray OpenElsewhere::Read()
{
    std::int64_t size = 0;
    if (!opened_ || ::write(commands_, "r", 1) != 1 || ::read(replies_, &size, sizeof size) != sizeof size)
        return {};
    QByteArray content;
    char piece[kMostBytes];
    while (content.size() < size) {
        const ssize_t read = ::read(replies_, piece, static_cast<size_t>(std::min<std::int64_t>(size - content.size(), kMostBytes)));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        content.append(piece, read);
    }
    return content;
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
