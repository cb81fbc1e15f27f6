#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

/** Float versions of the functions the low-pass gate evaluates per sample,
    written without branches or library calls so that loops over a block
    can be vectorised. Each is accurate to about one part in 10^6 or better
    over the range the gate uses (the tests check it against the standard
    library in double precision).

    Selections are made with integer masks rather than conditional
    expressions: the compiler would otherwise turn them into branches and
    leave the loop scalar. The rounding in exp2 relies on strict IEEE float
    arithmetic, as the project builds it (no -ffast-math). */
namespace taviro::irismath
{

inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t i;
    std::memcpy (&i, &x, sizeof i);
    return i;
}

inline float fromBits (std::int32_t i) noexcept
{
    float x;
    std::memcpy (&x, &i, sizeof x);
    return x;
}

/** All ones when `condition` holds, else 0. */
inline std::int32_t maskOf (bool condition) noexcept { return -(std::int32_t) condition; }

/** a where `mask` is all ones, b where it is 0. */
inline float select (std::int32_t mask, float a, float b) noexcept
{
    return fromBits ((bitsOf (a) & mask) | (bitsOf (b) & ~mask));
}

/** 2^v for v in [-126, 126]. */
inline float exp2 (float v) noexcept
{
    constexpr float shifter = 12582912.0f;  // 1.5 × 2^23: adding it rounds v to a whole number
    const auto shifted = v + shifter;
    const auto f = v - (shifted - shifter);  // in [-0.5, 0.5]
    const auto n = bitsOf (shifted) - bitsOf (shifter);

    // Taylor series of e^(f ln 2) to the seventh power; the first term left
    // out is below 10^-8.
    const auto p = 1.0f + f * (0.693147181f + f * (0.240226507f + f * (0.0555041087f + f * (0.00961812911f
                   + f * (0.00133335581f + f * (0.000154035304f + f * 0.0000152527338f))))));
    return p * fromBits ((n + 127) << 23);
}

/** log2 x for a positive, normal x. */
inline float log2 (float x) noexcept
{
    const auto bits = bitsOf (x);
    auto exponent = ((bits >> 23) & 0xff) - 127;
    auto mantissa = (bits & 0x7fffff) | 0x3f800000;  // in [1, 2)

    // Above √2 the mantissa is halved, so that it lies in [√½, √2).
    const auto high = maskOf (mantissa > 0x3fb504f3);
    mantissa -= (1 << 23) & high;
    exponent += 1 & high;

    // ln m = 2 atanh u with u = (m − 1) / (m + 1), |u| ≤ 0.172; the series
    // to u⁹ leaves out less than 10^-9.
    const auto m = fromBits (mantissa);
    const auto u = (m - 1.0f) / (m + 1.0f);
    const auto u2 = u * u;
    const auto lnM = 2.0f * u * (1.0f + u2 * (1.0f / 3.0f + u2 * (0.2f + u2 * (1.0f / 7.0f + u2 * (1.0f / 9.0f)))));
    return (float) exponent + lnM * 1.44269504f;
}

/** r^1.6 for r in [0, 1]; 0 for r = 0. Taken as r × r^0.6, whose smaller
    exponent loses less to rounding. */
inline float power16 (float r) noexcept
{
    return select (maskOf (r > 0.0f), r * exp2 (0.6f * log2 (r)), 0.0f);
}

/** tan w / (1 + tan w) for w in [0, 0.45π], as sin w / (sin w + cos w). */
inline float tanRatio (float w) noexcept
{
    // Taylor series of sine and cosine; at w = 0.45π the first terms left
    // out are below 2 × 10^-10.
    const auto w2 = w * w;
    const auto s = w * (1.0f + w2 * (-1.0f / 6.0f + w2 * (1.0f / 120.0f + w2 * (-1.0f / 5040.0f
                   + w2 * (1.0f / 362880.0f + w2 * (-1.0f / 39916800.0f + w2 * (1.0f / 6227020800.0f)))))));
    const auto c = 1.0f + w2 * (-0.5f + w2 * (1.0f / 24.0f + w2 * (-1.0f / 720.0f + w2 * (1.0f / 40320.0f
                   + w2 * (-1.0f / 3628800.0f + w2 * (1.0f / 479001600.0f + w2 * (-1.0f / 87178291200.0f)))))));
    return s / (s + c);
}

/** tanh x for any x; a NaN gives ±1. */
inline float tanh (float x) noexcept
{
    const auto bits = bitsOf (x);
    const auto magnitudeBits = bits & 0x7fffffff;

    // Near 0: the odd Taylor series to x^13, whose first term left out is
    // below 10^-10 for |x| < 0.3.
    const auto x2 = x * x;
    const auto series = x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f
                        + x2 * (62.0f / 2835.0f + x2 * (-1382.0f / 155925.0f + x2 * (21844.0f / 6081075.0f)))))));

    // Elsewhere 1 − 2 / (e^(2|x|) + 1) with the sign of x. Beyond |x| = 10
    // tanh is 1 in float, so |x| is held there (the bit patterns of
    // non-negative floats order like integers).
    constexpr std::int32_t tenBits = 0x41200000;
    const auto held = fromBits (magnitudeBits < tenBits ? magnitudeBits : tenBits);
    const auto e = exp2 (held * 2.88539008f);  // 2 / ln 2
    const auto far = 1.0f - 2.0f / (e + 1.0f);
    const auto signedFar = fromBits (bitsOf (far) | (bits & std::numeric_limits<std::int32_t>::min()));

    constexpr std::int32_t nearBits = 0x3e99999a;  // 0.3f
    return select (maskOf (magnitudeBits < nearBits), series, signedFar);
}

} // namespace taviro::irismath
