#include "modules/OscillatorCore.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>

using taviro::HalfBandDecimator;

namespace
{
/** Steady output amplitude of the decimator for a cosine at `hz` sampled at
    96 kHz and taken in pairs to 48 kHz. Whatever frequency it folds to, the
    output is a single tone, so its amplitude follows from its power. */
double gainAt (double hz)
{
    constexpr double oversampledRate = 96000.0;
    constexpr int settle = 4800, measure = 48000;
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / oversampledRate;

    HalfBandDecimator decimator;
    decimator.reset();
    double power = 0.0;

    for (int n = 0; n < settle + measure; ++n)
    {
        const auto x1 = (float) std::cos (w * (2 * n) + 0.3);
        const auto x2 = (float) std::cos (w * (2 * n + 1) + 0.3);
        const auto y = (double) decimator.process (x1, x2);

        if (n >= settle)
            power += y * y;
    }

    return hz == 0.0 ? std::sqrt (power / measure) / std::cos (0.3) : std::sqrt (2.0 * power / measure);
}
} // namespace

TEST (HalfBandDecimator, PassesTheAudioBandAndRejectsWhatWouldFoldIntoIt)
{
    const struct { double hz, lowest, highest; } cases[] = {
        { 0.0, 1.0 - 1.0e-6, 1.0 + 1.0e-6 },   // both paths are allpass: unity at 0 Hz
        { 1000.0, 0.9999, 1.0001 },
        { 10000.0, 0.9999, 1.0001 },
        { 18000.0, 0.999, 1.0001 },
        { 20000.0, 0.999, 1.0001 },
        { 30000.0, 0.0, 1.0e-3 },               // would fold to 18 kHz
        { 38000.0, 0.0, 1.0e-3 },               // to 10 kHz
        { 46000.0, 0.0, 1.0e-3 },               // to 2 kHz
    };

    for (const auto& c : cases)
    {
        const auto gain = gainAt (c.hz);
        EXPECT_GE (gain, c.lowest) << c.hz << " Hz";
        EXPECT_LE (gain, c.highest) << c.hz << " Hz";
    }
}

TEST (HalfBandDecimator, ResetClearsTheMemoryAndKeepsTheCoefficients)
{
    HalfBandDecimator used;
    used.reset();

    for (int i = 0; i < 100; ++i)
        used.process (i % 3 == 0 ? 1.0f : -0.5f, 0.25f);

    used.reset();
    HalfBandDecimator fresh;
    fresh.reset();

    for (int i = 0; i < 64; ++i)
    {
        const auto a = (float) std::sin (0.1 * i), b = (float) std::cos (0.07 * i);
        ASSERT_EQ (used.process (a, b), fresh.process (a, b)) << i;
    }
}
