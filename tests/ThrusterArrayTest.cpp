/*
 * Tests ThrusterArray, a four-channel envelope with transient, sustained and cyclic modes, by
 * measuring its outputs sample by sample. pulse builds trigger signals. render feeds one channel's
 * trigger through taviro::test::render in fixed blocks and returns that channel's output.
 * landmarks locates the peak, the top, the e^-5 point and the exact zero. shape writes a channel's
 * attack, decay and mode parameters, and raw reads back the stored values, so expected timings use
 * what the parameters actually hold. Each test prepares a fresh module on the shared processor's
 * parameters, so parameter changes apply to every instance built with the same key.
 */
#include "engine/TaviroProcessor.h"
#include "modules/ThrusterArray.h"

#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using taviro::Port;
using taviro::ThrusterArray;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr float kFloorVolts = 0.01f;  // 10 V × the 0.001 level floor

/** Trigger signal of `total` samples: 10 V from `start` for `length` samples. */
std::vector<float> pulse (int total, int start, int length, float volts = 10.0f)
{
    // For example, pulse (10, 3, 2) is high at samples 3 and 4. jmin keeps a pulse that runs past
    // the end inside the vector.
    std::vector<float> v ((size_t) total, 0.0f);
    for (int i = start; i < juce::jmin (total, start + length); ++i)
        v[(size_t) i] = volts;
    return v;
}

/** Where an envelope first reaches 10 V (peak), where it last reads 10 V
    before falling (top), where it falls below 10 × e^-5 V, and where it
    reaches exactly 0. -1 when never. The level just below 1 on the sample
    before the top can already round to 10.0f, hence peak and top. */
struct Landmarks
{
    int peak = -1, top = -1, fallen = -1, zero = -1;
};

// Scans forward in four stages, each starting where the last stopped, and stops early with -1 in
// the remaining fields when a stage never completes. Passing from lets a later envelope in the
// same signal be measured.
Landmarks landmarks (const std::vector<float>& out, int from = 0)
{
    Landmarks m;
    // 10 × e^-5 ≈ 0.0674 V, the level a decay reaches after one decay time.
    const auto fallenVolts = 10.0f * std::exp (-5.0f);
    const auto n = (int) out.size();
    auto i = from;

    while (i < n && out[(size_t) i] < 10.0f)
        ++i;

    if (i == n)
        return m;

    m.peak = i;

    // Advances while the next sample still reads 10, so top is the last full-level sample before
    // the fall.
    while (i + 1 < n && out[(size_t) i + 1] >= 10.0f)
        ++i;

    m.top = i;

    while (i < n && out[(size_t) i] >= fallenVolts)
        ++i;

    if (i == n)
        return m;

    m.fallen = i;

    // Only an exact 0.0f counts, which is why the floor must snap to zero rather than decay
    // towards it.
    while (i < n && out[(size_t) i] != 0.0f)
        ++i;

    if (i < n)
        m.zero = i;

    return m;
}

class ThrusterArrayTest : public taviro::test::SharedProcessorTest
{
protected:
    // Parameter stems use the key plus the 1-based channel, so channel 1 of "envB" writes
    // "envB2.attack".
    void shape (const juce::String& key, int channel, float attack, float decay, int mode)
    {
        const auto stem = key + juce::String (channel + 1);
        set (stem + ".attack", attack);
        set (stem + ".decay", decay);
        set (stem + ".mode", (float) mode);
    }

    /** Renders one channel in blocks of `block` samples with the given
        trigger signal; the other trigger inputs read 0. */
    static std::vector<float> render (ThrusterArray& env, int channel, const std::vector<float>& trig, int block = kBlock)
    {
        // One default signal per input, with only the chosen channel's trigger filled in. The
        // result is the output with the same index as that channel.
        std::vector<taviro::test::Signal> inputs (env.inputs.size());
        inputs[(size_t) channel] = trig;
        return taviro::test::render (env, inputs, (int) trig.size(), block)[(size_t) channel];
    }
};
} // namespace

TEST_F (ThrusterArrayTest, PortsInStoredIndexOrder)
{
    ThrusterArray env (processor->parameters, "envC");
    EXPECT_EQ (env.name, "envC");
    ASSERT_EQ (env.inputs.size(), 4u);
    ASSERT_EQ (env.outputs.size(), 4u);

    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (env.inputs[(size_t) j].name, "trig" + juce::String (j + 1));
        EXPECT_EQ (env.inputs[(size_t) j].kind, Port::pulse);
        EXPECT_EQ (env.outputs[(size_t) j].name, "env" + juce::String (j + 1));
        EXPECT_EQ (env.outputs[(size_t) j].kind, Port::control);
    }
}

TEST_F (ThrusterArrayTest, PoolHoldsTwentyFourEnvelopesAfterTheOscillators)
{
    const auto first = processor->indexForKey ("envA");
    const auto last = processor->indexForKey ("envX");
    // The check GE 1 places the envelopes after midi's index 0. Twenty-four consecutive indices, A
    // to X, follow the first.
    ASSERT_GE (first, 1);
    EXPECT_EQ (last, first + 23);
    EXPECT_NE (dynamic_cast<ThrusterArray*> (processor->getGraph().getModule (last)), nullptr);
    EXPECT_LT (processor->indexForKey ("osc24"), first);  // -1 while the oscillators are not in the pool
    EXPECT_EQ (processor->indexForKey ("envY"), -1);
}

// A single-sample trigger: the attack takes ceil(attack × rate) samples to
// reach 10 V, the decay falls to e^-5 in decay × rate samples and reaches
// the 0.001 floor after ln(1000) / 5 of the decay time.
TEST_F (ThrusterArrayTest, TransientAttackAndDecayTimesInSamples)
{
    const struct { float attack, decay; double rate; } cases[] = {
        { 0.0005f, 0.002f, kRate }, { 0.003f, 0.35f, kRate }, { 0.05f, 0.05f, kRate }, { 0.5f, 1.0f, kRate },
        { 0.02f, 2.0f, kRate },
        // The shortest attack takes about 22 samples at 44.1 kHz.
        { 0.0005f, 0.1f, 44100.0 }, { 0.003f, 0.35f, 96000.0 },
    };

    for (const auto& c : cases)
    {
        ThrusterArray env (processor->parameters, "envB");
        env.prepare (c.rate, kBlock);
        shape ("envB", 1, c.attack, c.decay, ThrusterArray::transient);
        const auto attack = raw ("envB2.attack"), decay = raw ("envB2.decay");

        // Attack plus 1.5 decay times, plus 100 samples, outlasts the fall to the floor, since
        // ln(1000) / 5 ≈ 1.38 decay times.
        const auto total = (int) (c.rate * (attack + 1.5 * decay)) + 100;
        const auto out = render (env, 1, pulse (total, 0, 1));
        const auto m = landmarks (out);

        SCOPED_TRACE (juce::String (c.attack) + " s / " + juce::String (c.decay) + " s at " + juce::String (c.rate));
        // With a 0.0005 s attack at 48 kHz, ceil(24) = 24 samples, so the peak sits at index 23.
        EXPECT_NEAR (m.peak + 1, std::ceil (c.rate * attack), 1.0);
        // The tolerance grows with the decay length to allow for rounding that builds up over long
        // decays.
        EXPECT_NEAR (m.fallen - m.top, c.rate * decay, 1.0 + 1.0e-4 * c.rate * decay);
        EXPECT_NEAR (m.zero - m.top, c.rate * decay * std::log (1000.0) / 5.0, 1.0 + 1.0e-4 * c.rate * decay);

        // The attack is a straight line from 0.
        const auto quarter = m.peak / 4;
        // Sample i holds 10 × (i + 1) / (rate × attack), so the first sample already carries one
        // step.
        EXPECT_NEAR (out[(size_t) quarter], 10.0 * (quarter + 1) / (c.rate * attack), 1.0e-3);
    }
}

TEST_F (ThrusterArrayTest, SustainedHoldsWhileGateIsHighThenReleasesWithDecayTime)
{
    const struct { float attack, decay; int hold; } cases[] = {
        { 0.0005f, 0.002f, 500 }, { 0.003f, 0.35f, 5000 }, { 0.1f, 0.05f, 6000 }, { 1.0f, 0.5f, 50000 },
    };

    for (const auto& c : cases)
    {
        ThrusterArray env (processor->parameters, "envD");
        env.prepare (kRate, kBlock);
        shape ("envD", 3, c.attack, c.decay, ThrusterArray::sustained);
        const auto attack = raw ("envD4.attack"), decay = raw ("envD4.decay");

        const auto total = c.hold + (int) (kRate * 1.5 * decay) + 100;
        const auto out = render (env, 3, pulse (total, 0, c.hold));
        const auto m = landmarks (out);

        SCOPED_TRACE (juce::String (c.attack) + " s / " + juce::String (c.decay) + " s");
        EXPECT_NEAR (m.peak + 1, std::ceil (kRate * attack), 1.0);
        // The peak must arrive before the gate falls, or the hold check below would cover no
        // samples.
        ASSERT_LT (m.peak, c.hold);

        for (int i = m.peak; i < c.hold; ++i)
            ASSERT_EQ (out[(size_t) i], 10.0f) << "sample " << i;

        // The first low sample leaves the sustain; the release falls from the next.
        EXPECT_EQ (out[(size_t) c.hold], 10.0f);
        // Sample c.hold is the first low gate sample, yet it still reads 10; the release shows
        // from the next sample.
        EXPECT_LT (out[(size_t) c.hold + 1], 10.0f);
        // The release is timed from the gate's fall, not from the top, because the sustain holds
        // 10 until then.
        EXPECT_NEAR (m.fallen - c.hold, kRate * decay, 1.5 + 1.0e-4 * kRate * decay);
    }
}

TEST_F (ThrusterArrayTest, CyclicLoopsWithoutInputAtAttackPlusDecayPeriod)
{
    const struct { float attack, decay; } cases[] = { { 0.0005f, 0.002f }, { 0.01f, 0.03f }, { 0.05f, 0.2f } };

    for (const auto& c : cases)
    {
        ThrusterArray env (processor->parameters, "envE");
        env.prepare (kRate, kBlock);
        shape ("envE", 0, c.attack, c.decay, ThrusterArray::cyclic);
        const auto attack = raw ("envE1.attack"), decay = raw ("envE1.decay");

        const auto rise = std::ceil (kRate * attack);
        const auto fall = std::ceil (kRate * decay * std::log (1000.0) / 5.0);
        // An all-zero trigger, long enough for about five cycles of rise plus fall plus two
        // samples each.
        const auto out = render (env, 0, std::vector<float> ((size_t) (5 * (rise + fall + 2)), 0.0f));

        std::vector<int> zeros, peaks;
        for (int i = 0; i < (int) out.size(); ++i)
        {
            if (out[(size_t) i] == 0.0f)
                zeros.push_back (i);
            if (out[(size_t) i] == 10.0f)
                peaks.push_back (i);
        }

        SCOPED_TRACE (juce::String (c.attack) + " s / " + juce::String (c.decay) + " s");
        ASSERT_GE (zeros.size(), 3u);
        ASSERT_GE (peaks.size(), 3u);
        // The first cycle starts without a trigger and takes the same number of attack samples as
        // a triggered one.
        EXPECT_NEAR (peaks[0] + 1, rise, 1.0);

        // Each cycle: the attack from the floor sample, then the decay down
        // to the next floor sample.
        for (size_t k = 1; k < zeros.size(); ++k)
            EXPECT_NEAR (zeros[k] - zeros[k - 1], rise + fall, 1.5);

        // The level never rests at 0: the sample after the floor climbs.
        EXPECT_GT (out[(size_t) zeros[0] + 1], 0.0f);
    }
}

// Only the rising edge of the gate starts an envelope, and high means
// strictly above 2.5 V.
TEST_F (ThrusterArrayTest, RisingEdgeAndThreshold)
{
    // 2.5 V exactly does not fire, and neither does a huge negative value. Any value above 2.5 V
    // fires, up to 1e6.
    const struct { float volts; bool fires; } cases[] = {
        { 2.5f, false }, { 2.4999f, false }, { 2.5001f, true }, { 10.0f, true }, { -1.0e6f, false }, { 1.0e6f, true },
    };

    for (const auto& c : cases)
    {
        ThrusterArray env (processor->parameters, "envF");
        env.prepare (kRate, kBlock);
        shape ("envF", 2, 0.001f, 0.01f, ThrusterArray::transient);

        const auto out = render (env, 2, pulse (4800, 10, 20, c.volts));
        const auto peak = *std::max_element (out.begin(), out.end());
        // A fired envelope reaches exactly 10, and one that never fires stays at exactly 0
        // throughout.
        EXPECT_EQ (peak, c.fires ? 10.0f : 0.0f) << c.volts << " V";
    }
}

TEST_F (ThrusterArrayTest, TransientFiresOncePerRisingEdge)
{
    ThrusterArray env (processor->parameters, "envF");
    env.prepare (kRate, kBlock);
    shape ("envF", 0, 0.001f, 0.01f, ThrusterArray::transient);

    // A gate held for a second gives one envelope: after it the output stays 0.
    auto trig = pulse (96000, 0, 48000);
    auto out = render (env, 0, trig);
    const auto m = landmarks (out);
    // The single envelope must have decayed to zero while the gate is still held, for the check
    // below to mean anything.
    ASSERT_GT (m.zero, 0);
    ASSERT_LT (m.zero, 48000);

    for (int i = m.zero; i < 48000; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << "sample " << i;

    // Each new edge fires again.
    ThrusterArray again (processor->parameters, "envF");
    again.prepare (kRate, kBlock);
    trig = pulse (4800, 0, 5);
    // A second 5-sample pulse at 1000, after the first envelope has finished: about 48 attack
    // samples and 663 decay samples at the requested times.
    for (int i = 1000; i < 1005; ++i)
        trig[(size_t) i] = 10.0f;

    out = render (again, 0, trig);
    const auto first = landmarks (out).peak;
    EXPECT_NEAR (first + 1, std::ceil (kRate * raw ("envF1.attack")), 1.0);
    // The second envelope peaks at the same offset from its edge as the first.
    EXPECT_EQ (landmarks (out, 1000).peak, 1000 + first);
}

TEST_F (ThrusterArrayTest, TransientTriggerShorterThanAttackStillReachesFullLevel)
{
    ThrusterArray env (processor->parameters, "envG");
    env.prepare (kRate, kBlock);
    shape ("envG", 0, 0.05f, 0.1f, ThrusterArray::transient);

    const auto out = render (env, 0, pulse (20000, 0, 3));
    const auto m = landmarks (out);
    EXPECT_NEAR (m.peak + 1, std::ceil (kRate * raw ("envG1.attack")), 1.0);
    // The decay begins only after the peak, even though the gate fell long before it.
    EXPECT_GT (m.fallen, m.peak);
}

TEST_F (ThrusterArrayTest, SustainedGateReleasedDuringAttackDecaysFromLevelReached)
{
    ThrusterArray env (processor->parameters, "envG");
    env.prepare (kRate, kBlock);
    shape ("envG", 1, 0.1f, 0.05f, ThrusterArray::sustained);
    const auto attack = raw ("envG2.attack");

    // Gate held for 1200 of the 4800 attack samples.
    const auto out = render (env, 1, pulse (12000, 0, 1200));
    const auto peak = std::max_element (out.begin(), out.end());
    // 4800 attack samples at the requested 0.1 s, so the level at index 1200 is 10 × 1201 / 4800 ≈
    // 2.502.
    const auto expected = 10.0 * 1201 / (kRate * attack);  // the step of the falling sample still counts
    EXPECT_NEAR (*peak, expected, 1.0e-3);
    EXPECT_EQ (peak - out.begin(), 1200);
    EXPECT_LT (out[1201], *peak);

    // The release takes the decay time from the level reached.
    const auto target = *peak * std::exp (-5.0f);
    // Searches from the peak for the first sample below e^-5 of the level actually reached.
    const auto fallen = std::find_if (peak, out.end(), [&] (float v) { return v < target; });
    EXPECT_NEAR (fallen - peak, kRate * raw ("envG2.decay"), 2.0);
}

TEST_F (ThrusterArrayTest, RetriggerDuringDecayClimbsFromCurrentLevel)
{
    const int modes[] = { ThrusterArray::transient, ThrusterArray::sustained, ThrusterArray::cyclic };

    for (auto mode : modes)
    {
        ThrusterArray env (processor->parameters, "envH");
        env.prepare (kRate, kBlock);
        shape ("envH", 0, 0.01f, 0.2f, mode);
        // Attack step per sample: 10 / 480 ≈ 0.0208 V at the requested 0.01 s.
        const auto step = 10.0 / (kRate * raw ("envH1.attack"));

        auto trig = pulse (6000, 0, 1000);
        for (int i = 3000; i < 3005; ++i)
            trig[(size_t) i] = 10.0f;

        const auto out = render (env, 0, trig);
        SCOPED_TRACE (mode);
        // Between 1 and 9 V at sample 2999, the envelope is mid-decay when the new edge arrives,
        // so the retrigger starts from a real intermediate level.
        ASSERT_GT (out[2999], 1.0f);
        ASSERT_LT (out[2999], 9.0f);
        // The first two samples after the edge each rise by one attack step from where the level
        // was, rather than jumping to 0 or to 10.
        EXPECT_NEAR (out[3000] - out[2999], step, 1.0e-3);
        EXPECT_NEAR (out[3001] - out[3000], step, 1.0e-3);
    }
}

TEST_F (ThrusterArrayTest, ManualGateActsAsAGateReadOncePerBlock)
{
    ThrusterArray env (processor->parameters, "envI");
    env.prepare (kRate, kBlock);
    shape ("envI", 2, 0.0005f, 0.01f, ThrusterArray::sustained);

    env.manualGates[2].store (true);
    auto out = render (env, 2, std::vector<float> (4800, 0.0f));
    // The first sample is one step of a 24-sample attack, so the gate took effect from sample 0.
    EXPECT_NEAR (out.front(), 10.0f / 24.0f, 1.0e-5);
    EXPECT_EQ (out.back(), 10.0f);  // held in sustain for as long as the button is down

    env.manualGates[2].store (false);
    out = render (env, 2, std::vector<float> (4800, 0.0f));
    // With the button released, the release starts within the block, and sample 1 is already below
    // 10.
    EXPECT_LT (out[1], 10.0f);
    EXPECT_EQ (out.back(), 0.0f);

    // The other channels never saw it.
    for (int c : { 0, 1, 3 })
        EXPECT_EQ (env.indicators[c].load(), 0.0f);
}

TEST_F (ThrusterArrayTest, ChannelsAreIndependentAndIndicatorsFollowLevel)
{
    ThrusterArray env (processor->parameters, "envJ");
    env.prepare (kRate, 256);

    for (int c = 0; c < 4; ++c)
        shape ("envJ", c, 0.01f * (float) (c + 1), 0.1f, ThrusterArray::transient);

    for (auto& input : env.inputs)
        std::fill (input.buffer.begin(), input.buffer.end(), 0.0f);

    // Only channels 2 and 4 get a trigger; channels 1 and 3 must stay at zero.
    env.inputs[ThrusterArray::trig1 + 1].buffer[0] = 10.0f;
    env.inputs[ThrusterArray::trig1 + 3].buffer[0] = 10.0f;
    env.process (100);

    EXPECT_EQ (env.outputs[ThrusterArray::env1].buffer[99], 0.0f);
    EXPECT_EQ (env.outputs[ThrusterArray::env1 + 2].buffer[99], 0.0f);
    // After 100 samples channel 2's level is 10 × 100 / 960 ≈ 1.04, for a 0.02 s attack. Channel
    // 4's 0.04 s attack gives half that.
    EXPECT_NEAR (env.outputs[ThrusterArray::env1 + 1].buffer[99], 10.0 * 100 / (kRate * raw ("envJ2.attack")), 1.0e-3);
    EXPECT_NEAR (env.outputs[ThrusterArray::env1 + 3].buffer[99], 10.0 * 100 / (kRate * raw ("envJ4.attack")), 1.0e-3);

    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (env.indicators[c].load(), env.outputs[(size_t) c].buffer[99] / 10.0f) << c;
}

TEST_F (ThrusterArrayTest, DecayOfTenSecondsReachesOnePercentAndThenFloor)
{
    ThrusterArray env (processor->parameters, "envK");
    env.prepare (kRate, 512);
    shape ("envK", 0, 0.0005f, 10.0f, ThrusterArray::transient);
    // Confirms the decay parameter can reach 10 s without being clamped, so the timings below use
    // the full value.
    ASSERT_EQ (raw ("envK1.decay"), 10.0f);

    // 14.5 s covers the ≈ 13.8 s fall to the floor, rendered in 512-sample blocks.
    const auto out = render (env, 0, pulse ((int) (14.5 * kRate), 0, 1), 512);
    const auto m = landmarks (out);

    // e^-5 of full level (0.67 %) ten seconds after the peak …
    EXPECT_NEAR (out[(size_t) (m.top + 10 * (int) kRate)], 10.0f * std::exp (-5.0f), 1.0e-3);
    // … and the 0.001 floor, then exactly 0, after about 13.8 s.
    EXPECT_NEAR ((m.zero - m.top) / kRate, 10.0 * std::log (1000.0) / 5.0, 0.01);
    // The sample before the zero is still at or above the floor, so the level snaps to 0 from the
    // floor rather than fading through it.
    EXPECT_GE (out[(size_t) m.zero - 1], kFloorVolts * 0.999f);
}

TEST_F (ThrusterArrayTest, OutputDoesNotDependOnBlockSize)
{
    shape ("envL", 0, 0.004f, 0.03f, ThrusterArray::sustained);

    std::mt19937 rng (7);
    std::vector<float> trig (20000, 0.0f);
    // Seed 7 gives a repeatable trigger pattern: gates start every 500 to 2499 samples and stay
    // high for under 900 samples.
    for (int i = 0; i < (int) trig.size(); i += 500 + (int) (rng() % 2000))
        for (int k = 0; k < (int) (rng() % 900) && i + k < (int) trig.size(); ++k)
            trig[(size_t) (i + k)] = 10.0f;

    ThrusterArray reference (processor->parameters, "envL");
    // The reference renders everything as one block. Smaller blocks, including odd sizes like 37,
    // must match it to within 1 mV.
    reference.prepare (kRate, (int) trig.size());
    const auto expected = render (reference, 0, trig, (int) trig.size());

    for (int block : { 1, 37, 64, 256 })
    {
        ThrusterArray env (processor->parameters, "envL");
        env.prepare (kRate, block);
        const auto out = render (env, 0, trig, block);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1.0e-3) << "block " << block << ", sample " << i;
    }
}

TEST_F (ThrusterArrayTest, StateSurvivesPrepare)
{
    ThrusterArray env (processor->parameters, "envM");
    env.prepare (kRate, kBlock);
    shape ("envM", 0, 0.0005f, 1.0f, ThrusterArray::sustained);

    auto out = render (env, 0, pulse (1000, 0, 1000));
    ASSERT_EQ (out.back(), 10.0f);

    // A second prepare must keep the envelope stage, its level and the last gate value.
    env.prepare (kRate, kBlock);
    out = render (env, 0, pulse (100, 0, 100));
    // The gate stays high across the prepare, so no new rising edge restarts the attack.
    EXPECT_EQ (out.front(), 10.0f);  // still sustaining, and the held gate is no new edge
}

TEST_F (ThrusterArrayTest, ZeroSampleBlockKeepsStateAndIndicator)
{
    ThrusterArray env (processor->parameters, "envN");
    env.prepare (kRate, kBlock);
    shape ("envN", 0, 0.01f, 0.1f, ThrusterArray::transient);
    const auto out = render (env, 0, pulse (200, 0, 1));
    const auto before = env.indicators[0].load();

    // A zero or negative sample count must leave the envelope and its indicator unchanged.
    env.process (0);
    env.process (-5);
    EXPECT_EQ (env.indicators[0].load(), before);
    EXPECT_FLOAT_EQ (before, out.back() / 10.0f);
}

// Extreme trigger signals with every parameter at both ends of its range
// and at two extreme sample rates: every output stays finite within 0 … 10 V.
TEST_F (ThrusterArrayTest, ExtremeInputsAndParameterEndsStayFiniteAndInRange)
{
    const float attacks[] = { 0.0005f, 10.0f };
    const float decays[] = { 0.002f, 10.0f };
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> wild (-1.0e6f, 1.0e6f);

    for (double rate : { 8000.0, 48000.0, 192000.0 })
    {
        ThrusterArray env (processor->parameters, "envX");
        env.prepare (rate, 256);

        for (int combo = 0; combo < 12; ++combo)
        {
            for (int c = 0; c < 4; ++c)
            {
                // Each channel takes a different one of the 12 combinations. k % 2 picks the
                // attack, (k / 2) % 2 picks the decay, and k / 4 gives the mode index 0, 1 or 2.
                const auto k = (combo + c) % 12;
                shape ("envX", c, attacks[k % 2], decays[(k / 2) % 2], k / 4);
            }

            for (int block = 0; block < 60; ++block)
            {
                // The manual gate moves round the channels block by block and is pressed on every
                // seventh block.
                env.manualGates[block % 4].store (block % 7 == 0);

                for (int c = 0; c < 4; ++c)
                {
                    auto& in = env.inputs[(size_t) c].buffer;
                    for (size_t i = 0; i < in.size(); ++i)
                    {
                        // The patterns rotate over the channels and blocks: random values up to
                        // ±1e6, a ±1e6 square wave of 16-sample halves, a single spike at sample
                        // 0, and silence.
                        switch ((c + block) % 4)
                        {
                            case 0: in[i] = wild (rng); break;
                            case 1: in[i] = (i / 16) % 2 ? 1.0e6f : -1.0e6f; break;
                            case 2: in[i] = i == 0 ? 1.0e6f : 0.0f; break;
                            default: in[i] = 0.0f; break;
                        }
                    }
                }

                env.process (256);

                for (int c = 0; c < 4; ++c)
                {
                    for (auto v : env.outputs[(size_t) c].buffer)
                    {
                        // Every output sample must be finite and stay within 0 to 10 V, and every
                        // indicator must be finite.
                        ASSERT_TRUE (std::isfinite (v));
                        ASSERT_GE (v, 0.0f);
                        ASSERT_LE (v, 10.0f);
                    }

                    ASSERT_TRUE (std::isfinite (env.indicators[c].load()));
                }
            }
        }
    }
}
