#pragma once

#include <cmath>

namespace taviro
{

/** Two-path allpass half-band decimator shared by the oscillators.

    The oscillators run their main waveform at twice the sample rate and feed
    each pair of oversampled values through this filter. Path A filters the
    earlier value through two first-order allpass stages, path B the later
    one; path B's result joins the output one sample later, which makes the
    pair a polyphase half-band low-pass at the oversampled rate. Both paths
    are allpass, so the gain at 0 Hz is exactly 1. */
struct HalfBandDecimator
{
    // Path A: two stages (coefficient, last input, last output).
    float a1 = 0.0f, a1In = 0.0f, a1Out = 0.0f;
    float a2 = 0.0f, a2In = 0.0f, a2Out = 0.0f;
    // Path B: two stages, then the one-sample delay of its result.
    float b1 = 0.0f, b1In = 0.0f, b1Out = 0.0f;
    float b2 = 0.0f, b2In = 0.0f, b2Out = 0.0f;
    float bDelay = 0.0f;

    /** Installs the coefficients and clears every stored value. */
    void reset() noexcept
    {
        *this = {};
        a1 = 0.07986643f;
        a2 = 0.54535365f;
        b1 = 0.28382933f;
        b2 = 0.83441192f;
    }

    /** One output sample from the earlier (x1) and later (x2) oversampled value. */
    float process (float x1, float x2) noexcept
    {
        const auto pathA = stage (a2, a2In, a2Out, stage (a1, a1In, a1Out, x1));
        const auto pathB = stage (b2, b2In, b2Out, stage (b1, b1In, b1Out, x2));
        const auto out = (pathA + bDelay) * 0.5f;
        bDelay = pathB;
        return out;
    }

private:
    static float stage (float c, float& lastIn, float& lastOut, float x) noexcept
    {
        const auto y = c * (x - lastOut) + lastIn;
        lastIn = x;
        lastOut = y;
        return y;
    }
};

namespace oscillator
{
    /** Brings a phase that has just been advanced by less than one cycle back
        into [0, 1); a larger step (a modulation rate above the sample rate)
        is folded back as a whole. */
    inline float wrapPhase (float phase) noexcept
    {
        if (phase >= 1.0f)
        {
            phase -= 1.0f;

            if (phase >= 1.0f)
                phase -= std::floor (phase);
        }

        return phase;
    }

    /** Holds a frequency inside [0.01 Hz, maxHz]. A non-finite value (from a
        pitch far outside any musical range) lands on the nearer end, and NaN
        on the lower one, so the phase can never become non-finite. */
    inline float clampFrequency (float hz, float maxHz) noexcept
    {
        if (! (hz <= maxHz))
            hz = hz > maxHz ? maxHz : 0.01f;

        return hz >= 0.01f ? hz : 0.01f;
    }

    /** Limits a knob-plus-input amount to [lo, hi]; NaN reads as lo. */
    inline float clampAmount (float value, float lo, float hi) noexcept
    {
        return value > lo ? (value < hi ? value : hi) : lo;
    }
} // namespace oscillator

} // namespace taviro
