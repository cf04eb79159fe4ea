#pragma once

#include <QtGlobal>

namespace qw {

// The bytes this process can still allocate and fill: the least of what its
// address-space and data limits leave, what its memory cgroup (and every
// parent of it) leaves, and the memory the machine has available (free swap
// included). Memory beyond that is either refused or taken back by the
// kernel's out-of-memory killer, which ends the whole program.
qint64 AvailableMemory();

}  // namespace qw
