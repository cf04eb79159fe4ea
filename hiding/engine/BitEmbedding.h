#pragma once

#include <cstdint>
#include <span>

namespace qw {

// Writes each data byte into the low `bitsPerByte` bits (1, 2, 4 or 8) of
// 8 / bitsPerByte consecutive carrier bytes, least significant bits first.
// The carrier must hold at least data.size() * (8 / bitsPerByte) bytes; bytes
// after those are not touched.
void EmbedBytes(std::span<std::uint8_t> carrier, std::span<const std::uint8_t> data, int bitsPerByte);

// The inverse: fills every data byte from the low bits of its carrier bytes.
void ExtractBytes(std::span<const std::uint8_t> carrier, std::span<std::uint8_t> data, int bitsPerByte);

}  // namespace qw
