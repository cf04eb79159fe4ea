#pragma once

#include <QString>

namespace qw {

// Whether a path may reach its file through a symbolic link. The tools' own
// files (the lock's password file, the hiding tool's working files) refuse
// links, so that nobody can make them read or write a file elsewhere; files
// the user names follow them.
enum class LinkRule { Follow, Refuse };

// An open file descriptor, closed when it goes out of scope.
class FileDescriptor final {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    // Closes now and tells whether the close succeeded (a network file system
    // may report a failed write only here).
    [[nodiscard]] bool close();

private:
    int fd_ = -1;
};

enum class OpenResult { Opened, Missing, Refused, Failed };

struct OpenedFile {
    OpenResult result = OpenResult::Failed;
    FileDescriptor fd;
};

// Opens a regular file with `flags` (O_RDONLY, O_RDWR ...). The open never
// blocks on a FIFO or a device: such a file is Refused, like anything else
// that is no regular file. With LinkRule::Refuse a symbolic link or a file
// with more than one hard link is Refused too.
OpenedFile OpenRegularFile(const QString& path, int flags, LinkRule links);

// Creates an empty file readable and writable by its owner only, unless
// something of that name exists already. False only when it could not be made.
bool CreateOwnerOnlyFile(const QString& path);

}  // namespace qw
