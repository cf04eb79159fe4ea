#include "platform/Lease.h"

#include <csignal>
#include <fcntl.h>

namespace qw {

bool TakeLease(int fd, int type)
{
    return ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, type) == 0;
}

bool LeaseHolds(int fd, int type)
{
    // While a break is pending, the lease reads as the type it is broken to.
    return ::fcntl(fd, F_GETLEASE) == type;
}

void GiveUpLease(int fd) { (void)::fcntl(fd, F_SETLEASE, F_UNLCK); }

}  // namespace qw
