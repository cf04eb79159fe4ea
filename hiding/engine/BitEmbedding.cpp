#include "hiding/engine/BitEmbedding.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>

namespace qw {

namespace {

// The plain form, byte by byte: data byte i goes into carrier bytes
// i*u … i*u+u-1, least significant bits first.
template <int N>
void embedPlain(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
{
    constexpr int u = 8 / N;
    constexpr unsigned mask = (1u << N) - 1u;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned byte = data[i];
        for (int j = 0; j < u; ++j)
            carrier[j] = static_cast<std::uint8_t>((carrier[j] & ~mask) ^ ((byte >> (j * N)) & mask));
        carrier += u;
    }
}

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

template <int N>
void embed(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
{
    if constexpr (N == 8) {
        std::memcpy(carrier, data, count);
    } else {
        constexpr std::size_t perWord = N;  // data bytes per 8 carrier bytes
        std::size_t i = 0;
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
