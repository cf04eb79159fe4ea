/*
 * Turns cipher tables into a plan for the bitsliced kernels and subkeys into lane masks, then
 * hands whole blocks to one kernel. A plan exists only for tables whose boxes match the compiled
 * kStandardSboxes and whose three permutations are sound, because the kernel circuits are built
 * from those boxes. The plan and the masks must be made before BitsliceTransform, and the same
 * plan serves every key.
 */
#include "crypt/engine/Bitslice.h"

#include "crypt/engine/StandardSboxes.h"

namespace qw {
namespace {

// Bit k of a block, loaded as a little-endian word and transposed, lands in
// bit-plane 56 - 8*(k/8) + k%8.
int PlaneOfBit(int k)
{
    // Byte order is reversed and bit order within a byte kept: k = 0 gives plane 56, k = 9 gives
    // 56 - 8 + 1 = 49, k = 63 gives 7.
    return 56 - 8 * (k / 8) + k % 8;
}

template <std::size_t N>
bool IsPermutation(const std::array<std::uint8_t, N>& table)
{
    std::array<bool, N> seen{};
    for (const std::uint8_t v : table) {
        // Testing the range first keeps seen[v] in bounds; a repeated value fails as well.
        if (v >= N || seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}

bool HasCompiledBoxes(const CipherTables& tables)
{
    // Every entry must match, since one different entry would make the compiled circuits give
    // wrong output.
    for (int box = 0; box < 8; ++box)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 16; ++column)
                if (tables.sboxes[box][row][column] != kStandardSboxes[box][row][column])
                    return false;
    return true;
}

}  // namespace

std::optional<BitslicePlan> MakeBitslicePlan(const CipherTables& tables)
{
    if (!HasCompiledBoxes(tables) || !IsPermutation(tables.ip) || !IsPermutation(tables.ipInverse)
        || !IsPermutation(tables.permutation))
        return std::nullopt;
    // Expansion entries index the 32 words of the right half in ApplyBox.
    for (const std::uint8_t v : tables.expansion)
        if (v >= 32)
            return std::nullopt;
    BitslicePlan plan{};
    for (int i = 0; i < 64; ++i) {
        // The plane of input bit ip[i] becomes word i, so the initial permutation costs no work
        // per block.
        plan.ipWord[i] = static_cast<std::uint8_t>(PlaneOfBit(tables.ip[i]));
        plan.preOfWord[PlaneOfBit(i)] = tables.ipInverse[i];
    }
    for (int i = 0; i < 48; ++i)
        plan.expansion[i] = tables.expansion[i];
    for (int i = 0; i < 32; ++i)
        plan.pInverse[tables.permutation[i]] = static_cast<std::uint8_t>(i);
    return plan;
}

BitsliceKeys MakeBitsliceKeys(const CipherSubkeys& subkeys)
{
    BitsliceKeys keys{};
    for (int n = 0; n < 16; ++n)
        for (int i = 0; i < 48; ++i)
            keys.mask[n][i] = subkeys[n][i] ? ~std::uint64_t{0} : 0;
    return keys;
}

bool BitsliceKernelAvailable(BitsliceKernel kernel)
{
    switch (kernel) {
    case BitsliceKernel::Portable:
        return true;
    case BitsliceKernel::Avx2:
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case BitsliceKernel::Avx512:
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_cpu_supports("avx512f");
#else
        return false;
#endif
    }
    return false;
}

BitsliceKernel FastestBitsliceKernel()
{
    // The check runs only on the first call, and the widest kernel the running CPU supports is
    // taken.
    static const BitsliceKernel fastest = [] {
        for (const BitsliceKernel kernel : {BitsliceKernel::Avx512, BitsliceKernel::Avx2})
            if (BitsliceKernelAvailable(kernel))
                return kernel;
        return BitsliceKernel::Portable;
    }();
    return fastest;
}

void BitsliceTransform(BitsliceKernel kernel, const BitslicePlan& plan, const BitsliceKeys& keys,
                       CipherDirection direction, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    const bool decrypt = direction == CipherDirection::Decrypt;
    switch (kernel) {
    case BitsliceKernel::Avx512:
        return BitsliceBlocksAvx512(plan, keys, decrypt, in, out, blocks);
    case BitsliceKernel::Avx2:
        return BitsliceBlocksAvx2(plan, keys, decrypt, in, out, blocks);
    case BitsliceKernel::Portable:
        return BitsliceBlocksPortable(plan, keys, decrypt, in, out, blocks);
    }
}

}  // namespace qw
