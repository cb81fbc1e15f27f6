#pragma once

#include <cmath>
#include <cstdint>

// Small signal-processing helpers shared by several module types.

namespace taviro::dsp
{

/** One step of the xorshift64* generator the noise and clock modules draw
    their chance from: advances `state` and returns the top 24 bits of the
    scrambled state as a number in [0, 1). The same state always gives the
    same sequence, on every machine. */
inline float nextXorShiftStar (std::uint64_t& state) noexcept
{
    auto x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state = x;
    return (float) ((x * 0x2545F4914F6CDD1Dull) >> 40) * (1.0f / 16777216.0f);
}

/** Smallest power of two, starting from 8, that is not below `minimum`
    (capped at 2^30 so that an absurd request cannot overflow). */
inline int powerOfTwoAtLeast (int minimum) noexcept
{
    auto size = 8;

    while (size < minimum && size < (1 << 30))
        size <<= 1;

    return size;
}

/** Clamps to [low, high]; NaN gives `low`, so a broken control signal can
    never reach a gain, a frequency or an index computation. */
template <typename T>
constexpr T clampOrLow (T value, T low, T high) noexcept
{
    return value > low ? (value < high ? value : high) : low;
}

/** Zeroes a filter state that has decayed below 1e-30. With denormals
    flushed, a one-pole state that small can no longer move (its step
    underflows to zero) and would otherwise hang there for ever. */
inline void flushTiny (float& state) noexcept
{
    if (std::abs (state) < 1.0e-30f)
        state = 0.0f;
}

} // namespace taviro::dsp
