/*
 * Checks the Doppler frequency shifter by building it alone through the shared processor test
 * helpers, driving its audio and cv inputs from functions of port and sample index, and measuring
 * the up, down and ring outputs and the indicator. Each test writes a setting under a module key
 * with set or setNormalised before calling make with that key. The measurements cover sideband
 * frequency, level and opposite-sideband suppression, the dry/wet mix, the shift's response to cv,
 * block-size independence, settling to exact silence, and finite output under extreme input.
 */
#include "engine/TaviroProcessor.h"
#include "modules/Doppler.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <iostream>
#include <limits>
#include <tuple>

using taviro::Doppler;
using taviro::Port;
using namespace taviro::test;

namespace
{
// Both the input generators and every frequency measurement use this rate, so a frequency in Hz
// maps to the same sample count on both sides.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Outputs = std::vector<Signal>;

// The audio input gets a sine of the given frequency and amplitude; every other port gets the
// constant cv. For 440 Hz at t = 27 the phase is 440 · 27 / 48000 ≈ 0.2475 cycles, so the value is
// about 5 · 0.9999.
InputFn sineIn (double hz, double amplitude = 5.0, float cv = 0.0f)
{
    return [=] (int port, long t)
    {
        return port == Doppler::audioIn ? (float) (amplitude * std::sin (2.0 * M_PI * hz * (double) t / kRate)) : cv;
    };
}

// A ratio of 100 gives 40 dB, the suppression the 440 Hz test demands.
double decibels (double ratio) { return 20.0 * std::log10 (ratio); }

class DopplerTest : public taviro::test::SharedProcessorTest
{
protected:
    // Every module here runs at kRate; only the block-size test passes a block size other than
    // kBlock.
    static std::unique_ptr<Doppler> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<Doppler> (key, kRate, blockSize);
    }

};
} // namespace

TEST_F (DopplerTest, PortsInPanelOrder)
{
    const auto m = make ("shfA");
    EXPECT_EQ (m->name, "shfA");

    expectPorts (*m,
                 { { "in", Port::audio }, { "cv", Port::control } },
                 { { "up", Port::audio }, { "down", Port::audio }, { "ring", Port::audio } });
}

TEST_F (DopplerTest, PoolHoldsTwentyFourInstancesBetweenThePhaseOscillatorsAndTheFilters)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<Doppler> (*processor, letteredKeys ("shf", 24), first));

    // No module with this key exists, so the pool ends after 24 keys.
    EXPECT_EQ (processor->indexForKey ("shfY"), -1);

    expectPooledBefore (*processor, { "souX", "rtrL", "loopL", "twsX" }, first);

    // first + 23 is the index of the last of the 24 pooled instances.
    expectPooledAfter (*processor, { "fltA", "penA", "mmA", "prgA", "rotA", "spcA", "out" }, first + 23);
}

// "up" moves every partial up by the shift and "down" moves it down.
TEST_F (DopplerTest, A440HzSineShiftedBy50HzComesOutAt490HzOnUpAnd390HzOnDown)
{
    auto m = make ("shfB");
    // The first 10000 samples are skipped so filters and oscillators have settled; the next 48000
    // (one second) are measured.
    const auto outs = render (*m, 58000, sineIn (440.0));
    const size_t from = 10000, length = 48000;

    const auto& up = outs[Doppler::upOut];
    const auto& down = outs[Doppler::downOut];

    EXPECT_NEAR (zeroCrossingFrequency (up, kRate, from), 490.0, 0.1);
    EXPECT_NEAR (zeroCrossingFrequency (down, kRate, from), 390.0, 0.1);

    // The wanted sideband keeps the input's 5 V level.
    EXPECT_NEAR (sineAmplitude (up, 490.0, kRate, from, length), 5.0, 0.05);
    EXPECT_NEAR (sineAmplitude (down, 390.0, kRate, from, length), 5.0, 0.05);

    // Each ratio is the wanted sideband's amplitude over the opposite one's, in dB; larger means
    // better rejection.
    const auto upSuppression = decibels (sineAmplitude (up, 490.0, kRate, from, length) / sineAmplitude (up, 390.0, kRate, from, length));
    const auto downSuppression = decibels (sineAmplitude (down, 390.0, kRate, from, length) / sineAmplitude (down, 490.0, kRate, from, length));
    std::cout << "[ MEASURED ] opposite sideband suppression at 440 Hz: up " << upSuppression
              << " dB, down " << downSuppression << " dB" << std::endl;
    // These values go into the test report as properties, next to the console line above.
    RecordProperty ("upSuppressionDb", juce::String (upSuppression, 1).toStdString());
    RecordProperty ("downSuppressionDb", juce::String (downSuppression, 1).toStdString());

    EXPECT_GT (upSuppression, 40.0);
    EXPECT_GT (downSuppression, 40.0);

    // With Mix fully wet the input itself is gone.
    EXPECT_LT (sineAmplitude (up, 440.0, kRate, from, length), 0.01);
    EXPECT_LT (sineAmplitude (down, 440.0, kRate, from, length), 0.01);
}

TEST_F (DopplerTest, TheOppositeSidebandStaysSuppressedAcrossTheAudioBand)
{
    // Starts far above any real result so the first measured suppression replaces it.
    double worst = 1000.0;

    for (const auto hz : { 40.0, 100.0, 1000.0, 4000.0, 10000.0, 18000.0 })
    {
        SCOPED_TRACE (hz);
        auto m = make ("shfC");
        const auto outs = render (*m, 58000, sineIn (hz));
        const size_t from = 10000, length = 48000;

        // Each tuple names an output, the sideband it should carry and the one it should reject;
        // up and down swap the two frequencies.
        for (const auto& [output, wanted, unwanted] : { std::tuple { (int) Doppler::upOut, hz + 50.0, hz - 50.0 },
                                                       std::tuple { (int) Doppler::downOut, hz - 50.0, hz + 50.0 } })
        {
            const auto& y = outs[(size_t) output];
            const auto suppression = decibels (sineAmplitude (y, wanted, kRate, from, length) / sineAmplitude (y, unwanted, kRate, from, length));
            // The pass mark here is looser than the 40 dB demanded at 440 Hz, since the sweep
            // reaches both ends of the audio band.
            EXPECT_GT (suppression, 30.0) << output;
            EXPECT_NEAR (sineAmplitude (y, wanted, kRate, from, length), 5.0, 0.1) << output;
            worst = std::min (worst, suppression);
        }
    }

    std::cout << "[ MEASURED ] worst opposite sideband suppression, 40 Hz to 18 kHz: " << worst << " dB" << std::endl;
}

TEST_F (DopplerTest, MixZeroPassesTheInputAndRingIgnoresMix)
{
    // shfD runs dry, shfE keeps the default fully wet mix, and shfF sits at mix 5.
    set ("shfD.mix", 0.0f);
    auto dry = make ("shfD");
    auto wet = make ("shfE");
    set ("shfF.mix", 5.0f);
    auto half = make ("shfF");

    const auto input = [] (int port, long t)
    {
        // Two sines with unrelated periods and a nonzero cv give a signal that is neither silent
        // nor periodic within the render.
        return port == Doppler::audioIn ? (float) (4.0 * std::sin (0.031 * t) + 1.5 * std::sin (0.4 * t)) : 0.3f;
    };

    const auto d = render (*dry, 4096, input);
    const auto w = render (*wet, 4096, input);
    const auto h = render (*half, 4096, input);

    for (long t = 0; t < 4096; ++t)
    {
        const auto x = input (Doppler::audioIn, t);
        // Exact equality: with mix 0 the up and down outputs must be the input value itself, not
        // an approximation.
        ASSERT_EQ (d[Doppler::upOut][(size_t) t], x) << t;
        ASSERT_EQ (d[Doppler::downOut][(size_t) t], x) << t;
        // Comparing against the wet and half-mix modules shows the ring output is the same
        // whatever the mix.
        ASSERT_EQ (d[Doppler::ringOut][(size_t) t], w[Doppler::ringOut][(size_t) t]) << t;
        ASSERT_EQ (h[Doppler::ringOut][(size_t) t], w[Doppler::ringOut][(size_t) t]) << t;

        // Mix 5: half the input and half the full-wet signal.
        ASSERT_NEAR (h[Doppler::upOut][(size_t) t], 0.5f * x + 0.5f * w[Doppler::upOut][(size_t) t], 1.0e-5f) << t;
        ASSERT_NEAR (h[Doppler::downOut][(size_t) t], 0.5f * x + 0.5f * w[Doppler::downOut][(size_t) t], 1.0e-5f) << t;
    }

    // The ring output does move.
    EXPECT_GT (*std::max_element (w[Doppler::ringOut].begin(), w[Doppler::ringOut].end()), 1.0f);
}

TEST_F (DopplerTest, ShiftFrequencyFollowsCvAtOnePointTwoVoltsPerOctave)
{
    // With a steady input the ring output is the oscillator's sine, scaled.
    // Tolerances are relative; the slowest case carries the rounding of the
    // 32-bit phase accumulating increments of 2e-6.
    const struct Case
    {
        float shift, cv;
        double hz;
        // The default relative tolerance; only the 0.1 Hz case overrides it.
        double tolerance = 2.0e-3;
    } cases[] = {
        { 50.0f, 0.0f, 50.0 },   { 50.0f, 1.2f, 100.0 },   { 50.0f, -1.2f, 25.0 },    { 50.0f, 2.4f, 200.0 },
        { 100.0f, 0.6f, 141.421356 }, { 1000.0f, 3.6f, 5000.0 }, { 1000.0f, 4.8f, 5000.0 },
        { 5000.0f, 0.0f, 5000.0 }, { 50.0f, 1000.0f, 5000.0 }, { 0.1f, 0.0f, 0.1, 0.02 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.shift) + " Hz, " + juce::String (c.cv) + " V");
        set ("shfG.shift", c.shift);
        auto m = make ("shfG");
        // A 0.1 Hz shift completes only about two cycles in 21 seconds, while two seconds give
        // ample cycles for the others.
        const auto seconds = c.hz < 1.0 ? 21 : 2;
        // A constant 2 V audio input makes the ring output twice the oscillator's sine, hence the
        // 2 V peak checked below.
        const auto outs = render (*m, seconds * (long) kRate, [&] (int port, long) { return port == Doppler::audioIn ? 2.0f : c.cv; });
        const auto& ring = outs[Doppler::ringOut];

        EXPECT_NEAR (zeroCrossingFrequency (ring, kRate), c.hz, c.hz * c.tolerance);
        EXPECT_NEAR (*std::max_element (ring.begin(), ring.end()), 2.0f, 0.01f);
    }
}

TEST_F (DopplerTest, AVeryNegativeCvStopsTheOscillator)
{
    set ("shfH.shift", 5000.0f);
    auto m = make ("shfH");
    // The cv is far enough below zero to drive the shift frequency to nothing even from a 5000 Hz
    // setting.
    const auto outs = render (*m, 48000, [] (int port, long) { return port == Doppler::audioIn ? 2.0f : -1000.0f; });

    // The phase never leaves 0, so the sine and the ring output stay 0.
    for (auto v : outs[Doppler::ringOut])
        ASSERT_EQ (v, 0.0f);
}

TEST_F (DopplerTest, IndicatorFollowsTheWetUpSignalPeak)
{
    const struct Case
    {
        double amplitude;
        float expected;
    } cases[] = { { 5.0, 1.0f }, { 1.0, 0.28f }, { 0.5, 0.14f }, { 0.0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        set ("shfI.mix", 0.0f);   // the indicator shows the wet signal whatever the mix
        auto m = make ("shfI");
        render (*m, 24000, sineIn (1000.0, c.amplitude));
        EXPECT_NEAR (m->indicator.load(), c.expected, 0.01f);
    }
}

TEST_F (DopplerTest, OutputDoesNotDependOnTheBlockSize)
{
    const auto input = [] (int port, long t)
    {
        // The cv is a sawtooth climbing from 0 to 1.998 V every 1000 samples, so the shift keeps
        // changing across block boundaries.
        return port == Doppler::audioIn ? (float) (3.0 * std::sin (0.05 * t)) : (float) (t % 1000) * 0.002f;
    };

    // Both modules share one key and so one set of settings. A block of 37 does not divide 20000,
    // so the second run also ends on a partial block; the outputs must still match sample for
    // sample.
    auto a = make ("shfJ", 256);
    auto b = make ("shfJ", 37);
    const auto outsA = render (*a, 20000, input);
    const auto outsB = render (*b, 20000, input);

    for (size_t o = 0; o < outsA.size(); ++o)
        EXPECT_EQ (outsA[o], outsB[o]) << o;
}

TEST_F (DopplerTest, SilenceAfterSoundSettlesToExactZeros)
{
    auto m = make ("shfK");
    const auto outs = render (*m, 5 * (long) kRate, [] (int port, long t)
    {
        // A 0.1 second burst, then four and a bit seconds of zero input before the final second is
        // checked.
        return port == Doppler::audioIn && t < 4800 ? (float) (5.0 * std::sin (0.2 * t)) : 0.0f;
    });

    for (const auto& y : outs)
    {
        for (auto v : y)
            ASSERT_TRUE (std::isfinite (v));

        // The last second is exact silence.
        for (size_t i = y.size() - (size_t) kRate; i < y.size(); ++i)
            ASSERT_EQ (y[i], 0.0f) << i;
    }

    EXPECT_EQ (m->indicator.load(), 0.0f);
}

TEST_F (DopplerTest, ExtremeInputsAndSettingsStayFinite)
{
    // A fixed seed makes the random blocks the same on every run.
    juce::Random random (5);

    // Both ends of the normalised range, for both shift and mix.
    for (const auto end : { 0.0f, 1.0f })
    {
        for (auto* suffix : { ".shift", ".mix" })
            setNormalised (juce::String ("shfL") + suffix, end);

        auto m = make ("shfL");

        for (int block = 0; block < 200; ++block)
        {
            // Every input, the cv included, gets the extreme values, not just the audio input.
            for (auto& in : m->inputs)
            {
                for (int i = 0; i < kBlock; ++i)
                {
                    // The pattern changes every 32 samples and starts one step later in each
                    // block; for block 0 and sample 40 the index is (0 + 1) % 6 = 1, the random
                    // case.
                    switch ((block + i / 32) % 6)
                    {
                        case 0:  in.buffer[(size_t) i] = (i & 1) ? 1.0e6f : -1.0e6f; break;
                        case 1:  in.buffer[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 1.0e6f; break;
                        case 2:  in.buffer[(size_t) i] = 0.0f; break;
                        case 3:  in.buffer[(size_t) i] = block % 2 ? 1.0e6f : -1.0e6f; break;
                        case 4:  in.buffer[(size_t) i] = std::numeric_limits<float>::infinity(); break;
                        default: in.buffer[(size_t) i] = std::nanf (""); break;
                    }
                }
            }

            m->process (kBlock);

            for (const auto& out : m->outputs)
                for (auto v : out.buffer)
                    ASSERT_TRUE (std::isfinite (v)) << out.name << " end " << end << " block " << block;

            ASSERT_TRUE (std::isfinite (m->indicator.load()));
        }
    }
}
