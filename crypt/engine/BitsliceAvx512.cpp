/*
 * Builds the generic bitsliced transform on 512-bit words, 512 blocks per batch. When the file is
 * compiled with AVX-512F, it turns on the three-input logic path and writes results with streaming
 * stores that go around the cache.
 */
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

template <>
constexpr bool kHasStreamingStores<Avx512Words> = true;

template <class V>
void StreamOut(std::uint8_t* out, const std::uint8_t* bytes, std::size_t size)
{
    // Bytes until out reaches 64-byte alignment: out % 64 = 40 gives 24, an aligned out gives 0.
    const std::size_t head = (64 - reinterpret_cast<std::uintptr_t>(out) % 64) % 64;
    std::memcpy(out, bytes, head);
    std::size_t i = head;
    // Only aligned 64-byte chunks are streamed, and the source is read unaligned.
    for (; i + 64 <= size; i += 64)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), _mm512_loadu_si512(bytes + i));
    // The bytes after the last whole chunk are copied plainly.
    std::memcpy(out + i, bytes + i, size - i);
}

}  // namespace
#endif

void BitsliceBlocksAvx512(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                          const std::uint8_t* in, std::uint8_t* out, std::size_t blocks)
{
    TransformBlocks<Avx512Words>(plan, keys, decrypt, in, out, blocks);
#if defined(__AVX512F__)
    _mm_sfence();  // the streamed stores are complete before anyone reads them
#endif
}

}  // namespace qw
