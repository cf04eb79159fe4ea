#include "crypt/engine/ParallelBlocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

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

    // Worker t will take no chunk (its thread could not be started).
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

    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (int t = 1; t < workers; ++t) {
        try {
            helpers.emplace_back([&queue, &runChunk, t] {
                std::size_t chunk = 0;
                while (queue.Take(t, chunk))
                    runChunk(chunk);
            });
        } catch (const std::system_error&) {
            // Fewer threads: the remaining workers take over its chunks.
            queue.Retire(t);
        }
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
    for (auto& helper : helpers)
        helper.join();
}

}  // namespace qw
