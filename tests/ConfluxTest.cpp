#include "engine/TaviroProcessor.h"
#include "modules/Conflux.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using taviro::Conflux;
using taviro::Port;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr float kPi = 3.14159265358979f;

using Outputs = std::vector<Signal>;

/** 1 kHz sine of amplitude 1: 48 samples a cycle, so 4800 samples hold whole cycles. */
float sine (int t)
{
    return (float) std::sin (2.0 * M_PI * 1000.0 * t / kRate);
}

/** Signed gain of y against a sine x = sine (t) over [from, to): Σxy / Σx². */
double sineGain (const std::vector<float>& y, int from, int to)
{
    double xy = 0.0, xx = 0.0;
    for (int t = from; t < to; ++t)
    {
        const auto x = (double) sine (t);
        xy += x * y[(size_t) t];
        xx += x * x;
    }
    return xy / xx;
}

class ConfluxTest : public taviro::test::SharedProcessorTest
{
protected:
    static std::unique_ptr<Conflux> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<Conflux> (key, kRate, blockSize);
    }

    /** Left and right gains of a 1 kHz sine fed into channel j (1 … 6) alone. */
    static std::pair<double, double> channelGains (const juce::String& key, int j, const InputFn& extra = {})
    {
        auto m = make (key);
        const auto outs = render (*m, 4800, [&] (int port, int t) {
            if (port == j - 1)
                return sine (t);
            return extra ? extra (port, t) : 0.0f;
        });
        return { sineGain (outs[Conflux::outL], 0, 4800), sineGain (outs[Conflux::outR], 0, 4800) };
    }

    static juce::String ch (const juce::String& key, int j, const char* suffix) { return key + juce::String (j) + suffix; }
};
} // namespace

TEST_F (ConfluxTest, PortsInOrder)
{
    const auto m = make ("mixA");
    EXPECT_EQ (m->name, "mixA");

    expectPorts (*m,
                 {
                     { "in1", Port::audio }, { "in2", Port::audio }, { "in3", Port::audio }, { "in4", Port::audio },
                     { "in5", Port::audio }, { "in6", Port::audio }, { "panCv1", Port::control },
                     { "panCv2", Port::control },
                 },
                 { { "outL", Port::audio }, { "outR", Port::audio }, { "env", Port::control } });
}

TEST_F (ConfluxTest, PoolHoldsTwentyFourMixersBeforeTheRouters)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<Conflux> (*processor, letteredKeys ("mix", 24), first));

    EXPECT_LT (processor->indexForKey ("souX"), first);
    EXPECT_LT (first + 23, processor->indexForKey ("rtrA"));
}

TEST_F (ConfluxTest, DefaultsSendEachChannelEquallyToBothSides)
{
    // Level 6 → 0.6, centre pan → cos π/4 = sin π/4, master 7 → 0.7.
    const auto expected = 0.6 * std::sqrt (0.5) * 0.7;

    for (int j = 1; j <= 6; ++j)
    {
        const auto [left, right] = channelGains ("mixB", j);
        EXPECT_NEAR (left, expected, 1.0e-5) << "channel " << j;
        EXPECT_NEAR (right, expected, 1.0e-5) << "channel " << j;
    }
}

TEST_F (ConfluxTest, PanKnobFollowsTheEqualPowerLaw)
{
    const float pans[] = { -1.0f, -0.5f, 0.0f, 0.3f, 1.0f };

    for (int j = 1; j <= 6; ++j)
    {
        for (auto pan : pans)
        {
            set (ch ("mixC", j, ".pan"), pan);
            const auto [left, right] = channelGains ("mixC", j);
            const auto angle = (pan + 1.0) * M_PI / 4.0;

            EXPECT_NEAR (left, 0.42 * std::cos (angle), 1.0e-5) << "channel " << j << " pan " << pan;
            EXPECT_NEAR (right, 0.42 * std::sin (angle), 1.0e-5) << "channel " << j << " pan " << pan;
            // Equal power: the summed power of both sides does not depend on the pan.
            EXPECT_NEAR (left * left + right * right, 0.42 * 0.42, 1.0e-5) << "channel " << j << " pan " << pan;
        }
        set (ch ("mixC", j, ".pan"), 0.0f);
    }
}

TEST_F (ConfluxTest, PanInputsMoveChannelsOneAndTwoOnly)
{
    const struct
    {
        int channel;    // channel carrying the sine
        float pan;      // its pan knob
        int cvPort;     // pan input receiving the voltage
        float volts;
        double angle;   // resulting pan angle, 0 = left, π/2 = right
    } cases[] = {
        { 1, 0.0f, Conflux::panCv1, 5.0f, kPi / 2 },        // +5 V moves a centred channel fully right
        { 1, 0.0f, Conflux::panCv1, -5.0f, 0.0 },
        { 1, 0.0f, Conflux::panCv1, 50.0f, kPi / 2 },       // beyond +1: held at the right
        { 1, 0.0f, Conflux::panCv1, -1.0e6f, 0.0 },         // below −1: fully left
        { 1, 0.0f, Conflux::panCv1, 2.5f, 3 * kPi / 8 },    // p = 0.5
        { 2, -1.0f, Conflux::panCv2, 5.0f, kPi / 4 },       // knob left plus +5 V: centre
        { 2, 0.5f, Conflux::panCv2, -7.5f, 0.0 },           // p = −1
        { 2, 0.0f, Conflux::panCv1, 5.0f, kPi / 4 },        // pan 1's input leaves channel 2 alone
        { 1, 0.0f, Conflux::panCv2, -5.0f, kPi / 4 },       // and pan 2's leaves channel 1 alone
        { 3, 0.0f, Conflux::panCv1, 5.0f, kPi / 4 },
        { 6, 0.0f, Conflux::panCv2, -5.0f, kPi / 4 },
    };

    for (const auto& c : cases)
    {
        set (ch ("mixD", c.channel, ".pan"), c.pan);
        const auto [left, right] = channelGains ("mixD", c.channel, [&] (int port, int) { return port == c.cvPort ? c.volts : 0.0f; });
        EXPECT_NEAR (left, 0.42 * std::cos (c.angle), 1.0e-5) << "channel " << c.channel << " cv " << c.volts;
        EXPECT_NEAR (right, 0.42 * std::sin (c.angle), 1.0e-5) << "channel " << c.channel << " cv " << c.volts;
        set (ch ("mixD", c.channel, ".pan"), 0.0f);
    }
}

TEST_F (ConfluxTest, PanInputIsFollowedPerSample)
{
    // 1 V into channel 1 while its pan input flips between −5 V and +5 V on
    // every sample: the output must jump between the sides sample by sample.
    auto m = make ("mixE");
    const auto outs = render (*m, 600, [] (int port, int t) {
        if (port == 0)
            return 1.0f;
        return port == Conflux::panCv1 ? (t % 2 == 0 ? -5.0f : 5.0f) : 0.0f;
    });

    for (int t = 0; t < 600; ++t)
    {
        const auto leftSide = t % 2 == 0;
        ASSERT_NEAR (outs[Conflux::outL][(size_t) t], leftSide ? 0.42f : 0.0f, 1.0e-6f) << t;
        ASSERT_NEAR (outs[Conflux::outR][(size_t) t], leftSide ? 0.0f : 0.42f, 1.0e-6f) << t;
    }
}

TEST_F (ConfluxTest, PreampGainRaisesChannelOneOnly)
{
    const struct { float gain; double factor; } cases[] = { { 0.0f, 1.0 }, { 1.0f, 1.9 }, { 5.0f, 5.5 }, { 10.0f, 10.0 } };
    const auto base = 0.6 * std::sqrt (0.5) * 0.7;

    for (const auto& c : cases)
    {
        set ("mixF.gain", c.gain);

        for (int j = 1; j <= 6; ++j)
        {
            const auto [left, right] = channelGains ("mixF", j);
            const auto expected = base * (j == 1 ? c.factor : 1.0);
            EXPECT_NEAR (left, expected, 1.0e-5 * expected) << "gain " << c.gain << " channel " << j;
            EXPECT_NEAR (right, expected, 1.0e-5 * expected) << "gain " << c.gain << " channel " << j;
        }
    }
}

TEST_F (ConfluxTest, LevelAndMasterAreLinear)
{
    const float levels[] = { 0.0f, 2.5f, 10.0f };
    const float masters[] = { 0.0f, 3.0f, 10.0f };

    for (auto level : levels)
    {
        for (auto master : masters)
        {
            set ("mixG4.level", level);
            set ("mixG.master", master);
            const auto [left, right] = channelGains ("mixG", 4);
            const auto expected = 0.1 * level * std::sqrt (0.5) * 0.1 * master;
            EXPECT_NEAR (left, expected, 1.0e-6) << "level " << level << " master " << master;
            EXPECT_NEAR (right, expected, 1.0e-6) << "level " << level << " master " << master;
        }
    }
}

TEST_F (ConfluxTest, SumsChannelsWithoutClipping)
{
    // Six ±5 V sines at full level, channel 1 through the full preamp, the
    // master fully up: the mix reaches (10 + 5) × 5 × √½ ≈ 53 V and stays a sine.
    for (int j = 1; j <= 6; ++j)
        set (ch ("mixH", j, ".level"), 10.0f);
    set ("mixH.gain", 10.0f);
    set ("mixH.master", 10.0f);

    auto m = make ("mixH");
    const auto outs = render (*m, 4800, [] (int port, int t) { return port < 6 ? 5.0f * sine (t) : 0.0f; });
    const auto expected = 15.0 * 5.0 * std::sqrt (0.5);

    for (int o : { Conflux::outL, Conflux::outR })
    {
        EXPECT_NEAR (sineGain (outs[(size_t) o], 0, 4800), expected, 1.0e-4 * expected);
        float peak = 0.0f;
        for (auto v : outs[(size_t) o])
            peak = std::max (peak, std::abs (v));
        EXPECT_NEAR (peak, expected, 1.0e-3 * expected);
    }

    // A megavolt passes unharmed as well.
    const auto big = render (*m, kBlock, [] (int port, int) { return port == 2 ? -1.0e6f : 0.0f; });
    EXPECT_NEAR (big[Conflux::outL].back(), -1.0e6 * std::sqrt (0.5), 1.0);
}

TEST_F (ConfluxTest, EnvelopeFollowsTheMixWithTwentyMillisecondTimeConstant)
{
    // 1 V into channel 3 panned hard left: left 0.42 V, right 0, so the
    // follower settles at (0.42 + 0) / 2 and the output at twice that.
    set ("mixI3.pan", -1.0f);
    auto m = make ("mixI");
    Outputs outs;
    render (*m, 9600, [] (int port, int) { return port == 2 ? 1.0f : 0.0f; }, outs);
    render (*m, 9600, {}, outs, 9600);
    const auto& env = outs[Conflux::env];

    EXPECT_NEAR (env[9599], 0.42f, 1.0e-4f);

    // 20 ms is 960 samples: 1 − 1/e of the way after the step, 1/e left after the release.
    int rise = 0, fall = 0;
    while (env[(size_t) rise] < 0.42f * (1.0f - (float) std::exp (-1.0)))
        ++rise;
    while (env[(size_t) (9600 + fall)] > 0.42f * (float) std::exp (-1.0))
        ++fall;
    EXPECT_NEAR (rise, 960, 2);
    EXPECT_NEAR (fall, 960, 2);
    EXPECT_NEAR (env[9600 + 1919], 0.42f * std::exp (-2.0f), 1.0e-4f);

    // A centred sine: the follower averages |L| and |R|, each 0.297 × 2/π on average.
    auto s = make ("mixJ");
    const auto sineOuts = render (*s, 48000, [] (int port, int t) { return port == 2 ? sine (t) : 0.0f; });
    double mean = 0.0;
    for (int t = 43200; t < 48000; ++t)
        mean += sineOuts[Conflux::env][(size_t) t];
    mean /= 4800.0;
    EXPECT_NEAR (mean, 2.0 * 0.6 * std::sqrt (0.5) * 0.7 * 2.0 / M_PI, 1.0e-3);
}

TEST_F (ConfluxTest, EnvelopeStaysBetweenZeroAndTenVolts)
{
    // Negative signals count by their size; a huge mix holds the output at 10 V.
    const struct { float volts; float settled; } cases[] = { { -2.0f, 2.0f * 1.68f * (float) std::sqrt (0.5) }, { 100.0f, 10.0f }, { -1.0e6f, 10.0f } };

    for (const auto& c : cases)
    {
        auto m = make ("mixK");
        const auto outs = render (*m, 20000, [&] (int port, int) { return port == 0 || port == 1 ? c.volts : 0.0f; });

        for (auto v : outs[Conflux::env])
        {
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 10.0f);
        }
        // A float one-pole stalls a few ulps short of its target: allow 1e-4 of it.
        EXPECT_NEAR (outs[Conflux::env].back(), c.settled, 1.0e-4f * c.settled) << c.volts;
    }
}

TEST_F (ConfluxTest, IndicatorsShowChannelAndOutputPeaks)
{
    set ("mixL.gain", 5.0f);    // channel 1 × 5.5
    set ("mixL5.pan", 1.0f);    // channel 5 hard right
    auto m = make ("mixL");

    // One-sample spikes at different times, so each indicator holds one
    // channel's block peak and the output peaks do not overlap.
    const float spikes[] = { 1.0f, -2.0f, 0.0f, 0.5f, 6.0f, 0.0f };
    render (*m, kBlock, [&] (int port, int t) { return port < 6 && t == 100 + port ? spikes[port] : 0.0f; });

    const float expected[] = { 0.22f * 0.6f * 5.5f, 0.22f * 1.2f, 0.0f, 0.22f * 0.3f, 0.22f * 3.6f, 0.0f };
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR (m->indicators[j].load(), expected[j], 1.0e-6f) << "channel " << j + 1;

    // Left: channel 1's spike is the largest; right: channel 5's, hard right.
    const auto leftPeak = 0.6f * 5.5f * (float) std::sqrt (0.5) * 0.7f;
    const auto rightPeak = 3.6f * 0.7f;
    EXPECT_NEAR (m->indicators[6].load(), 0.22f * leftPeak, 1.0e-6f);
    EXPECT_NEAR (m->indicators[7].load(), 0.22f * rightPeak, 1.0e-6f);

    // A loud block caps at 1, an empty block reads 0 everywhere.
    render (*m, kBlock, [] (int port, int) { return port < 6 ? 50.0f : 0.0f; });
    for (auto& indicator : m->indicators)
        EXPECT_EQ (indicator.load(), 1.0f);
    m->process (0);
    for (auto& indicator : m->indicators)
        EXPECT_EQ (indicator.load(), 0.0f);
}

TEST_F (ConfluxTest, PrepareRestartsTheEnvelope)
{
    auto m = make ("mixM");
    const auto loud = render (*m, 4800, [] (int port, int) { return port == 0 ? 5.0f : 0.0f; });
    ASSERT_GT (loud[Conflux::env].back(), 1.0f);

    m->prepare (kRate, kBlock);
    const auto silent = render (*m, 1);
    EXPECT_EQ (silent[Conflux::env][0], 0.0f);
}

TEST_F (ConfluxTest, StaysFiniteUnderExtremes)
{
    const std::vector<float> extremes { 1.0e6f, -1.0e6f, 0.0f, 5.0f, -3.0f, 1.0e-30f, -1.0e-38f };

    // Every combination of levels, pans, preamp and master at their range ends.
    for (int corner = 0; corner < 16; ++corner)
    {
        for (int j = 1; j <= 6; ++j)
        {
            set (ch ("mixN", j, ".level"), (corner & 1) ? 10.0f : 0.0f);
            set (ch ("mixN", j, ".pan"), (corner & 2) ? 1.0f : -1.0f);
        }
        set ("mixN.gain", (corner & 4) ? 10.0f : 0.0f);
        set ("mixN.master", (corner & 8) ? 10.0f : 0.0f);

        for (int blockSize : { 1, 256 })
        {
            auto m = make ("mixN", blockSize);
            const auto outs = render (*m, 4000, steppingThrough (extremes, 3));

            for (size_t o = 0; o < outs.size(); ++o)
                for (auto v : outs[o])
                    ASSERT_TRUE (std::isfinite (v)) << "corner " << corner << " output " << o;

            for (auto v : outs[Conflux::env])
                ASSERT_TRUE (v >= 0.0f && v <= 10.0f) << "corner " << corner;

            for (auto& indicator : m->indicators)
                ASSERT_TRUE (indicator.load() >= 0.0f && indicator.load() <= 1.0f) << "corner " << corner;
        }
    }
}
