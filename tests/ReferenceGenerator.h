#pragma once

#include "modules/DspHelpers.h"

#include <cstdint>

namespace taviro::test
{

/** The xorshift64* generator the noise and clock modules draw from, rebuilt
    here so tests can predict each number a module draws: 24-bit floats in
    [0, 1), from the seed the module starts with. */
struct XorShiftStar
{
    std::uint64_t x;

    float next() { return dsp::nextXorShiftStar (x); }
};

} // namespace taviro::test
