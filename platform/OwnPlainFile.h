#pragma once

// Plain C++ (no Qt), so that the cleanup program judges a working file by the
// same rule as the programs that write it.

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

// What stands at a path where one of the tools' own files belongs (a working
// file, the lock's password file), looked at without following a link and
// without opening it.
enum class OwnFileState {
    Missing,
    // A regular file with a single link that belongs to the user who runs us
    // (the effective user) and that its owner may write: ours to replace or
    // remove. In a folder that several users may write, nobody removes or
    // replaces another user's file, and a file made read-only is kept.
    OwnPlainFile,
    // Anything else: another user's file, a read-only one, a link of either
    // kind, a FIFO, a folder, or a path that cannot be looked at.
    Other,
};

inline OwnFileState OwnFileStateOf(const char* path)
{
    struct stat info {};
    if (::lstat(path, &info) != 0)
        return errno == ENOENT ? OwnFileState::Missing : OwnFileState::Other;
    const bool own = S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid() &&
                     (info.st_mode & S_IWUSR) != 0;
    return own ? OwnFileState::OwnPlainFile : OwnFileState::Other;
}

inline bool IsMissingOrOwnPlainFile(const char* path) { return OwnFileStateOf(path) != OwnFileState::Other; }

}  // namespace qw
