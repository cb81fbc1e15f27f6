/*
 * Tests the WaveformReactor oscillator through the shared OscillatorTest fixture. Output 0 is the
 * folded wave, output 1 the plain sine and output 2 the modulator. Expected values come from the
 * fold model sin(D sin θ + S), whose harmonic amplitudes are Bessel functions, from the Fourier
 * series of each modulator shape, and from 1.2 V per octave pitch. In render's input list the
 * first SampleFn feeds pitch and the second feeds timbre. WaveformReactorModTest drives a 1 Hz
 * square modulator into the pitch, timbre or amp destination.
 */
#include "modules/WaveformReactor.h"
#include "OscillatorTestSupport.h"

#include <cmath>

using namespace taviro;
using namespace taviro::test;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr int finalOut = 0, sineOut = 1, modOut = 2;

class WaveformReactorTest : public OscillatorTest<WaveformReactor>
{
protected:
    WaveformReactorTest() : OscillatorTest ("osc7") {}

    /** Amplitude of harmonic k of the fold sin(D sin θ + S) at ±5 V. */
    static double foldHarmonic (int k, double depth, double bias)
    {
        // By the Jacobi–Anger expansion, sin(D sin θ + S) has the DC term J0(D) sin S. Harmonic k
        // pairs the ±k terms, giving 2 |J_k(D)| times cos S for odd k or sin S for even k. Both
        // are scaled to ±5 V.
        if (k == 0)
            return 5.0 * std::cyl_bessel_j (0.0, depth) * std::sin (bias);

        // Odd harmonics scale with cos S and even ones with sin S. With S = 0, the even harmonics
        // vanish.
        const auto trig = (k % 2 == 1) ? std::cos (bias) : std::sin (bias);
        return 10.0 * std::abs (std::cyl_bessel_j ((double) k, depth) * trig);
    }
};

//==============================================================================
TEST_F (WaveformReactorTest, PitchInputFollowsOnePointTwoVoltsPerOctave)
{
    const auto knobHz = (double) raw (id (".coarse"));
    // The default coarse setting is 261.63 Hz.
    EXPECT_NEAR (knobHz, 261.63, 1.0e-3);

    // Each ratio is 2^(volts / 1.2). For example, -0.6 V gives 1/√2 and 0.1 V gives one semitone.
    const struct { float volts; double ratio; } cases[] = {
        { 0.0f, 1.0 }, { 1.2f, 2.0 }, { -1.2f, 0.5 }, { 2.4f, 4.0 }, { -0.6f, 1.0 / std::sqrt (2.0) }, { 0.1f, std::pow (2.0, 1.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        auto osc = make();
        const auto out = render (*osc, 48000, kBlock, { [&] (int) { return c.volts; } });
        const auto expected = knobHz * c.ratio;

        EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], kRate), expected, expected * 2.0e-4) << c.volts << " V";
        EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 1000), expected, expected * 2.0e-4) << c.volts << " V";
        // The plain sine stays at ±5 V whatever the pitch.
        EXPECT_NEAR (peak (out[sineOut], 0, 48000), 5.0f, 1.0e-3f);
    }
}

TEST_F (WaveformReactorTest, FrequencyKnobFineAndTranspose)
{
    const struct { float coarse, fine; int transpose; } cases[] = {
        { 261.63f, 1.0f, 0 },   { 261.63f, -1.0f, 0 },  { 261.63f, 0.0f, 12 }, { 261.63f, 0.0f, -24 },
        { 261.63f, -0.5f, 7 },  { 440.0f, 0.0f, 0 },    { 27.5f, 0.0f, 24 },   { 3520.0f, 0.25f, -5 },
    };

    for (const auto& c : cases)
    {
        const auto coarse = set (id (".coarse"), c.coarse);
        const auto fine = set (id (".fine"), c.fine);
        set (id (".transpose"), (float) c.transpose);

        auto osc = make();
        const auto out = render (*osc, 48000);
        const auto expected = coarse * std::pow (2.0, (fine + c.transpose) / 12.0);

        EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], kRate), expected, expected * 2.0e-4)
            << c.coarse << " Hz, fine " << c.fine << ", transpose " << c.transpose;
    }
}

TEST_F (WaveformReactorTest, FrequencyIsHeldAtFortyFivePercentOfTheSampleRate)
{
    // The cap is 0.45 × rate, which is 21600 Hz at 48 kHz and 19845 Hz at 44.1 kHz. The 3520 Hz
    // cases reach 7040 Hz and 14080 Hz, both below the cap, so they are not changed.
    const struct { double rate; float coarse; float volts; double expected; } cases[] = {
        { 48000.0, 261.63f, 12.0f, 0.45 * 48000.0 },
        { 48000.0, 261.63f, 1.0e6f, 0.45 * 48000.0 },
        { 44100.0, 261.63f, 12.0f, 0.45 * 44100.0 },
        { 48000.0, 3520.0f, 1.2f, 7040.0 },             // high but below the limit: untouched
        { 48000.0, 3520.0f, 2.4f, 14080.0 },
    };

    for (const auto& c : cases)
    {
        set (id (".coarse"), c.coarse);
        // make takes the sample rate here, and each case renders one second at that rate.
        auto osc = make (c.rate);
        const auto total = (int) c.rate;
        const auto out = render (*osc, total, kBlock, { [&] (int) { return c.volts; } });

        EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], c.rate), c.expected, c.expected * 1.0e-4)
            << c.coarse << " Hz + " << c.volts << " V at " << c.rate;
    }
}

TEST_F (WaveformReactorTest, FrequencyIsHeldAtOneHundredthOfAHertz)
{
    // Starting from phase 0, one second at 0.01 Hz advances the sine by a
    // hundredth of a cycle; without the floor the phase would barely move.
    for (const auto volts : { -30.0f, -1.0e6f })
    {
        auto osc = make();
        const auto out = render (*osc, 48000, kBlock, { [&] (int) { return volts; } });
        // Starting at phase 0 and moving less than a quarter cycle, asin of the last sample over 5
        // V recovers the phase in cycles. At 0.01 Hz for one second this is 0.01 cycles.
        const auto cycles = std::asin (out[sineOut].back() / 5.0) / (2.0 * pi);

        EXPECT_NEAR (cycles, 0.01, 2.0e-4) << volts << " V";
        EXPECT_TRUE (std::isfinite (out[finalOut].back()));
    }
}

//==============================================================================
TEST_F (WaveformReactorTest, FoldDepthFollowsTimbreAndOrder)
{
    // The fold sin(D sin θ) has odd harmonics 2 J_k(D): their amplitudes
    // pin down the depth D that was used.
    const struct { float knob; float input; int order; double depth; const char* what; } cases[] = {
        { 2.5f, 0.0f, 0, 0.75 * pi, "defaults" },
        { 2.5f, -20.0f, 0, 0.35 * pi, "amount clamped to 0" },
        { 0.0f, 0.0f, 1, 0.35 * pi, "no timbre, higher order" },
        { 5.0f, 2.5f, 0, 1.55 * pi, "knob plus input" },
        { 10.0f, 50.0f, 0, 1.95 * pi, "amount clamped to 10" },
        { 10.0f, 0.0f, 1, 3.35 * pi, "higher order at full timbre" },
        { 2.5f, 0.0f, 1, 1.1 * pi, "higher order at the default" },
    };

    // The cases encode D = (0.35 + s × amount) π, with amount = knob + input clamped to [0, 10].
    // The slope s is 0.16 at order 0 and 0.3 at order 1. For example, order 0 with knob 5 and
    // input 2.5 gives 0.35 + 1.2 = 1.55.
    const auto hz = (double) raw (id (".coarse"));
    const auto window = wholePeriods (hz, 0.8);

    for (const auto& c : cases)
    {
        set (id (".timbre"), c.knob);
        set (id (".order"), (float) c.order);

        auto osc = make();
        // The second input feeds timbre, and the first (pitch) is left empty.
        const auto out = render (*osc, 48000, kBlock, { nullptr, [&] (int) { return c.input; } });

        for (int k = 1; k <= 7; ++k)
        {
            const auto expected = foldHarmonic (k, c.depth, 0.0);
            // The tolerance is 1 % plus 10 mV, so harmonics whose amplitude is near zero still
            // pass.
            EXPECT_NEAR (sineAmplitude (out[finalOut], k * hz, kRate, 4800, window), expected, 0.01 * expected + 0.01)
                << c.what << ", harmonic " << k;
        }

        // No bias: the fold stays odd-symmetric, with no even harmonics and no offset.
        EXPECT_LT (sineAmplitude (out[finalOut], 2 * hz, kRate, 4800, window), 0.01) << c.what;
        EXPECT_NEAR (mean (out[finalOut], 4800, window), 0.0, 0.01) << c.what;
    }
}

TEST_F (WaveformReactorTest, SymmetryBiasesTheFold)
{
    // sin(D sin θ + S): odd harmonics scale with cos S, even ones and the
    // offset with sin S.
    const auto hz = (double) raw (id (".coarse"));
    const auto window = wholePeriods (hz, 0.8);
    const auto depth = 0.75 * pi;

    for (const auto symmetry : { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f })
    {
        // The bias S runs linearly from -1.1 rad at symmetry 0 to +1.1 rad at symmetry 10, passing
        // through 0 at symmetry 5. The depth 0.75π is the one the default timbre gives.
        const auto bias = 1.1 * (symmetry - 5.0) / 5.0;
        set (id (".sym"), symmetry);

        auto osc = make();
        const auto out = render (*osc, 48000);

        for (int k = 1; k <= 4; ++k)
        {
            const auto expected = foldHarmonic (k, depth, bias);
            EXPECT_NEAR (sineAmplitude (out[finalOut], k * hz, kRate, 4800, window), expected, 0.01 * expected + 0.01)
                << "symmetry " << symmetry << ", harmonic " << k;
        }

        // The DC offset is 5 J0(D) sin S, which is zero at symmetry 5.
        EXPECT_NEAR (mean (out[finalOut], 4800, window), foldHarmonic (0, depth, bias), 0.01) << "symmetry " << symmetry;
    }
}

//==============================================================================
TEST_F (WaveformReactorTest, ModulationOscillatorWaveforms)
{
    // Fourier series of each shape at ±5 V: amplitudes of harmonics 1 to 4.
    const struct { int wave; double h[4]; const char* name; } cases[] = {
        { 0, { 5.0, 0.0, 0.0, 0.0 }, "sine" },
        { 1, { 40.0 / (pi * pi), 0.0, 40.0 / (9.0 * pi * pi), 0.0 }, "triangle" },
        { 2, { 10.0 / pi, 10.0 / (2.0 * pi), 10.0 / (3.0 * pi), 10.0 / (4.0 * pi) }, "saw" },
        { 3, { 20.0 / pi, 0.0, 20.0 / (3.0 * pi), 0.0 }, "square" },
    };

    for (const auto& c : cases)
    {
        // At 100 Hz a period is exactly 480 samples. The expected amplitudes are the ±5 V series:
        // triangle 40/(k²π²) on odd k, saw 10/(kπ), and square 20/(kπ) on odd k.
        const auto hz = (double) set (id (".modfreq"), 100.0f);
        set (id (".modwave"), (float) c.wave);

        auto osc = make();
        const auto out = render (*osc, 48000);
        const auto window = wholePeriods (hz, 0.9);

        for (int k = 1; k <= 4; ++k)
            EXPECT_NEAR (sineAmplitude (out[modOut], k * hz, kRate, 0, window), c.h[k - 1], 0.005 * c.h[k - 1] + 0.005)
                << c.name << ", harmonic " << k;

        EXPECT_NEAR (mean (out[modOut], 0, window), 0.0, 0.01) << c.name;
        // These two checks show every shape stays within ±5 V yet still reaches it.
        EXPECT_LE (peak (out[modOut], 0, 48000), 5.0f + 1.0e-4f) << c.name;
        EXPECT_GT (peak (out[modOut], 0, 48000), 4.9f) << c.name;
        EXPECT_NEAR (zeroCrossingFrequency (out[modOut], kRate), hz, hz * 1.0e-3) << c.name;
    }
}

TEST_F (WaveformReactorTest, SawAndSquareJumpsAreBandLimited)
{
    // At 997 Hz the aliases of a hard jump fall between the harmonics. The
    // power outside the harmonics, relative to the whole, must be well below
    // that of the naive waveform with the same frequency.
    const auto residual = [] (const std::vector<float>& x, double hz, size_t n)
    {
        // residual returns the share of AC power that is not at a harmonic: the variance minus the
        // sum of A²/2 over every harmonic below Nyquist, divided by the variance.
        double total = 0.0, harmonic = 0.0;
        const auto dc = mean (x, 0, n);

        for (size_t i = 0; i < n; ++i)
            total += ((double) x[i] - dc) * ((double) x[i] - dc);

        total /= (double) n;

        for (int k = 1; k * hz < kRate / 2; ++k)
            harmonic += 0.5 * std::pow (sineAmplitude (x, k * hz, kRate, 0, n), 2.0);

        return (total - harmonic) / total;
    };

    for (const auto wave : { 2, 3 })
    {
        const auto hz = (double) set (id (".modfreq"), 997.0f);
        set (id (".modwave"), (float) wave);

        auto osc = make();
        const auto out = render (*osc, 48000);

        std::vector<float> naive (48000);
        for (size_t i = 0; i < naive.size(); ++i)
        {
            // The naive shapes use the same i + 1 phase alignment: a saw rising from -5 to +5, and
            // a square at +5 for the first half of each cycle.
            const auto phase = std::fmod ((double) (i + 1) * hz / kRate, 1.0);
            naive[i] = (float) (wave == 2 ? 5.0 * (2.0 * phase - 1.0) : (phase < 0.5 ? 5.0 : -5.0));
        }

        const auto corrected = residual (out[modOut], hz, 48000);
        const auto hard = residual (naive, hz, 48000);

        // Correction must remove at least three quarters of the naive alias share.
        EXPECT_LT (corrected, 0.25 * hard) << "wave " << wave << ": " << corrected << " vs naive " << hard;
    }
}

TEST_F (WaveformReactorTest, WaveIndexOutsideTheListGivesASine)
{
    for (const auto phase : { 0.0f, 0.1f, 0.25f, 0.6f, 0.999f })
        for (const auto shape : { -1, 4, 99 })
        {
            // Indices -1, 4 and 99 must return exactly what index 0 returns, which is sin(2π
            // phase).
            EXPECT_EQ (WaveformReactor::modWaveform (shape, phase, 0.01f), WaveformReactor::modWaveform (0, phase, 0.01f));
            EXPECT_NEAR (WaveformReactor::modWaveform (shape, phase, 0.01f), std::sin (2.0 * pi * phase), 1.0e-6)
                << shape << " at " << phase;
        }
}

//==============================================================================
class WaveformReactorModTest : public WaveformReactorTest
{
protected:
    // A 1 Hz square modulator sits at +1 for the first half second and at -1
    // for the second; these windows keep clear of its jumps.
    static constexpr size_t upFrom = 2400, downFrom = 26400, span = 19200;

    // This routes a 1 Hz square (wave 3) to the destination and renders one second. The modulator
    // must hold +5 V over samples 2400–21600 and -5 V over 26400–45600. Both windows sit 2400
    // samples clear of the jumps at 0, 24000 and 48000.
    std::vector<std::vector<float>> renderWithSquare (int destination, float index, float timbreKnob = 2.5f)
    {
        set (id (".modfreq"), 1.0f);
        set (id (".modwave"), 3.0f);
        set (id (".moddest"), (float) destination);
        set (id (".modindex"), index);
        set (id (".timbre"), timbreKnob);

        auto osc = make();
        auto out = render (*osc, 48000);

        EXPECT_NEAR (mean (out[modOut], upFrom, span), 5.0, 1.0e-6);
        EXPECT_NEAR (mean (out[modOut], downFrom, span), -5.0, 1.0e-6);
        return out;
    }
};

TEST_F (WaveformReactorModTest, PitchDestination)
{
    const auto hz = (double) raw (id (".coarse"));

    for (const auto index : { 10.0f, 5.0f, 0.0f })
    {
        const auto out = renderWithSquare (1, index);
        // The ratio is 2^(0.2 × index), so index 10 moves the pitch by two octaves, 5 by one
        // octave and 0 by none.
        const auto ratio = std::pow (2.0, 0.2 * index);

        EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], kRate, upFrom, upFrom + span), hz * ratio, hz * ratio * 1.0e-3) << index;
        EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], kRate, downFrom, downFrom + span), hz / ratio, hz / ratio * 1.0e-3) << index;
    }
}

TEST_F (WaveformReactorModTest, TimbreDestination)
{
    // Knob 2.5 ± 10: clamped to 10 (depth 1.95π) while the modulator is up,
    // to 0 (depth 0.35π) while it is down.
    const auto hz = (double) raw (id (".coarse"));
    // The window of whole periods fits inside the 19200-sample span.
    const auto window = wholePeriods (hz, 0.35);
    const auto out = renderWithSquare (2, 10.0f);

    for (int k = 1; k <= 5; k += 2)
    {
        const auto up = foldHarmonic (k, 1.95 * pi, 0.0);
        const auto down = foldHarmonic (k, 0.35 * pi, 0.0);
        EXPECT_NEAR (sineAmplitude (out[finalOut], k * hz, kRate, upFrom, window), up, 0.01 * up + 0.01) << k;
        EXPECT_NEAR (sineAmplitude (out[finalOut], k * hz, kRate, downFrom, window), down, 0.01 * down + 0.01) << k;
    }
}

TEST_F (WaveformReactorModTest, AmpDestination)
{
    // Gain 1 - 0.05 × index × (1 - m): 1 at m = +1; 0 at m = -1 for index 10.
    const auto hz = (double) raw (id (".coarse"));
    const auto window = wholePeriods (hz, 0.35);
    // full is the fundamental at the default timbre depth of 0.75π.
    const auto full = foldHarmonic (1, 0.75 * pi, 0.0);

    for (const auto index : { 10.0f, 5.0f, 2.0f })
    {
        const auto out = renderWithSquare (3, index);
        // At m = -1 the gain is 1 - 0.1 × index, so index 10, 5 and 2 give 0, 0.5 and 0.8.
        const auto lowGain = 1.0 - 0.1 * index;

        EXPECT_NEAR (sineAmplitude (out[finalOut], hz, kRate, upFrom, window), full, 0.01 * full) << index;
        EXPECT_NEAR (sineAmplitude (out[finalOut], hz, kRate, downFrom, window), full * lowGain, 0.01 * full) << index;
        // The fold reaches ±1 at this depth, so the peak is the gain itself.
        EXPECT_NEAR (peak (out[finalOut], downFrom, span), 5.0 * lowGain, 0.05) << index;

        // The plain sine is never amplitude-modulated.
        EXPECT_NEAR (peak (out[sineOut], downFrom, span), 5.0f, 1.0e-3f) << index;
    }
}

TEST_F (WaveformReactorModTest, OffIgnoresTheIndex)
{
    const auto withIndex = renderWithSquare (0, 10.0f);
    const auto withoutIndex = renderWithSquare (0, 0.0f);

    // With the destination off, the index affects neither the folded nor the plain output.
    EXPECT_EQ (withIndex[finalOut], withoutIndex[finalOut]);
    EXPECT_EQ (withIndex[sineOut], withoutIndex[sineOut]);
}

TEST_F (WaveformReactorModTest, IndicatorFollowsTheModulator)
{
    set (id (".modfreq"), 1.0f);
    set (id (".modwave"), 3.0f);
    auto osc = make();

    EXPECT_EQ (osc->indicator.load(), 0.0f);

    // Four blocks fall in the first half second, where the square sits at +1, so the indicator
    // reads 1.
    render (*osc, 4 * kBlock);
    EXPECT_NEAR (osc->indicator.load(), 1.0f, 1.0e-6f);   // square at +1

    // 104 blocks in total take the render past sample 24000, into the square's -1 half, so the
    // indicator reads 0.
    render (*osc, 100 * kBlock);                            // past half a second
    EXPECT_NEAR (osc->indicator.load(), 0.0f, 1.0e-6f);   // square at -1

    // A zero-length block leaves the indicator at 0.5.
    osc->process (0);
    EXPECT_EQ (osc->indicator.load(), 0.5f);
}

//==============================================================================
TEST_F (WaveformReactorTest, BlockBoundariesAreSeamless)
{
    // Pitch is modulated at 7 Hz on top of a slow pitch sine, while timbre jumps between 1 and -2
    // every 300 samples.
    set (id (".moddest"), 1.0f);
    set (id (".modindex"), 3.0f);
    set (id (".modfreq"), 7.0f);
    const SampleFn pitch = [] (int i) { return 0.5f * (float) std::sin (i * 0.001); };
    const SampleFn timbre = [] (int i) { return (i / 300) % 2 == 0 ? 1.0f : -2.0f; };

    // The same signal in uneven blocks, including single samples.
    expectSeamlessBlocks (pitch, timbre, { 1, 7, 256, 100, 3, 255, 64 });
}

TEST_F (WaveformReactorTest, BlockLongerThanTheBuffersRendersOnlyTheBuffers)
{
    // The second argument to make sets the buffer size, which is 64 samples here.
    auto a = make (kRate, 64);
    auto b = make (kRate, 64);

    a->process (64);
    // Asking for 1000 samples must render only 64, producing buffers identical to a 64-sample
    // call.
    b->process (1000);

    for (size_t o = 0; o < 3; ++o)
    {
        EXPECT_EQ (b->outputs[o].buffer.size(), 64u);
        EXPECT_EQ (a->outputs[o].buffer, b->outputs[o].buffer) << "output " << o;
    }
}

TEST_F (WaveformReactorTest, UnusableSampleRateGivesSilence)
{
    expectSilenceAtUnusableRates();
}

TEST_F (WaveformReactorTest, PrepareClearsTheDecimatorButKeepsThePhase)
{
    expectPrepareClearsTheDecimatorButKeepsThePhase();
}

//==============================================================================
TEST_F (WaveformReactorTest, ExtremeInputsAndKnobEndsStayFinite)
{
    auto osc = make();
    EXPECT_EQ (countExtremeFaults (*osc, { ".coarse", ".fine", ".transpose", ".timbre", ".sym",
                                           ".order", ".modfreq", ".modwave", ".moddest", ".modindex" }, 7), 0);

    // Back at the defaults with quiet inputs the oscillator plays on normally.
    TearDown();
    // The same oscillator object is reused after the extreme run, so it must recover to 261.63 Hz
    // on both the sine and the folded output.
    const auto out = render (*osc, 48000);
    EXPECT_NEAR (zeroCrossingFrequency (out[sineOut], kRate), 261.63, 0.1);
    EXPECT_NEAR (zeroCrossingFrequency (out[finalOut], kRate, 4800), 261.63, 0.1);
}

} // namespace
