#pragma once

#include "crypt/engine/BitsliceTypes.h"
#include "crypt/engine/CipherTables.h"
#include "crypt/engine/TableCipher.h"

#include <optional>

namespace qw {

enum class BitsliceKernel { Portable, Avx2, Avx512 };

// The plan for these tables; none unless their boxes are the ones the
// circuits were compiled for and their permutations are sound.
std::optional<BitslicePlan> MakeBitslicePlan(const CipherTables& tables);
BitsliceKeys MakeBitsliceKeys(const CipherSubkeys& subkeys);

bool BitsliceKernelAvailable(BitsliceKernel kernel);
BitsliceKernel FastestBitsliceKernel();

// Transforms whole 8-byte blocks; in and out may be the same buffer.
void BitsliceTransform(BitsliceKernel kernel, const BitslicePlan& plan, const BitsliceKeys& keys,
                       CipherDirection direction, const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

}  // namespace qw
