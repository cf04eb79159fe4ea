/*
 * Allocates byte buffers, or reuses them, without clearing them. On Linux, where MADV_HUGEPAGE
 * exists, it then asks the kernel to back the whole 2 MiB spans inside each buffer with large
 * pages. NewLargeBuffer and PrepareOutputBuffer both pass through AdviseLargePages once the memory
 * is in place.
 */
#include "crypt/engine/LargeBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qw {
namespace {

constexpr qsizetype kHugePage = qsizetype{2} << 20;

// Covers the whole large pages inside the buffer; pages already in use are
// left as they are.
void AdviseLargePages([[maybe_unused]] char* data, [[maybe_unused]] qsizetype size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size < 2 * kHugePage)
        return;
    // The start is rounded up and the end rounded down to 2 MiB boundaries. Example: data at
    // 0x1000 with a 5 MiB size gives begin 2 MiB and end 4 MiB, so exactly one page is advised.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~std::uintptr_t(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

QByteArray NewLargeBuffer(qsizetype size)
{
    QByteArray buffer(size, Qt::Uninitialized);
    AdviseLargePages(buffer.data(), size);
    return buffer;
}

void PrepareOutputBuffer(QByteArray& output, qsizetype size)
{
    // A shared buffer is replaced rather than written, so other QByteArray copies of it keep their
    // bytes.
    if (!output.isDetached()) {
        output = NewLargeBuffer(size);
        return;
    }
    // An unshared buffer keeps its allocation. Whatever bytes remain in it are left for the caller
    // to overwrite.
    output.resize(size);
    AdviseLargePages(output.data(), size);
}

}  // namespace qw
