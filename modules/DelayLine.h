#pragma once

#include "modules/DspHelpers.h"

#include <cmath>
#include <vector>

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

/** A power-of-two circular buffer of samples: the delay line of the delay
    and of the reverb, read with readCubic. */
struct DelayLine
{
    std::vector<float> buffer;
    int size = 0;
    int mask = 0;
    int writeIndex = 0;

    /** Sizes the buffer to the smallest power of two from 8 that holds
        `minimumSamples`, all zeros, index 0. */
    void prepare (int minimumSamples)
    {
        size = powerOfTwoAtLeast (minimumSamples);
        mask = size - 1;
        buffer.assign ((size_t) size, 0.0f);
        writeIndex = 0;
    }
};

} // namespace taviro::dsp
