#include "platform/WriterCheck.h"

#include "platform/Lease.h"
#include "platform/RegularFile.h"

#include <fcntl.h>

namespace qw {

bool NobodyWrites(const QString& path)
{
    // The open does not wait for the holder of a write lease: it fails.
    const OpenedFile file = OpenRegularFile(path, O_RDONLY, LinkRule::Follow);
    if (file.result != OpenResult::Opened)
        return false;
    // The lease goes with the descriptor, at once.
    return TakeLease(file.fd.get(), F_RDLCK);
}

}  // namespace qw
