#pragma once

#include <cstdint>

namespace taviro::test
{

/** The xorshift64* generator the noise and clock modules draw from, rebuilt
    here so tests can predict each number a module draws: 24-bit floats in
    [0, 1), from the seed the module starts with. */
struct XorShiftStar
{
    std::uint64_t x;

    float next()
    {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        return (float) ((double) ((x * 0x2545F4914F6CDD1Dull) >> 40) / 16777216.0);
    }
};

} // namespace taviro::test
