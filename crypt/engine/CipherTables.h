#pragma once

#include <array>
#include <cstdint>

namespace qw {

enum class CipherDirection { Encrypt, Decrypt };

using CipherKey = std::array<std::uint8_t, 8>;

// The cipher's fifteen tables. Permutations hold 0-based source positions
// (output bit i = input bit T[i]); S-boxes and shifts hold the standard values.
struct CipherTables {
    std::array<std::uint8_t, 64> ip;
    std::array<std::uint8_t, 64> ipInverse;
    std::array<std::uint8_t, 48> expansion;
    std::array<std::uint8_t, 32> permutation;
    std::array<std::array<std::array<std::uint8_t, 16>, 4>, 8> sboxes;  // [box][row][column]
    std::array<std::uint8_t, 56> pc1;
    std::array<std::uint8_t, 48> pc2;
    std::array<std::uint8_t, 16> shifts;

    bool operator==(const CipherTables&) const = default;
};

// The standard's values in the form above.
const CipherTables& StandardCipherTables();

}  // namespace qw
