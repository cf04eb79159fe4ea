/*
 * Computes the cipher with one byte per bit, reading every step from a CipherTables value, so the
 * output follows whatever the tables hold. ScheduleKeyByTables turns the 8 key bytes into 16
 * subkeys of 48 bits. TransformBlockByTables unpacks a block into 64 bits, applies the initial
 * permutation, 16 rounds of RoundFunction and the inverse permutation, then packs the bits back.
 * Decryption runs the same rounds with the subkeys in reverse order and with the halves swapped on
 * the way in and on the way out.
 */
#include "crypt/engine/TableCipher.h"

#include <cstddef>

namespace qw {
namespace {

using Bits64 = std::array<std::uint8_t, 64>;
using Bits32 = std::array<std::uint8_t, 32>;

template <std::size_t Out, std::size_t In>
std::array<std::uint8_t, Out> Permute(const std::array<std::uint8_t, Out>& table, const std::array<std::uint8_t, In>& bits)
{
    std::array<std::uint8_t, Out> result{};
    for (std::size_t i = 0; i < Out; ++i)
        result[i] = bits[table[i] % In];
    return result;
}

Bits64 Unpack(const std::uint8_t* bytes)
{
    Bits64 bits{};
    for (int k = 0; k < 64; ++k)
        bits[k] = (bytes[k / 8] >> (7 - k % 8)) & 1;
    return bits;
}

void Pack(const Bits64& bits, std::uint8_t* bytes)
{
    for (int i = 0; i < 8; ++i) {
        std::uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = static_cast<std::uint8_t>(byte << 1 | bits[i * 8 + b]);
        bytes[i] = byte;
    }
}

Bits32 RoundFunction(const CipherTables& tables, const Bits32& r, const std::array<std::uint8_t, 48>& subkey)
{
    std::array<std::uint8_t, 48> x = Permute(tables.expansion, r);
    for (int i = 0; i < 48; ++i)
        x[i] ^= subkey[i];
    Bits32 substituted{};
    for (int j = 0; j < 8; ++j) {
        const std::uint8_t* b = &x[6 * j];
        // The outer bits b0 and b5 pick the row and the middle four bits pick the column. Example:
        // 100101 gives row 3, column 2.
        const int row = 2 * b[0] + b[5];
        const int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
        const std::uint8_t value = tables.sboxes[j][row][column];
        for (int o = 0; o < 4; ++o)
            substituted[4 * j + o] = (value >> (3 - o)) & 1;
    }
    return Permute(tables.permutation, substituted);
}

}  // namespace

CipherSubkeys ScheduleKeyByTables(const CipherTables& tables, const CipherKey& key)
{
    // PC-1 drops the eight parity bits, so keys that differ only in those bits get the same
    // subkeys.
    const std::array<std::uint8_t, 56> permuted = Permute(tables.pc1, Unpack(key.data()));
    std::array<std::uint8_t, 28> c{};
    std::array<std::uint8_t, 28> d{};
    for (int i = 0; i < 28; ++i) {
        c[i] = permuted[i];
        d[i] = permuted[28 + i];
    }
    CipherSubkeys subkeys{};
    for (int n = 0; n < 16; ++n) {
        const int s = tables.shifts[n];
        std::array<std::uint8_t, 28> nc{};
        std::array<std::uint8_t, 28> nd{};
        for (int i = 0; i < 28; ++i) {
            // Rotates each 28-bit half left by s. The rotations add up from round to round because
            // c and d carry over.
            nc[i] = c[(i + s) % 28];
            nd[i] = d[(i + s) % 28];
        }
        c = nc;
        d = nd;
        std::array<std::uint8_t, 56> cd{};
        for (int i = 0; i < 28; ++i) {
            cd[i] = c[i];
            cd[28 + i] = d[i];
        }
        subkeys[n] = Permute(tables.pc2, cd);
    }
    return subkeys;
}

void TransformBlockByTables(const CipherTables& tables, const CipherSubkeys& subkeys, CipherDirection direction,
                            const std::uint8_t* in, std::uint8_t* out)
{
    const bool decrypt = direction == CipherDirection::Decrypt;
    const Bits64 permuted = Permute(tables.ip, Unpack(in));
    Bits32 l{};
    Bits32 r{};
    for (int i = 0; i < 32; ++i) {
        // Decryption reads the halves swapped and, at the end, writes them back swapped. This
        // mirrors encryption, which leaves out the final exchange, so the same rounds with
        // reversed subkeys undo it.
        l[i] = permuted[decrypt ? 32 + i : i];
        r[i] = permuted[decrypt ? i : 32 + i];
    }
    for (int n = 0; n < 16; ++n) {
        // When decrypting, subkey 16 comes first.
        const Bits32 f = RoundFunction(tables, r, subkeys[decrypt ? 15 - n : n]);
        Bits32 next{};
        for (int i = 0; i < 32; ++i)
            next[i] = l[i] ^ f[i];
        // Feistel step: the old right half becomes the left half, and the new right half is the
        // old left half XOR f.
        l = r;
        r = next;
    }
    Bits64 preoutput{};
    for (int i = 0; i < 32; ++i) {
        preoutput[i] = decrypt ? r[i] : l[i];
        preoutput[32 + i] = decrypt ? l[i] : r[i];
    }
    Pack(Permute(tables.ipInverse, preoutput), out);
}

}  // namespace qw
