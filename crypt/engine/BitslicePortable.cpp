/*
 * Builds the generic bitsliced transform on two 64-bit lanes, so each batch carries 128 blocks.
 */
#include "crypt/engine/BitsliceKernel.h"

namespace qw {

using PortableWords = std::uint64_t __attribute__((vector_size(16)));

void BitsliceBlocksPortable(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                            const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    TransformBlocks<PortableWords>(plan, keys, decrypt, in, out, blocks);
}

}  // namespace qw
