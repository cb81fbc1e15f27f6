/*
 * Tests a four-channel spatial router that places each audio input at a point in a square of four
 * speakers and divides it among them. Each test writes per-channel settings through setChannel,
 * builds a fresh module with make, and drives it with render using a function of port index and
 * sample time. The checks read the four speaker outputs and the module's atomic xPositions,
 * yPositions and indicators. Together they cover where a channel sits, how inverse-square distance
 * shares its power, how its orbit turns, and what silence, prepare and extreme input do.
 */
#include "engine/TaviroProcessor.h"
#include "modules/VectorField.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using taviro::Port;
using taviro::VectorField;
using namespace taviro::test;

namespace
{
// Every module here runs at this rate, and crossingFrequency and the orbit tests convert between
// samples and seconds with it.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Outputs = std::vector<Signal>;

// Maps a 1-based channel to its port index: PortsInOrder confirms inputs at 0–3, X controls at 4–7
// and Y controls at 8–11, so in (4) is 3 and ycv (4) is 11.
constexpr int in (int channel) { return VectorField::in1 + channel - 1; }
constexpr int xcv (int channel) { return VectorField::xcv1 + channel - 1; }
constexpr int ycv (int channel) { return VectorField::ycv1 + channel - 1; }

/** Speaker corners in output order. */
constexpr double kCornerX[4] = { -1.0, 1.0, -1.0, 1.0 };
// x is −1 on the left and +1 on the right, and y is +1 at the front and −1 at the rear, indexed
// like the module's outputs.
constexpr double kCornerY[4] = { 1.0, 1.0, -1.0, -1.0 };

/** Frequency of the upward zero crossings of y over [from, end), interpolated. */
double crossingFrequency (const std::vector<float>& y, size_t from = 0)
{
    // Both stay at −1 unless at least two crossings are found, and the return line reads them only
    // in that case.
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (size_t i = from + 1; i < y.size(); ++i)
    {
        // Only a negative-to-non-negative step counts, so each cycle adds at most one crossing.
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
        {
            // Linear interpolation of where the segment meets zero: y[i−1] = −0.25 and y[i] = 0.75
            // give t = (i − 1) + 0.25.
            const auto t = (double) (i - 1) + (0.0 - y[i - 1]) / (double) (y[i] - y[i - 1]);
            if (crossings == 0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    // Crossings minus one whole periods span last − first samples: five crossings 96000 samples
    // apart give 4 × 48000 / 96000 = 2 Hz. Fewer than two crossings give 0.
    return crossings < 2 ? 0.0 : (crossings - 1) * kRate / (last - first);
}

class VectorFieldTest : public taviro::test::SharedProcessorTest
{
protected:
    // Builds keys such as "rtrB" + 2 + ".radius" = "rtrB2.radius", the form that raw reads back in
    // OrbitKeepsItsPaceAtSlowRates.
    void setChannel (const juce::String& key, int j, const char* suffix, float value) { set (key + juce::String (j) + suffix, value); }

    static std::unique_ptr<VectorField> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<VectorField> (key, kRate, blockSize);
    }

    /** Gains of channel j's four speakers, read as output / input with 1 V
        on that input (and `extra` on the others) after one block. */
    static std::array<double, 4> speakerGains (VectorField& m, int j, const InputFn& extra = {})
    {
        // render returns one signal per output, and the lambda gets the port index and the sample
        // time.
        const auto outs = render (m, kBlock, [&] (int port, int t) {
            if (port == in (j))
                return 1.0f;
            // Ports from xcv1 up are the controls, and the other audio inputs stay at zero, so
            // only channel j reaches the speakers.
            return extra && port >= VectorField::xcv1 ? extra (port, t) : 0.0f;
        });

        std::array<double, 4> gains {};
        for (size_t s = 0; s < 4; ++s)
            gains[s] = outs[s].back();
        return gains;
    }
};
} // namespace

TEST_F (VectorFieldTest, PortsInOrder)
{
    const auto m = make ("rtrA");
    EXPECT_EQ (m->name, "rtrA");

    // Four channels of three ports each: audio in, X control and Y control.
    ASSERT_EQ (m->inputs.size(), 12u);
    for (int j = 1; j <= 4; ++j)
    {
        const std::pair<int, juce::String> ins[] = { { in (j), "in" }, { xcv (j), "xcv" }, { ycv (j), "ycv" } };
        for (const auto& [port, stem] : ins)
        {
            EXPECT_EQ (m->inputs[(size_t) port].name, stem + juce::String (j));
            EXPECT_EQ (m->inputs[(size_t) port].kind, stem == "in" ? Port::audio : Port::control) << port;
        }
    }
    EXPECT_EQ (in (4), 3);
    EXPECT_EQ (xcv (1), 4);
    EXPECT_EQ (ycv (4), 11);

    const char* outs[] = { "frontL", "frontR", "rearL", "rearR" };
    ASSERT_EQ (m->outputs.size(), std::size (outs));
    for (size_t o = 0; o < std::size (outs); ++o)
    {
        EXPECT_EQ (m->outputs[o].name, outs[o]);
        EXPECT_EQ (m->outputs[o].kind, Port::audio);
    }
}

TEST_F (VectorFieldTest, PoolHoldsTwelveRoutersAfterTheMixers)
{
    int first = -1;
    // Expects twelve routers with lettered keys in one contiguous run of the pool, and returns the
    // index of the first in first.
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<VectorField> (*processor, letteredKeys ("rtr", 12), first));

    EXPECT_EQ (processor->indexForKey ("rtrM"), -1);
    // The run starts directly after the mixer keyed mixX, and out comes after its last member at
    // first + 11.
    EXPECT_EQ (processor->indexForKey ("mixX") + 1, first);
    EXPECT_GT (processor->indexForKey ("out"), first + 11);
}

TEST_F (VectorFieldTest, RadiusZeroSendsHalfToEverySpeaker)
{
    for (int j = 1; j <= 4; ++j)
    {
        for (float rate : { 0.0f, 3.0f })
        {
            setChannel ("rtrB", j, ".radius", 0.0f);
            setChannel ("rtrB", j, ".rate", rate);
            auto m = make ("rtrB");
            const auto outs = render (*m, 4800, [&] (int port, int t) { return port == in (j) ? std::sin (0.1f * (float) t) : 0.0f; });

            // Level 7: each speaker carries 0.5 × 0.7 of the input, at every sample.
            for (size_t s = 0; s < 4; ++s)
                for (int t = 0; t < 4800; t += 7)
                    ASSERT_NEAR (outs[s][(size_t) t], 0.35f * std::sin (0.1f * (float) t), 1.0e-5f) << "channel " << j << " speaker " << s;

            EXPECT_NEAR (m->xPositions[j - 1].load(), 0.0f, 1.0e-6f);
            EXPECT_NEAR (m->yPositions[j - 1].load(), 0.0f, 1.0e-6f);
        }
    }
}

TEST_F (VectorFieldTest, DefaultAnglesPlaceChannelsOnTheFourSides)
{
    // Radius 7 and angles 0, 2.5, 5, 7.5 tenths of a turn: right, front, left, rear.
    const struct { double x, y; int loud[2]; } cases[] = {
        { 0.7, 0.0, { VectorField::frontR, VectorField::rearR } },
        { 0.0, 0.7, { VectorField::frontL, VectorField::frontR } },
        { -0.7, 0.0, { VectorField::frontL, VectorField::rearL } },
        { 0.0, -0.7, { VectorField::rearL, VectorField::rearR } },
    };

    for (int j = 1; j <= 4; ++j)
    {
        // cases[j − 1] holds channel j's expected point and the two speakers on its side.
        const auto& c = cases[j - 1];
        auto m = make ("rtrC");
        const auto g = speakerGains (*m, j);

        EXPECT_NEAR (m->xPositions[j - 1].load(), c.x, 1.0e-6) << "channel " << j;
        EXPECT_NEAR (m->yPositions[j - 1].load(), c.y, 1.0e-6) << "channel " << j;

        // Near pair: distance² 0.3² + 1 = 1.09; far pair: 1.7² + 1 = 3.89.
        // Inverse-square gains 1 / (d² + 0.35), normalised to constant power.
        const auto near = 1.0 / 1.44, far = 1.0 / 4.24;
        // Scales the inverse-square weights so their squares sum to 0.7² = 0.49, the default
        // level's power checked below.
        const auto norm = 0.7 / std::sqrt (2.0 * near * near + 2.0 * far * far);

        double power = 0.0;
        for (int s = 0; s < 4; ++s)
        {
            // The two speakers on the channel's side get the near weight and the other two get the
            // far weight.
            const auto isLoud = s == c.loud[0] || s == c.loud[1];
            EXPECT_NEAR (g[(size_t) s], (isLoud ? near : far) * norm, 1.0e-6) << "channel " << j << " speaker " << s;
            power += g[(size_t) s] * g[(size_t) s];
        }
        EXPECT_NEAR (power, 0.49, 1.0e-6) << "channel " << j;
    }
}

TEST_F (VectorFieldTest, GainsFallWithSquaredDistanceAtConstantPower)
{
    // Radius 0 for channel 2; the X and Y inputs alone place it, 0.1 per volt,
    // held inside the square.
    setChannel ("rtrD", 2, ".radius", 0.0f);
    // Level 10 is a gain of 1, so the four squared gains should sum to exactly 1.
    setChannel ("rtrD", 2, ".level", 10.0f);

    // Each volt moves the point 0.1, clamped to ±1 on each axis: 25 V gives 1.0 and −1e6 V gives
    // −1.0.
    const struct { float xv, yv; double x, y; } cases[] = {
        { 10.0f, 10.0f, 1.0, 1.0 },         // on the front-right speaker
        { -4.0f, 2.0f, -0.4, 0.2 },
        { 3.0f, -9.0f, 0.3, -0.9 },
        { 25.0f, -1.0e6f, 1.0, -1.0 },      // far outside: held at the rear-right corner
        { -1.0e6f, 0.0f, -1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto m = make ("rtrD");
        const auto g = speakerGains (*m, 2, [&] (int port, int) { return port == xcv (2) ? c.xv : (port == ycv (2) ? c.yv : 0.0f); });

        EXPECT_NEAR (m->xPositions[1].load(), c.x, 1.0e-6) << c.xv;
        EXPECT_NEAR (m->yPositions[1].load(), c.y, 1.0e-6) << c.yv;

        double power = 0.0;
        for (int s = 0; s < 4; ++s)
        {
            power += g[(size_t) s] * g[(size_t) s];

            // Every pair of speakers: gain ratio = inverse ratio of (d² + 0.35).
            for (int t = 0; t < 4; ++t)
            {
                // Squared distances from the point to speakers s and t. At (1, 1) the front-right
                // distance is 0 and the rear-left is 8.
                const auto d2s = std::pow (c.x - kCornerX[s], 2) + std::pow (c.y - kCornerY[s], 2);
                const auto d2t = std::pow (c.x - kCornerX[t], 2) + std::pow (c.y - kCornerY[t], 2);
                // At (1, 1) this makes the front-right gain 8.35 / 0.35 ≈ 23.9 times the rear-left
                // gain. The 0.35 keeps a weight finite at distance zero.
                EXPECT_NEAR (g[(size_t) s] / g[(size_t) t], (d2t + 0.35) / (d2s + 0.35), 1.0e-5) << c.xv << ", " << c.yv;
            }
        }
        EXPECT_NEAR (power, 1.0, 1.0e-5) << c.xv << ", " << c.yv;
    }
}

TEST_F (VectorFieldTest, OrbitTurnsAtItsRateInEitherDirection)
{
    const float rates[] = { 0.5f, 2.0f, 10.0f };

    for (auto rate : rates)
    {
        for (bool reverse : { false, true })
        {
            setChannel ("rtrE", 1, ".rate", rate);
            // dir 1 selects the reverse direction and dir 0 the forward one.
            setChannel ("rtrE", 1, ".dir", reverse ? 1.0f : 0.0f);
            auto m = make ("rtrE");
            // Four turns in samples: rate 0.5 gives 48000 × 4 / 0.5 = 384000.
            const auto total = (int) (kRate * 4.0 / rate);  // four turns
            const auto outs = render (*m, total, [] (int port, int) { return port == in (1) ? 1.0f : 0.0f; });

            // Right minus left and front minus rear follow the orbit's cosine and sine.
            std::vector<float> sideways ((size_t) total), forwards ((size_t) total);
            for (size_t t = 0; t < (size_t) total; ++t)
            {
                // Right minus left follows the point's x and front minus rear follows its y, so
                // each crosses zero upwards once per turn.
                sideways[t] = outs[VectorField::frontR][t] + outs[VectorField::rearR][t] - outs[VectorField::frontL][t] - outs[VectorField::rearL][t];
                forwards[t] = outs[VectorField::frontL][t] + outs[VectorField::frontR][t] - outs[VectorField::rearL][t] - outs[VectorField::rearR][t];
            }

            EXPECT_NEAR (crossingFrequency (sideways), rate, 2.0e-4 * rate) << "rate " << rate;
            EXPECT_NEAR (crossingFrequency (forwards), rate, 2.0e-4 * rate) << "rate " << rate;

            // Starting on the right, a forward orbit turns towards the front first.
            const auto eighth = (size_t) (kRate / (8.0 * rate));
            // An eighth of a turn is 45°, which is 3000 samples at rate 2. There x = 0.7 cos 45°
            // is positive in either direction, so only the sign of y shows the direction.
            EXPECT_GT (sideways[eighth], 0.0f);
            if (reverse)
                EXPECT_LT (forwards[eighth], 0.0f) << "rate " << rate;
            else
                EXPECT_GT (forwards[eighth], 0.0f) << "rate " << rate;
        }
    }

    // Rate 0 holds still.
    setChannel ("rtrE", 1, ".rate", 0.0f);
    // With rate 0, every output sample must equal the first for the whole half second.
    auto m = make ("rtrE");
    const auto outs = render (*m, 24000, [] (int port, int) { return port == in (1) ? 1.0f : 0.0f; });
    for (size_t s = 0; s < 4; ++s)
        for (auto v : outs[s])
            ASSERT_EQ (v, outs[s][0]);
}

TEST_F (VectorFieldTest, OrbitKeepsItsPaceAtSlowRates)
{
    // Channel 1 starts on the right (angle 0, radius 7) and after t seconds
    // has turned 2π × rate × t, the other way when reversed. The slowest
    // rates step the phase by far less than a float ulp of it per sample.
    const struct { float rate; double seconds; } cases[] = { { 1.0f, 0.25 }, { 0.05f, 5.0 }, { 0.01f, 25.0 }, { 0.001f, 10.0 } };

    for (const auto& c : cases)
    {
        for (bool reverse : { false, true })
        {
            setChannel ("rtrF", 1, ".rate", c.rate);
            setChannel ("rtrF", 1, ".dir", reverse ? 1.0f : 0.0f);
            // The expected angle uses the rate as stored in the settings, not the float literal.
            const auto rate = (double) raw ("rtrF1.rate");
            const auto samples = (int) (kRate * c.seconds);
            // Rate 1 for 0.25 s is 12000 samples and π / 2, so the expected point is (0, 0.7), or
            // (0, −0.7) when reversed.
            const auto turned = 2.0 * M_PI * rate * samples / kRate * (reverse ? -1.0 : 1.0);

            auto m = make ("rtrF", 4800);
            render (*m, samples, [] (int port, int) { return port == in (1) ? 1.0f : 0.0f; });
            // At 0.001 Hz the whole 10 s run turns only 2π × 0.001 × 10 ≈ 0.0628 rad, so the
            // position shows any lost phase steps.
            EXPECT_NEAR (m->xPositions[0].load(), 0.7 * std::cos (turned), 2.0e-4) << "rate " << c.rate << (reverse ? " reversed" : "");
            EXPECT_NEAR (m->yPositions[0].load(), 0.7 * std::sin (turned), 2.0e-4) << "rate " << c.rate << (reverse ? " reversed" : "");
        }
    }
}

TEST_F (VectorFieldTest, SilentChannelKeepsTurning)
{
    // One router hears nothing for 20 blocks and then 1 V; another hears
    // 1 V all along. Once both hear the input their outputs must agree.
    for (int j = 1; j <= 4; ++j)
        setChannel ("rtrG", j, ".rate", 0.37f * (float) j);
    setChannel ("rtrG", 3, ".dir", 1.0f);

    auto late = make ("rtrG");
    auto early = make ("rtrG");
    const auto start = 20 * kBlock;
    const auto lateInput = [&] (int port, int t) { return port < 4 && t >= start ? 1.0f : 0.0f; };
    const auto earlyInput = [] (int port, int) { return port < 4 ? 1.0f : 0.0f; };

    Outputs lateOuts, earlyOuts;
    // The second render below passes start as its time offset and continues these vectors. The
    // comparison from start to their end relies on this.
    render (*late, start, lateInput, lateOuts);
    render (*early, start, earlyInput, earlyOuts);

    for (size_t s = 0; s < 4; ++s)
        for (int t = 0; t < start; ++t)
            ASSERT_EQ (lateOuts[s][(size_t) t], 0.0f);

    for (int j = 0; j < 4; ++j)
    {
        // The orbits must match exactly: each advanced the same way through 20 blocks whether or
        // not its channel heard anything.
        EXPECT_EQ (late->xPositions[j].load(), early->xPositions[j].load()) << j;
        EXPECT_EQ (late->yPositions[j].load(), early->yPositions[j].load()) << j;
        EXPECT_EQ (late->indicators[j].load(), 0.0f);
    }

    render (*late, 4 * kBlock, lateInput, lateOuts, start);
    render (*early, 4 * kBlock, earlyInput, earlyOuts, start);

    // Once late hears input, both modules must give bit-identical output, so silence leaves no lag
    // in the phase.
    for (size_t s = 0; s < 4; ++s)
        for (size_t t = (size_t) start; t < lateOuts[s].size(); ++t)
            ASSERT_EQ (lateOuts[s][t], earlyOuts[s][t]) << "speaker " << s << " at " << t;
}

TEST_F (VectorFieldTest, LevelScalesAndIndicatorsShowThePeak)
{
    // Per case, 0.1 × level × volts gives 1.4, −3, 20 and 0. The table expects a quarter of the
    // magnitude capped at 1: 0.35, 0.75, 1 and 0.
    const struct { float level; float volts; float indicator; } cases[] = {
        { 7.0f, 2.0f, 0.35f }, { 10.0f, -3.0f, 0.75f }, { 2.0f, 100.0f, 1.0f }, { 0.0f, 5.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setChannel ("rtrH", 4, ".level", c.level);
        setChannel ("rtrH", 4, ".radius", 0.0f);
        auto m = make ("rtrH");
        const auto outs = render (*m, kBlock, [&] (int port, int t) { return port == in (4) && t == 50 ? c.volts : 0.0f; });

        EXPECT_NEAR (m->indicators[3].load(), c.indicator, 1.0e-6f) << c.level;
        // Radius 0 gives each speaker half of 0.1 × level × volts, so 0.5 × 1.4 = 0.7 in the first
        // case.
        for (size_t s = 0; s < 4; ++s)
            EXPECT_NEAR (outs[s][50], 0.5f * 0.1f * c.level * c.volts, 1.0e-4f) << c.level;
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ (m->indicators[j].load(), 0.0f);
    }

    setChannel ("rtrH", 4, ".level", 7.0f);
    auto m = make ("rtrH");
    render (*m, kBlock, [] (int port, int) { return port == in (4) ? 1.0f : 0.0f; });
    ASSERT_GT (m->indicators[3].load(), 0.0f);
    // A zero-length block must clear every indicator and set every position to 0, even though
    // channel 4 was showing signal.
    m->process (0);
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (m->indicators[j].load(), 0.0f);
        EXPECT_EQ (m->xPositions[j].load(), 0.0f);
        EXPECT_EQ (m->yPositions[j].load(), 0.0f);
    }
}

TEST_F (VectorFieldTest, PrepareRestartsTheOrbits)
{
    setChannel ("rtrI", 1, ".rate", 3.0f);
    auto m = make ("rtrI");
    const auto input = [] (int port, int) { return port == in (1) ? 1.0f : 0.0f; };
    const auto first = render (*m, 5000, input);
    // Preparing again at the same rate and block size must return all state to where make left it,
    // so the next 5000 samples repeat the first exactly.
    m->prepare (kRate, kBlock);
    const auto again = render (*m, 5000, input);

    for (size_t s = 0; s < 4; ++s)
        EXPECT_EQ (first[s], again[s]) << s;
}

TEST_F (VectorFieldTest, StaysFiniteUnderExtremes)
{
    // Huge, zero, moderate and tiny values, including −1e-38, which lies below the smallest normal
    // float.
    const std::vector<float> extremes { 1.0e6f, -1.0e6f, 0.0f, 5.0f, -3.0f, 1.0e-30f, -1.0e-38f };

    // Every combination of level, angle, radius, rate and direction at their range ends.
    for (int corner = 0; corner < 32; ++corner)
    {
        // Bit k of corner picks the low or high end of the k-th setting, so the 32 corners cover
        // every combination on all four channels at once.
        for (int j = 1; j <= 4; ++j)
        {
            setChannel ("rtrJ", j, ".level", (corner & 1) ? 10.0f : 0.0f);
            setChannel ("rtrJ", j, ".angle", (corner & 2) ? 10.0f : 0.0f);
            setChannel ("rtrJ", j, ".radius", (corner & 4) ? 10.0f : 0.0f);
            setChannel ("rtrJ", j, ".rate", (corner & 8) ? 10.0f : 0.0f);
            setChannel ("rtrJ", j, ".dir", (corner & 16) ? 1.0f : 0.0f);
        }

        for (int blockSize : { 1, 256 })
        {
            auto m = make ("rtrJ", blockSize);
            const auto outs = render (*m, 4000, steppingThrough (extremes, 3));

            for (size_t o = 0; o < outs.size(); ++o)
                for (auto v : outs[o])
                    ASSERT_TRUE (std::isfinite (v)) << "corner " << corner << " output " << o;

            for (int j = 0; j < 4; ++j)
            {
                // Indicators must stay within [0, 1] and positions within the square whatever the
                // input.
                ASSERT_TRUE (m->indicators[j].load() >= 0.0f && m->indicators[j].load() <= 1.0f) << corner;
                ASSERT_TRUE (std::abs (m->xPositions[j].load()) <= 1.0f) << corner;
                ASSERT_TRUE (std::abs (m->yPositions[j].load()) <= 1.0f) << corner;
            }
        }
    }
}
