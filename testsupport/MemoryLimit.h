#pragma once

#include <QtGlobal>

// Lowers one memory limit of this process to what it uses now plus
// `headroom` bytes, as a machine short of memory would have it: the whole
// address space, or the data segment with every private mapping (where an
// allocation beyond the limit fails), or the memory the process's cgroup may
// use (a memory cgroup of its own below its present one, in whichever
// hierarchy holds the memory controller: beyond it nothing fails, the
// kernel's out-of-memory killer ends the process, as it does on a machine
// whose memory runs out). Meant for a child process of a death test; false
// when the limit cannot be set (a cgroup needs root and a hierarchy where
// the group can be made).
enum class MemoryLimit { AddressSpace, Data, Cgroup };
[[nodiscard]] bool LimitMemory(MemoryLimit which, qint64 headroom);

// Whether LimitMemory(MemoryLimit::Cgroup, ...) can be set in this process's
// children: tried with a group that is made and removed again.
[[nodiscard]] bool MemoryCgroupsCanBeMade();

// Removes, when it goes out of scope, the memory cgroups that child
// processes of this one made with MemoryLimit::Cgroup and have left.
class ChildMemoryGroups final {
public:
    ChildMemoryGroups() = default;
    ~ChildMemoryGroups();
    ChildMemoryGroups(const ChildMemoryGroups&) = delete;
    ChildMemoryGroups& operator=(const ChildMemoryGroups&) = delete;
};

// AddressSanitizer maps terabytes of shadow memory and aborts where an
// allocation fails, so no memory limit can be tried under it.
#if defined(__SANITIZE_ADDRESS__)
#define QW_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QW_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QW_TEST_ADDRESS_SANITIZER
constexpr bool kMemoryCanBeLimited = false;
#else
constexpr bool kMemoryCanBeLimited = true;
#endif
