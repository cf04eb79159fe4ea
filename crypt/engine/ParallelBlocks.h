#pragma once

#include <cstddef>
#include <functional>

namespace qw {

// Runs work(first, count) over [0, blocks) in chunks, spread over up to
// `threads` threads (0: one per core) of which the caller is one. The caller
// alone calls done(n) as the completed prefix grows, n increasing to blocks.
void RunBlocksInParallel(std::size_t blocks, int threads,
                         const std::function<void(std::size_t first, std::size_t count)>& work,
                         const std::function<void(std::size_t completedBlocks)>& done);

}  // namespace qw
