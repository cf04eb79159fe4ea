#pragma once

#include <QtGlobal>

#include <new>

namespace qw {

// The bytes this process can still allocate and fill: the least of what its
// address-space and data limits leave, what its memory cgroup (and every
// parent of it, in the unified hierarchy and in the memory controller's own
// where the machine mounts one) leaves, and the memory the machine has
// available (free swap included). Memory beyond that is either refused or taken back by the
// kernel's out-of-memory killer, which ends the whole program.
qint64 AvailableMemory();

// Whether AvailableMemory() holds `perByte` bytes for each of `size` bytes:
// what a reader takes at its peak for each byte of the file it works on.
[[nodiscard]] bool MemoryHolds(qint64 size, qint64 perByte);

// Gives what `work` gives, or `refused()` when an allocation fails inside
// it: work that outgrows the memory left is refused, never the end of the
// program.
template <typename Work, typename Refused>
auto UnlessMemoryRunsOut(Work&& work, Refused&& refused) -> decltype(work())
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return refused();
    }
}

}  // namespace qw
