#include "crypt/engine/BitsliceKernel.h"

namespace qw {

// Compiled with AVX2 enabled; called only after a run-time CPU check.
using Avx2Words = std::uint64_t __attribute__((vector_size(32)));

void BitsliceBlocksAvx2(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                        const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    TransformBlocks<Avx2Words>(plan, keys, decrypt, in, out, blocks);
}

}  // namespace qw
