/*
 * Packs data bytes into the low bits of carrier bytes and unpacks them again, at 1, 2, 4 or 8 bits
 * per carrier byte. EmbedBytes and ExtractBytes pick a template instance for the width. At 8 bits
 * each instance copies directly. Otherwise it runs an SSE2 block loop at 4 bits when that is
 * compiled in, then a 64-bit word loop on little-endian machines, then the byte-by-byte form for
 * whatever is left. Every path writes the same byte layout, so the loops can hand over at any data
 * byte.
 */
#include "hiding/engine/BitEmbedding.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qw {

namespace {

// The plain form, byte by byte: data byte i goes into carrier bytes
// i*u … i*u+u-1, least significant bits first.
template <int N>
void embedPlain(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
{
    // u is the number of carrier bytes per data byte and mask selects the low N bits. For N = 2, u
    // = 4 and mask = 3, so data byte 0xB4 goes out as 0, 1, 3, 2 into its four carrier bytes.
    constexpr int u = 8 / N;
    constexpr unsigned mask = (1u << N) - 1u;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned byte = data[i];
        for (int j = 0; j < u; ++j)
            carrier[j] = static_cast<std::uint8_t>((carrier[j] & ~mask) ^ ((byte >> (j * N)) & mask));
        carrier += u;
    }
}

// Rebuilds each data byte from the low N bits of its u carrier bytes, shifting group j back to bit
// j*N.
template <int N>
void extractPlain(const std::uint8_t* carrier, std::uint8_t* data, std::size_t count)
{
    constexpr int u = 8 / N;
    constexpr unsigned mask = (1u << N) - 1u;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned byte = 0;
        for (int j = 0; j < u; ++j)
            byte |= (carrier[j] & mask) << (j * N);
        data[i] = static_cast<std::uint8_t>(byte);
        carrier += u;
    }
}

// The same on eight carrier bytes at a time: the u groups of N bits of
// 8 / u data bytes are spread into the low bits of the bytes of one 64-bit
// word (and gathered back), which on a little-endian machine is exactly
// the carrier's byte order.
constexpr std::uint64_t lowBits(int n) { return 0x0101010101010101ull * ((1u << n) - 1u); }

// Spreads the N data bytes held in the low bits of x so that byte k of the word gets bits k*n up
// to k*n+n-1 in its low n bits, the same order embedPlain writes. At n = 4, data byte 0's low
// nibble lands in byte 0 and its high nibble in byte 1. Any n other than 1 or 2 takes the 4-bit
// path.
std::uint64_t spread(std::uint64_t x, int n)
{
    switch (n) {
    case 1: return (((x * 0x0101010101010101ull) & 0x8040201008040201ull) + 0x7F7F7F7F7F7F7F7Full) >> 7 & lowBits(1);
    case 2:
        x = (x | x << 24) & 0x000000FF000000FFull;
        x = (x | x << 12) & 0x000F000F000F000Full;
        return (x | x << 6) & lowBits(2);
    default:
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        x = (x | x << 8) & 0x00FF00FF00FF00FFull;
        return (x | x << 4) & lowBits(4);
    }
}

// The inverse of spread: it keeps only the low n bits of each byte and packs them back into n data
// bytes in the low bits of the result.
std::uint64_t gather(std::uint64_t x, int n)
{
    x &= lowBits(n);
    switch (n) {
    case 1: return (x * 0x0102040810204080ull) >> 56;
    case 2:
        x = (x | x >> 6) & 0x000F000F000F000Full;
        x = (x | x >> 12) & 0x000000FF000000FFull;
        return (x | x >> 24) & 0xFFFFull;
    default:
        x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
        x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
        return (x | x >> 16) & 0xFFFFFFFFull;
    }
}

#if defined(__SSE2__)
// Four bits per byte, the common case (24 and 32 bits per pixel), on 16 data
// bytes at a time: their low and high nibbles interleaved are exactly the
// low nibbles of the 32 carrier bytes.
std::size_t embedFourBitsWide(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
{
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
    std::size_t i = 0;
    // Each pass handles 16 data bytes, and the return value is how many were done, always a
    // multiple of 16. The callers finish the rest.
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i lowNibbles = _mm_and_si128(bytes, low);
        // A 16-bit shift moves bits across byte lanes, so the result is masked to the low nibble
        // again.
        const __m128i highNibbles = _mm_and_si128(_mm_srli_epi16(bytes, 4), low);
        auto* out = reinterpret_cast<__m128i*>(carrier + 2 * i);
        const __m128i first = _mm_and_si128(_mm_loadu_si128(out), high);
        const __m128i second = _mm_and_si128(_mm_loadu_si128(out + 1), high);
        // Unpacking interleaves low and high nibbles in the pair order embedPlain<4> writes.
        // OR-ing them into carrier bytes masked with 0xF0 keeps the carrier's high nibbles.
        _mm_storeu_si128(out, _mm_or_si128(first, _mm_unpacklo_epi8(lowNibbles, highNibbles)));
        _mm_storeu_si128(out + 1, _mm_or_si128(second, _mm_unpackhi_epi8(lowNibbles, highNibbles)));
    }
    return i;
}

std::size_t extractFourBitsWide(const std::uint8_t* carrier, std::uint8_t* data, std::size_t count)
{
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const auto* in = reinterpret_cast<const __m128i*>(carrier + 2 * i);
        // Each 16-bit lane holds the two carrier bytes of one data byte.
        __m128i first = _mm_and_si128(_mm_loadu_si128(in), low);
        __m128i second = _mm_and_si128(_mm_loadu_si128(in + 1), low);
        // In each lane the low byte holds the low nibble and the high byte the high nibble.
        // Shifting by 4 moves the high nibble to bits 4 to 7, and the 0x00FF mask leaves the data
        // byte.
        first = _mm_and_si128(_mm_or_si128(first, _mm_srli_epi16(first, 4)), lowByte);
        second = _mm_and_si128(_mm_or_si128(second, _mm_srli_epi16(second, 4)), lowByte);
        // packus narrows the 32 lanes to 16 bytes; no lane exceeds 255, so its saturation never
        // changes a value.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_packus_epi16(first, second));
    }
    return i;
}
#endif

template <int N>
void embed(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
{
    // At 8 bits per byte the carrier bytes simply become the data bytes.
    if constexpr (N == 8) {
        std::memcpy(carrier, data, count);
    } else {
        // Eight carrier bytes cover 8 / u = N data bytes, so at N = 1 one data byte fills a whole
        // word.
        constexpr std::size_t perWord = N;  // data bytes per 8 carrier bytes
        std::size_t i = 0;
#if defined(__SSE2__)
        if constexpr (N == 4)
            i = embedFourBitsWide(carrier, data, count);
#endif
        // The word loop relies on memcpy into a uint64_t reading bytes least significant first, so
        // it runs only on little-endian machines. Elsewhere i stays put and the byte loop does
        // everything left.
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + perWord <= count; i += perWord) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, data + i, perWord);
                std::uint64_t word;
                std::memcpy(&word, carrier + i * (8 / N), 8);
                word = (word & ~lowBits(N)) | spread(bits, N);
                std::memcpy(carrier + i * (8 / N), &word, 8);
            }
        }
        // Finishes the tail no faster loop took. For example, at N = 4 and 10 bytes the word loop
        // stops after byte 7, and this loop does bytes 8 and 9.
        embedPlain<N>(carrier + i * (8 / N), data + i, count - i);
    }
}

template <int N>
void extract(const std::uint8_t* carrier, std::uint8_t* data, std::size_t count)
{
    if constexpr (N == 8) {
        std::memcpy(data, carrier, count);
    } else {
        constexpr std::size_t perWord = N;
        std::size_t i = 0;
#if defined(__SSE2__)
        if constexpr (N == 4)
            i = extractFourBitsWide(carrier, data, count);
#endif
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + perWord <= count; i += perWord) {
                std::uint64_t word;
                std::memcpy(&word, carrier + i * (8 / N), 8);
                const std::uint64_t bits = gather(word, N);
                std::memcpy(data + i, &bits, perWord);
            }
        }
        extractPlain<N>(carrier + i * (8 / N), data + i, count - i);
    }
}

}  // namespace

// Dispatches to a compile-time width so masks and shifts are constants. Empty data returns before
// either pointer is used.
void EmbedBytes(std::span<std::uint8_t> carrier, std::span<const std::uint8_t> data, int bitsPerByte)
{
    assert(carrier.size() >= data.size() * static_cast<std::size_t>(8 / bitsPerByte));
    if (data.empty())
        return;
    switch (bitsPerByte) {
    case 1: return embed<1>(carrier.data(), data.data(), data.size());
    case 2: return embed<2>(carrier.data(), data.data(), data.size());
    case 4: return embed<4>(carrier.data(), data.data(), data.size());
    case 8: return embed<8>(carrier.data(), data.data(), data.size());
    default: assert(false && "bits per byte must be 1, 2, 4 or 8");
    }
}

// Same dispatch as EmbedBytes; only the low bits of each carrier byte reach the data.
void ExtractBytes(std::span<const std::uint8_t> carrier, std::span<std::uint8_t> data, int bitsPerByte)
{
    assert(carrier.size() >= data.size() * static_cast<std::size_t>(8 / bitsPerByte));
    if (data.empty())
        return;
    switch (bitsPerByte) {
    case 1: return extract<1>(carrier.data(), data.data(), data.size());
    case 2: return extract<2>(carrier.data(), data.data(), data.size());
    case 4: return extract<4>(carrier.data(), data.data(), data.size());
    case 8: return extract<8>(carrier.data(), data.data(), data.size());
    default: assert(false && "bits per byte must be 1, 2, 4 or 8");
    }
}

}  // namespace qw
