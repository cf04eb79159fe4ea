#pragma once

#include <cstddef>
#include <cstdint>

// Kept free of library headers: it is also compiled with wider instruction
// sets, and no inline library code may leak from there into the program.
namespace qw {

// Where the bitsliced transform finds each bit, derived from the tables.
struct BitslicePlan {
    std::uint8_t ipWord[64];     // bit-plane holding position i after the initial permutation
    std::uint8_t preOfWord[64];  // preoutput position that goes to each output bit-plane
    std::uint8_t expansion[48];
    std::uint8_t pInverse[32];   // where each substitution output bit lands in the half
};

// Subkeys 1 to 16 as all-ones or all-zero words, one per bit.
struct BitsliceKeys {
    std::uint64_t mask[16][48];
};

void BitsliceBlocksPortable(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                            const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void BitsliceBlocksAvx2(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                        const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);
void BitsliceBlocksAvx512(const BitslicePlan& plan, const BitsliceKeys& keys, bool decrypt,
                          const std::uint8_t* in, std::uint8_t* out, std::size_t blocks);

}  // namespace qw
