#include "engine/TaviroProcessor.h"
#include "modules/IrisGate.h"
#include "modules/IrisGateMath.h"
#include "modules/ThrusterArray.h"
#include "TestModule.h"

#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

using taviro::IrisGate;
using taviro::Port;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> constant (int total, float value) { return std::vector<float> ((size_t) total, value); }

std::vector<float> sine (int total, double hz, double rate, float amplitude)
{
    std::vector<float> v ((size_t) total);
    for (int i = 0; i < total; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (2.0 * kPi * hz * i / rate);
    return v;
}

/** Amplitude of a sine from the RMS of the last `window` samples. */
double amplitude (const std::vector<float>& v, int window)
{
    double sum = 0.0;
    for (size_t i = v.size() - (size_t) window; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return std::sqrt (2.0 * sum / window);
}

/** The light cells as a continuous-time model, integrated in fine steps:
    a fast cell (1.5 ms attack, 45 ms release) follows the target, a slow
    cell (5 ms, 180 ms) follows the fast one, releases slow down by
    (1.7 × cell + 0.3) as a cell darkens, and the response is 0.65 × fast +
    0.35 × slow. Returns the response at the end of each sample period. */
std::vector<double> cellModel (const std::vector<float>& target, double rate)
{
    constexpr int substeps = 32;
    const auto dt = 1.0 / (rate * substeps);
    double f = 0.0, s = 0.0;
    std::vector<double> r;

    const auto rateOf = [] (double cell, double goal, double attack, double release)
    {
        return cell < goal ? (goal - cell) / attack : (goal - cell) * (1.7 * cell + 0.3) / release;
    };

    for (auto t : target)
    {
        for (int k = 0; k < substeps; ++k)
        {
            const auto df = rateOf (f, t, 0.0015, 0.045);
            const auto ds = rateOf (s, f, 0.005, 0.18);
            f += df * dt;
            s += ds * dt;
        }

        r.push_back (0.65 * f + 0.35 * s);
    }

    return r;
}

/** Magnitude of two trapezoidal one-pole low-pass stages at `hz`. */
double twoStageGain (double hz, double cutoff, double rate)
{
    const auto ratio = std::tan (kPi * hz / rate) / std::tan (kPi * cutoff / rate);
    return 1.0 / (1.0 + ratio * ratio);
}

class IrisGateTest : public taviro::test::SharedProcessorTest
{
protected:
    void setup (const juce::String& key, int channel, float level, int mode)
    {
        set (key + juce::String (channel + 1) + ".level", level);
        set (key + juce::String (channel + 1) + ".mode", (float) mode);
    }

    /** Renders one channel in blocks; the other inputs read 0. */
    static std::vector<float> render (IrisGate& lpg, int channel, const std::vector<float>& in,
                                      const std::vector<float>& cv, int block = kBlock)
    {
        std::vector<taviro::test::Signal> inputs (lpg.inputs.size());
        inputs[(size_t) channel] = in;
        inputs[(size_t) channel + 4] = cv;
        return taviro::test::render (lpg, inputs, (int) in.size(), block)[(size_t) channel];
    }
};
} // namespace

// The gate's own float functions against the standard library in double,
// sampled densely over the range the gate feeds them.
TEST (IrisGateMath, AgreesWithStandardFunctionsOverTheGatesRanges)
{
    namespace m = taviro::irismath;
    const struct
    {
        const char* name;
        float (*approx) (float);
        double (*exact) (double);
        double from, to, step;
        double tolerance, scaleFloor;  // error / max (|exact|, scaleFloor) must stay below tolerance
    } cases[] = {
        { "exp2", m::exp2, [] (double x) { return std::exp2 (x); }, -126.0, 126.0, 0.00731, 2.0e-7, 1.0e-38 },
        { "log2", m::log2, [] (double x) { return std::log2 (x); }, 1.0e-3, 4.0, 1.3e-5, 2.0e-7, 1.0 },
        { "power16", m::power16, [] (double x) { return std::pow (x, 1.6); }, 1.0e-3, 1.0, 1.1e-6, 1.0e-6, 1.0e-38 },
        { "tanRatio", m::tanRatio, [] (double w) { return std::tan (w) / (1.0 + std::tan (w)); }, 1.0e-5, 0.45 * kPi, 3.1e-6, 5.0e-7, 1.0e-38 },
        { "tanh", m::tanh, [] (double x) { return std::tanh (x); }, -30.0, 30.0, 1.7e-4, 5.0e-7, 1.0e-38 },
    };

    for (const auto& c : cases)
    {
        double worst = 0.0, worstAt = 0.0;

        for (auto x = c.from; x <= c.to; x += c.step)
        {
            const auto xf = (float) x;
            const auto exact = c.exact ((double) xf);
            const auto error = std::abs ((double) c.approx (xf) - exact) / std::max (std::abs (exact), c.scaleFloor);

            if (error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }

        EXPECT_LT (worst, c.tolerance) << c.name << " at " << worstAt;
    }

    // Whole powers of two and the points where the gate relies on exact values.
    for (int n = -126; n <= 126; ++n)
        EXPECT_EQ (m::exp2 ((float) n), std::ldexp (1.0f, n)) << n;

    EXPECT_EQ (m::power16 (0.0f), 0.0f);
    EXPECT_EQ (m::power16 (1.0f), 1.0f);
    EXPECT_EQ (m::tanh (0.0f), 0.0f);
    EXPECT_EQ (m::tanh (1.0e6f), 1.0f);
    EXPECT_EQ (m::tanh (-1.0e6f), -1.0f);
    EXPECT_EQ (m::tanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE (std::isfinite (m::tanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_NEAR (m::tanh (1.0e-30f), 1.0e-30f, 1.0e-37f);
}

TEST_F (IrisGateTest, PortsInStoredIndexOrder)
{
    IrisGate lpg (processor->parameters, "lpgB");
    EXPECT_EQ (lpg.name, "lpgB");
    ASSERT_EQ (lpg.inputs.size(), 8u);
    ASSERT_EQ (lpg.outputs.size(), 4u);

    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (lpg.inputs[(size_t) j].name, "in" + juce::String (j + 1));
        EXPECT_EQ (lpg.inputs[(size_t) j].kind, Port::audio);
        EXPECT_EQ (lpg.inputs[(size_t) j + 4].name, "cv" + juce::String (j + 1));
        EXPECT_EQ (lpg.inputs[(size_t) j + 4].kind, Port::control);
        EXPECT_EQ (lpg.outputs[(size_t) j].name, "out" + juce::String (j + 1));
        EXPECT_EQ (lpg.outputs[(size_t) j].kind, Port::audio);
    }
}

TEST_F (IrisGateTest, PoolHoldsTwentyFourGatesAfterTheEnvelopes)
{
    const auto first = processor->indexForKey ("lpgA");
    EXPECT_EQ (first, processor->indexForKey ("envX") + 1);
    EXPECT_EQ (processor->indexForKey ("lpgX"), first + 23);
    EXPECT_NE (dynamic_cast<IrisGate*> (processor->getGraph().getModule (first)), nullptr);
}

// A small DC through the gate in Gate mode reads out r² directly, so the
// response can be followed sample by sample: a cv step to 10 V and back to
// 0 V, at three sample rates, against the continuous light-cell model.
TEST_F (IrisGateTest, ResponseFollowsTheLightCellsOnOpeningAndClosing)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        IrisGate lpg (processor->parameters, "lpgC");
        lpg.prepare (rate, kBlock);
        setup ("lpgC", 2, 0.0f, IrisGate::gate);

        const auto open = (int) (0.3 * rate), total = (int) (1.3 * rate);
        auto cv = constant (total, 0.0f);
        std::fill_n (cv.begin(), open, 10.0f);
        std::vector<float> target (cv.size());
        std::transform (cv.begin(), cv.end(), target.begin(), [] (float v) { return v * 0.1f; });

        const auto out = render (lpg, 2, constant (total, 0.01f), cv);
        const auto model = cellModel (target, rate);

        const auto responseAt = [&] (double seconds)
        {
            const auto i = (size_t) std::lround (seconds * rate) - 1;
            return std::sqrt (6.0 * std::atanh (out[i] / 6.0) / 0.01);
        };
        const auto modelAt = [&] (double seconds) { return model[(size_t) std::lround (seconds * rate) - 1]; };

        SCOPED_TRACE (rate);
        for (double ms : { 0.5, 1.5, 3.0, 5.0, 10.0, 30.0, 100.0, 300.0, 302.0, 310.0, 330.0, 400.0, 600.0, 1000.0 })
            EXPECT_NEAR (responseAt (ms * 0.001), modelAt (ms * 0.001), 0.01) << ms << " ms";

        // The fast cell carries 65 % of the response and is 63 % there after
        // 1.5 ms; the slow one has reached 63 % after about 5 ms more.
        EXPECT_NEAR (responseAt (0.0015), 0.65 * 0.632 + 0.35 * 0.10, 0.02);
        EXPECT_GT (responseAt (0.3), 0.999);
    }
}

TEST_F (IrisGateTest, ReleaseSlowsAsTheCellsDarken)
{
    IrisGate lpg (processor->parameters, "lpgC");
    lpg.prepare (kRate, kBlock);
    setup ("lpgC", 0, 0.0f, IrisGate::gate);

    const auto total = (int) (3.0 * kRate), open = (int) (0.5 * kRate);
    auto cv = constant (total, 0.0f);
    std::fill_n (cv.begin(), open, 10.0f);
    const auto out = render (lpg, 0, constant (total, 0.01f), cv);

    // Samples taken by the response to halve, from full to a half, then to
    // a quarter, then to an eighth. Without the darkening slow-down these
    // would shrink towards the slow cell's time; with it each takes longer.
    std::vector<int> crossings;
    double next = 0.5;
    for (int i = open; i < total && crossings.size() < 3; ++i)
    {
        const auto r = std::sqrt (6.0 * std::atanh (out[(size_t) i] / 6.0) / 0.01);
        if (r < next)
        {
            crossings.push_back (i - open);
            next *= 0.5;
        }
    }

    ASSERT_EQ (crossings.size(), 3u);
    const auto first = crossings[0], second = crossings[1] - crossings[0], third = crossings[2] - crossings[1];
    EXPECT_GT (second, 1.3 * first);
    EXPECT_GT (third, 1.3 * second);

    // Opening is far quicker than closing.
    int halfOpen = 0;
    while (std::sqrt (6.0 * std::atanh (out[(size_t) halfOpen] / 6.0) / 0.01) < 0.5)
        ++halfOpen;

    EXPECT_LT (halfOpen, 0.002 * kRate);
    EXPECT_GT (first, 5 * halfOpen);
}

// Settled at r = Level / 10 with no cv: Gate scales by r² at any frequency,
// Filter low-passes at 18 × 2^(9.3 r) Hz, Combo does both with r^1.6.
TEST_F (IrisGateTest, SettledGainOfSinesPerMode)
{
    const struct { int mode; float level; double hz; double rate; } cases[] = {
        { IrisGate::gate, 10.0f, 100.0, kRate },   { IrisGate::gate, 10.0f, 12000.0, kRate },
        { IrisGate::gate, 5.0f, 1000.0, kRate },   { IrisGate::gate, 2.0f, 15000.0, kRate },
        { IrisGate::filter, 10.0f, 100.0, kRate }, { IrisGate::filter, 10.0f, 11346.0, kRate },
        { IrisGate::filter, 5.0f, 400.0, kRate },  { IrisGate::filter, 5.0f, 5000.0, kRate },
        { IrisGate::filter, 0.0f, 5.0, kRate },    { IrisGate::filter, 0.0f, 18.0, kRate },
        { IrisGate::filter, 0.0f, 1000.0, kRate }, { IrisGate::combo, 10.0f, 200.0, kRate },
        { IrisGate::combo, 5.0f, 200.0, kRate },   { IrisGate::combo, 5.0f, 3000.0, kRate },
        { IrisGate::combo, 2.5f, 100.0, kRate },
        // At 16 kHz the widest cutoff is held to 0.45 × the rate, 7200 Hz.
        { IrisGate::filter, 10.0f, 7200.0, 16000.0 }, { IrisGate::filter, 10.0f, 3000.0, 16000.0 },
    };

    for (const auto& c : cases)
    {
        IrisGate lpg (processor->parameters, "lpgD");
        lpg.prepare (c.rate, kBlock);
        setup ("lpgD", 1, c.level, c.mode);

        // Long enough to settle the slow cell and, at 5 Hz, the filter.
        const auto total = (int) (2.5 * c.rate);
        const auto out = render (lpg, 1, sine (total, c.hz, c.rate, 0.01f), constant (total, 0.0f));

        const auto r = c.level / 10.0;
        const auto cutoff = std::min (18.0 * std::pow (2.0, 9.3 * r), 0.45 * c.rate);
        double expected = 1.0;

        if (c.mode == IrisGate::gate)
            expected = r * r;
        else
            expected = twoStageGain (c.hz, cutoff, c.rate) * (c.mode == IrisGate::combo ? std::pow (r, 1.6) : 1.0);

        const auto window = (int) (c.rate / c.hz * std::ceil (0.5 * c.hz));  // whole periods, about 0.5 s
        SCOPED_TRACE ("mode " + juce::String (c.mode) + ", level " + juce::String (c.level) + ", "
                      + juce::String (c.hz) + " Hz at " + juce::String (c.rate));
        EXPECT_NEAR (amplitude (out, window) / 0.01, expected, 0.01 * expected + 1.0e-4);
    }
}

TEST_F (IrisGateTest, ClosedGateIsExactlySilentInGateAndComboButFilterPasses)
{
    const struct { int mode; bool silent; } cases[] = {
        { IrisGate::gate, true }, { IrisGate::combo, true }, { IrisGate::filter, false },
    };

    for (const auto& c : cases)
    {
        IrisGate lpg (processor->parameters, "lpgE");
        lpg.prepare (kRate, kBlock);
        setup ("lpgE", 3, 0.0f, c.mode);

        const auto out = render (lpg, 3, sine (24000, 10.0, kRate, 3.0f), constant (24000, 0.0f));
        const auto peak = std::abs (*std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));

        if (c.silent)
            EXPECT_EQ (peak, 0.0f) << c.mode;
        else
            EXPECT_GT (peak, 1.0f) << c.mode;

        EXPECT_EQ (lpg.indicators[3].load(), 0.0f);
    }
}

TEST_F (IrisGateTest, CvOfTenVoltsOpensFullyWhateverTheLevel)
{
    for (float level : { 0.0f, 3.0f, 10.0f })
    {
        IrisGate lpg (processor->parameters, "lpgF");
        lpg.prepare (kRate, kBlock);
        setup ("lpgF", 0, level, IrisGate::gate);

        const auto out = render (lpg, 0, constant (48000, 0.01f), constant (48000, 10.0f));
        EXPECT_NEAR (out.back(), 6.0f * std::tanh (0.01f / 6.0f), 1.0e-6f) << level;
        EXPECT_NEAR (lpg.indicators[0].load(), 1.0f, 1.0e-4f);
    }

    // A negative cv closes a gate the knob had opened.
    IrisGate lpg (processor->parameters, "lpgF");
    lpg.prepare (kRate, kBlock);
    setup ("lpgF", 0, 10.0f, IrisGate::gate);
    const auto out = render (lpg, 0, constant (96000, 0.01f), constant (96000, -10.0f));
    EXPECT_LT (out.back(), 1.0e-4f);  // r below 0.1
}

TEST_F (IrisGateTest, LargeInputsAreLimitedSoftlyToSixVolts)
{
    const float inputs[] = { 1.0e6f, -1.0e6f, 30.0f, 3.0f, -3.0f, 0.5f };
    const int modes[] = { IrisGate::gate, IrisGate::combo, IrisGate::filter };

    for (auto mode : modes)
    {
        for (auto x : inputs)
        {
            IrisGate lpg (processor->parameters, "lpgG");
            lpg.prepare (kRate, kBlock);
            setup ("lpgG", 2, 10.0f, mode);

            const auto out = render (lpg, 2, constant (48000, x), constant (48000, 0.0f));
            EXPECT_NEAR (out.back(), 6.0f * std::tanh (x / 6.0f), 1.0e-4f * std::max (1.0f, std::abs (x) / 1.0e4f))
                << "mode " << mode << ", " << x << " V";

            for (auto v : out)
                ASSERT_LE (std::abs (v), 6.0f);
        }
    }
}

// With nothing at the audio input and empty filters every mode gives exact
// zeros, while the cells still follow cv and Level (seen on the indicator).
TEST_F (IrisGateTest, SilentInputGivesExactZerosWhileCellsFollowControl)
{
    const int modes[] = { IrisGate::gate, IrisGate::combo, IrisGate::filter };

    for (auto mode : modes)
    {
        IrisGate lpg (processor->parameters, "lpgH");
        lpg.prepare (kRate, kBlock);
        setup ("lpgH", 1, 7.0f, mode);

        const auto out = render (lpg, 1, constant (9600, 0.0f), sine (9600, 3.0, kRate, 10.0f));

        for (auto v : out)
            ASSERT_EQ (v, 0.0f) << mode;

        EXPECT_GT (lpg.indicators[1].load(), 0.5f) << mode;
    }
}

// A filter still holding charge keeps ringing out through blocks of
// silent input: only empty filters may take the silent path.
TEST_F (IrisGateTest, FilterTailContinuesThroughSilentBlocks)
{
    const int modes[] = { IrisGate::combo, IrisGate::filter };

    for (auto mode : modes)
    {
        IrisGate lpg (processor->parameters, "lpgM");
        lpg.prepare (kRate, kBlock);
        setup ("lpgM", 1, mode == IrisGate::combo ? 10.0f : 0.0f, mode);

        // 5 V until a block boundary, then nothing; 18 Hz cutoff in Filter
        // mode, about 11 kHz (a tail of a few samples) in Combo.
        const auto stop = 188 * kBlock, total = stop + 4 * kBlock;
        auto in = constant (total, 5.0f);
        std::fill (in.begin() + stop, in.end(), 0.0f);
        const auto out = render (lpg, 1, in, constant (total, 0.0f));

        SCOPED_TRACE (mode);
        ASSERT_GT (out[(size_t) stop - 1], 4.0f);
        EXPECT_GT (out[(size_t) stop], 0.2f * out[(size_t) stop - 1]);
        EXPECT_LT (out[(size_t) stop], out[(size_t) stop - 1]);

        if (mode == IrisGate::filter)
        {
            EXPECT_GT (out[(size_t) stop + (int) (0.01 * kRate)], 1.0f);  // still ringing out after 10 ms
        }
    }
}

// After the sound stops, the filter tails and cells fall to exact zero
// rather than lingering as denormals, so the channel returns to silence.
TEST_F (IrisGateTest, TailsDecayToExactSilence)
{
    const int modes[] = { IrisGate::combo, IrisGate::filter };

    for (auto mode : modes)
    {
        IrisGate lpg (processor->parameters, "lpgI");
        lpg.prepare (kRate, kBlock);
        setup ("lpgI", 0, 0.0f, mode);

        // The slow cell needs tens of seconds to fade out completely.
        const auto total = 45 * (int) kRate, sound = (int) (0.2 * kRate);
        auto in = sine (total, 440.0, kRate, 5.0f);
        std::fill (in.begin() + sound, in.end(), 0.0f);
        auto cv = constant (total, 0.0f);
        std::fill_n (cv.begin(), sound, 8.0f);

        const auto out = render (lpg, 0, in, cv);

        for (auto v : out)
            ASSERT_TRUE (v == 0.0f || std::abs (v) >= FLT_MIN) << "denormal output in mode " << mode;

        for (size_t i = out.size() - (size_t) kRate; i < out.size(); ++i)
            ASSERT_EQ (out[i], 0.0f) << mode;

        EXPECT_EQ (lpg.indicators[0].load(), 0.0f);
    }
}

TEST_F (IrisGateTest, PrepareRestartsCellsAndFilters)
{
    IrisGate lpg (processor->parameters, "lpgJ");
    lpg.prepare (kRate, kBlock);
    setup ("lpgJ", 0, 0.0f, IrisGate::gate);

    auto out = render (lpg, 0, constant (24000, 0.01f), constant (24000, 10.0f));
    ASSERT_NEAR (out.back(), 0.01f, 1.0e-5f);

    lpg.prepare (kRate, kBlock);
    EXPECT_EQ (lpg.indicators[0].load(), 0.0f);

    // Opening again starts from dark: the first sample is only the first step.
    out = render (lpg, 0, constant (256, 0.01f), constant (256, 10.0f));
    EXPECT_LT (out.front(), 1.0e-5f);

    // A filter state left by a loud input is gone too: silence in gives silence out.
    setup ("lpgJ", 0, 10.0f, IrisGate::filter);
    render (lpg, 0, constant (256, 5.0f), constant (256, 0.0f));
    lpg.prepare (kRate, kBlock);
    out = render (lpg, 0, constant (256, 0.0f), constant (256, 0.0f));
    EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);
}

TEST_F (IrisGateTest, IndicatorIsTheResponseAtTheLastSample)
{
    IrisGate lpg (processor->parameters, "lpgK");
    lpg.prepare (kRate, kBlock);
    setup ("lpgK", 2, 0.0f, IrisGate::gate);

    // Block ends mid-attack, mid-release and settled.
    const int lengths[] = { 100, 256, 37 };
    const float cvs[] = { 10.0f, 0.0f, 4.0f };

    for (int k = 0; k < 3; ++k)
    {
        const auto out = render (lpg, 2, constant (lengths[k], 0.01f), constant (lengths[k], cvs[k]), lengths[k]);
        const auto r = std::sqrt (6.0 * std::atanh (out.back() / 6.0) / 0.01);
        EXPECT_NEAR (lpg.indicators[2].load(), r, 1.0e-3) << k;
    }

    for (int c : { 0, 1, 3 })
        EXPECT_EQ (lpg.indicators[c].load(), 0.0f);
}

TEST_F (IrisGateTest, OutputDoesNotDependOnBlockSize)
{
    setup ("lpgL", 0, 2.0f, IrisGate::combo);

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-5.0f, 5.0f);
    std::vector<float> in (12000), cv (12000);
    for (size_t i = 0; i < in.size(); ++i)
    {
        in[i] = noise (rng);
        cv[i] = (i / 1500) % 2 ? 0.0f : 8.0f;
    }

    IrisGate reference (processor->parameters, "lpgL");
    reference.prepare (kRate, (int) in.size());
    const auto expected = render (reference, 0, in, cv, (int) in.size());

    for (int block : { 1, 37, 256 })
    {
        IrisGate lpg (processor->parameters, "lpgL");
        lpg.prepare (kRate, block);
        const auto out = render (lpg, 0, in, cv, block);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], expected[i]) << "block " << block << ", sample " << i;
    }
}

// Nothing upstream should send them, but an infinite or NaN input gives
// bounded output and leaves nothing behind in the filters.
TEST_F (IrisGateTest, NonFiniteInputLeavesNoTrace)
{
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };
    const int modes[] = { IrisGate::gate, IrisGate::combo, IrisGate::filter };

    for (auto mode : modes)
    {
        for (auto bad : poison)
        {
            IrisGate lpg (processor->parameters, "lpgN");
            lpg.prepare (kRate, kBlock);
            setup ("lpgN", 0, 10.0f, mode);

            auto in = constant (10 * kBlock, 0.0f);
            in[(size_t) kBlock + 3] = bad;
            const auto out = render (lpg, 0, in, constant (10 * kBlock, 0.0f));

            for (auto v : out)
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 6.0f) << mode;

            // Two blocks later the gate is silent again.
            for (size_t i = 3 * kBlock; i < out.size(); ++i)
                ASSERT_EQ (out[i], 0.0f) << "mode " << mode << ", sample " << i;
        }
    }
}

// Extreme audio and cv with every parameter at both ends of its range and
// at extreme sample rates: every output stays finite and within ±6.
TEST_F (IrisGateTest, ExtremeInputsAndParameterEndsStayFinite)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> wild (-1.0e6f, 1.0e6f);

    for (double rate : { 8000.0, 48000.0, 192000.0 })
    {
        IrisGate lpg (processor->parameters, "lpgX");
        lpg.prepare (rate, 256);

        for (int combo = 0; combo < 6; ++combo)
        {
            for (int c = 0; c < 4; ++c)
            {
                const auto k = (combo + c) % 6;
                setup ("lpgX", c, k % 2 == 0 ? 0.0f : 10.0f, k / 2);
            }

            for (int block = 0; block < 60; ++block)
            {
                for (int c = 0; c < 4; ++c)
                {
                    auto& in = lpg.inputs[(size_t) c].buffer;
                    auto& cv = lpg.inputs[(size_t) c + 4].buffer;

                    for (size_t i = 0; i < in.size(); ++i)
                    {
                        const auto square = (i / 8) % 2 ? 1.0e6f : -1.0e6f;
                        switch ((c + block) % 5)
                        {
                            case 0: in[i] = wild (rng); cv[i] = wild (rng); break;
                            case 1: in[i] = square; cv[i] = -square; break;
                            case 2: in[i] = 1.0e6f; cv[i] = 1.0e6f; break;
                            case 3: in[i] = i == 0 ? -1.0e6f : 0.0f; cv[i] = square; break;
                            default: in[i] = 0.0f; cv[i] = 0.0f; break;
                        }
                    }
                }

                lpg.process (256);

                for (int c = 0; c < 4; ++c)
                {
                    for (auto v : lpg.outputs[(size_t) c].buffer)
                    {
                        ASSERT_TRUE (std::isfinite (v));
                        ASSERT_LE (std::abs (v), 6.0f);
                    }

                    const auto r = lpg.indicators[c].load();
                    ASSERT_TRUE (r >= 0.0f && r <= 1.0f);
                }
            }
        }
    }
}

// The default patch's path through the real graph: an envelope's output at
// the gate's cv input opens the gate on an audio source while the
// envelope's manual gate is held, and closes it again afterwards.
TEST (IrisGateInGraph, EnvelopeOpensTheGateOnASource)
{
    TaviroProcessor processor;
    auto& graph = processor.getGraph();
    graph.commit ({});  // start from no cables rather than the default patch
    const auto source = graph.addModule (std::make_unique<taviro::test::TestModule> (
        "source", std::vector<Port::Kind> {}, std::vector<Port::Kind> { Port::audio }, 1.0f));
    const auto env = processor.indexForKey ("envA"), lpg = processor.indexForKey ("lpgA");

    ASSERT_TRUE (graph.addCable ({ source, 0, lpg, 0 }));  // source → in1
    ASSERT_TRUE (graph.addCable ({ env, 0, lpg, 4 }));     // env1 → cv1
    EXPECT_FALSE (graph.addCable ({ env, 0, lpg, 0 }));    // a control output never reaches an audio input

    processor.prepareToPlay (kRate, kBlock);
    auto* envelopes = dynamic_cast<taviro::ThrusterArray*> (graph.getModule (env));
    auto* gates = dynamic_cast<IrisGate*> (graph.getModule (lpg));
    ASSERT_NE (envelopes, nullptr);
    ASSERT_NE (gates, nullptr);

    const auto& out = gates->outputs[IrisGate::out1].buffer;
    graph.process (kBlock);
    EXPECT_EQ (*std::max_element (out.begin(), out.end()), 0.0f);

    envelopes->manualGates[0].store (true);
    for (int block = 0; block < 40; ++block)
        graph.process (kBlock);

    // Sustained at 10 V: the gate is fully open on the 1 V source.
    EXPECT_NEAR (out.back(), 6.0f * std::tanh (1.0f / 6.0f), 1.0e-3f);

    envelopes->manualGates[0].store (false);
    for (int block = 0; block < 400; ++block)
        graph.process (kBlock);

    EXPECT_LT (out.back(), 0.01f);
}
