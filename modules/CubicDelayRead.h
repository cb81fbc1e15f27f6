#pragma once

#include <cmath>

namespace taviro::dsp
{

/** Reads a power-of-two circular buffer at position writeIndex − 1 − delay
    with four-point Catmull-Rom interpolation over the samples at i − 1 … i + 2,
    where i is the whole part of the position and f its fraction.

    With 2 ≤ delay ≤ size − 6 all four taps lie on samples written before
    writeIndex, so a read never sees the slot about to be written. */
inline float readCubic (const float* buffer, int mask, int writeIndex, double delay) noexcept
{
    const auto whole = (int) delay;
    const auto fraction = delay - (double) whole;

    // floor (writeIndex − 1 − delay) and its fraction, without a floor call:
    // a non-zero fraction of the delay moves the base one sample further back.
    auto i = writeIndex - 1 - whole;
    auto f = 0.0f;

    if (fraction > 0.0)
    {
        --i;
        f = (float) (1.0 - fraction);
    }

    const auto ym1 = buffer[(i - 1) & mask];
    const auto y0 = buffer[i & mask];
    const auto y1 = buffer[(i + 1) & mask];
    const auto y2 = buffer[(i + 2) & mask];

    return y0 + f * (0.5f * (y1 - ym1)
                     + f * ((ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2)
                            + f * (0.5f * (y2 - ym1) + 1.5f * (y0 - y1))));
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
    never reach an index computation. */
inline double clampOrLow (double value, double low, double high) noexcept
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
