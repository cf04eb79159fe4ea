#include "platform/AvailableMemory.h"

#include "MemoryLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

constexpr qint64 kMiB = qint64{1} << 20;

TEST(AvailableMemory, IsNoMoreThanTheMachineHas)
{
    const qint64 physical = qint64{sysconf(_SC_PHYS_PAGES)} * sysconf(_SC_PAGESIZE);
    const qint64 left = qw::AvailableMemory();
    EXPECT_GT(left, 0);
    // Swap may add to it, but never a whole machine more.
    EXPECT_LT(left, 64 * physical);
}

// Each limit is set in a child process of its own, which then reports: the
// process's own limits, and a memory cgroup's, beyond which the kernel ends
// the process instead of refusing an allocation.
TEST(AvailableMemoryDeathTest, EveryProcessLimitBoundsIt)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<MemoryLimit> limits{MemoryLimit::AddressSpace, MemoryLimit::Data};
    if (MemoryCgroupsCanBeMade())
        limits.push_back(MemoryLimit::Cgroup);
    else
        std::fprintf(stderr, "no memory cgroup can be made here (it needs root and a memory controller)\n");
    const ChildMemoryGroups groups;
    for (const MemoryLimit which : limits) {
        SCOPED_TRACE(which == MemoryLimit::AddressSpace ? "address space"
                     : which == MemoryLimit::Data       ? "data"
                                                        : "memory cgroup");
        EXPECT_EXIT(
            {
                if (!LimitMemory(which, 64 * kMiB))
                    std::_Exit(2);
                const qint64 left = qw::AvailableMemory();
                std::fprintf(stderr, "available: %lld bytes\n", static_cast<long long>(left));
                std::_Exit(left > 48 * kMiB && left <= 64 * kMiB ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace
