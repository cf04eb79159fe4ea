/*
 * Reads a whole regular file into one buffer by splitting it into 8 MiB slices. The calling thread
 * and up to one helper per core claim slices from a shared atomic counter. Each slice is read with
 * pread at its own offset, so the threads share one descriptor without sharing a file position. A
 * failed or short slice clears a shared flag, which stops further claims and turns the result into
 * Failed.
 */
#include "crypt/engine/LargeFile.h"

#include "crypt/engine/LargeBuffer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

namespace qw {
namespace {

constexpr qint64 kSliceBytes = qint64{8} << 20;

bool ReadSlice(int fd, char* data, qint64 offset, qint64 length)
{
    while (length > 0) {
        const ssize_t n = ::pread(fd, data + offset, std::size_t(length), off_t(offset));
        // A read interrupted by a signal is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;  // an error, or the file shrank while being read
        offset += n;
        length -= n;
    }
    return true;
}

}  // namespace

FileBytes ReadLargeFile(const QString& path)
{
    const QFileInfo info(path);
    // A dangling symlink does not exist but is still a link, so it goes on and is reported as
    // Failed, not Missing.
    if (!info.exists() && !info.isSymLink())
        return {ReadStatus::Missing, {}};
    if (!info.isFile())
        return {ReadStatus::Failed, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {ReadStatus::Failed, {}};
    // The size is taken once. A file that grows later is read only up to this length; one that
    // shrinks makes pread return 0 and the read fails.
    const qint64 size = file.size();
    QByteArray bytes;
    try {
        bytes = NewLargeBuffer(size);
    } catch (const std::bad_alloc&) {
        return {ReadStatus::Failed, {}};
    }
    const int fd = file.handle();

    // Rounded up: a 20 MiB file gives 3 slices, the last one 4 MiB long. An empty file gives 0
    // slices, and no read is made.
    const qint64 slices = (size + kSliceBytes - 1) / kSliceBytes;
    std::atomic<qint64> next{0};
    std::atomic<bool> ok{true};
    const auto readSlices = [&] {
        // next++ gives each slice index to exactly one thread. Once ok is false, each thread stops
        // at its next claim.
        for (qint64 s = next++; s < slices && ok; s = next++) {
            const qint64 offset = s * kSliceBytes;
            if (!ReadSlice(fd, bytes.data(), offset, std::min(kSliceBytes, size - offset)))
                ok = false;
        }
    };
    std::vector<std::thread> helpers;
    // No more threads than slices, and at least one even when hardware_concurrency reports 0.
    const qint64 threads = std::min<qint64>(slices, std::max(1u, std::thread::hardware_concurrency()));
    for (qint64 t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(readSlices);
        } catch (const std::system_error&) {
            break;  // the threads already started share the work
        }
    }
    // The caller reads slices too, and every helper is joined before ok is checked.
    readSlices();
    for (auto& helper : helpers)
        helper.join();
    if (!ok)
        return {ReadStatus::Failed, {}};
    return {ReadStatus::Ok, bytes};
}

}  // namespace qw
