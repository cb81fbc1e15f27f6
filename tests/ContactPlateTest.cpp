/*
 * Tests the touch-keyboard module by creating instances through the shared processor fixture and
 * writing its touch atomics (key, pressure, gate, retrigger) directly, as a touch surface would,
 * then rendering blocks and reading its three outputs. The fixture's `set` changes a parameter by
 * key before `make` builds a module at a chosen rate and block size. `render` joins the outputs of
 * successive `process` calls into one vector per output, and `firstReaching` and `highRuns` then
 * measure crossings and gate runs in those vectors. The cases cover pool placement, port layout,
 * the pitch law, gate gaps and retriggers, pressure smoothing, glide, resets on `prepare` and
 * extreme inputs.
 */
#include "engine/TaviroProcessor.h"
#include "modules/ContactPlate.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

using taviro::ContactPlate;
using taviro::Port;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Outputs = std::array<std::vector<float>, 3>;

class ContactPlateTest : public taviro::test::SharedProcessorTest
{
protected:
    std::unique_ptr<ContactPlate> make (const juce::String& key, double rate = kRate, int block = kBlock)
    {
        return makeModule<ContactPlate> (key, rate, block);
    }

    // The three writes of a touch surface, in the order the surfaces use.
    static void touch (ContactPlate& m, int key, float pressure)
    {
        // The key and pressure are written before the gate and retrigger flags.
        m.touchKey.store (key);
        m.touchPressure.store (pressure);
        m.touchGate.exchange (true);
        m.touchRetrigger.store (true);
    }

    // Only the pressure changes and no retrigger is raised, so no new gate edge should follow, as
    // MovingWithinAKeyChangesOnlyThePressure checks.
    static void slideWithinKey (ContactPlate& m, float pressure) { m.touchPressure.store (pressure); }

    // The key and retrigger flag are left alone, so a touch and lift between two blocks still
    // leaves a pending retrigger for the next block.
    static void lift (ContactPlate& m)
    {
        m.touchGate.exchange (false);
        m.touchPressure.store (0.0f);
    }

    /** Renders `total` samples in blocks of `block` and returns every output. */
    static Outputs render (ContactPlate& m, int total, int block = kBlock)
    {
        // Indexed like the module's outputs (pitch, pulse, press), each vector growing by one
        // block per `process` call.
        Outputs outs;
        for (int start = 0; start < total; start += block)
        {
            // The last block may be short: 700 samples in blocks of 256 render as 256, 256 and
            // 188.
            const auto n = std::min (block, total - start);
            m.process (n);

            // Only the first n samples are copied, because the output buffer keeps the prepared
            // block length even when a block is shorter.
            for (size_t o = 0; o < outs.size(); ++o)
                outs[o].insert (outs[o].end(), m.outputs[o].buffer.begin(), m.outputs[o].buffer.begin() + n);
        }
        return outs;
    }

    /** First index at or after `from` where the signal reaches `level`
        (upwards when rising, downwards otherwise); -1 when it never does. */
    static int firstReaching (const std::vector<float>& y, float level, bool rising, int from = 0)
    {
        // The comparison is inclusive, so a value equal to `level` counts as reaching it.
        for (int i = from; i < (int) y.size(); ++i)
            if (rising ? y[(size_t) i] >= level : y[(size_t) i] <= level)
                return i;
        return -1;
    }

    /** Half-open runs [start, end) where a pulse signal is high. */
    static std::vector<std::pair<int, int>> highRuns (const std::vector<float>& y)
    {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < (int) y.size(); ++i)
        {
            // A run opens when the signal crosses above 2.5 V. A run still open at the end closes
            // at y.size(), so a gate low for 32 samples and then high to sample 256 gives {32,
            // 256}.
            if (y[(size_t) i] > 2.5f && (i == 0 || y[(size_t) i - 1] <= 2.5f))
                runs.push_back ({ i, (int) y.size() });
            // A fall needs the previous sample to be high, which already opened a run, so
            // runs.back() always exists here.
            if (y[(size_t) i] <= 2.5f && i > 0 && y[(size_t) i - 1] > 2.5f)
                runs.back().second = i;
        }
        return runs;
    }
};
} // namespace

TEST_F (ContactPlateTest, PoolHoldsTwelveInstancesAfterTheSequencers)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<ContactPlate> (*processor, numberedKeys ("kbd", 12), first, true));

    // Keys just outside the numbered run are unknown to the processor and give index -1.
    EXPECT_EQ (processor->indexForKey ("kbd1"), -1);
    EXPECT_EQ (processor->indexForKey ("kbd13"), -1);

    expectPooledBefore (*processor, { "midi", "osc24", "souX", "seq12" }, first);

    // Every listed key must come after the last of the twelve instances, at first + 11.
    expectPooledAfter (*processor, { "mixA", "rtrA", "loopA", "twsA", "mmA", "rotA", "spcA", "out" }, first + 11);
}

TEST_F (ContactPlateTest, PortsComeInPanelOrder)
{
    auto m = make ("kbd");
    EXPECT_TRUE (m->inputs.empty());
    // The panel has no inputs, and every output buffer is sized to the block the module was
    // prepared with.
    ASSERT_EQ (m->outputs.size(), 3u);

    const std::pair<const char*, Port::Kind> expected[] = { { "pitch", Port::control }, { "pulse", Port::pulse }, { "press", Port::control } };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (m->outputs[i].name, expected[i].first);
        EXPECT_EQ (m->outputs[i].kind, expected[i].second);
        EXPECT_EQ (m->outputs[i].buffer.size(), (size_t) kBlock);
    }
}

TEST_F (ContactPlateTest, PitchIsOneTenthVoltPerKeyPlusTranspose)
{
    struct Case { int key; float transpose; float volts; };
    // Each key and each semitone of transpose adds 0.1 V: key 14 with transpose 24 gives 1.4 + 2.4
    // = 3.8 V, and key 7 with transpose -5 gives 0.7 - 0.5 = 0.2 V.
    const Case cases[] = {
        { 0, 0, 0.0f },   { 12, 0, 1.2f },  { 0, -24, -2.4f }, { 14, 24, 3.8f },
        { 7, -5, 0.2f },  { 1, 0, 0.1f },   { 3, 12, 1.5f },
    };

    set ("kbd2.glide", 0.0f);   // jump, so the first sample already shows the target

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "key " << c.key << " transpose " << c.transpose);
        set ("kbd2.transpose", c.transpose);
        // Each case gets a fresh module, so it starts from the prepared state with the transpose
        // just set.
        auto m = make ("kbd2");
        touch (*m, c.key, 1.0f);
        const auto y = render (*m, 2 * kBlock);

        for (auto v : y[ContactPlate::pitchOut])
            ASSERT_NEAR (v, c.volts, 1.0e-6f);
    }

    // With the default glide the pitch still settles on the same voltage.
    set ("kbd2.glide", 0.02f);
    set ("kbd2.transpose", -3.0f);
    auto m = make ("kbd2");
    touch (*m, 10, 1.0f);
    const auto y = render (*m, 40 * kBlock);
    // Key 10 at transpose -3 gives 1.0 - 0.3 = 0.7 V once the glide has run out over 40 blocks.
    EXPECT_NEAR (y[ContactPlate::pitchOut].back(), 0.7f, 1.0e-6f);
}

TEST_F (ContactPlateTest, GateOpensWithAGapAndFollowsTheFinger)
{
    auto m = make ("kbd3");
    // The indicator reads 1 while the gate is held and 0 otherwise.
    EXPECT_EQ (m->indicator.load(), 0.0f);

    touch (*m, 4, 0.5f);
    auto first = render (*m, kBlock);
    EXPECT_EQ (m->indicator.load(), 1.0f);
    const auto held = render (*m, 3 * kBlock);
    EXPECT_EQ (m->indicator.load(), 1.0f);
    lift (*m);
    const auto released = render (*m, kBlock);
    EXPECT_EQ (m->indicator.load(), 0.0f);

    // The first block opens after min(256 / 4, 32) = 32 samples and the gate
    // then stays high without further edges until the finger lifts.
    EXPECT_EQ (highRuns (first[ContactPlate::pulseOut]), (std::vector<std::pair<int, int>> { { 32, kBlock } }));
    // Held blocks carry no retrigger, so the gate stays at 10 V for every sample.
    for (auto v : held[ContactPlate::pulseOut])
        ASSERT_EQ (v, 10.0f);
    for (auto v : released[ContactPlate::pulseOut])
        ASSERT_EQ (v, 0.0f);
}

TEST_F (ContactPlateTest, NewKeyRetriggersWithAGapThatScalesWithTheBlock)
{
    struct Case { int block; int gap; };
    // The gap is min(block / 4, 32) in integer division: 512 gives 128, capped at 32; 100 gives
    // 25; 8 gives 2; 3 gives 0, so no gap at all.
    const Case cases[] = { { 256, 32 }, { 512, 32 }, { 128, 32 }, { 64, 16 }, { 100, 25 }, { 8, 2 }, { 3, 0 } };

    set ("kbd4.glide", 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.block);
        auto m = make ("kbd4", kRate, c.block);
        touch (*m, 2, 0.8f);
        // Four blocks with the gate held leave it steadily high, so the only low samples after the
        // slide come from the retrigger gap.
        render (*m, 4 * c.block, c.block);

        // Slide to another key while the gate is held: the next block has a
        // low gap of the expected length, then a fresh rising edge.
        touch (*m, 9, 0.8f);
        const auto y = render (*m, 2 * c.block, c.block);
        const auto& pulse = y[ContactPlate::pulseOut];

        for (int i = 0; i < 2 * c.block; ++i)
            ASSERT_EQ (pulse[(size_t) i], i < c.gap ? 0.0f : 10.0f) << "sample " << i;

        // With no glide the pitch already shows key 9, 0.9 V, on the first sample of the
        // retriggered block.
        EXPECT_NEAR (y[ContactPlate::pitchOut].front(), 0.9f, 1.0e-6f);
    }
}

TEST_F (ContactPlateTest, MovingWithinAKeyChangesOnlyThePressure)
{
    set ("kbd5.glide", 0.0f);
    auto m = make ("kbd5");
    touch (*m, 5, 1.0f);
    // Twenty blocks are 5120 samples, about ten smoothing time constants, so pressure 1.0 has
    // settled close to 10 V.
    render (*m, 20 * kBlock);

    slideWithinKey (*m, 0.2f);
    const auto y = render (*m, 40 * kBlock);

    for (auto v : y[ContactPlate::pulseOut])
        ASSERT_EQ (v, 10.0f);
    for (auto v : y[ContactPlate::pitchOut])
        ASSERT_NEAR (v, 0.5f, 1.0e-6f);

    const auto& press = y[ContactPlate::pressOut];
    EXPECT_GT (press.front(), 9.9f);
    EXPECT_TRUE (std::is_sorted (press.rbegin(), press.rend())) << "pressure falls monotonically";
    // Pressure 0.2 maps to 2 V, and 40 blocks (about twenty time constants) bring it within 1e-4
    // of that.
    EXPECT_NEAR (press.back(), 2.0f, 1.0e-4f);
}

TEST_F (ContactPlateTest, TapShorterThanABlockStillGivesAPulse)
{
    struct Case { int block; int from; int to; };
    // A tap between blocks gives one pulse from the end of the gap to half the block: block 256
    // runs 32 to 128, block 100 runs 25 to 50, block 6 runs 1 to 3.
    const Case cases[] = { { 256, 32, 128 }, { 512, 32, 256 }, { 100, 25, 50 }, { 48, 12, 24 }, { 6, 1, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "block " << c.block);
        auto m = make ("kbd6", kRate, c.block);

        // The whole touch happens between two blocks.
        touch (*m, 3, 0.7f);
        // The gate is already down before any block runs, so the module sees only the retrigger
        // and the pulse must come from it.
        lift (*m);
        const auto y = render (*m, 3 * c.block, c.block);

        EXPECT_EQ (highRuns (y[ContactPlate::pulseOut]), (std::vector<std::pair<int, int>> { { c.from, c.to } }));
        EXPECT_EQ (m->indicator.load(), 0.0f);
    }

    // One sample per block leaves no room between the gap and the middle.
    auto m = make ("kbd6", kRate, 1);
    touch (*m, 3, 0.7f);
    lift (*m);
    const auto y = render (*m, 4, 1);
    EXPECT_TRUE (highRuns (y[ContactPlate::pulseOut]).empty());
}

TEST_F (ContactPlateTest, EachRetriggerIsSeenByExactlyOneBlock)
{
    auto m = make ("kbd7");
    touch (*m, 0, 0.5f);
    const auto y = render (*m, 3 * kBlock);
    // One run from 32 to the end shows that only the first block applied the gap, after which the
    // flag was cleared.
    EXPECT_EQ (highRuns (y[ContactPlate::pulseOut]), (std::vector<std::pair<int, int>> { { 32, 3 * kBlock } }));
    EXPECT_FALSE (m->touchRetrigger.load());

    // A retrigger that arrives while nothing runs is still waiting for the next block.
    touch (*m, 1, 0.5f);
    EXPECT_TRUE (m->touchRetrigger.load());
    const auto z = render (*m, 2 * kBlock);
    EXPECT_EQ (highRuns (z[ContactPlate::pulseOut]), (std::vector<std::pair<int, int>> { { 32, 2 * kBlock } }));
}

TEST_F (ContactPlateTest, PressureIsSmoothedWithAFixedPerSampleCoefficient)
{
    // 0.002 per sample: a time constant of -1 / ln (0.998) = 499.5 samples
    // at any sample rate (about 11 ms at 44.1 kHz).
    const auto tau = -1.0 / std::log (1.0 - 0.002);

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto m = make ("kbd8", rate);
        touch (*m, 0, 0.5f);
        const auto rise = render (*m, 30 * kBlock);
        const auto& press = rise[ContactPlate::pressOut];

        // Pressure 0.5 maps to 5 V, so the first sample is one step of 0.002 from 0: 0.01 V.
        EXPECT_NEAR (press.front(), 5.0f * 0.002f, 1.0e-6f);

        // Sample i holds the state after i + 1 steps.
        const auto up = firstReaching (press, 5.0f * (float) (1.0 - std::exp (-1.0)), true);
        EXPECT_NEAR (up + 1, tau, 1.0);
        // Thirty blocks are 7680 samples, about fifteen time constants.
        EXPECT_NEAR (press.back(), 5.0f, 1.0e-4f);

        lift (*m);
        // 51200 samples are enough for the fall to be long over before the last block, which the
        // tail check reads.
        const auto fall = render (*m, 200 * kBlock);
        const auto down = firstReaching (fall[ContactPlate::pressOut], 5.0f * (float) std::exp (-1.0), false);
        EXPECT_NEAR (down + 1, tau, 1.0);

        // The smoother settles onto exactly 0 instead of creeping through denormals.
        const auto tail = std::vector<float> (fall[ContactPlate::pressOut].end() - kBlock, fall[ContactPlate::pressOut].end());
        for (auto v : tail)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST_F (ContactPlateTest, GlideTimeConstantIsAQuarterOfTheGlideTime)
{
    struct Case { float glide; double rate; double tauSamples; };
    // The time constant in samples is glide × rate / 4: 0.02 × 48000 / 4 = 240, 0.1 × 44100 / 4 =
    // 1102.5, and 0.001 × 48000 / 4 = 12.
    const Case cases[] = {
        { 0.02f, 48000.0, 240.0 },   // the default: 5 ms
        { 0.5f, 48000.0, 6000.0 },
        { 0.1f, 44100.0, 1102.5 },
        { 0.001f, 48000.0, 12.0 },   // the shortest glide that still glides
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "glide " << c.glide << " at " << c.rate);
        set ("kbd9.glide", c.glide);
        auto m = make ("kbd9", c.rate);

        touch (*m, 12, 1.0f);
        // Thirty time constants plus a block let even the 6000-sample glide arrive at exactly 1.2
        // V.
        const auto y = render (*m, (int) (30 * c.tauSamples) + kBlock);
        const auto& pitch = y[ContactPlate::pitchOut];

        // Sample i holds the state after i + 1 steps towards 1.2 V.
        const auto i = firstReaching (pitch, 1.2f * (float) (1.0 - std::exp (-1.0)), true);
        EXPECT_NEAR (i + 1, c.tauSamples, 1.0);
        EXPECT_TRUE (std::is_sorted (pitch.begin(), pitch.end()));

        // Even the slowest glide ends exactly on the key's voltage.
        EXPECT_EQ (pitch.back(), 1.2f);

        // Gliding back down is symmetric.
        touch (*m, 0, 1.0f);
        // Three time constants are enough to pass 1/e of 1.2 V on the way down.
        const auto z = render (*m, (int) (3 * c.tauSamples) + kBlock);
        const auto j = firstReaching (z[ContactPlate::pitchOut], 1.2f * (float) std::exp (-1.0), false);
        EXPECT_NEAR (j + 1, c.tauSamples, 1.0);
    }
}

TEST_F (ContactPlateTest, GlideBelowAMillisecondJumps)
{
    // Glides under 0.001 s, including 0.0009 s, behave like no glide: the first sample already
    // holds key 7's 0.7 V.
    for (auto glide : { 0.0f, 0.0009f })
    {
        SCOPED_TRACE (glide);
        set ("kbd10.glide", glide);
        auto m = make ("kbd10");
        touch (*m, 7, 1.0f);
        const auto y = render (*m, kBlock);
        EXPECT_NEAR (y[ContactPlate::pitchOut].front(), 0.7f, 1.0e-6f);
    }
}

TEST_F (ContactPlateTest, PrepareRestartsPitchAndPressureFromZero)
{
    set ("kbd11.glide", 0.5f);
    auto m = make ("kbd11");
    touch (*m, 12, 1.0f);
    // 800 blocks are 204800 samples, about 34 time constants of 6000, which lets the pitch land
    // exactly on 1.2 V before the reset.
    render (*m, 800 * kBlock);
    ASSERT_EQ (m->outputs[ContactPlate::pitchOut].buffer.back(), 1.2f);

    m->prepare (kRate, kBlock);
    const auto y = render (*m, kBlock);

    // Both start again from 0 V towards the held key and pressure.
    EXPECT_NEAR (y[ContactPlate::pitchOut].front(), 1.2f / 6000.0f, 1.0e-6f);
    EXPECT_NEAR (y[ContactPlate::pressOut].front(), 10.0f * 0.002f, 1.0e-6f);
}

TEST_F (ContactPlateTest, LongRequestsWriteOnlyThePreparedBlock)
{
    auto m = make ("kbd12", kRate, 64);
    touch (*m, 5, 1.0f);
    // A request of 1000 samples writes no further than the 64-sample prepared buffer, and its last
    // sample is past the 16-sample gap and high.
    m->process (1000);
    EXPECT_EQ (m->outputs[ContactPlate::pulseOut].buffer.size(), 64u);
    EXPECT_EQ (m->outputs[ContactPlate::pulseOut].buffer[63], 10.0f);

    // A block of nothing still consumes the retrigger and writes nothing.
    touch (*m, 6, 1.0f);
    m->process (0);
    EXPECT_FALSE (m->touchRetrigger.load());
}

TEST_F (ContactPlateTest, OutputsStayFiniteUnderExtremeTouchesAndSettings)
{
    // The inputs include key extremes, infinite and NaN pressures, and a zero sample rate, each
    // crossed with transpose and glide at their range ends.
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    const int keys[] = { 0, 14, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 1000000 };
    const float pressures[] = { 0.0f, 1.0f, 0.1f, -1.0e6f, 1.0e6f, inf, -inf, nan };
    const double rates[] = { 48000.0, 8000.0, 192000.0, 0.0 };
    juce::Random random (7);

    for (auto rate : rates)
        for (auto transpose : { -24.0f, 24.0f })
            for (auto glide : { 0.0f, 0.5f })
            {
                SCOPED_TRACE (testing::Message() << "rate " << rate << " transpose " << transpose << " glide " << glide);
                set ("kbd.transpose", transpose);
                set ("kbd.glide", glide);
                auto m = make ("kbd", rate);

                for (int block = 0; block < 200; ++block)
                {
                    switch (random.nextInt (4))
                    {
                        case 0: touch (*m, keys[random.nextInt (6)], pressures[random.nextInt (8)]); break;
                        case 1: slideWithinKey (*m, pressures[random.nextInt (8)]); break;
                        case 2: lift (*m); break;
                        default: break;
                    }

                    // Half the blocks are full length and the rest take any length from 1 to
                    // kBlock, so partial blocks meet every kind of touch.
                    const auto n = random.nextBool() ? kBlock : 1 + random.nextInt (kBlock);
                    m->process (n);

                    // Only the n samples this block wrote are checked; the rest of the buffer may
                    // hold an older block.
                    for (size_t o = 0; o < 3; ++o)
                        for (int i = 0; i < n; ++i)
                            ASSERT_TRUE (std::isfinite (m->outputs[o].buffer[(size_t) i])) << "output " << o << " block " << block;

                    for (int i = 0; i < n; ++i)
                    {
                        const auto press = m->outputs[ContactPlate::pressOut].buffer[(size_t) i];
                        // The pressure output must stay within 0 to 10 V even when the written
                        // pressure is infinite, negative or NaN.
                        ASSERT_TRUE (press >= 0.0f && press <= 10.0f) << press;
                    }
                }
            }
}
