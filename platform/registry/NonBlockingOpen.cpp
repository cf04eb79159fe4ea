/*
 * Replaces the open() that SQLite's default file layer calls with one that always opens
 * non-blocking and refuses a FIFO with ENXIO. For anything else it turns blocking back on, unless
 * the caller asked for non-blocking itself. The original open is fetched once through the layer's
 * system-call hooks and kept for the replacement to call.
 */
#include "platform/registry/NonBlockingOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw::registry {

namespace {

using OpenCall = int (*)(const char*, int, int);

OpenCall systemOpen = nullptr;

int OpenWithoutWaiting(const char* path, int flags, int mode)
{
    const int fd = systemOpen(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return fd;
    struct stat info {};
    // The errno from a failed fstat is kept apart, because the close below may overwrite errno
    // before it is handed back.
    int refusal = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (refusal == 0 && S_ISFIFO(info.st_mode))
        refusal = ENXIO;
    // Reads and writes wait as SQLite expects.
    if (refusal == 0 && !(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            refusal = errno;
    }
    if (refusal == 0)
        return fd;
    ::close(fd);
    errno = refusal;
    return -1;
}

}  // namespace

void MakeSqliteOpensNonBlocking()
{
    // Once, before the first database of the process is opened.
    [[maybe_unused]] static const bool installed = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        // Without a version-3 layer that offers the system-call hooks, nothing is replaced and
        // SQLite's opens stay as they were.
        if (vfs == nullptr || vfs->iVersion < 3 || vfs->xGetSystemCall == nullptr)
            return false;
        systemOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        return systemOpen != nullptr &&
               vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&OpenWithoutWaiting)) ==
                   SQLITE_OK;
    }();
}

}  // namespace qw::registry
