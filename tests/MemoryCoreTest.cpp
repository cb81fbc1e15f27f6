#include "engine/TaviroProcessor.h"
#include "modules/MemoryCore.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

using taviro::MemoryCore;
using taviro::Port;
using taviro::test::expectPooledAfter;
using taviro::test::expectPooledBefore;
using taviro::test::expectPoolRun;
using taviro::test::expectPorts;
using taviro::test::InputFn;
using taviro::test::letteredKeys;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kPulse = 240;   // 5 ms at 48 kHz

struct Outputs
{
    std::vector<float> pitch, gate, bar;
};

/** Indices where a pulse output rises above 5 V. */
std::vector<long> risingEdges (const std::vector<float>& v)
{
    std::vector<long> edges;

    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > 5.0f && (i == 0 || v[i - 1] <= 5.0f))
            edges.push_back ((long) i);

    return edges;
}

/** Indices where a pulse output falls to 5 V or below. */
std::vector<long> fallingEdges (const std::vector<float>& v)
{
    std::vector<long> edges;

    for (size_t i = 1; i < v.size(); ++i)
        if (v[i] <= 5.0f && v[i - 1] > 5.0f)
            edges.push_back ((long) i);

    return edges;
}

/** The ticks of an encoded take, in list order. */
std::vector<int> ticksOf (const juce::String& text)
{
    std::vector<int> ticks;

    for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
        if (piece.isNotEmpty())
            ticks.push_back (piece.upToFirstOccurrenceOf (":", false, false).getIntValue());

    return ticks;
}

/** An input that is 0 everywhere except a gate high on [from, to). */
InputFn gateBetween (long from, long to, float pitch = 0.0f)
{
    return [=] (int port, long t)
    {
        if (port == MemoryCore::pitchIn)
            return pitch;

        return port == MemoryCore::gateIn && t >= from && t < to ? 10.0f : 0.0f;
    };
}

class MemoryCoreTest : public taviro::test::SharedProcessorTest
{
protected:
    static std::unique_ptr<MemoryCore> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<MemoryCore> (key, kRate, blockSize);
    }

    /** Renders `total` samples in blocks from time `start`, appending the outputs. */
    static void render (MemoryCore& m, long total, const InputFn& input, Outputs& into, long start = 0)
    {
        const auto outs = taviro::test::render (m, total, input, start);
        into.pitch.insert (into.pitch.end(), outs[0].begin(), outs[0].end());
        into.gate.insert (into.gate.end(), outs[1].begin(), outs[1].end());
        into.bar.insert (into.bar.end(), outs[2].begin(), outs[2].end());
    }

    static Outputs render (MemoryCore& m, long total, const InputFn& input = {}, long start = 0)
    {
        Outputs outs;
        render (m, total, input, outs, start);
        return outs;
    }
};
} // namespace

TEST_F (MemoryCoreTest, PortsInPanelOrder)
{
    const auto m = make ("loopA");
    EXPECT_EQ (m->name, "loopA");

    expectPorts (*m,
                 { { "pitchIn", Port::control }, { "gateIn", Port::pulse }, { "clkIn", Port::pulse } },
                 { { "pitch", Port::control }, { "gate", Port::pulse }, { "bar", Port::pulse } });
}

TEST_F (MemoryCoreTest, PoolHoldsTwelveInstancesBetweenTheRoutersAndThePhaseOscillators)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<MemoryCore> (*processor, letteredKeys ("loop", 12), first));

    EXPECT_EQ (processor->indexForKey ("loopM"), -1);

    // Families that come before the loop recorders, and after them.
    expectPooledBefore (*processor, { "souX", "seq12", "kbd12", "mixX", "rtrL" }, first);

    expectPooledAfter (*processor, { "twsA", "shfA", "fltA", "penA", "mmA", "prgA", "rotA", "spcA", "out" }, first + 11);
}

TEST_F (MemoryCoreTest, LoopLengthFollowsTempoLengthAndHostTempo)
{
    // The bar output pulses at every loop start; the spacing of its rising
    // edges is the loop length.
    const struct Case
    {
        int lengthIndex;
        float tempo;
        double hostTempo;
        long expected;
    } cases[] = {
        { 2, 120.0f, 0.0, 384000 },     // 4 bars at 120 BPM
        { 0, 120.0f, 0.0, 96000 },      // 1 bar
        { 4, 300.0f, 0.0, 614400 },     // 16 bars at the fastest tempo
        { 0, 20.0f, 0.0, 576000 },      // 1 bar at the slowest tempo
        { 2, 120.0f, 240.0, 192000 },   // the host's tempo wins
        { 2, 120.0f, 1.0, 384000 },     // a host tempo of 1 or less means none
        { 0, 120.0f, 1000.0, 38400 },   // held at 300 BPM
        { 0, 120.0f, 5.0, 576000 },     // held at 20 BPM
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lengthIndex) + " / " + juce::String (c.tempo) + " / " + juce::String (c.hostTempo));
        set ("loopB.bars", (float) c.lengthIndex);
        set ("loopB.tempo", c.tempo);
        set ("loopB.play", 1.0f);
        auto m = make ("loopB");
        m->hostTempo.store (c.hostTempo);

        Outputs outs;
        render (*m, c.expected / 4, {}, outs);
        EXPECT_NEAR (m->publishedPosition.load(), 0.25f, 1.0e-4f);
        render (*m, c.expected - c.expected / 4 + 2 * kPulse, {}, outs, c.expected / 4);

        EXPECT_EQ (risingEdges (outs.bar), (std::vector<long> { 0, c.expected }));
        EXPECT_EQ (fallingEdges (outs.bar), (std::vector<long> { kPulse, c.expected + kPulse }));
    }
}

TEST_F (MemoryCoreTest, GateChangesAreQuantisedToTheGridAndWrapAtTheLoopEnd)
{
    // 120 BPM, 4 bars, 48 kHz: L = 384000; grids of 1/4 = 24000, 1/16 =
    // 6000 and 1/32 = 3000 samples. A gate change at each position is
    // stored at the tick given; the recording starts at position 0.
    const struct Case
    {
        int quantIndex;
        long change;
        int tick;
    } cases[] = {
        { 3, 2999, 0 },          { 3, 3000, 6000 },         { 0, 2999, 2999 },     { 0, 3000, 3000 },
        { 1, 11999, 0 },         { 1, 12000, 24000 },       { 4, 1499, 0 },        { 4, 1500, 3000 },
        { 2, 20000, 24000 },     { 3, 383999, 0 },          { 3, 381000, 0 },      { 3, 380999, 378000 },
        { 1, 383000, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.quantIndex) + " at " + juce::String (c.change));
        set ("loopC.quant", (float) c.quantIndex);
        set ("loopC.rec", 1.0f);
        auto m = make ("loopC", 4096);

        render (*m, c.change + 1, gateBetween (c.change, c.change + 100, 0.25f));
        EXPECT_EQ (m->encode(), juce::String (c.tick) + ":0.2500:1,");
        EXPECT_EQ (m->noteCount.load(), 1);
    }
}

TEST_F (MemoryCoreTest, QuantisedTakePlaysBackFromTheGridPoints)
{
    // The worked example: a gate change at 2999 lands on tick 0, at 3000 on
    // tick 6000; played back, the gate sounds from the loop start to 6000.
    set ("loopD.quant", 3.0f);
    set ("loopD.rec", 1.0f);
    auto m = make ("loopD");
    constexpr long loop = 384000;

    auto outs = render (*m, 3001, gateBetween (2999, 3000, 0.7f));
    EXPECT_EQ (ticksOf (m->encode()), (std::vector<int> { 0, 6000 }));

    // While recording, the played gate is heard straight from the input.
    EXPECT_FLOAT_EQ (outs.gate[2999], 10.0f);
    EXPECT_FLOAT_EQ (outs.pitch[2999], 0.7f);
    EXPECT_FLOAT_EQ (outs.gate[3000], 0.0f);

    set ("loopD.rec", 0.0f);
    set ("loopD.play", 1.0f);
    outs = render (*m, 2 * loop - 3001, {}, 3001);

    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { loop - 3001 }));
    EXPECT_EQ (fallingEdges (outs.gate), (std::vector<long> { loop + 6000 - 3001 }));
    EXPECT_FLOAT_EQ (outs.pitch[(size_t) (loop - 3001)], 0.7f);
    EXPECT_FLOAT_EQ (outs.pitch.back(), 0.7f);   // held after the gate-off
}

TEST_F (MemoryCoreTest, AGateChangeNearTheLoopEndWrapsToTheLoopStart)
{
    // 1 bar at 120 BPM (L = 96000) with a 1/16 grid: the rise at 95900 is
    // stored at tick 0; the fall in the next pass at position 17999 at 18000.
    set ("loopE.bars", 0.0f);
    set ("loopE.quant", 3.0f);
    set ("loopE.rec", 1.0f);
    auto m = make ("loopE");
    constexpr long loop = 96000;

    render (*m, loop + 18000, gateBetween (95900, loop + 17999, 1.5f));
    EXPECT_EQ (ticksOf (m->encode()), (std::vector<int> { 0, 18000 }));

    set ("loopE.rec", 0.0f);
    set ("loopE.play", 1.0f);
    const auto outs = render (*m, 2 * loop - 18000, {}, loop + 18000);

    // Played from the next loop start to tick 18000, not at 95900.
    const auto offset = loop + 18000;
    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 2 * loop - offset }));
    EXPECT_EQ (fallingEdges (outs.gate), (std::vector<long> { 2 * loop + 18000 - offset }));
}

TEST_F (MemoryCoreTest, OverdubKeepsTheTakeAndAFreshRecordingClearsIt)
{
    // Play stays on, so the position runs on while Record is off.
    set ("loopF.bars", 0.0f);
    set ("loopF.play", 1.0f);
    set ("loopF.rec", 1.0f);
    auto m = make ("loopF");
    constexpr long loop = 96000;
    long t = 0;

    // First take: one note at 1000 … 2000.
    render (*m, 10000, gateBetween (1000, 2000, 0.3f), t);
    t += 10000;
    EXPECT_EQ (m->encode(), "1000:0.3000:1,2000:0.3000:0,");

    // Overdub a second note at 30000 … 31000 (positions continue).
    set ("loopF.rec", 0.0f);
    render (*m, kBlock, {}, t);
    t += kBlock;
    set ("loopF.overdub", 1.0f);
    set ("loopF.rec", 1.0f);
    EXPECT_TRUE (m->recording.load() == false);
    render (*m, 40000 - t, gateBetween (30000, 31000, 0.6f), t);
    t = 40000;
    EXPECT_TRUE (m->recording.load());
    EXPECT_EQ (m->encode(), "1000:0.3000:1,2000:0.3000:0,30000:0.6000:1,31000:0.6000:0,");
    EXPECT_EQ (m->noteCount.load(), 2);

    // Both notes play in the next pass.
    set ("loopF.rec", 0.0f);
    const auto outs = render (*m, 2 * loop - t, {}, t);
    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { loop + 1000 - t, loop + 30000 - t }));
    EXPECT_EQ (fallingEdges (outs.gate), (std::vector<long> { loop + 2000 - t, loop + 31000 - t }));
    EXPECT_FLOAT_EQ (outs.pitch[(size_t) (loop + 1500 - t)], 0.3f);
    EXPECT_FLOAT_EQ (outs.pitch[(size_t) (loop + 30500 - t)], 0.6f);

    // Record again without Overdub: the take starts empty.
    set ("loopF.overdub", 0.0f);
    set ("loopF.rec", 1.0f);
    render (*m, kBlock, {}, 0);
    EXPECT_EQ (m->encode(), "");
    EXPECT_EQ (m->noteCount.load(), 0);
}

TEST_F (MemoryCoreTest, RecordingStopsAddingAtFourThousandNinetySixEvents)
{
    set ("loopG.rec", 1.0f);
    auto m = make ("loopG");

    // The gate toggles every 3 samples: 5000 changes in 15000 samples.
    const auto toggling = [] (int port, long t) { return port == MemoryCore::gateIn && (t / 3) % 2 == 1 ? 10.0f : 0.0f; };
    const auto outs = render (*m, 15000, toggling);

    EXPECT_EQ (m->getNumEvents(), MemoryCore::kMaxRecordedEvents);
    EXPECT_EQ (m->noteCount.load(), 2048);

    const auto ticks = ticksOf (m->encode());
    ASSERT_EQ (ticks.size(), 4096u);
    EXPECT_EQ (ticks.front(), 3);
    EXPECT_EQ (ticks.back(), 3 * 4096);   // the 4096th change; the 4097th is dropped

    // Recording goes on: the input is still heard while it is high.
    EXPECT_FLOAT_EQ (outs.gate[14000], toggling (MemoryCore::gateIn, 14000));
    EXPECT_FLOAT_EQ (outs.gate[14003], toggling (MemoryCore::gateIn, 14003));

    // A decoded take may be longer, and an overdub then adds nothing.
    juce::String text;
    for (int i = 0; i < 5000; ++i)
        text << (i * 10) << ":0.0000:" << (i % 2 == 0 ? "1" : "0") << ",";

    m->decode (text);
    EXPECT_EQ (m->getNumEvents(), 5000);
    EXPECT_EQ (m->noteCount.load(), 2500);

    set ("loopG.overdub", 1.0f);
    set ("loopG.rec", 0.0f);
    render (*m, kBlock);
    set ("loopG.rec", 1.0f);
    render (*m, 3000, toggling);
    EXPECT_EQ (m->getNumEvents(), 5000);
    EXPECT_EQ (m->encode(), text);
}

TEST_F (MemoryCoreTest, TextFormatBothWays)
{
    auto m = make ("loopH");

    const struct Case
    {
        const char* text;
        const char* encoded;
        int notes;
    } cases[] = {
        { "0:0.2500:1,11025:0.2500:0,", "0:0.2500:1,11025:0.2500:0,", 1 },
        { "1:0.5000:1", "1:0.5000:1,", 1 },                 // no trailing comma
        { "1:0.5:1:7,", "", 0 },                            // four fields
        { "x,", "", 0 },
        { "", "", 0 },
        { "1:2,", "", 0 },                                  // two fields
        { ",,,0:1:1,,,", "0:1.0000:1,", 1 },                // empty pieces skipped
        { "5:-0.12346:3,", "5:-0.1235:1,", 1 },             // any non-zero gate is a gate-on
        { "7:abc:0,", "7:0.0000:0,", 0 },                   // non-numbers read as 0
        { "12abc:2.5xyz:1junk,", "12:2.5000:1,", 1 },       // leading digits are used
        { ":1:1,", "0:1.0000:1,", 1 },                      // an empty field is 0
        { "3:1e2:1,", "3:100.0000:1,", 1 },
        { "-40:-3:0,9:0.00004:1,", "-40:-3.0000:0,9:0.0000:1,", 1 },
        { "20:1:1,10:2:1,20:3:0,", "20:1.0000:1,10:2.0000:1,20:3.0000:0,", 2 },   // order kept
        { " 8 : 1.5 : 1 ,", "8:1.5000:1,", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        m->decode (c.text);
        EXPECT_EQ (m->encode(), juce::String (c.encoded));
        EXPECT_EQ (m->noteCount.load(), c.notes);

        // Encoded text decodes to the same take.
        const auto encoded = m->encode();
        m->decode (encoded);
        EXPECT_EQ (m->encode(), encoded);
    }
}

TEST_F (MemoryCoreTest, RecordedPitchesAreWrittenWithFourDecimalsAndNoExponent)
{
    set ("loopH.rec", 1.0f);
    auto m = make ("loopH");

    const float pitches[] = { 0.00001f, 1234.5f, -2.25f, 123456.0f };
    render (*m, 400, [&] (int port, long t)
    {
        if (port == MemoryCore::pitchIn)
            return pitches[t / 100];
        return port == MemoryCore::gateIn && t % 100 == 50 ? 10.0f : 0.0f;
    });

    EXPECT_EQ (m->encode(), "50:0.0000:1,51:0.0000:0,150:1234.5000:1,151:1234.5000:0,"
                            "250:-2.2500:1,251:-2.2500:0,350:123456.0000:1,351:123456.0000:0,");
}

TEST_F (MemoryCoreTest, EventsOfOneTickApplyInListOrder)
{
    // Three cases at tick 10: the last gate-on sets the pitch, a gate-on
    // always starts the 5 ms gate, and the last event decides whether the
    // gate stays on after it.
    const struct Case
    {
        const char* take;
        float pitch;
        long gateEnd;   // first sample with the gate low again, -1: stays high
    } cases[] = {
        { "10:1.0000:1,10:2.0000:1,10:0.0000:0,", 2.0f, 10 + kPulse },
        { "10:0.0000:0,10:3.0000:1,", 3.0f, -1 },
        { "10:4.0000:1,", 4.0f, -1 },
        { "10:4.0000:0,", 0.0f, 0 },
        { "10:1.0000:1,11:2.0000:0,", 1.0f, 10 + kPulse },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.take);
        set ("loopI.play", 1.0f);
        auto m = make ("loopI");
        m->decode (c.take);
        const auto outs = render (*m, 2000);

        EXPECT_FLOAT_EQ (outs.gate[9], 0.0f);
        EXPECT_FLOAT_EQ (outs.pitch[1999], c.pitch);

        if (c.gateEnd == 0)
        {
            EXPECT_TRUE (risingEdges (outs.gate).empty());
        }
        else
        {
            EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 10 }));
            EXPECT_EQ (fallingEdges (outs.gate), c.gateEnd < 0 ? std::vector<long> {} : std::vector<long> { c.gateEnd });
        }
    }
}

TEST_F (MemoryCoreTest, TicksOutsideTheLoopNeverPlay)
{
    set ("loopI.bars", 0.0f);   // 96000 samples
    set ("loopI.play", 1.0f);
    auto m = make ("loopI");
    m->decode ("-5:1:1,96000:2:1,500000:3:1,95999:4:1,");

    // Only tick 95999 plays; its gate-on is never followed by a gate-off.
    const auto outs = render (*m, 2 * 96000);
    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 95999 }));
    EXPECT_FLOAT_EQ (outs.pitch.back(), 4.0f);

    // A longer loop reaches tick 96000.
    set ("loopI.bars", 1.0f);
    const auto longer = render (*m, 96000 + 10);
    EXPECT_FLOAT_EQ (longer.pitch[96000 + 1], 2.0f);
}

TEST_F (MemoryCoreTest, AClockEdgeRestartsTheLoopAndPulsesBar)
{
    set ("loopJ.play", 1.0f);
    auto m = make ("loopJ");
    m->decode ("0:1.0000:1,10:1.0000:0,300:2.0000:1,310:2.0000:0,");

    // The clock rises at 5000 and stays high for 100 samples: one restart.
    const auto clock = [] (int port, long t) { return port == MemoryCore::clkIn && t >= 5000 && t < 5100 ? 10.0f : 0.0f; };
    const auto outs = render (*m, 6000, clock);

    EXPECT_EQ (risingEdges (outs.bar), (std::vector<long> { 0, 5000 }));
    EXPECT_EQ (fallingEdges (outs.bar), (std::vector<long> { kPulse, 5000 + kPulse }));
    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 0, 300, 5000, 5300 }));
    EXPECT_EQ (fallingEdges (outs.gate), (std::vector<long> { kPulse, 300 + kPulse, 5000 + kPulse, 5300 + kPulse }));
    EXPECT_FLOAT_EQ (outs.pitch[5001], 1.0f);
    EXPECT_FLOAT_EQ (outs.pitch[5301], 2.0f);
}

TEST_F (MemoryCoreTest, BarStaysHighWhileStoppedAtTheLoopStart)
{
    auto m = make ("loopK");
    auto outs = render (*m, 40 * kBlock);

    for (size_t i = 0; i < outs.bar.size(); ++i)
        ASSERT_FLOAT_EQ (outs.bar[i], 10.0f) << i;

    EXPECT_FLOAT_EQ (m->publishedPosition.load(), 0.0f);

    // Stopped elsewhere, the position holds and bar stays low.
    set ("loopK.play", 1.0f);
    render (*m, 5000);
    set ("loopK.play", 0.0f);
    const auto position = m->publishedPosition.load();
    outs = render (*m, 10 * kBlock);
    EXPECT_GT (position, 0.0f);
    EXPECT_FLOAT_EQ (m->publishedPosition.load(), position);
    EXPECT_TRUE (risingEdges (outs.bar).empty());

    // A clock edge while stopped moves the position to 0: bar held high again.
    outs = render (*m, 10 * kBlock, [] (int port, long t) { return port == MemoryCore::clkIn && t == 7 ? 10.0f : 0.0f; });
    EXPECT_EQ (risingEdges (outs.bar), (std::vector<long> { 7 }));
    EXPECT_TRUE (fallingEdges (outs.bar).empty());
}

TEST_F (MemoryCoreTest, WithPlayOffOnlyARunningGateCountdownSounds)
{
    set ("loopL.play", 1.0f);
    auto m = make ("loopL", 100);
    m->decode ("0:2.0000:1,");

    // The gate-on at 0 sounds on while playing ...
    auto outs = render (*m, 100);
    EXPECT_FLOAT_EQ (outs.gate[99], 10.0f);

    // ... and once Play is off only its 5 ms countdown goes on.
    set ("loopL.play", 0.0f);
    render (*m, 1000, {}, outs, 100);
    EXPECT_EQ (fallingEdges (outs.gate), (std::vector<long> { kPulse }));
    EXPECT_FLOAT_EQ (outs.pitch.back(), 2.0f);
}

TEST_F (MemoryCoreTest, PrepareKeepsTheTakeAndRewindsAndClearEmptiesIt)
{
    set ("loopA.play", 1.0f);
    auto m = make ("loopA");
    m->decode ("100:1.0000:1,200:1.0000:0,");
    render (*m, 1000);

    m->prepare (kRate, kBlock);
    EXPECT_EQ (m->getNumEvents(), 2);
    auto outs = render (*m, 1000);
    EXPECT_EQ (risingEdges (outs.bar), (std::vector<long> { 0 }));
    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 100 }));

    m->clearRecording();
    EXPECT_EQ (m->getNumEvents(), 0);
    EXPECT_EQ (m->noteCount.load(), 0);
    EXPECT_EQ (m->encode(), "");

    m->prepare (kRate, kBlock);
    outs = render (*m, 1000);
    EXPECT_TRUE (risingEdges (outs.gate).empty());
}

TEST_F (MemoryCoreTest, HostileTextNeverCrashesOrYieldsANonFinitePitch)
{
    auto m = make ("loopB");

    // Pitches that are not finite numbers read as 0 V, huge ones are limited.
    m->decode ("1:nan:1,2:inf:1,3:-inf:1,4:1e999:1,5:1e30:1,6:-1e30:1,7:NaN:1,");
    EXPECT_EQ (m->encode(), "1:0.0000:1,2:0.0000:1,3:0.0000:1,4:0.0000:1,5:1000000.0000:1,6:-1000000.0000:1,7:0.0000:1,");

    // Huge and negative ticks are kept as read and never crash.
    m->decode ("99999999999999999999:1:1,-2147483648:1:1,2147483647:1:0,-7:1:1,");
    EXPECT_EQ (m->getNumEvents(), 4);

    const juce::String hostile[] = {
        juce::String::repeatedString ("9", 2'000'000),                       // one very long number
        juce::String::repeatedString (":", 100'000),                         // many empty fields
        juce::String::repeatedString ("1:", 50'000) + "1,",                   // many fields
        juce::String::repeatedString ("1:2:3,", 100'000),                    // many events
        juce::String::repeatedString (",", 100'000),
        juce::String::fromUTF8 ("\xc3\xa9:\xc3\xbc:1,\xe2\x82\xac:1:\xf0\x9f\x8e\xb5,"),
        "--5:--1:1,+5:+1:+1,5.5:.5.5:1.9,0x10:0x10:0x10,",
        "1:" + juce::String::repeatedString ("1", 400) + ":1,",             // 1e400
        "1:0." + juce::String::repeatedString ("0", 400) + "1:1,",
        "1:1e-99999999999:1,1:1e+99999999999:1,",
    };

    for (const auto& text : hostile)
    {
        m->decode (text);
        const auto encoded = m->encode();

        for (const auto& piece : juce::StringArray::fromTokens (encoded, ",", ""))
        {
            if (piece.isEmpty())
                continue;

            const auto fields = juce::StringArray::fromTokens (piece, ":", "");
            ASSERT_EQ (fields.size(), 3) << piece;
            EXPECT_FALSE (fields[1].containsAnyOf ("eE")) << piece;
            const auto pitch = fields[1].getDoubleValue();
            ASSERT_TRUE (std::isfinite (pitch)) << piece;
            EXPECT_LE (std::abs (pitch), 1.0e6) << piece;
        }
    }

    EXPECT_EQ (m->getNumEvents(), 2);   // the last text: two readable events

    // Random texts from the characters numbers and separators are made of.
    juce::Random random (7);
    const juce::String alphabet ("0123456789:,.-+eEnaif x");
    set ("loopB.play", 1.0f);
    set ("loopB.bars", 0.0f);

    for (int round = 0; round < 300; ++round)
    {
        juce::String text;
        const auto length = random.nextInt (400);
        for (int i = 0; i < length; ++i)
            text += alphabet[random.nextInt (alphabet.length())];

        m->decode (text);
        const auto encoded = m->encode();
        m->decode (encoded);
        ASSERT_EQ (m->encode(), encoded) << text;

        const auto outs = render (*m, kBlock);
        for (auto v : outs.pitch)
            ASSERT_TRUE (std::isfinite (v)) << text;
    }
}

TEST_F (MemoryCoreTest, IndexedPlaybackMatchesAnEventByEventScan)
{
    // A plain model that looks at every event at every sample, as the loop
    // recorder is defined; the module's indexed playback must match it
    // exactly while takes are decoded, recorded, overdubbed and restarted.
    struct Model
    {
        std::vector<MemoryCore::LoopEvent> events;
        int position = 0, gateCountdown = 0, barCountdown = 0;
        bool previousGate = false, previousClock = false, previousRecord = false, playingGate = false;
        float heldPitch = 0.0f;

        void run (int loopLength, int grid, bool record, bool play, bool overdub,
                  const float* pitchIn, const float* gateIn, const float* clkIn, int n, Outputs& out)
        {
            if (record && ! previousRecord && ! overdub)
                events.clear();

            previousRecord = record;

            for (int i = 0; i < n; ++i)
            {
                const auto clock = clkIn[i] > 2.5f;
                if (clock && ! previousClock)
                    position = 0;
                previousClock = clock;
                if (position == 0)
                    barCountdown = kPulse;

                const auto gate = gateIn[i] > 2.5f;
                if (record && gate != previousGate && events.size() < 4096)
                {
                    auto tick = position;
                    if (grid > 0)
                        tick = (int) (((long) position + grid / 2) / grid * grid % loopLength);
                    events.push_back ({ tick, pitchIn[i], gate });
                }
                previousGate = gate;

                if (play)
                {
                    for (const auto& e : events)
                    {
                        if (e.tick != position)
                            continue;
                        if (e.gate)
                        {
                            heldPitch = e.pitch;
                            playingGate = true;
                            gateCountdown = kPulse;
                        }
                        else
                        {
                            playingGate = false;
                        }
                    }
                }

                const auto passThrough = record && gate;
                out.pitch.push_back (passThrough ? pitchIn[i] : heldPitch);
                out.gate.push_back (passThrough || (play && playingGate) || gateCountdown >= 1 ? 10.0f : 0.0f);
                out.bar.push_back (barCountdown >= 1 ? 10.0f : 0.0f);

                if (gateCountdown > 0)
                    --gateCountdown;
                if (barCountdown > 0)
                    --barCountdown;
                if (play || record)
                    position = (position + 1) % loopLength;
            }
        }
    };

    // 1 bar at 300 BPM: L = 38400 samples, grids of 9600 … 1200 samples.
    constexpr int loopLength = 38400;
    set ("loopC.bars", 0.0f);
    set ("loopC.tempo", 300.0f);
    auto m = make ("loopC");

    juce::Random random (11);

    // A starting take with many events sharing ticks.
    juce::String text;
    for (int i = 0; i < 3000; ++i)
        text << random.nextInt (loopLength + 50) - 20 << ":" << juce::String (random.nextFloat() * 4.0f, 4) << ":"
             << (random.nextBool() ? "1" : "0") << ",";

    m->decode (text);
    Model model;
    model.events.clear();
    {
        // The model holds the decoded events exactly as the module read them.
        for (const auto& piece : juce::StringArray::fromTokens (m->encode(), ",", ""))
            if (piece.isNotEmpty())
            {
                const auto f = juce::StringArray::fromTokens (piece, ":", "");
                model.events.push_back ({ f[0].getIntValue(), f[1].getFloatValue(), f[2].getIntValue() != 0 });
            }
    }

    Outputs expected, actual;
    std::vector<float> pitchIn (kBlock), gateIn (kBlock), clkIn (kBlock);
    bool gate = false;

    for (int block = 0; block < 1500; ++block)
    {
        // Every 40 blocks the transport changes at random.
        if (block % 40 == 0)
        {
            const auto state = random.nextInt (6);
            set ("loopC.play", state != 0 ? 1.0f : 0.0f);
            set ("loopC.rec", state >= 4 ? 1.0f : 0.0f);
            set ("loopC.overdub", random.nextInt (4) != 0 ? 1.0f : 0.0f);
            set ("loopC.quant", (float) random.nextInt (5));
        }

        for (int i = 0; i < kBlock; ++i)
        {
            if (random.nextInt (150) == 0)
                gate = ! gate;

            pitchIn[(size_t) i] = (float) (block % 17) * 0.1f;
            gateIn[(size_t) i] = gate ? 10.0f : 0.0f;
            clkIn[(size_t) i] = random.nextInt (3000) == 0 ? 10.0f : 0.0f;
        }

        std::copy (pitchIn.begin(), pitchIn.end(), m->inputs[MemoryCore::pitchIn].buffer.begin());
        std::copy (gateIn.begin(), gateIn.end(), m->inputs[MemoryCore::gateIn].buffer.begin());
        std::copy (clkIn.begin(), clkIn.end(), m->inputs[MemoryCore::clkIn].buffer.begin());
        m->process (kBlock);

        actual.pitch.insert (actual.pitch.end(), m->outputs[MemoryCore::pitchOut].buffer.begin(), m->outputs[MemoryCore::pitchOut].buffer.end());
        actual.gate.insert (actual.gate.end(), m->outputs[MemoryCore::gateOut].buffer.begin(), m->outputs[MemoryCore::gateOut].buffer.end());
        actual.bar.insert (actual.bar.end(), m->outputs[MemoryCore::barOut].buffer.begin(), m->outputs[MemoryCore::barOut].buffer.end());

        const auto param = [&] (const char* suffix) { return raw (juce::String ("loopC") + suffix); };
        static constexpr int grids[] = { 0, 9600, 4800, 2400, 1200 };
        model.run (loopLength, grids[(int) param (".quant")], param (".rec") > 0.5f, param (".play") > 0.5f,
                   param (".overdub") > 0.5f, pitchIn.data(), gateIn.data(), clkIn.data(), kBlock, expected);
    }

    ASSERT_EQ (actual.pitch.size(), expected.pitch.size());
    long gateSamples = 0;

    for (size_t i = 0; i < actual.pitch.size(); ++i)
    {
        ASSERT_EQ (actual.pitch[i], expected.pitch[i]) << "sample " << i;
        ASSERT_EQ (actual.gate[i], expected.gate[i]) << "sample " << i;
        ASSERT_EQ (actual.bar[i], expected.bar[i]) << "sample " << i;
        gateSamples += actual.gate[i] > 5.0f ? 1 : 0;
    }

    // The scenario did exercise playback and recording.
    EXPECT_GT (gateSamples, 10000);
    EXPECT_EQ (m->getNumEvents(), (int) model.events.size());
    EXPECT_NE (m->getNumEvents(), 3000);
}

TEST_F (MemoryCoreTest, ALongTakePlaysWholeUpToWhatATakeKeeps)
{
    // 100,000 gate-ons on every third sample of a 16-bar loop, pitch rising
    // with the tick. A take keeps the first 65,536 (so that twelve of them
    // still make a patch file the reader takes), and every one of those plays.
    juce::MemoryOutputStream text;
    for (int i = 0; i < 100'000; ++i)
        text << juce::String (3 * i) << ":" << juce::String (0.001 * i, 4) << ":1,";

    set ("loopD.bars", 4.0f);
    set ("loopD.play", 1.0f);
    auto m = make ("loopD");
    m->decode (text.toString());
    ASSERT_EQ (m->getNumEvents(), MemoryCore::kMaxDecodedEvents);
    EXPECT_EQ (m->noteCount.load(), MemoryCore::kMaxDecodedEvents);
    EXPECT_TRUE (m->encode().endsWith (juce::String (3 * (MemoryCore::kMaxDecodedEvents - 1)) + ":"
                                       + juce::String (0.001 * (MemoryCore::kMaxDecodedEvents - 1), 4) + ":1,"));

    const auto outs = render (*m, 3 * MemoryCore::kMaxDecodedEvents + 100);

    for (int i = 0; i < MemoryCore::kMaxDecodedEvents; i += 997)
        ASSERT_NEAR (outs.pitch[(size_t) (3 * i + 1)], 0.001f * (float) i, 1.0e-4f) << i;

    EXPECT_EQ (risingEdges (outs.gate), (std::vector<long> { 0 }));   // the gate never falls
}

TEST_F (MemoryCoreTest, EncodeAndDecodeWhileTheAudioThreadRuns)
{
    set ("loopE.play", 1.0f);
    set ("loopE.rec", 1.0f);
    set ("loopE.overdub", 1.0f);
    set ("loopE.bars", 0.0f);
    auto m = make ("loopE");

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&]
    {
        for (long b = 0; ! stop.load(); ++b)
        {
            for (int i = 0; i < kBlock; ++i)
            {
                m->inputs[MemoryCore::pitchIn].buffer[(size_t) i] = (float) (b % 13);
                m->inputs[MemoryCore::gateIn].buffer[(size_t) i] = ((b * kBlock + i) / 5) % 2 ? 10.0f : 0.0f;
                m->inputs[MemoryCore::clkIn].buffer[(size_t) i] = 0.0f;
            }

            m->process (kBlock);

            for (const auto& out : m->outputs)
                for (auto v : out.buffer)
                    if (! std::isfinite (v))
                        finite = false;

            ++blocks;
        }
    });

    juce::String take;
    for (int i = 0; i < 2000; ++i)
        take << i * 7 << ":1.0000:" << (i % 2) << ",";

    for (int round = 0; round < 300; ++round)
    {
        switch (round % 3)
        {
            case 0: m->decode (take); break;
            case 1: m->clearRecording(); break;
            default: break;
        }

        const auto text = m->encode();
        EXPECT_TRUE (text.isEmpty() || text.endsWithChar (','));
        EXPECT_LE (m->noteCount.load(), 4096);
    }

    stop = true;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 0);
}

TEST_F (MemoryCoreTest, ExtremeInputsAndSettingsStayFinite)
{
    const char* suffixes[] = { ".bars", ".tempo", ".rec", ".play", ".overdub", ".quant" };
    juce::Random random (3);

    for (const auto end : { 0.0f, 1.0f })
    {
        for (auto* suffix : suffixes)
            if (processor->parameters.getParameter (juce::String ("loopF") + suffix) != nullptr)
                setNormalised (juce::String ("loopF") + suffix, end);

        for (const auto hostTempo : { 0.0, 1.0e9, -1.0e9, std::nan ("") })
        {
            auto m = make ("loopF");
            m->hostTempo.store (hostTempo);
            m->decode ("0:1e30:1,5:-1e30:0,");

            for (int block = 0; block < 64; ++block)
            {
                for (auto& in : m->inputs)
                    for (int i = 0; i < kBlock; ++i)
                    {
                        switch ((block + i / 16) % 5)
                        {
                            case 0:  in.buffer[(size_t) i] = (i & 1) ? 1.0e6f : -1.0e6f; break;
                            case 1:  in.buffer[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 1.0e6f; break;
                            case 2:  in.buffer[(size_t) i] = 0.0f; break;
                            case 3:  in.buffer[(size_t) i] = std::numeric_limits<float>::infinity(); break;
                            default: in.buffer[(size_t) i] = std::nanf (""); break;
                        }
                    }

                m->process (kBlock);

                for (const auto& out : m->outputs)
                    for (auto v : out.buffer)
                        ASSERT_TRUE (std::isfinite (v)) << out.name << " end " << end << " host " << hostTempo;

                const auto position = m->publishedPosition.load();
                ASSERT_TRUE (position >= 0.0f && position <= 1.0f);
            }
        }
    }
}
