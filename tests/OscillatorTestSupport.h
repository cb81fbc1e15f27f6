#pragma once

// Shared pieces of the oscillator tests: one processor for the parameter
// tree, a fixture that restores every knob it touches, block rendering and
// the measurements made on rendered signals.

#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace taviro::test
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

/** Fixture base: one processor per suite; knobs set through `set` go back
    to their defaults after each test. */
class OscillatorFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<TaviroProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void TearDown() override
    {
        for (const auto& id : touched)
        {
            auto* p = processor->parameters.getParameter (id);
            p->setValueNotifyingHost (p->getDefaultValue());
        }
    }

    /** Sets a knob in its own units and returns the value the module reads. */
    float set (const juce::String& id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        touched.insert (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        return raw (id);
    }

    static float raw (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    static juce::AudioProcessorValueTreeState& params() { return processor->parameters; }

    static inline std::unique_ptr<TaviroProcessor> processor;
    std::set<juce::String> touched;
};

using InputFn = std::function<float (int sampleIndex)>;

/** Renders `total` samples in blocks of `block` (the module must be prepared
    for at least that block size). Inputs are filled from the functions (null
    leaves an input at 0); each output is collected into one long signal. */
inline std::vector<std::vector<float>> render (Module& module, int total, int block = kBlock,
                                               std::vector<InputFn> inputFns = {})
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

/** Frequency from the rising zero crossings of x[from, to), each located by
    linear interpolation between the samples around it. */
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from = 0, size_t to = 0, double rate = kRate)
{
    if (to == 0 || to > x.size())
        to = x.size();

    double first = -1.0, last = -1.0;
    int count = 0;

    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const auto at = (double) (i - 1) + (double) -x[i - 1] / ((double) x[i] - (double) x[i - 1]);

            if (count == 0)
                first = at;

            last = at;
            ++count;
        }
    }

    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

/** Amplitude of the component at `hz` in x[from, from + count). */
inline double toneAmplitude (const std::vector<float>& x, double hz, size_t from, size_t count, double rate = kRate)
{
    std::complex<double> sum;
    const auto w = 2.0 * juce::MathConstants<double>::pi * hz / rate;

    for (size_t i = 0; i < count; ++i)
        sum += (double) x[from + i] * std::polar (1.0, -w * (double) i);

    return 2.0 * std::abs (sum) / (double) count;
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

} // namespace taviro::test
