#pragma once

#include "crypt/engine/CipherTables.h"

namespace qw {

// Subkeys 1 to 16 at entries 0 to 15, one byte (0 or 1) per bit.
using CipherSubkeys = std::array<std::array<std::uint8_t, 48>, 16>;

// The key schedule and block transforms computed bit by bit from the tables,
// so they follow whatever the tables hold (zero tables included).
CipherSubkeys ScheduleKeyByTables(const CipherTables& tables, const CipherKey& key);
void TransformBlockByTables(const CipherTables& tables, const CipherSubkeys& subkeys, CipherDirection direction,
                            const std::uint8_t* in, std::uint8_t* out);

}  // namespace qw
