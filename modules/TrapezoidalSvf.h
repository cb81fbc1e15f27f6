#pragma once

#include <algorithm>
#include <cmath>

/** The trapezoidal (zero-delay-feedback) state-variable filter shared by the
    filter modules. Coefficients: g = tan(π × fc / sr), damping k,
    a1 = 1 / (1 + g × (g + k)), a2 = g × a1, a3 = g × a2. */
namespace taviro::svf
{

/** Keeps cutoffs inside [20 Hz, 0.45 × sr] so that tan stays finite. */
struct CutoffLimits
{
    explicit CutoffLimits (double sampleRate) noexcept
        : rate ((float) std::max (sampleRate, 1.0)),
          maxCutoff (0.45f * rate),
          piOverRate (3.14159265358979f / rate)
    {
    }

    /** Raises fc to 20 Hz, then lowers it to 0.45 × sr (which wins at absurdly
        low sample rates, keeping tan's argument below π / 2). */
    float limit (float fc) const noexcept { return std::min (std::max (fc, 20.0f), maxCutoff); }

    /** base × 2^(cv / 1.2), limited. The exponent is bounded first: beyond
        ±40 octaves every base cutoff lands on a limit anyway, and exp2 of a
        huge CV would be infinite. */
    float cutoff (float base, float cv) const noexcept
    {
        const auto octaves = std::clamp (cv / 1.2f, -40.0f, 40.0f);
        return limit (base * std::exp2 (octaves));
    }

    /** g = tan (π × fc / sr) for a limited cutoff. The argument stays below
        0.45 π, where sin / cos is as accurate as tan and the pair (one
        sincos call) costs less than half as much. */
    float gain (float limitedCutoff) const noexcept
    {
        const auto w = piOverRate * limitedCutoff;
        return std::sin (w) / std::cos (w);
    }

    float rate, maxCutoff, piOverRate;
};

struct Coefficients
{
    float k = 2.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    /** Coefficients for a cutoff that has already been limited. */
    static Coefficients make (float limitedCutoff, float damping, const CutoffLimits& limits) noexcept
    {
        return fromGain (limits.gain (limitedCutoff), damping);
    }

    /** Coefficients for g = tan (π × fc / sr). */
    static Coefficients fromGain (float g, float damping) noexcept
    {
        Coefficients c;
        c.k = damping;
        c.a1 = 1.0f / (1.0f + g * (g + damping));
        c.a2 = g * c.a1;
        c.a3 = g * c.a2;
        return c;
    }
};

struct Outputs
{
    float low, band, high;
};

/** One sample: advances the states z1, z2 and returns low, band and high. */
inline Outputs step (const Coefficients& c, float& z1, float& z2, float x) noexcept
{
    const auto d = x - z2;
    const auto band = c.a1 * z1 + c.a2 * d;
    const auto low = z2 + c.a2 * z1 + c.a3 * d;
    z1 = 2.0f * band - z1;
    z2 = 2.0f * low - z2;
    return { low, band, x - c.k * band - low };
}

/** Clears a pair of states that has decayed far below audibility (−300 dB of
    the ±1 internal scale). With denormals flushed, a decaying filter can
    otherwise stall on the smallest normal floats for ever: once a2 × z1
    underflows, z2 = 2l − z2 stops changing. Cleared states let a silent
    filter be recognised and skipped. */
inline void clearIfNegligible (float& z1, float& z2) noexcept
{
    if (std::abs (z1) + std::abs (z2) < 1.0e-15f)
    {
        z1 = 0.0f;
        z2 = 0.0f;
    }
}

} // namespace taviro::svf
