#include "crypt/engine/ParallelBlocks.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <thread>

namespace qw {
namespace {

constexpr std::size_t kChunkBlocks = 8192;  // 64 KiB per chunk
constexpr int kMaxThreads = 64;
constexpr std::size_t kIdle = SIZE_MAX;

// Chunks are handed out in increasing order. Each worker's mark never
// exceeds the chunk it is working on or will take next, so every chunk below
// the smallest mark is finished. A helper counts only from its first Take:
// one whose thread never starts holds no chunk back.
class ChunkQueue {
public:
    explicit ChunkQueue(std::size_t chunks) : chunks_(chunks)
    {
        for (auto& mark : marks_)
            mark.store(kIdle);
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

// What a call shares with its helpers. A helper may start late, or never
// (the pool gives no word when it cannot start a thread), so the call does
// not wait for helpers but for its chunks: a helper that starts after the
// last chunk was taken finds nothing to do, and holds this alive itself.
struct SharedRun {
    SharedRun(std::size_t blocks, const std::function<void(std::size_t, std::size_t)>& work)
        : blocks(blocks), chunks((blocks + kChunkBlocks - 1) / kChunkBlocks), queue(chunks), work(&work)
    {
    }

    // Works on chunks as worker t until none is left. `work` is reached only
    // while a chunk is held, and the call does not return before every
    // chunk is finished.
    void Drain(int t, const std::function<void()>& afterChunk = {})
    {
        std::size_t chunk = 0;
        while (queue.Take(t, chunk)) {
            const std::size_t first = chunk * kChunkBlocks;
            (*work)(first, std::min(kChunkBlocks, blocks - first));
            if (afterChunk)
                afterChunk();
        }
    }

    const std::size_t blocks;
    const std::size_t chunks;
    ChunkQueue queue;
    const std::function<void(std::size_t, std::size_t)>* work;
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
    const auto run = std::make_shared<SharedRun>(blocks, work);
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int workers =
        static_cast<int>(std::min<std::size_t>({std::size_t(threads), std::size_t(kMaxThreads), run->chunks}));

    const auto report = [&] { done(std::min(blocks, run->queue.CompletedChunks() * kChunkBlocks)); };
    for (int t = 1; t < workers; ++t) {
        try {
            // Refused when the pool is busy: the others take its chunks.
            HelperPool().tryStart([run, t] { run->Drain(t); });
        } catch (const std::bad_alloc&) {
            break;  // no memory for another helper: the ones started share the work
        }
    }
    run->Drain(0, report);
    while (run->queue.CompletedChunks() < run->chunks) {
        report();
        std::this_thread::yield();
    }
    report();
}

}  // namespace qw
