#include "crypt/engine/ParallelBlocks.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>

namespace qw {
namespace {

constexpr std::size_t kChunkBlocks = 8192;  // 64 KiB per chunk
constexpr int kMaxThreads = 64;
constexpr std::size_t kIdle = SIZE_MAX;

// Chunks are handed out in increasing order. Each worker's mark never
// exceeds the chunk it is working on or will take next, so every chunk below
// the smallest mark is finished.
class ChunkQueue {
public:
    ChunkQueue(std::size_t chunks, int workers) : chunks_(chunks)
    {
        for (int t = 0; t < workers; ++t)
            marks_[t].store(0);
        for (int t = workers; t < kMaxThreads; ++t)
            marks_[t].store(kIdle);
    }

    // The next chunk for worker t, or false when none is left.
    bool Take(int t, std::size_t& chunk)
    {
        marks_[t].store(next_.load());
        chunk = next_.fetch_add(1);
        if (chunk >= chunks_) {
            marks_[t].store(kIdle);
            return false;
        }
        marks_[t].store(chunk);
        return true;
    }

    // Worker t will take no chunk (no thread was free for it).
    void Retire(int t) { marks_[t].store(kIdle); }

    std::size_t CompletedChunks() const
    {
        std::size_t lowest = chunks_;
        for (const auto& mark : marks_)
            lowest = std::min(lowest, mark.load());
        return lowest;
    }

private:
    const std::size_t chunks_;
    std::atomic<std::size_t> next_{0};
    std::array<std::atomic<std::size_t>, kMaxThreads> marks_;
};

// Helper threads outlive a call: starting them costs more than a chunk.
QThreadPool& HelperPool()
{
    static QThreadPool pool;
    return pool;
}

}  // namespace

void RunBlocksInParallel(std::size_t blocks, int threads,
                         const std::function<void(std::size_t first, std::size_t count)>& work,
                         const std::function<void(std::size_t completedBlocks)>& done)
{
    const std::size_t chunks = (blocks + kChunkBlocks - 1) / kChunkBlocks;
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = static_cast<int>(std::min<std::size_t>({std::size_t(threads), std::size_t(kMaxThreads), chunks}));

    ChunkQueue queue(chunks, workers);
    const auto runChunk = [&](std::size_t chunk) {
        const std::size_t first = chunk * kChunkBlocks;
        work(first, std::min(kChunkBlocks, blocks - first));
    };
    const auto report = [&] { done(std::min(blocks, queue.CompletedChunks() * kChunkBlocks)); };

    QSemaphore finished;
    int started = 0;
    for (int t = 1; t < workers; ++t) {
        const bool ok = HelperPool().tryStart([&queue, &runChunk, &finished, t] {
            std::size_t chunk = 0;
            while (queue.Take(t, chunk))
                runChunk(chunk);
            finished.release();
        });
        if (ok)
            ++started;
        else
            queue.Retire(t);  // the pool is busy: the others take its chunks
    }
    std::size_t chunk = 0;
    while (queue.Take(0, chunk)) {
        runChunk(chunk);
        report();
    }
    while (queue.CompletedChunks() < chunks) {
        report();
        std::this_thread::yield();
    }
    report();
    finished.acquire(started);
}

}  // namespace qw
