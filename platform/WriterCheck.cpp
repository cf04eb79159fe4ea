#include "platform/WriterCheck.h"

#include "platform/RegularFile.h"

#include <csignal>
#include <fcntl.h>

namespace qw {

bool NobodyWrites(const QString& path)
{
    // The open does not wait for the holder of a write lease: it fails.
    const OpenedFile file = OpenRegularFile(path, O_RDONLY, LinkRule::Follow);
    if (file.result != OpenResult::Opened)
        return false;
    // Someone who opens the file for writing while the lease is held makes
    // the system signal the holder: SIGIO would end the process, SIGURG is
    // ignored unless handled.
    if (::fcntl(file.fd.get(), F_SETSIG, SIGURG) != 0)
        return false;
    // The lease goes with the descriptor, at once.
    return ::fcntl(file.fd.get(), F_SETLEASE, F_RDLCK) == 0;
}

}  // namespace qw
