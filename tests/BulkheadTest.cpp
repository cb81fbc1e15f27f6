/*
 * Tests the four-bay Bulkhead module by rendering one instance at a time through the shared
 * processor fixture and measuring its outputs sample by sample. Each bay is set up with setBay
 * before make, so a freshly made module reads its type and two knobs from the stored state. Bay j
 * reads the interleaved ports in (j) and mod (j) and writes output j − 1. Time constants, gains
 * and LFO rates are checked against the formulas in the tests' own comments, using
 * crossingFrequency and firstWhere. Further tests cover restarts on a type change or prepare, the
 * per-block indicators and finite output under extreme inputs.
 */
#include "engine/TaviroProcessor.h"
#include "modules/Bulkhead.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using taviro::Bulkhead;
using taviro::Port;
using namespace taviro::test;

namespace
{
// Every time constant below is turned into samples with this rate. For example, a 0.1 s τ is 4800
// samples.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Outputs = std::vector<Signal>;

/** Frequency from the upward crossings of `level`, interpolated between samples. */
double crossingFrequency (const std::vector<float>& y, float level)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = 1; i < y.size(); ++i)
    {
        if (y[i - 1] < level && y[i] >= level)
        {
            // The crossing time is interpolated linearly between the two samples. With y[i−1] =
            // −1, y[i] = 3 and level 0 it lands a quarter of the way on, at i − 1 + 0.25.
            const auto t = (double) (i - 1) + (level - y[i - 1]) / (double) (y[i] - y[i - 1]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    // There are n − 1 whole periods between the first and the last of n crossings, so they are
    // divided by the elapsed samples and scaled to Hz. With fewer than two crossings no period is
    // measured, and the result is 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * kRate / (last - first);
}

/** First sample index at or after `from` where `pass` holds, or −1. */
int firstWhere (const std::vector<float>& y, int from, const std::function<bool (float)>& pass)
{
    // The first index that passes is returned, so a threshold test gives the sample at which a
    // rising or falling curve first crosses it.
    for (size_t i = (size_t) from; i < y.size(); ++i)
        if (pass (y[i]))
            return (int) i;
    return -1;
}

class BulkheadTest : public taviro::test::SharedProcessorTest
{
protected:
    /** Sets type, K1 and K2 of bay j (1 … 4). */
    void setBay (const juce::String& key, int j, int type, float k1, float k2)
    {
        // The stem is the module key plus the bay number. Bay 3 of "mmC" is stored as "mmC3.type",
        // "mmC3.k1" and "mmC3.k2".
        const auto stem = key + juce::String (j);
        set (stem + ".type", (float) type);
        set (stem + ".k1", k1);
        set (stem + ".k2", k2);
    }

    static std::unique_ptr<Bulkhead> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<Bulkhead> (key, kRate, blockSize);
    }

    // Ports alternate input, then modulation, per bay. Bay 1 maps to ports 0 and 1, and bay 3 to
    // ports 4 and 5, which matches the order PortsInterleavePerBay expects.
    static constexpr int in (int bay) { return 2 * (bay - 1); }
    static constexpr int mod (int bay) { return 2 * (bay - 1) + 1; }
};
} // namespace

TEST_F (BulkheadTest, PortsInterleavePerBay)
{
    const auto m = make ("mmA");
    EXPECT_EQ (m->name, "mmA");

    // Only bays 3 and 4 take and give audio. Bays 1 and 2 and every mod input are control ports.
    expectPorts (*m,
                 {
                     { "in1", Port::control }, { "mod1", Port::control }, { "in2", Port::control },
                     { "mod2", Port::control }, { "in3", Port::audio }, { "mod3", Port::control },
                     { "in4", Port::audio }, { "mod4", Port::control },
                 },
                 {
                     { "out1", Port::control }, { "out2", Port::control }, { "out3", Port::audio },
                     { "out4", Port::audio },
                 });
}

TEST_F (BulkheadTest, PoolHoldsTwentyFourInstancesBeforeOut)
{
    int first = -1;
    // The test expects 24 consecutive instances keyed "mm" plus a letter. The checks that follow
    // require the whole run to sit after "souX" and before "out".
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<Bulkhead> (*processor, letteredKeys ("mm", 24), first));

    EXPECT_LT (processor->indexForKey ("souX"), first);
    EXPECT_GT (processor->indexForKey ("out"), first + 23);
}

TEST_F (BulkheadTest, DefaultsHalveEachBaysOwnInput)
{
    auto m = make ("mmB");
    const float values[] = { 3.0f, -7.0f, 1.5f, 9.0f };
    // Even ports are the bay inputs and get a slow ramp. Odd ports are the mod inputs, held at 8
    // V, so a default bay that reacted to mod would fail the halving check.
    const auto outs = render (*m, 300, [&] (int port, int t) { return port % 2 == 0 ? values[port / 2] + 0.001f * (float) t : 8.0f; });

    for (int j = 0; j < 4; ++j)
        for (int t = 0; t < 300; t += 37)
            EXPECT_NEAR (outs[(size_t) j][(size_t) t], 0.5f * (values[j] + 0.001f * (float) t), 1.0e-5f) << "bay " << j + 1;
}

TEST_F (BulkheadTest, AttenuatorScalesAndOffsets)
{
    // The cases fit out = input × K1 / 10 + (K2 − 5). For example, K1 2.5, K2 5 and an input of −4
    // V give −1 + 0 = −1 V. The 1e6 case checks that K1 10 passes a huge input at unity gain.
    const struct { float k1, k2, input, out; } cases[] = {
        { 0.0f, 7.0f, 4.0f, 2.0f },     // K1 0: the offset alone, K2 − 5 volts
        { 0.0f, 0.0f, -9.0f, -5.0f },
        { 10.0f, 10.0f, 2.0f, 7.0f },
        { 2.5f, 5.0f, -4.0f, -1.0f },
        { 10.0f, 0.0f, 1.0e6f, 1.0e6f - 5.0f },
    };

    for (const auto& c : cases)
    {
        // Bays 1 and 3 are checked so that both a control bay and an audio bay are covered.
        for (int j : { 1, 3 })
        {
            setBay ("mmC", j, Bulkhead::atten, c.k1, c.k2);
            auto m = make ("mmC");
            const auto outs = render (*m, 64, [&] (int port, int) { return port == in (j) ? c.input : 0.0f; });
            // The tolerance is relative for large outputs, so the 1e6 case allows about 100 V of
            // float rounding.
            EXPECT_NEAR (outs[(size_t) j - 1][63], c.out, 1.0e-4f * std::max (1.0f, std::abs (c.out)))
                << "bay " << j << " K1 " << c.k1 << " K2 " << c.k2;
        }
    }
}

TEST_F (BulkheadTest, SlewFollowsStepsWithItsRiseAndFallTimes)
{
    // Rise τ = 0.25 × K1 / 10 s, fall τ = 0.25 × K2 / 10 s: 63 % of a step after τ.
    const struct { float k1, k2; } cases[] = { { 4.0f, 2.0f }, { 10.0f, 0.5f }, { 0.5f, 10.0f } };

    for (const auto& c : cases)
    {
        setBay ("mmD", 2, Bulkhead::slew, c.k1, c.k2);
        auto m = make ("mmD");
        // For example, K1 4 gives 0.025 × 4 × 48000 = 4800 samples, which is 0.1 s.
        const auto rise = 0.025 * c.k1 * kRate;
        const auto fall = 0.025 * c.k2 * kRate;
        // The step is held for ten rise constants, so the output is within 0.005 % of 10 V before
        // it falls. The fall then runs for ten fall constants.
        const auto up = (int) (10 * rise);
        const auto total = up + (int) (10 * fall);
        const auto y = render (*m, total, [&] (int port, int t) { return port == in (2) && t < up ? 10.0f : 0.0f; })[1];

        // 10 × (1 − e⁻¹) ≈ 6.32 V is reached one τ after the step. The tolerance is 1 % plus two
        // samples.
        EXPECT_NEAR (firstWhere (y, 0, [] (float v) { return v >= 10.0f * (1.0f - std::exp (-1.0f)); }), rise, 0.01 * rise + 2)
            << "K1 " << c.k1;
        // The 32-bit follower stops a few millivolts short with long times.
        EXPECT_NEAR (y[(size_t) up - 1], 10.0f, 1.0e-2f);
        // The fall is timed from the first sample after the step ends, down to 10 × e⁻¹ ≈ 3.68 V.
        EXPECT_NEAR (firstWhere (y, up, [] (float v) { return v <= 10.0f * std::exp (-1.0f); }) - up, fall, 0.01 * fall + 2)
            << "K2 " << c.k2;
    }
}

TEST_F (BulkheadTest, SlewWithKnobsBelowATenthPassesTheInput)
{
    // K1 of 0.05 and K2 of 0 are both below a tenth, so the slew must be bypassed and each output
    // sample must equal its input.
    setBay ("mmD", 3, Bulkhead::slew, 0.05f, 0.0f);
    auto m = make ("mmD");
    // A fixed seed keeps the random ±10 V signal the same on every run.
    juce::Random random (7);
    std::vector<float> signal (2000);
    for (auto& v : signal)
        v = random.nextFloat() * 20.0f - 10.0f;

    const auto y = render (*m, 2000, [&] (int port, int t) { return port == in (3) ? signal[(size_t) t] : 0.0f; })[2];

    for (size_t t = 0; t < y.size(); ++t)
        ASSERT_NEAR (y[t], signal[t], 1.0e-5f) << t;
}

TEST_F (BulkheadTest, AttackReleaseEnvelopeFollowsTheGate)
{
    // Attack τ = max(0.5 K1 / 10, 0.001) s, release τ = max(K2 / 10, 0.002) s.
    const struct { float k1, k2; double attack, release; } cases[] = {
        { 4.0f, 3.0f, 0.2, 0.3 },
        { 0.0f, 0.0f, 0.001, 0.002 },
        { 10.0f, 1.0f, 0.5, 0.1 },
    };

    for (const auto& c : cases)
    {
        setBay ("mmE", 1, Bulkhead::ar, c.k1, c.k2);
        auto m = make ("mmE");
        // For example, K1 4 gives 0.5 × 4 / 10 = 0.2 s, which is 9600 samples. K1 0 hits the 1 ms
        // floor, which is 48 samples.
        const auto rise = c.attack * kRate;
        const auto fall = c.release * kRate;
        const auto open = 500;
        // The gate opens after 500 silent samples and stays open for twelve attack constants. The
        // release then runs for twelve release constants.
        const auto close = open + (int) (12 * rise);
        const auto total = close + (int) (12 * fall);
        const auto y = render (*m, total, [&] (int port, int t) { return port == in (1) && t >= open && t < close ? 10.0f : 0.0f; })[0];

        for (int t = 0; t < open; ++t)
            ASSERT_EQ (y[(size_t) t], 0.0f);

        // The sample at open is the first gated one, so index − open + 1 counts the samples
        // elapsed since the gate opened.
        EXPECT_NEAR (firstWhere (y, open, [] (float v) { return v >= 10.0f * (1.0f - std::exp (-1.0f)); }) - open + 1, rise, 0.01 * rise + 1)
            << "K1 " << c.k1;
        EXPECT_NEAR (y[(size_t) close - 1], 10.0f, 1.0e-2f);
        EXPECT_NEAR (firstWhere (y, close, [] (float v) { return v <= 10.0f * std::exp (-1.0f); }) - close + 1, fall, 0.01 * fall + 1)
            << "K2 " << c.k2;
        // After twelve release constants the envelope is below e⁻¹² × 10 V, under 1 mV.
        EXPECT_LT (y.back(), 1.0e-3f);
    }

    // A level of exactly 2.5 V is not a gate.
    setBay ("mmE", 1, Bulkhead::ar, 0.0f, 5.0f);
    auto m = make ("mmE");
    // A steady 2.5 V must leave the output at exactly 0, so the gate level lies strictly above 2.5
    // V.
    const auto y = render (*m, 2000, [] (int port, int) { return port == in (1) ? 2.5f : 0.0f; })[0];
    EXPECT_EQ (*std::max_element (y.begin(), y.end()), 0.0f);
}

TEST_F (BulkheadTest, VcaGainFollowsTheModulation)
{
    // Gain = (0.2 + 1.3 K1 / 10) × clamp(mod / 10, 0, 1), measured on a 1 kHz sine.
    const struct { float mod, k1, gain; } cases[] = {
        { 0.0f, 10.0f, 0.0f },  { 10.0f, 10.0f, 1.5f }, { 10.0f, 0.0f, 0.2f },  { 5.0f, 10.0f, 0.75f },
        { 20.0f, 10.0f, 1.5f }, { -5.0f, 10.0f, 0.0f }, { 1.0e6f, 5.0f, 0.85f }, { 4.0f, 5.0f, 0.34f },
    };

    for (const auto& c : cases)
    {
        for (int j : { 2, 4 })
        {
            setBay ("mmF", j, Bulkhead::vca, c.k1, 0.0f);
            auto m = make ("mmF");
            // A 1 kHz sine at 48 kHz has 48 samples per cycle, so every cycle has a sample exactly
            // at the ±4 V peak and the measured peak is exact.
            const auto sine = [] (int t) { return 4.0f * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) t / (float) kRate); };
            const auto y = render (*m, 4800, [&] (int port, int t)
                                   { return port == in (j) ? sine (t) : (port == mod (j) ? c.mod : 0.0f); })[(size_t) j - 1];

            float peak = 0.0f;
            // Only the second half is measured, after 2400 samples (50 ms), so the gain glide at
            // K2 0 has long settled.
            for (size_t t = 2400; t < y.size(); ++t)
                peak = std::max (peak, std::abs (y[t]));

            EXPECT_NEAR (peak / 4.0f, c.gain, 2.0e-3f) << "bay " << j << " mod " << c.mod << " K1 " << c.k1;

            if (c.gain == 0.0f)
            {
                // With zero gain, even the gain glide must not let the first samples through.
                EXPECT_EQ (*std::max_element (y.begin(), y.end()), 0.0f) << "silent from the first sample";
            }
        }
    }
}

TEST_F (BulkheadTest, VcaGainGlidesWithTheK2TimeConstant)
{
    // τ = max(0.1 × K2 / 10, 0.0005) s.
    const struct { float k2; double tau; } cases[] = { { 5.0f, 0.05 }, { 10.0f, 0.1 }, { 0.0f, 0.0005 } };

    for (const auto& c : cases)
    {
        // K1 10 with mod stepping to 10 V drives the gain from 0 to 1.5. With a steady 1 V input,
        // the output traces the glide directly.
        setBay ("mmF", 1, Bulkhead::vca, 10.0f, c.k2);
        auto m = make ("mmF");
        const auto start = 100;
        const auto y = render (*m, start + (int) (10 * c.tau * kRate),
                               [&] (int port, int t) { return port == in (1) ? 1.0f : (port == mod (1) && t >= start ? 10.0f : 0.0f); })[0];

        // The glide is timed to 1.5 × (1 − e⁻¹) ≈ 0.948 V, counting samples from the mod step as
        // in the envelope test.
        const auto reached = firstWhere (y, start, [] (float v) { return v >= 1.5f * (1.0f - std::exp (-1.0f)); }) - start + 1;
        EXPECT_NEAR (reached, c.tau * kRate, 0.01 * c.tau * kRate + 1) << "K2 " << c.k2;
        EXPECT_NEAR (y.back(), 1.5f, 1.0e-3f);
    }
}

TEST_F (BulkheadTest, LfoRateRangeAndShape)
{
    struct Case { int bay; float k1, k2, mod; double frequency; float low, high; };
    // The expected rates are 0.02 × 1250^x, spanning 0.02 to 25 Hz. The table fits x = K1 / 10 +
    // mod / 50, clamped to 0…1. For example, K1 5 and mod 10 give x = 0.7. Bays 1 and 2 swing from
    // 0 to K2, and bays 3 and 4 swing ±K2 / 2.
    const Case cases[] = {
        { 1, 10.0f, 10.0f, 0.0f, 25.0, 0.0f, 10.0f },
        { 3, 10.0f, 10.0f, 0.0f, 25.0, -5.0f, 5.0f },
        { 2, 5.0f, 10.0f, 10.0f, 0.02 * std::pow (1250.0, 0.7), 0.0f, 10.0f },
        { 4, 5.0f, 4.0f, 0.0f, 0.02 * std::sqrt (1250.0), -2.0f, 2.0f },
        { 1, 7.0f, 3.0f, -5.0f, 0.02 * std::pow (1250.0, 0.6), 0.0f, 3.0f },
        { 3, 10.0f, 6.0f, 1.0e6f, 25.0, -3.0f, 3.0f },   // the rate tops out at 25 Hz
        { 4, 0.0f, 10.0f, -10.0f, 0.02, -5.0f, 5.0f },   // and bottoms out at 0.02 Hz
        { 2, 0.0f, 5.0f, -10.0f, 0.02, 0.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        setBay ("mmG", c.bay, Bulkhead::lfo, c.k1, c.k2);
        auto m = make ("mmG");
        // The render lasts at least 0.5 s and at least 2.05 periods. A sine that starts at the
        // centre is not counted crossing there, so it crosses upward after one and after two
        // periods, and crossingFrequency needs both.
        const auto total = (int) (kRate * std::max (0.5, 2.05 / c.frequency));
        const auto y = render (*m, total, [&] (int port, int) { return port == mod (c.bay) ? c.mod : 0.0f; })[(size_t) c.bay - 1];
        const auto centre = 0.5f * (c.low + c.high);

        EXPECT_NEAR (crossingFrequency (y, centre), c.frequency, 0.003 * c.frequency) << "bay " << c.bay << " K1 " << c.k1;

        const auto [lo, hi] = std::minmax_element (y.begin(), y.end());
        EXPECT_NEAR (*lo, c.low, 2.0e-3f) << "bay " << c.bay;
        EXPECT_NEAR (*hi, c.high, 2.0e-3f) << "bay " << c.bay;

        // A sine: RMS about the centre is amplitude / √2, and it starts at the centre, rising.
        double sum = 0.0;
        // The RMS is taken over whole periods only. For 25 Hz and 24000 samples that is 12
        // periods, which is 23040 samples.
        const auto whole = (size_t) std::lround (std::floor (c.frequency * (double) total / kRate) * kRate / c.frequency);
        for (size_t t = 0; t < whole; ++t)
            sum += std::pow (y[t] - centre, 2.0);
        EXPECT_NEAR (std::sqrt (sum / (double) whole), 0.5 * (c.high - c.low) / std::sqrt (2.0), 0.005 * (c.high - c.low));
        // The output starts within 2 % of the half-swing of the centre and then rises, which sets
        // the phase at zero.
        EXPECT_NEAR (y[0], centre, 0.5f * (c.high - c.low) * 0.02f);
        EXPECT_GT (y[1], y[0]);
    }
}

TEST_F (BulkheadTest, ChangingTypeOrPreparingRestartsTheBay)
{
    // Run a bay through a sequence of types with steady inputs; after the
    // last change it must match a bay that starts in the last type from rest.
    // Slew and VCA share the follower, so a missed reset shows in either.
    const std::vector<int> sequences[] = {
        { Bulkhead::vca, Bulkhead::slew },
        { Bulkhead::slew, Bulkhead::vca },
        { Bulkhead::lfo, Bulkhead::atten, Bulkhead::lfo },
        { Bulkhead::ar, Bulkhead::vca, Bulkhead::ar },
        { Bulkhead::slew, Bulkhead::lfo, Bulkhead::atten, Bulkhead::slew },
    };
    // Bay 3 gets 10 V on both its input and its mod input, so every type produces something in
    // each step.
    const auto input = [] (int port, int) { return port == in (3) ? 10.0f : (port == mod (3) ? 10.0f : 0.0f); };

    for (const auto& sequence : sequences)
    {
        auto m = make ("mmH");
        Outputs outs;
        int time = 0;

        // Each type before the last runs 12000 samples (0.25 s), and time carries on across the
        // renders.
        for (size_t step = 0; step + 1 < sequence.size(); ++step, time += 12000)
        {
            setBay ("mmH", 3, sequence[step], 3.0f, 4.0f);
            render (*m, 12000, input, outs, time);
        }

        setBay ("mmH", 3, sequence.back(), 3.0f, 4.0f);
        Outputs switched;
        render (*m, 2000, input, switched, time);

        auto fresh = make ("mmH");
        const auto expected = render (*fresh, 2000, input);

        // The output after the switch must match, sample by sample, a module made fresh in the
        // final type with the same knobs.
        for (size_t t = 0; t < 2000; ++t)
            ASSERT_FLOAT_EQ (switched[2][t], expected[2][t]) << "sequence ending in " << sequence.back() << " at " << t;
    }

    // prepare restarts an envelope that had risen.
    setBay ("mmH", 3, Bulkhead::ar, 0.0f, 10.0f);
    auto m = make ("mmH");
    auto risen = render (*m, 1000, input);
    ASSERT_NEAR (risen[2].back(), 10.0f, 1.0e-3f);
    m->prepare (kRate, kBlock);
    const auto afterPrepare = render (*m, 1, {});
    // Right after prepare, the envelope must be back at zero.
    EXPECT_EQ (afterPrepare[2][0], 0.0f);
}

TEST_F (BulkheadTest, IndicatorsShowTheBlockPeak)
{
    // The cases fit 0.12 per volt of absolute block peak, clamped to 1. So 5 V gives 0.6, −2 V
    // gives 0.24 and 100 V saturates at 1.
    const struct { float input; float indicator; } cases[] = { { 5.0f, 0.6f }, { -2.0f, 0.24f }, { 100.0f, 1.0f }, { 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        setBay ("mmI", 4, Bulkhead::atten, 10.0f, 5.0f);
        auto m = make ("mmI");
        // A single nonzero sample, at t = 100, is enough to set that bay's indicator.
        render (*m, kBlock, [&] (int port, int t) { return port == in (4) && t == 100 ? c.input : 0.0f; });
        EXPECT_NEAR (m->indicators[3].load(), c.indicator, 1.0e-6f) << c.input;
        EXPECT_EQ (m->indicators[0].load(), 0.0f);  // default Atten of 0 V: a flat 0 V
    }

    auto m = make ("mmI");
    render (*m, kBlock, [] (int port, int) { return port == in (4) ? 5.0f : 0.0f; });
    ASSERT_GT (m->indicators[3].load(), 0.0f);
    // An empty block must zero every indicator.
    m->process (0);
    for (auto& indicator : m->indicators)
        EXPECT_EQ (indicator.load(), 0.0f);
}

TEST_F (BulkheadTest, StaysFiniteUnderExtremes)
{
    // 2.6 V sits just above the 2.5 V level that the AR test shows is not a gate. 1e-30 is a tiny
    // nonzero value.
    const std::vector<float> extremes { 1.0e6f, -1.0e6f, 0.0f, 2.6f, -3.0f, 1.0e-30f };
    const float knobEnds[] = { 0.0f, 10.0f };

    // Every type from 0 through lfo is run with each pair of knob ends in all four bays.
    for (int type = 0; type <= Bulkhead::lfo; ++type)
    {
        for (auto k1 : knobEnds)
        {
            for (auto k2 : knobEnds)
            {
                for (int j = 1; j <= 4; ++j)
                    setBay ("mmJ", j, type, k1, k2);

                // A block size of 1 and one of 256 run the same input through very different block
                // splits.
                for (int blockSize : { 1, 256 })
                {
                    auto m = make ("mmJ", blockSize);
                    const auto outs = render (*m, 6000, steppingThrough (extremes, 2));

                    for (size_t o = 0; o < outs.size(); ++o)
                        for (auto v : outs[o])
                            ASSERT_TRUE (std::isfinite (v)) << "type " << type << " K1 " << k1 << " K2 " << k2 << " out " << o;

                    for (auto& indicator : m->indicators)
                    {
                        ASSERT_GE (indicator.load(), 0.0f);
                        ASSERT_LE (indicator.load(), 1.0f);
                    }
                }
            }
        }
    }
}
