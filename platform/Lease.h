#pragma once

namespace qw {

// Takes a lease of `type` on the open file `fd`: F_RDLCK is granted only
// while nobody has the file open for writing, F_WRLCK only while no other
// descriptor has it open at all. The lease lasts until `fd` is closed or the
// lease is given up (F_UNLCK); whoever opens the file against it meanwhile
// waits for that, up to the system's lease-break time. The system signals
// such a break with SIGURG, which is ignored unless handled (its default,
// SIGIO, would end the process). False when it is not granted, and where it
// cannot be told: a file system without leases, another user's file.
[[nodiscard]] bool TakeLease(int fd, int type);

// Whether the lease taken on `fd` still stands unbroken: nobody has opened
// the file against it since.
[[nodiscard]] bool LeaseHolds(int fd, int type);

// Gives the lease on `fd` up; whoever waits for it goes on.
void GiveUpLease(int fd);

}  // namespace qw
