#include "modules/Prism.h"
#include "FilterTestSupport.h"
#include "ModuleLayout.h"
#include "SharedProcessorTest.h"

#include <cmath>

using namespace taviro;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSettle = 24000;   // 0.5 s for the filter to reach its steady state
constexpr int kWindow = 48000;   // 1 s: whole periods of every probe frequency used here

class PrismTest : public SharedProcessorTest
{
protected:
    /** Gain of filter 1 for a small sine at `probe`, read from the output with
        the saturator undone (drive 1.4 at Level 10). */
    double gainOfFilter1 (double probe, float cv = 0.0f) { return gainOfFilter1 (probe, Rig::constant (cv)); }

    double gainOfFilter1 (double probe, Rig::Source cv, int blockSize = 256)
    {
        set ("fltA1.lev", 10.0f);
        Prism prism (params(), "fltA");
        Rig rig (prism, kRate, blockSize);
        const double amplitude = 0.1;  // volts; 0.02 inside the filter
        rig.sources[0] = rig.sine (probe, amplitude);
        rig.sources[3] = std::move (cv);

        rig.run (kSettle);
        const auto out = rig.run (kWindow);
        return sineAmplitude (undoSaturation (out[0], 1.4), probe, kRate) / (0.2 * amplitude);
    }
};

TEST_F (PrismTest, PortsInIndexOrder)
{
    Prism prism (params(), "fltB");
    EXPECT_EQ (prism.name, "fltB");

    expectPorts (prism,
                 {
                     { "in1", Port::audio }, { "in2", Port::audio }, { "in3", Port::audio },
                     { "cv1", Port::control }, { "cv2", Port::control }, { "cv3", Port::control },
                 },
                 { { "out1", Port::audio }, { "out2", Port::audio }, { "out3", Port::audio } });
}

// Morph 0, 5 and 10 are low-, band- and high-pass; in between the shapes mix.
TEST_F (PrismTest, MorphSweepsLowBandHigh)
{
    struct Case { float morph; double probe; double low, band, high; };
    const Case cases[] = {
        { 0.0f, 100.0, 1, 0, 0 },    { 0.0f, 1000.0, 1, 0, 0 },   { 0.0f, 10000.0, 1, 0, 0 },
        { 5.0f, 100.0, 0, 1, 0 },    { 5.0f, 1000.0, 0, 1, 0 },   { 5.0f, 10000.0, 0, 1, 0 },
        { 10.0f, 100.0, 0, 0, 1 },   { 10.0f, 1000.0, 0, 0, 1 },  { 10.0f, 10000.0, 0, 0, 1 },
        { 2.5f, 1000.0, 0.5, 0.5, 0 }, { 2.5f, 3000.0, 0.5, 0.5, 0 },
        { 7.5f, 1000.0, 0, 0.5, 0.5 }, { 7.5f, 300.0, 0, 0.5, 0.5 },
    };

    for (const auto& c : cases)
    {
        set ("fltA1.freq", 1000.0f);
        set ("fltA1.q", 0.0f);  // k = 2
        set ("fltA1.morph", c.morph);

        const auto measured = gainOfFilter1 (c.probe);
        const auto expected = svfGain (c.probe, 1000.0, 2.0, kRate, c.low, c.band, c.high);
        EXPECT_NEAR (measured, expected, 0.01 * expected + 1.0e-4) << "morph " << c.morph << " at " << c.probe << " Hz";
    }

    // The same numbers read as filter types: a decade away from the cutoff.
    set ("fltA1.freq", 1000.0f);
    set ("fltA1.q", 0.0f);
    set ("fltA1.morph", 0.0f);
    EXPECT_GT (gainOfFilter1 (100.0), 0.95);
    EXPECT_LT (gainOfFilter1 (10000.0), 0.01);
    set ("fltA1.morph", 10.0f);
    EXPECT_LT (gainOfFilter1 (100.0), 0.011);
    EXPECT_GT (gainOfFilter1 (10000.0), 0.95);
    set ("fltA1.morph", 5.0f);
    EXPECT_NEAR (gainOfFilter1 (1000.0), 0.5, 0.005);
    EXPECT_LT (gainOfFilter1 (100.0), 0.11);
    EXPECT_LT (gainOfFilter1 (10000.0), 0.09);
}

// The gain at the cutoff is 1 / k = 2^(0.4 Q) / 2: from 0.5 at Q 0 to 8 at Q 10.
TEST_F (PrismTest, QSetsTheResonance)
{
    struct Case { float q; float morph; double gainAtCutoff; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5 }, { 2.5f, 0.0f, 1.0 }, { 5.0f, 0.0f, 2.0 }, { 10.0f, 0.0f, 8.0 },
        { 0.0f, 5.0f, 0.5 }, { 10.0f, 5.0f, 8.0 }, { 10.0f, 10.0f, 8.0 },
    };

    for (const auto& c : cases)
    {
        set ("fltA1.freq", 1000.0f);
        set ("fltA1.q", c.q);
        set ("fltA1.morph", c.morph);
        EXPECT_NEAR (gainOfFilter1 (1000.0), c.gainAtCutoff, 0.01 * c.gainAtCutoff) << "Q " << c.q << " morph " << c.morph;
    }

    // Higher Q narrows the band: an octave above the cutoff the band-pass falls further.
    set ("fltA1.freq", 1000.0f);
    set ("fltA1.morph", 5.0f);
    set ("fltA1.q", 0.0f);
    const auto wideRatio = gainOfFilter1 (2000.0) / gainOfFilter1 (1000.0);
    set ("fltA1.q", 10.0f);
    const auto narrowRatio = gainOfFilter1 (2000.0) / gainOfFilter1 (1000.0);
    EXPECT_LT (narrowRatio, 0.5 * wideRatio);
}

// At Q 0 the low-pass passes exactly half at its cutoff, which locates the cutoff.
TEST_F (PrismTest, CvMovesTheCutoffByOctavesWithinLimits)
{
    struct Case { float freq; float cv; double cutoff; };
    const Case cases[] = {
        { 1000.0f, 0.0f, 1000.0 },
        { 1000.0f, 1.2f, 2000.0 },    // 1.2 V doubles
        { 1000.0f, -1.2f, 500.0 },
        { 1000.0f, 2.4f, 4000.0 },
        { 30.0f, -6.0f, 20.0 },       // pushed below 20 Hz: stays at 20 Hz
        { 1000.0f, -1.0e6f, 20.0 },
        { 12000.0f, 3.6f, 21600.0 },  // above 0.45 × 48 kHz: held there
        { 1000.0f, 1.0e6f, 21600.0 },
    };

    for (const auto& c : cases)
    {
        set ("fltA1.freq", c.freq);
        set ("fltA1.q", 0.0f);
        set ("fltA1.morph", 0.0f);
        EXPECT_NEAR (gainOfFilter1 (c.cutoff, c.cv), 0.5, 0.005) << c.freq << " Hz with " << c.cv << " V";
    }

    // The CV counts at every sample: a step 100 samples into the measured
    // block moves the cutoff from there on (an octave up: half gain at 2 kHz).
    set ("fltA1.freq", 1000.0f);
    EXPECT_NEAR (gainOfFilter1 (2000.0, [] (long long t) { return t < kSettle + 100 ? 0.0f : 1.2f; }, kWindow), 0.5, 0.005);
}

TEST_F (PrismTest, FiltersAreIndependent)
{
    set ("fltC1.freq", 200.0f);
    set ("fltC2.freq", 5000.0f);
    set ("fltC3.freq", 1000.0f);
    set ("fltC1.q", 0.0f);
    set ("fltC2.q", 0.0f);
    Prism prism (params(), "fltC");
    Rig rig (prism, kRate);

    // Only input 2 and CV 3 are patched: outputs 1 and 3 stay exactly silent.
    rig.sources[1] = rig.sine (5000.0, 0.1);
    rig.sources[5] = rig.sine (3.0, 2.0);
    rig.run (kSettle);
    const auto out = rig.run (kWindow);

    EXPECT_TRUE (allZero (out[0]));
    EXPECT_TRUE (allZero (out[2]));
    EXPECT_EQ (prism.indicators[0].load(), 0.0f);
    EXPECT_EQ (prism.indicators[2].load(), 0.0f);

    // Filter 2 low-passes at its own 5 kHz cutoff (Level 7: drive 0.98).
    const auto gain = sineAmplitude (undoSaturation (out[1], 1.4 * 0.7), 5000.0, kRate) / 0.02;
    EXPECT_NEAR (gain, 0.5, 0.005);
}

TEST_F (PrismTest, LevelDrivesASoftSaturator)
{
    struct Case { float level; float amplitude; float minPeak; float maxPeak; };
    const Case cases[] = {
        { 0.0f, 5.0f, 0.0f, 0.0f },          // Level 0 is silence
        { 7.0f, 0.01f, 0.0f, 0.01f },        // small signals pass almost linearly
        { 10.0f, 1.0e6f, 4.99f, 5.0f },      // huge ones saturate at ±5 V
    };

    for (const auto& c : cases)
    {
        set ("fltD1.lev", c.level);
        set ("fltD1.freq", 12000.0f);
        set ("fltD1.q", 0.0f);
        Prism prism (params(), "fltD");
        Rig rig (prism, kRate);
        rig.sources[0] = rig.sine (100.0, c.amplitude);
        const auto out = rig.run (kWindow);
        const auto peak = peakOf (out[0], kSettle);
        EXPECT_GE (peak, c.minPeak) << "level " << c.level;
        EXPECT_LE (peak, c.maxPeak) << "level " << c.level;
    }

    // Linear region: at Level 7 the pass-band gain is 5 × 1.4 × 0.7 × 0.2 = 0.98 V per V.
    set ("fltD1.lev", 7.0f);
    set ("fltD1.freq", 12000.0f);
    set ("fltD1.q", 0.0f);
    Prism prism (params(), "fltD");
    Rig rig (prism, kRate);
    rig.sources[0] = rig.sine (100.0, 0.001);
    rig.run (kSettle);
    const auto out = rig.run (kWindow);
    const std::vector<double> y (out[0].begin(), out[0].end());
    EXPECT_NEAR (sineAmplitude (y, 100.0, kRate) / 0.001, 0.98, 0.005);
}

TEST_F (PrismTest, IndicatorFollowsTheBlockPeak)
{
    set ("fltE1.freq", 12000.0f);
    set ("fltE2.lev", 10.0f);
    Prism prism (params(), "fltE");
    Rig rig (prism, kRate);
    rig.sources[0] = rig.sine (100.0, 0.5);
    rig.sources[1] = rig.constant (1.0e6f);

    for (int block = 0; block < 20; ++block)
    {
        const auto out = rig.run (256);
        // 1.6 × the saturator's peak |tanh|, that is 1.6 × peak |out| / 5, at most 1.
        EXPECT_NEAR (prism.indicators[0].load(), std::min (1.6f * peakOf (out[0]) / 5.0f, 1.0f), 1.0e-6f);
        EXPECT_NEAR (prism.indicators[1].load(), std::min (1.6f * peakOf (out[1]) / 5.0f, 1.0f), 1.0e-6f);
        EXPECT_EQ (prism.indicators[2].load(), 0.0f);
    }

    EXPECT_GT (prism.indicators[0].load(), 0.1f);
    EXPECT_EQ (prism.indicators[1].load(), 1.0f);

    // An empty block reports 0.
    prism.process (0);
    EXPECT_EQ (prism.indicators[0].load(), 0.0f);
}

TEST_F (PrismTest, SilenceAfterSoundDecaysToExactZeros)
{
    set ("fltF1.q", 10.0f);
    set ("fltF1.freq", 200.0f);
    Prism prism (params(), "fltF");
    Rig rig (prism, kRate);

    // Untouched, with the CV moving: nothing but zeros.
    rig.sources[3] = rig.sine (5.0, 3.0);
    auto out = rig.run (4096);
    EXPECT_TRUE (allZero (out[0]));
    EXPECT_EQ (prism.indicators[0].load(), 0.0f);

    // A note, then silence: the resonance rings on after the input stops ...
    bool sounding = true;
    rig.sources[0] = [&] (long long) { return sounding ? 2.0f : 0.0f; };
    rig.run (4800);
    sounding = false;
    out = rig.run (256);
    EXPECT_GT (peakOf (out[0]), 0.01f);

    // ... and dies away to exact zeros.
    out = rig.run (5 * 48000);
    EXPECT_TRUE (allZero (out[0], out[0].size() - 256));
    EXPECT_EQ (prism.indicators[0].load(), 0.0f);

    // prepare clears a ringing filter at once.
    sounding = true;
    rig.run (4800);
    sounding = false;
    prism.prepare (kRate, 256);
    EXPECT_EQ (prism.indicators[0].load(), 0.0f);
    out = rig.run (256);
    EXPECT_TRUE (allZero (out[0]));
}

TEST_F (PrismTest, ExtremeInputsAndSettingsStayFinite)
{
    const double rates[] = { 8000.0, 48000.0, 192000.0 };

    for (auto rate : rates)
    {
        for (int corner = 0; corner < 16; ++corner)
        {
            for (int j = 1; j <= 3; ++j)
            {
                const auto stem = "fltG" + juce::String (j);
                set (stem + ".freq", (corner & 1) ? 12000.0f : 30.0f);
                set (stem + ".q", (corner & 2) ? 10.0f : 0.0f);
                set (stem + ".lev", (corner & 4) ? 10.0f : 0.0f);
                set (stem + ".morph", (corner & 8) ? 10.0f : 0.0f);
            }

            Prism prism (params(), "fltG");
            Rig rig (prism, rate, 128);
            rig.sources[0] = [] (long long t) { return (t / 37) % 2 ? 1.0e6f : -1.0e6f; };
            rig.sources[1] = [] (long long t) { return (t / 500) % 2 ? 1.0e6f : 0.0f; };
            rig.sources[2] = [] (long long t) { return (float) std::sin ((double) t * 0.3) * 1.0e6f; };
            rig.sources[3] = [] (long long t) { return (float) ((t / 101) % 3) * 1.0e6f - 1.0e6f; };
            rig.sources[4] = rig.constant (1.0e6f);
            rig.sources[5] = [] (long long t) { return (float) std::sin ((double) t * 0.001) * 30.0f; };

            const auto out = rig.run (40 * 128);

            for (int j = 0; j < 3; ++j)
            {
                EXPECT_TRUE (allFinite (out[(size_t) j])) << "rate " << rate << " corner " << corner << " out " << j + 1;
                EXPECT_LE (peakOf (out[(size_t) j]), 5.0f);
                const auto indicator = prism.indicators[j].load();
                EXPECT_TRUE (indicator >= 0.0f && indicator <= 1.0f);
            }
        }
    }
}

} // namespace
