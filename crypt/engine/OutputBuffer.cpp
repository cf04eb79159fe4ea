#include "crypt/engine/OutputBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qw {
namespace {

constexpr qsizetype kHugePage = qsizetype{2} << 20;

// Fresh pages cost more to fault in than the cipher costs to fill them;
// large pages cut the number of faults by 512. Pages already in use are
// left as they are.
void AdviseLargePages([[maybe_unused]] char* data, [[maybe_unused]] qsizetype size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~std::uintptr_t(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

void PrepareOutputBuffer(QByteArray& output, qsizetype size)
{
    if (output.isDetached())
        output.resize(size);
    else
        output = QByteArray(size, Qt::Uninitialized);
    if (size >= 2 * kHugePage)
        AdviseLargePages(output.data(), size);
}

}  // namespace qw
