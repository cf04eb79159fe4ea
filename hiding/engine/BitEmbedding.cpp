#include "hiding/engine/BitEmbedding.h"

#include <cassert>
#include <cstddef>

namespace qw {

namespace {

// One loop per width, so that the inner loop has a fixed length and the
// compiler can unroll and vectorise it.
template <int N>
void embed(std::uint8_t* carrier, const std::uint8_t* data, std::size_t count)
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
void extract(const std::uint8_t* carrier, std::uint8_t* data, std::size_t count)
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

}  // namespace

void EmbedBytes(std::span<std::uint8_t> carrier, std::span<const std::uint8_t> data, int bitsPerByte)
{
    assert(carrier.size() >= data.size() * static_cast<std::size_t>(8 / bitsPerByte));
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
    switch (bitsPerByte) {
    case 1: return extract<1>(carrier.data(), data.data(), data.size());
    case 2: return extract<2>(carrier.data(), data.data(), data.size());
    case 4: return extract<4>(carrier.data(), data.data(), data.size());
    case 8: return extract<8>(carrier.data(), data.data(), data.size());
    default: assert(false && "bits per byte must be 1, 2, 4 or 8");
    }
}

}  // namespace qw
