#include "crypt/engine/BitsliceKernel.h"

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

namespace qw {

// Compiled with AVX-512 enabled; called only after a run-time CPU check.
using Avx512Words = std::uint64_t __attribute__((vector_size(64)));

#if defined(__AVX512F__)
namespace {

template <>
constexpr bool kHasTernaryLogic<Avx512Words> = true;

template <int Imm, class V>
V TernaryLogic(V a, V b, V c)
{
    return V(_mm512_ternarylogic_epi64(__m512i(a), __m512i(b), __m512i(c), Imm));
}

}  // namespace
#endif

void BitsliceBlocksAvx512(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                          const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    TransformBlocks<Avx512Words>(plan, keys, decrypt, in, out, blocks);
}

}  // namespace qw
