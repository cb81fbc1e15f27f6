/*
 * Tests the WarpCore oscillator through the shared OscillatorTest fixture. Each test stores knob
 * values with set, builds a fresh oscillator with make, renders it with render, and measures
 * output 0 (the shaped wave) or output 1 (the modulator) with helpers such as
 * zeroCrossingFrequency, sineAmplitude and risingFraction. In render's input list the first
 * SampleFn feeds the pitch input and the second feeds the twist input. Expected values are worked
 * out from 1.2 V per octave, fine and transpose in semitones, a twist break point of 0.5 - 0.045 ×
 * twist, and a crush level count of exp2(10 - 0.78 × crush). WarpCoreModTest adds a slow sine
 * modulator that is routed to pitch, twist or crush.
 */
#include "modules/WarpCore.h"
#include "OscillatorTestSupport.h"

#include <cmath>
#include <map>

using namespace taviro;
using namespace taviro::test;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
// Output indices used with render's result: 0 is the final wave and 1 is the modulator.
constexpr int finalOut = 0, modOut = 1;

class WarpCoreTest : public OscillatorTest<WarpCore>
{
protected:
    WarpCoreTest() : OscillatorTest ("twsE") {}

    /** Lowest carrier the knobs give: 27.5 Hz two octaves down. */
    double slowCarrier()
    {
        // set returns the value actually stored, and that value is the one used for the
        // expectation. The lowest carrier is 27.5 / 4 = 6.875 Hz.
        const auto coarse = set (id (".coarse"), 27.5f);
        set (id (".transpose"), -24.0f);
        return coarse / 4.0;
    }
};

//==============================================================================
TEST_F (WarpCoreTest, PitchInputFollowsOnePointTwoVoltsPerOctave)
{
    // raw reads the knob's current default, so the expected pitch follows whatever default the
    // module has.
    const auto knobHz = (double) raw (id (".coarse"));

    // Each ratio is 2^(volts / 1.2). For example, 3.6 V gives 2^3 = 8 and -0.3 V gives 2^-0.25.
    const struct { float volts; double ratio; } cases[] = {
        { 0.0f, 1.0 }, { 1.2f, 2.0 }, { -1.2f, 0.5 }, { 3.6f, 8.0 }, { -0.3f, std::pow (2.0, -0.25) },
    };

    for (const auto& c : cases)
    {
        auto osc = make();
        const auto out = render (*osc, 48000, kBlock, { [&] (int) { return c.volts; } });
        const auto expected = knobHz * c.ratio;

        // The first 1000 samples are skipped. The tolerance is 0.02 % of the expected frequency.
        EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 1000), expected, expected * 2.0e-4) << c.volts << " V";
    }
}

TEST_F (WarpCoreTest, FrequencyKnobFineAndTranspose)
{
    const struct { float coarse, fine; int transpose; } cases[] = {
        { 261.63f, 1.0f, 0 }, { 261.63f, -1.0f, -12 }, { 261.63f, 0.5f, 5 }, { 110.0f, 0.0f, 24 }, { 27.5f, 0.0f, -24 },
    };

    for (const auto& c : cases)
    {
        const auto coarse = set (id (".coarse"), c.coarse);
        const auto fine = set (id (".fine"), c.fine);
        set (id (".transpose"), (float) c.transpose);

        auto osc = make();
        const auto out = render (*osc, 96000);
        // Fine and transpose add in semitones. For example, 261.63 Hz with fine 0.5 and transpose
        // 5 gives 261.63 × 2^(5.5/12) ≈ 359.5 Hz.
        const auto expected = coarse * std::pow (2.0, (fine + c.transpose) / 12.0);

        EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 1000), expected, expected * 5.0e-4)
            << c.coarse << " Hz, fine " << c.fine << ", transpose " << c.transpose;
    }
}

TEST_F (WarpCoreTest, FrequencyIsHeldAtBothEnds)
{
    // With no twist the wave is a plain cosine, so zero crossings count whole cycles.
    set (id (".twist"), 0.0f);

    for (const auto volts : { 12.0f, 1.0e6f })
    {
        auto osc = make();
        const auto out = render (*osc, 48000, kBlock, { [&] (int) { return volts; } });
        // 21600 Hz is 0.45 × 48000. Both 12 V and 1e6 V land on it, so the pitch is clamped rather
        // than wrapping or overflowing.
        EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 1000), 21600.0, 2.0) << volts << " V";
    }

    // At full twist the first twentieth of a cycle runs through half the
    // cosine, so after one second at the 0.01 Hz floor the output has moved
    // from -5 to -5 cos(2π × 0.1).
    set (id (".twist"), 10.0f);

    for (const auto volts : { -30.0f, -1.0e6f })
    {
        auto osc = make();
        const auto out = render (*osc, 48000, kBlock, { [&] (int) { return volts; } });
        EXPECT_NEAR (out[finalOut].back(), -5.0 * std::cos (0.2 * pi), 0.08) << volts << " V";
    }
}

//==============================================================================
TEST_F (WarpCoreTest, TwistZeroGivesAnInvertedCosine)
{
    set (id (".twist"), 0.0f);
    const auto hz = (double) raw (id (".coarse"));
    // The analysis window holds whole periods of the carrier, so the harmonic estimates do not
    // leak between bins.
    const auto window = wholePeriods (hz, 0.8);

    auto osc = make();
    const auto out = render (*osc, 48000);

    // Measuring starts at sample 4800 (0.1 s). An amplitude of 5 at the fundamental, with every
    // harmonic from 2 to 5 under 5 mV, shows the wave is a pure sinusoid.
    EXPECT_NEAR (sineAmplitude (out[finalOut], hz, kRate, 4800, window), 5.0, 0.01);

    for (int k = 2; k <= 5; ++k)
        EXPECT_LT (sineAmplitude (out[finalOut], k * hz, kRate, 4800, window), 0.005) << "harmonic " << k;

    // Starting from phase 0: it follows -cos, not +cos or a sine.
    double product = 0.0, power = 0.0, refPower = 0.0;

    for (size_t i = 4800; i < 4800 + window; ++i)
    {
        // The reference for sample i uses phase (i + 1) × hz / kRate, so it assumes the first
        // rendered sample has already taken one phase step.
        const auto ref = -std::cos (2.0 * pi * hz * (double) (i + 1) / kRate);
        product += out[finalOut][i] * ref;
        power += (double) out[finalOut][i] * out[finalOut][i];
        refPower += ref * ref;
    }

    // This is a normalised correlation. It is near +1 only for -cos, while +cos would give about
    // -1 and a sine about 0.
    EXPECT_GT (product / std::sqrt (power * refPower), 0.99);
}

TEST_F (WarpCoreTest, NegativeTwistLeavesTheCosineStraight)
{
    set (id (".twist"), 0.0f);
    auto straight = make();
    const auto reference = render (*straight, 8192);

    set (id (".twist"), 3.0f);

    // With knob 3, each of these inputs makes the twist sum -0.5 or lower. The output must match
    // the twist-0 render bit for bit, so a negative sum acts as no twist.
    for (const auto input : { -3.5f, -20.0f, -1.0e6f })
    {
        auto osc = make();
        const auto out = render (*osc, 8192, kBlock, { nullptr, [&] (int) { return input; } });
        EXPECT_EQ (out[finalOut], reference[finalOut]) << input;
    }
}

// The cases encode w = 0.5 - 0.045 × (knob + input), with the sum clamped to 10. For example, knob
// 6 with input -2 gives 0.5 - 0.18 = 0.32, and knob 10 with input 30 still gives 0.05.
TEST_F (WarpCoreTest, TwistMovesTheBreakPoint)
{
    // The output rises during the phase span [0, w) and falls for the rest.
    const struct { float knob, input; double breakPoint; } cases[] = {
        { 0.0f, 0.0f, 0.5 },   { 3.0f, 0.0f, 0.365 }, { 5.0f, 0.0f, 0.275 }, { 10.0f, 0.0f, 0.05 },
        { 0.0f, 7.0f, 0.185 }, { 10.0f, 30.0f, 0.05 }, { 6.0f, -2.0f, 0.32 },
    };

    // A 6.875 Hz carrier spans about 6980 samples per period, which resolves the break point well
    // inside the 0.005 tolerance.
    const auto hz = slowCarrier();
    const auto window = wholePeriods (hz, 0.3);

    for (const auto& c : cases)
    {
        set (id (".twist"), c.knob);
        auto osc = make();
        // The render covers 1000 settling samples plus the measured window.
        const auto out = render (*osc, (int) (1000 + window), kBlock, { nullptr, [&] (int) { return c.input; } });

        EXPECT_NEAR (risingFraction (out[finalOut], 1000, window), c.breakPoint, 0.005) << c.knob << " + " << c.input;
    }
}

//==============================================================================
TEST_F (WarpCoreTest, SmallCrushLeavesTheWaveUntouched)
{
    auto plain = make();
    // The reference is rendered at the default crush setting.
    const auto reference = render (*plain, 8192);

    for (const auto amount : { 0.03f, 0.05f })
    {
        const auto stored = set (id (".crush"), amount);
        // The bit-exact comparison below relies on the stored value not exceeding 0.05.
        ASSERT_LE (stored, 0.05f);

        auto osc = make();
        EXPECT_EQ (render (*osc, 8192)[finalOut], reference[finalOut]) << amount;
    }

    // Just above the threshold: about a thousand steps per unit, so the wave
    // moves, but by less than half a step (plus the filter's ripple).
    const auto stored = set (id (".crush"), 0.06f);
    auto osc = make();
    const auto deviation = maxDifference (render (*osc, 8192)[finalOut], reference[finalOut], 0, 8192);
    // At a stored value of 0.06, levels = 2^(10 - 0.0468) ≈ 991.
    const auto levels = std::exp2 (10.0 - 0.78 * stored);

    EXPECT_GT (levels, 950.0);
    EXPECT_GT (deviation, 0.0);
    // Half a step is 5 × 0.5 / levels, about 2.5 mV at 991 levels. The bound doubles that to cover
    // the filter ripple.
    EXPECT_LT (deviation, 2.0 * 5.0 * 0.5 / levels);
}

TEST_F (WarpCoreTest, CrushQuantisesToFewerLevels)
{
    // With a very slow carrier every level is held long enough for the
    // decimator to settle on it (to within a float rounding flutter); the
    // settled values are k × 5 / L.
    const auto hz = slowCarrier() / 4.0;
    const int total = (int) (kRate * 1.2 / hz);

    for (const auto amount : { 10.0f, 7.5f, 6.0f })
    {
        const auto stored = set (id (".crush"), amount);
        set (id (".twist"), 0.0f);
        const auto levels = std::exp2 (10.0 - 0.78 * stored);
        // At crush 10, 7.5 and 6, levels is about 4.59, 17.75 and 39.9, so top is 5, 18 and 40.
        const auto top = (int) std::lround (levels);   // y = ±1 rounds to ±top

        auto osc = make();
        const auto out = render (*osc, total, kBlock, { [] (int) { return -2.4f; } });
        const auto& x = out[finalOut];

        std::map<long, int> seen;
        int offGrid = 0;

        for (size_t i = 1; i + 1 < x.size(); ++i)
        {
            // Only samples within 1e-5 of both neighbours count as settled. Moving samples between
            // levels are skipped.
            if (std::abs (x[i] - x[i - 1]) > 1.0e-5f || std::abs (x[i + 1] - x[i]) > 1.0e-5f)
                continue;

            // The voltage is converted to a step index. A settled sample must sit within 1e-3 of a
            // whole step.
            const auto step = x[i] / 5.0 * levels;

            if (std::abs (step - std::round (step)) > 1.0e-3)
                ++offGrid;
            else
                ++seen[std::lround (step)];
        }

        EXPECT_EQ (offGrid, 0) << amount;
        // The levels seen must run symmetrically from -top to top, which is 2 × top + 1 distinct
        // values.
        EXPECT_EQ ((int) seen.size(), 2 * top + 1) << amount;
        EXPECT_EQ (seen.begin()->first, -top) << amount;
        EXPECT_EQ (seen.rbegin()->first, top) << amount;
    }

    // This pins the level formula at full crush: 2^2.2 ≈ 4.59.
    EXPECT_NEAR (std::exp2 (10.0 - 0.78 * 10.0), 4.59, 0.01);
}

//==============================================================================
class WarpCoreModTest : public WarpCoreTest
{
protected:
    // A 0.25 Hz modulation sine peaks at 1 s and bottoms out at 3 s.
    static constexpr size_t peakAt = 48000, troughAt = 144000;

    // This sets a 0.25 Hz modulator with the given destination and index, then renders. The
    // modulator's ±5 V extremes are only checked when the render reaches the trough, so short
    // renders skip that check.
    std::vector<std::vector<float>> renderModulated (int destination, float index, int total = 150000)
    {
        set (id (".modfreq"), 0.25f);
        set (id (".moddest"), (float) destination);
        set (id (".modindex"), index);

        auto osc = make();
        auto out = render (*osc, total);

        if (out[modOut].size() > troughAt)
        {
            EXPECT_NEAR (out[modOut][peakAt], 5.0f, 1.0e-3f);
            EXPECT_NEAR (out[modOut][troughAt], -5.0f, 1.0e-3f);
        }

        return out;
    }
};

TEST_F (WarpCoreModTest, PitchDestination)
{
    const auto hz = (double) raw (id (".coarse"));
    // Destination 1 routes the modulator to pitch.
    const auto out = renderModulated (1, 10.0f);

    // Index 10 moves the pitch by up to two octaves either way.
    EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, peakAt - 2400, peakAt + 2400), 4.0 * hz, 4.0 * hz * 0.005);
    // The trough window is twice as wide because a quarter of the carrier frequency gives fewer
    // zero crossings per sample.
    EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, troughAt - 4800, troughAt + 4800), hz / 4.0, hz / 4.0 * 0.01);
}

TEST_F (WarpCoreModTest, TwistDestination)
{
    // Knob 0 + 10 × m: full twist at the peak, none (negative sum) at the trough.
    set (id (".twist"), 0.0f);
    const auto hz = set (id (".coarse"), 27.5f);
    // With a length of 0.0, wholePeriods is used as a single period here. The measuring windows
    // are centred on the peak and the trough.
    const auto period = wholePeriods (hz, 0.0);
    const auto out = renderModulated (2, 10.0f);

    EXPECT_NEAR (risingFraction (out[finalOut], peakAt - period / 2, period), 0.05, 0.01);
    // At the trough the twist sum is 0 - 10 = -10, which acts as no twist, so the break point
    // stays at 0.5.
    EXPECT_NEAR (risingFraction (out[finalOut], troughAt - period / 2, period), 0.5, 0.01);
}

TEST_F (WarpCoreModTest, CrushDestination)
{
    set (id (".twist"), 0.0f);
    const auto off = renderModulated (0, 10.0f);
    // Destination 0 is off and destination 3 is crush. The two renders differ only in the crush
    // routing.
    const auto crushed = renderModulated (3, 10.0f);

    // Crush 0 + 10 × m: clamped to 0 while m < 0 (untouched), coarse near the peak.
    EXPECT_LT (maxDifference (off[finalOut], crushed[finalOut], troughAt - 12000, troughAt + 6000), 1.0e-5);
    // Near the peak the crush is about 10, which leaves roughly 4.6 levels, so the difference
    // exceeds 0.3 V.
    EXPECT_GT (maxDifference (off[finalOut], crushed[finalOut], peakAt - 2400, peakAt + 2400), 0.3);
}

TEST_F (WarpCoreModTest, OffIgnoresTheIndex)
{
    const auto withIndex = renderModulated (0, 10.0f, 20000);
    const auto withoutIndex = renderModulated (0, 0.0f, 20000);
    // With the destination off, the index must not change even a single sample.
    EXPECT_EQ (withIndex[finalOut], withoutIndex[finalOut]);
}

TEST_F (WarpCoreModTest, IndicatorFollowsTheModulator)
{
    set (id (".modfreq"), 1.0f);
    auto osc = make();

    // The indicator reads 0 before any block has been processed.
    EXPECT_EQ (osc->indicator.load(), 0.0f);

    // The indicator reads 1 at the sine's top and 0 at its bottom, which matches (m + 1) / 2.
    render (*osc, 47 * kBlock);    // a quarter cycle: the sine's top
    EXPECT_NEAR (osc->indicator.load(), 1.0f, 1.0e-3f);

    render (*osc, 94 * kBlock);    // three quarters: its bottom
    EXPECT_NEAR (osc->indicator.load(), 0.0f, 1.0e-3f);

    // A zero-length block leaves the indicator at 0.5.
    osc->process (0);
    EXPECT_EQ (osc->indicator.load(), 0.5f);
}

//==============================================================================
TEST_F (WarpCoreTest, BlockBoundariesAreSeamless)
{
    // Crush is modulated fast at 11 Hz while pitch jumps every 500 samples and twist follows a
    // sine. Any state not carried across the uneven block sizes would show up as a difference.
    set (id (".moddest"), 3.0f);
    set (id (".modindex"), 8.0f);
    set (id (".modfreq"), 11.0f);
    const SampleFn pitch = [] (int i) { return (i / 500) % 2 == 0 ? 0.0f : 0.7f; };
    const SampleFn twist = [] (int i) { return 4.0f * (float) std::sin (i * 0.003); };

    expectSeamlessBlocks (pitch, twist, { 1, 5, 256, 99, 2, 200 });
}

TEST_F (WarpCoreTest, UnusableSampleRateGivesSilence)
{
    expectSilenceAtUnusableRates();
}

TEST_F (WarpCoreTest, PrepareClearsTheDecimatorButKeepsThePhase)
{
    expectPrepareClearsTheDecimatorButKeepsThePhase();
}

//==============================================================================
TEST_F (WarpCoreTest, ExtremeInputsAndKnobEndsStayFinite)
{
    auto osc = make();
    EXPECT_EQ (countExtremeFaults (*osc, { ".coarse", ".fine", ".transpose", ".twist", ".crush",
                                           ".modfreq", ".moddest", ".modindex" }, 11), 0);

    // TearDown is called directly to restore the defaults on the same oscillator object. After the
    // extreme run, that object must come back to 261.63 Hz.
    TearDown();
    const auto out = render (*osc, 48000);
    EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 4800), 261.63, 0.1);
}

} // namespace
