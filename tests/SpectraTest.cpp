#include "modules/Spectra.h"
#include "FilterTestSupport.h"
#include "ModuleLayout.h"
#include "SharedProcessorTest.h"

#include <cmath>

using namespace taviro;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kSettle = 24000;  // 0.5 s
constexpr int kWindow = 48000;  // 1 s: whole periods of every integer frequency

class SpectraTest : public SharedProcessorTest
{
protected:
    /** All band knobs to 0 except `band` (1 … 16). */
    void soloBand (const juce::String& key, int band, float level = 10.0f)
    {
        for (int j = 1; j <= 16; ++j)
            set (key + ".b" + juce::String (j), j == band ? level : 0.0f);
    }

    struct Measurement
    {
        double gain;     // band output / (0.2 × input amplitude), Level 10
        bool otherSilent;
        bool allIsMean;
        float meter;
        float peakBandOutput;  // largest |band output| in the metered block, inferred from the output
    };

    /** Feeds a sine at `probe` into "in" (and an optional sine into "mod")
        and reads the gain of the solo band from its output (odd bands on
        "odd", even on "even"), with the saturator undone. */
    Measurement measure (const juce::String& key, int band, double probe, Rig::Source mod = {}, Rig::Source tiltCv = {})
    {
        set (key + ".level", 10.0f);  // drive 1.5
        Spectra spectra (params(), key);
        Rig rig (spectra, kRate);
        const double amplitude = 0.1;
        rig.sources[0] = rig.sine (probe, amplitude);
        rig.sources[1] = std::move (mod);
        rig.sources[2] = std::move (tiltCv);

        rig.run (kSettle);
        const auto out = rig.run (kWindow);
        const auto& own = out[band % 2 == 1 ? 0u : 1u];
        const auto& other = out[band % 2 == 1 ? 1u : 0u];

        bool mean = true;

        for (size_t i = 0; i < out[2].size(); ++i)
            mean = mean && std::abs (out[2][i] - 0.5f * (out[0][i] + out[1][i])) <= 1.0e-6f;

        // One more whole block for the meter.
        const auto block = rig.run (256);
        float lastBlockPeak = 0.0f;

        for (auto v : block[band % 2 == 1 ? 0u : 1u])
            lastBlockPeak = std::max (lastBlockPeak, (float) std::abs (std::atanh (v / 5.0) / 1.5));

        return { sineAmplitude (undoSaturation (own, 1.5), probe, kRate) / (0.2 * amplitude),
                 allZero (other), mean, spectra.bandMeters[band - 1].load(), lastBlockPeak };
    }
};

TEST_F (SpectraTest, PortsInIndexOrder)
{
    Spectra spectra (params(), "spcB");
    EXPECT_EQ (spectra.name, "spcB");

    expectPorts (spectra,
                 { { "in", Port::audio }, { "mod", Port::audio }, { "tiltCv", Port::control } },
                 { { "odd", Port::audio }, { "even", Port::audio }, { "all", Port::audio } });
}

// Every band passes its own centre at unity whatever the Q; Q sharpens the band
// as a band-pass of damping 1 / (1 + 0.9 Q) (checked an octave above the centre).
TEST_F (SpectraTest, BandsSitAtTheirCentresAndQNarrowsThem)
{
    for (int band = 1; band <= 16; ++band)
    {
        const double centre = Spectra::kBandCentres[band - 1];

        for (float q : { 0.0f, 10.0f })
        {
            for (double factor : { 1.0, 2.0 })
            {
                soloBand ("spcA", band);
                set ("spcA.q", q);
                const auto k = 1.0 / (1.0 + 0.9 * q);
                const auto probe = centre * factor;
                const auto expected = svfGain (probe, centre, k, kRate, 0.0, k, 0.0);
                const auto m = measure ("spcA", band, probe);

                EXPECT_NEAR (m.gain, expected, 0.01 * expected + 1.0e-4) << "band " << band << " Q " << q << " at " << probe << " Hz";
                EXPECT_TRUE (m.otherSilent) << "band " << band;
                EXPECT_TRUE (m.allIsMean) << "band " << band;
            }
        }
    }

    // The values above, told plainly: at Q 10 an octave off the centre is far down.
    soloBand ("spcA", 9);
    set ("spcA.q", 10.0f);
    EXPECT_LT (measure ("spcA", 9, 1500.0).gain, 0.1);
}

// Tilt weighs band j (0 … 15) by 1 + 1.8 t (j / 15 − 0.5), t from the knob and the CV.
TEST_F (SpectraTest, TiltWeighsLowAgainstHighBands)
{
    struct Case { int band; float tilt; float cv; double weight; };
    const Case cases[] = {
        { 1, 5.0f, 0.0f, 1.0 },  { 8, 5.0f, 0.0f, 1.0 },    { 16, 5.0f, 0.0f, 1.0 },     // centred: all equal
        { 1, 10.0f, 0.0f, 0.1 }, { 16, 10.0f, 0.0f, 1.9 },  { 8, 10.0f, 0.0f, 0.94 },
        { 1, 0.0f, 0.0f, 1.9 },  { 16, 0.0f, 0.0f, 0.1 },
        { 16, 7.5f, 0.0f, 1.45 },                                                         // t = 0.5
        { 16, 5.0f, 10.0f, 1.9 }, { 1, 5.0f, -5.0f, 1.45 },                               // the CV adds 0.1 per volt
        { 16, 10.0f, 10.0f, 1.9 }, { 16, 5.0f, 1.0e6f, 1.9 }, { 16, 5.0f, -1.0e6f, 0.1 },  // t stays within ±1
    };

    for (const auto& c : cases)
    {
        soloBand ("spcC", c.band);
        set ("spcC.q", 5.0f);
        set ("spcC.tilt", c.tilt);
        const auto m = measure ("spcC", c.band, Spectra::kBandCentres[c.band - 1], {}, Rig::constant (c.cv));

        EXPECT_NEAR (m.gain, c.weight, 0.01 * c.weight) << "band " << c.band << " tilt " << c.tilt << " cv " << c.cv;
        EXPECT_TRUE (m.otherSilent);
        // The meter shows 3 × the band's block peak.
        EXPECT_NEAR (m.meter, std::min (3.0f * m.peakBandOutput, 1.0f), 1.0e-3f);
    }
}

// Response 0: the band knobs alone; Response 10: the mod input's band envelopes
// alone, full gain from a follower of 0.25 up; in between a crossfade.
TEST_F (SpectraTest, ResponseHandsBandLevelsToTheModEnvelopes)
{
    constexpr int band = 10;
    const double centre = Spectra::kBandCentres[band - 1];

    struct Case { float response; float knob; double modAmplitude; double minGain, maxGain; };
    const Case cases[] = {
        { 0.0f, 10.0f, 0.0, 0.99, 1.01 },   // knob only
        { 0.0f, 0.0f, 5.0, 0.0, 0.0 },      // a loud mod input changes nothing
        { 0.0f, 5.0f, 5.0, 0.495, 0.505 },
        { 10.0f, 10.0f, 0.0, 0.0, 0.0 },    // knobs ignored, silent mod: shut
        { 10.0f, 0.0f, 5.0, 0.99, 1.01 },   // follower well past 0.25: full gain
        { 10.0f, 0.0f, 0.3, 0.1, 0.3 },     // a quiet mod band: follower below 0.25, partial gain
        { 5.0f, 0.0f, 5.0, 0.495, 0.505 },  // half knob, half envelope
        { 5.0f, 10.0f, 5.0, 0.99, 1.01 },
        { 5.0f, 10.0f, 0.0, 0.495, 0.505 },
    };

    for (const auto& c : cases)
    {
        soloBand ("spcD", band, c.knob);
        set ("spcD.response", c.response);
        set ("spcD.q", 5.0f);
        Rig::Source mod;

        if (c.modAmplitude > 0.0)
        {
            const auto amplitude = c.modAmplitude;
            mod = [=] (long long t) { return (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * centre * (double) t / kRate)); };
        }

        const auto m = measure ("spcD", band, centre, mod);
        EXPECT_GE (m.gain, c.minGain) << "response " << c.response << " knob " << c.knob << " mod " << c.modAmplitude;
        EXPECT_LE (m.gain, c.maxGain) << "response " << c.response << " knob " << c.knob << " mod " << c.modAmplitude;
    }

    // A follower past 0.25 gives full gain and no more: band 10 alone carries
    // 0.2 × 0.1 V, metered at 3 × 0.02, whether the mod band is loud or huge.
    // (The whole output grows with a huge mod signal, since it also opens the
    // neighbouring bands, whose skirts pass some of the input.)
    for (double modAmplitude : { 5.0, 500.0 })
    {
        soloBand ("spcD", band, 0.0f);
        set ("spcD.response", 10.0f);
        set ("spcD.q", 5.0f);
        const auto m = measure ("spcD", band, centre, [=] (long long t) {
            return (float) (modAmplitude * std::sin (2.0 * juce::MathConstants<double>::pi * centre * (double) t / kRate));
        });
        EXPECT_NEAR (m.meter, 0.06f, 0.0015f) << "mod " << modAmplitude;
    }

    // A vocoder: the mod input's band 10 opens band 10 only, even with every knob up.
    for (int j = 1; j <= 16; ++j)
        set ("spcD.b" + juce::String (j), 10.0f);

    set ("spcD.response", 10.0f);
    Spectra spectra (params(), "spcD");
    Rig rig (spectra, kRate);
    rig.sources[0] = rig.sine (centre, 0.1);
    rig.sources[1] = rig.sine (centre, 5.0);
    rig.run (kSettle);
    rig.run (256);
    EXPECT_GT (spectra.bandMeters[band - 1].load(), 0.05f);
    EXPECT_LT (spectra.bandMeters[0].load(), 0.01f);
    EXPECT_LT (spectra.bandMeters[15].load(), 0.01f);
}

// The envelope followers attack with 8 ms and release with 120 ms: timed on a
// band whose gain follows its mod band at Response 10 (below full gain, so
// the band output is proportional to the follower).
TEST_F (SpectraTest, FollowersRiseQuicklyAndFallSlowly)
{
    constexpr int band = 10;
    constexpr int block = 64;
    const double centre = Spectra::kBandCentres[band - 1];
    soloBand ("spcG", band, 0.0f);
    set ("spcG.response", 10.0f);

    Spectra spectra (params(), "spcG");
    Rig rig (spectra, kRate, block);
    bool modOn = false;
    const auto modSine = rig.sine (centre, 0.3);
    rig.sources[0] = rig.sine (centre, 0.1);
    rig.sources[1] = [&] (long long t) { return modOn ? modSine (t) : 0.0f; };

    rig.run (kSettle);
    EXPECT_EQ (spectra.bandMeters[band - 1].load(), 0.0f);  // no envelope: the band is shut

    auto meters = [&] (int blocks)
    {
        std::vector<float> m;

        for (int i = 0; i < blocks; ++i)
        {
            rig.run (block);
            m.push_back (spectra.bandMeters[band - 1].load());
        }

        return m;
    };

    // Samples until the meter first crosses `level` (upwards or downwards).
    auto crossing = [] (const std::vector<float>& m, float level, bool rising)
    {
        for (size_t i = 0; i < m.size(); ++i)
            if (rising ? m[i] >= level : m[i] <= level)
                return (int) (i + 1) * block;

        return -1;
    };

    modOn = true;
    const auto rise = meters (kSettle / block);
    const auto steady = rise.back();
    ASSERT_GT (steady, 0.005f);
    ASSERT_LT (steady, 0.06f * 0.9f);  // partial gain: the follower stays below 0.25

    const auto riseTime = crossing (rise, (1.0f - std::exp (-1.0f)) * steady, true);
    EXPECT_GE (riseTime, 128);
    EXPECT_LE (riseTime, 2400);

    modOn = false;
    const auto fall = meters (kWindow / block);
    const auto fallTime = crossing (fall, std::exp (-1.0f) * steady, false);
    EXPECT_GE (fallTime, 5760 - 700);
    EXPECT_LE (fallTime, 5760 + 700);
}

TEST_F (SpectraTest, SilenceShortcutGivesExactZerosOnlyOnceDecayed)
{
    Spectra spectra (params(), "spcE");
    Rig rig (spectra, kRate);

    // Inputs below 1e-6 V into a resting bank: exact zeros, meters 0.
    rig.sources[0] = rig.sine (1000.0, 0.9e-6);
    rig.sources[1] = rig.sine (500.0, 0.9e-6);
    auto out = rig.run (2048);

    for (const auto& o : out)
        EXPECT_TRUE (allZero (o));

    // Just above the threshold the bank runs.
    rig.sources[0] = rig.sine (1000.0, 1.0e-4);
    out = rig.run (2048);
    EXPECT_FALSE (allZero (out[2]));

    // A sound, then silence: the first silent blocks still carry the ringing tail ...
    bool sounding = true;
    rig.sources[0] = [&] (long long t) { return sounding ? (float) std::sin ((double) t * 0.05) * 3.0f : 0.0f; };
    rig.sources[1] = [&] (long long t) { return sounding ? (float) std::sin ((double) t * 0.02) * 3.0f : 0.0f; };
    rig.run (9600);
    sounding = false;
    out = rig.run (256);
    EXPECT_GT (peakOf (out[2]), 1.0e-3f);

    // ... and once it has died away the outputs are exact zeros with every meter at 0.
    out = rig.run (5 * 48000);

    for (const auto& o : out)
        EXPECT_TRUE (allZero (o, o.size() - 256));

    for (const auto& meter : spectra.bandMeters)
        EXPECT_EQ (meter.load(), 0.0f);

    // prepare clears a ringing bank at once.
    sounding = true;
    rig.run (9600);
    sounding = false;
    spectra.prepare (kRate, 256);
    out = rig.run (256);

    for (const auto& o : out)
        EXPECT_TRUE (allZero (o));
}

TEST_F (SpectraTest, ExtremeInputsAndSettingsStayFinite)
{
    const double rates[] = { 8000.0, 48000.0, 192000.0 };

    for (auto rate : rates)
    {
        for (int corner = 0; corner < 32; ++corner)
        {
            for (int j = 1; j <= 16; ++j)
                set ("spcF.b" + juce::String (j), (corner & 1) ? 10.0f : 0.0f);

            set ("spcF.q", (corner & 2) ? 10.0f : 0.0f);
            set ("spcF.response", (corner & 4) ? 10.0f : 0.0f);
            set ("spcF.tilt", (corner & 8) ? 10.0f : 0.0f);
            set ("spcF.level", (corner & 16) ? 10.0f : 0.0f);

            Spectra spectra (params(), "spcF");
            Rig rig (spectra, rate, 128);
            rig.sources[0] = [] (long long t) { return (t / 37) % 2 ? 1.0e6f : -1.0e6f; };
            rig.sources[1] = [] (long long t) { return (float) std::sin ((double) t * 0.7) * 1.0e6f; };
            rig.sources[2] = [] (long long t) { return (float) ((t / 101) % 3) * 1.0e6f - 1.0e6f; };
            const auto out = rig.run (40 * 128);

            for (size_t o = 0; o < 3; ++o)
            {
                EXPECT_TRUE (allFinite (out[o])) << "rate " << rate << " corner " << corner << " output " << o;
                EXPECT_LE (peakOf (out[o]), 5.0f);
            }

            for (const auto& meter : spectra.bandMeters)
            {
                const auto v = meter.load();
                EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << "rate " << rate << " corner " << corner;
            }
        }
    }
}

} // namespace
