#pragma once

// Shared pieces of the oscillator tests: one processor for the parameter
// tree, a fixture that restores every knob it touches, block rendering, the
// measurements made on rendered signals and the checks every oscillator
// type has to pass.

#include "engine/TaviroProcessor.h"
#include "tests/SharedProcessorTest.h"
#include "tests/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace taviro::test
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/** Fixture base: one processor per suite; knobs set through `set` go back
    to their defaults after each test. */
using OscillatorFixture = SharedProcessorTest;

using SampleFn = std::function<float (int sampleIndex)>;

/** Renders `total` samples in blocks of `block` (the module must be prepared
    for at least that block size). Inputs are filled from the functions (null
    leaves an input at 0); each output is collected into one long signal. */
inline std::vector<std::vector<float>> render (Module& module, int total, int block = kBlock,
                                               std::vector<SampleFn> inputFns = {})
{
    std::vector<std::vector<float>> out (module.outputs.size());

    for (int start = 0; start < total; start += block)
    {
        const auto n = std::min (block, total - start);

        for (size_t i = 0; i < module.inputs.size(); ++i)
            for (int s = 0; s < n; ++s)
                module.inputs[i].buffer[(size_t) s] = (i < inputFns.size() && inputFns[i]) ? inputFns[i] (start + s) : 0.0f;

        module.process (n);

        for (size_t o = 0; o < module.outputs.size(); ++o)
            out[o].insert (out[o].end(), module.outputs[o].buffer.begin(), module.outputs[o].buffer.begin() + n);
    }

    return out;
}

/** A window of whole periods of `hz` (to the nearest sample) starting at `from`. */
inline size_t wholePeriods (double hz, double seconds, double rate = kRate)
{
    const auto periods = std::max (1.0, std::floor (hz * seconds));
    return (size_t) std::lround (periods * rate / hz);
}

inline double mean (const std::vector<float>& x, size_t from, size_t count)
{
    double sum = 0.0;

    for (size_t i = 0; i < count; ++i)
        sum += x[from + i];

    return sum / (double) count;
}

inline float peak (const std::vector<float>& x, size_t from, size_t count)
{
    float p = 0.0f;

    for (size_t i = 0; i < count; ++i)
        p = std::max (p, std::abs (x[from + i]));

    return p;
}

inline double maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
{
    double d = 0.0;

    for (size_t i = from; i < to; ++i)
        d = std::max (d, std::abs ((double) a[i] - (double) b[i]));

    return d;
}

/** Fraction of the samples of x[from, from + count) that are above their predecessor. */
inline double risingFraction (const std::vector<float>& x, size_t from, size_t count)
{
    int rising = 0;

    for (size_t i = from; i < from + count; ++i)
        if (x[i] > x[i - 1])
            ++rising;

    return (double) rising / (double) count;
}

/** Fixture of one oscillator type: instances of `Osc` under one key, and
    the checks of the behaviour all oscillator types share. `Osc` has two
    inputs, output 0 is its decimated main output, and it shows the
    modulation on `indicator`. */
template <typename Osc>
class OscillatorTest : public OscillatorFixture
{
protected:
    explicit OscillatorTest (const char* instanceKey) : key (instanceKey) {}

    juce::String id (const char* suffix) const { return juce::String (key) + suffix; }

    std::unique_ptr<Osc> make (double rate = kRate, int block = kBlock) const
    {
        auto osc = std::make_unique<Osc> (params(), key);
        osc->prepare (rate, block);
        return osc;
    }

    /** Renders 4096 samples with the two inputs once in blocks of kBlock and
        once in blocks cycling through `sizes`; every output must match. */
    void expectSeamlessBlocks (const SampleFn& first, const SampleFn& second, const std::vector<int>& sizes) const
    {
        constexpr int total = 4096;

        auto whole = make();
        const auto reference = render (*whole, total, kBlock, { first, second });

        auto pieces = make();
        std::vector<std::vector<float>> joined (reference.size());
        int start = 0;

        for (size_t b = 0; start < total; ++b)
        {
            const auto n = std::min (sizes[b % sizes.size()], total - start);
            const auto part = render (*pieces, n, n, { [&] (int i) { return first (start + i); },
                                                        [&] (int i) { return second (start + i); } });

            for (size_t o = 0; o < joined.size(); ++o)
                joined[o].insert (joined[o].end(), part[o].begin(), part[o].end());

            start += n;
        }

        for (size_t o = 0; o < joined.size(); ++o)
            EXPECT_EQ (joined[o], reference[o]) << "output " << o;
    }

    /** A zero or negative sample rate silences every output and centres the indicator. */
    void expectSilenceAtUnusableRates() const
    {
        for (const auto rate : { 0.0, -48000.0 })
        {
            auto osc = make (rate, 64);
            const auto out = render (*osc, 64, 64, { [] (int) { return 1.0f; }, [] (int) { return 1.0f; } });

            for (const auto& signal : out)
                EXPECT_EQ (signal, std::vector<float> (64, 0.0f)) << rate;

            EXPECT_EQ (osc->indicator.load(), 0.5f);
        }
    }

    /** A second prepare empties the decimator (the main output jumps, then
        settles back) but leaves the phases: every other output carries on
        exactly as in an instance that was not prepared again. */
    void expectPrepareClearsTheDecimatorButKeepsThePhase() const
    {
        constexpr size_t mainOut = 0;

        auto steady = make();
        auto reprepared = make();
        render (*steady, 5 * kBlock);
        render (*reprepared, 5 * kBlock);

        reprepared->prepare (kRate, kBlock);

        const auto a = render (*steady, kBlock);
        const auto b = render (*reprepared, kBlock);

        for (size_t o = mainOut + 1; o < a.size(); ++o)
            EXPECT_EQ (a[o], b[o]) << "output " << o;

        EXPECT_GT (maxDifference (a[mainOut], b[mainOut], 0, 4), 0.5);   // filter memory gone
        EXPECT_LT (maxDifference (a[mainOut], b[mainOut], 128, kBlock), 1.0e-3);  // and refilled
    }

    /** Drives `osc` through knob settings at the ends of their travel (all at
        one end, one knob flipped from each, and random corners from `seed`)
        with extreme, alternating, infinite and NaN inputs. Returns the number
        of output samples that were non-finite or beyond ±20; the indicator
        must stay within [0, 1] after every setting. */
    int countExtremeFaults (Osc& osc, const std::vector<const char*>& suffixes, int seed)
    {
        const SampleFn patterns[] = {
            [] (int) { return 1.0e6f; },
            [] (int) { return -1.0e6f; },
            [] (int i) { return i % 2 == 0 ? 1.0e6f : -1.0e6f; },
            [] (int i) { return i < 500 ? 0.0f : 1.0e6f; },
            [] (int i) { return (i / 37) % 2 == 0 ? -1.0e6f : 12.0f; },
            [] (int) { return std::numeric_limits<float>::infinity(); },
            [] (int) { return std::numeric_limits<float>::quiet_NaN(); },
        };

        const auto numParams = suffixes.size();
        std::vector<std::vector<bool>> settings;
        settings.emplace_back (numParams, false);
        settings.emplace_back (numParams, true);

        for (size_t p = 0; p < numParams; ++p)
            for (const auto base : { false, true })
            {
                std::vector<bool> s (numParams, base);
                s[p] = ! base;
                settings.push_back (s);
            }

        juce::Random random (seed);
        for (int r = 0; r < 24; ++r)
        {
            std::vector<bool> s (numParams);
            for (size_t p = 0; p < numParams; ++p)
                s[p] = random.nextBool();
            settings.push_back (s);
        }

        int bad = 0;

        for (const auto& s : settings)
        {
            for (size_t p = 0; p < numParams; ++p)
            {
                setNormalised (id (suffixes[p]), s[p] ? 1.0f : 0.0f);
            }

            for (size_t a = 0; a < std::size (patterns); ++a)
            {
                const auto out = render (osc, 6 * kBlock, kBlock, { patterns[a], patterns[(a + 3) % std::size (patterns)] });

                for (const auto& signal : out)
                    for (const auto v : signal)
                        if (! std::isfinite (v) || std::abs (v) > 20.0f)
                            ++bad;
            }

            const auto level = osc.indicator.load();
            EXPECT_TRUE (level >= 0.0f && level <= 1.0f) << level;
        }

        return bad;
    }

    const char* key;
};

} // namespace taviro::test
