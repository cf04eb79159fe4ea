#include "platform/WriterCheck.h"

#include "platform/Lease.h"

#include <fcntl.h>

namespace qw {

WriterCheck::WriterCheck(const QString& path)
{
    // The open does not wait for the holder of a write lease: it fails.
    OpenedFile opened = OpenRegularFile(path, O_RDONLY, LinkRule::Follow);
    if (opened.result == OpenResult::Opened)
        file_ = std::move(opened.fd);
}

bool WriterCheck::Hold()
{
    held_ = file_.isOpen() && TakeLease(file_.get(), F_RDLCK);
    return held_;
}

bool WriterCheck::Held() const { return held_ && LeaseHolds(file_.get(), F_RDLCK); }

void WriterCheck::Release()
{
    if (held_)
        GiveUpLease(file_.get());
    held_ = false;
}

}  // namespace qw
