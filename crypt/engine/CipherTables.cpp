/*
 * Builds the standard cipher tables once, at compile time, and hands out a reference to that one
 * constant. Each permutation is written as the standard prints it, counted from 1, and
 * FromOneBased subtracts 1 from every entry to give the 0-based source positions that CipherTables
 * expects. The shift counts and S-box values are stored as they are, with the S-boxes copied from
 * kStandardSboxes. MakeStandardTables is constexpr and kStandard is a constexpr object, so no
 * table is built at run time.
 */
#include "crypt/engine/CipherTables.h"

#include "crypt/engine/StandardSboxes.h"

namespace qw {
namespace {

// Positions as the standard prints them, counted from 1.
template <std::size_t N>
constexpr std::array<std::uint8_t, N> FromOneBased(const std::array<std::uint8_t, N>& oneBased)
{
    std::array<std::uint8_t, N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table[i] = static_cast<std::uint8_t>(oneBased[i] - 1);
    return table;
}

constexpr CipherTables MakeStandardTables()
{
    CipherTables t{};
    t.ip = FromOneBased<64>({58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7});
    t.ipInverse = FromOneBased<64>({40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                    38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                    36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                    34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25});
    t.expansion = FromOneBased<48>({32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,
                                    8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
                                    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
                                    24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1});
    t.permutation = FromOneBased<32>({16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                      2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25});
    t.pc1 = FromOneBased<56>({57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4});
    t.pc2 = FromOneBased<48>({14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32});
    // Left rotations of the two 28-bit key halves, one count per round. The counts sum to 28, so
    // after round 16 both halves are back where PC-1 put them.
    t.shifts = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
    // Copied element by element into the [box][row][column] layout; the engine test reads
    // sboxes[7][3][15] as 11.
    for (int box = 0; box < 8; ++box)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 16; ++column)
                t.sboxes[box][row][column] = kStandardSboxes[box][row][column];
    return t;
}

// A namespace-scope constant, so every call to StandardCipherTables returns the same object and no
// run-time initialization order is involved.
constexpr CipherTables kStandard = MakeStandardTables();

}  // namespace

const CipherTables& StandardCipherTables()
{
    return kStandard;
}

}  // namespace qw
