/*
 * Tests FlightComputer, which moves a current slot on each advance, from a pulse on advIn, its own
 * clock when run is on, or selectProgram, in forward, ping-pong or random order. Each change is
 * published through publishedSlot and changeCounter and emitted as a 4 ms 10 V pulse on chg.
 * render drives 256-sample blocks and reads the atomics after each, so it records at most one slot
 * per block, while chg edges give sample-exact times; advanceTimes spaces pulses 1000 samples
 * apart so each lands in its own block. prepare restarts the slot at 0 and the random sequence, so
 * tests call it before reusing a module.
 */
#include "engine/TaviroProcessor.h"
#include "modules/FlightComputer.h"

#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

using taviro::FlightComputer;
using taviro::test::expectPorts;

namespace
{
constexpr double kRate = 48000.0;
// Also the length of advIn's buffer, which render fills in full.
constexpr int kBlock = 256;
constexpr int kPulse = 192;   // 4 ms at 48 kHz

/** What a render saw: the "chg" signal, and each slot change as (sample, slot, counter). */
struct Recording
{
    std::vector<float> chg;
    // Rising edges of chg, so these are sample positions, unlike slots and counters, which are
    // read once per block.
    std::vector<int> changeTimes;
    std::vector<int> slots;
    std::vector<int> counters;
};

/** The patch sequencer's generator, so tests can predict its random order. */
struct ReferenceGenerator
{
    // Must stay identical to the module's xorshift, shifts 13, 7 and 17 and this seed, or
    // RandomLeavesTheCurrentSlot cannot predict the order.
    std::uint64_t x = 0x9E3779B97F4A7C15ull;

    std::uint64_t next()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
};

class FlightComputerTest : public taviro::test::SharedProcessorTest
{
protected:
    // Builds a module bound to the shared processor's parameters at 48 kHz with 256-sample blocks.
    std::unique_ptr<FlightComputer> make (const juce::String& key)
    {
        return makeModule<FlightComputer> (key, kRate, kBlock);
    }

    /** Renders `total` samples in blocks; the advance input is `advance(t)`.
        Slot changes are read from the published atomics after each block. */
    static Recording render (FlightComputer& m, int total, const std::function<float (int)>& advance = {})
    {
        Recording run;
        // Starting from the current count means changes made before the render, such as
        // selectProgram or selectSlot, are not recorded.
        auto seen = m.changeCounter.load();

        for (int start = 0; start < total; start += kBlock)
        {
            const auto n = std::min (kBlock, total - start);
            // The whole buffer is filled even for a short last block; only the first n samples are
            // processed.
            for (int i = 0; i < kBlock; ++i)
                m.inputs[FlightComputer::advIn].buffer[(size_t) i] = advance ? advance (start + i) : 0.0f;

            m.process (n);
            run.chg.insert (run.chg.end(), m.outputs[FlightComputer::chg].buffer.begin(), m.outputs[FlightComputer::chg].buffer.begin() + n);

            const auto counter = m.changeCounter.load();
            // If two changes fell into one block, only the later slot would be recorded and the
            // counter would jump by two.
            if (counter != seen)
            {
                run.slots.push_back (m.publishedSlot.load());
                run.counters.push_back (counter);
                seen = counter;
            }
        }

        run.changeTimes = taviro::test::risingEdges (run.chg);
        return run;
    }

    /** `count` advance pulses, one every 1000 samples (each 10 V for 50 samples). */
    static Recording advanceTimes (FlightComputer& m, int count)
    {
        // Pulses cover samples 100 to 149 of each 1000, so advance k starts at sample 1000k + 100.
        return render (m, count * 1000, [] (int t) { return t % 1000 >= 100 && t % 1000 < 150 ? 10.0f : 0.0f; });
    }
};
} // namespace

TEST_F (FlightComputerTest, PortsAndNames)
{
    auto m = make ("prgA");
    expectPorts (*m, { { "advIn", taviro::Port::pulse } }, { { "chg", taviro::Port::pulse } });
    EXPECT_EQ (m->name, "prgA");
    EXPECT_FLOAT_EQ (m->getMorphSeconds(), raw ("prgA.morph"));
}

TEST_F (FlightComputerTest, ForwardChangesEveryFourSecondsAtQuarterHertz)
{
    set ("prgB.run", 1.0f);
    set ("prgB.rate", 0.25f);
    // 48000 / 0.25 = 192000 samples per tick; 9.5 periods hold nine ticks.
    const auto period = kRate / raw ("prgB.rate");
    auto m = make ("prgB");
    const auto startCount = m->changeCounter.load();

    const auto run = render (*m, (int) (9.5 * period));

    ASSERT_EQ (run.changeTimes.size(), 9u);
    // The first rising edge falls at sample period − 1, give or take two.
    EXPECT_NEAR (run.changeTimes[0] + 1, period, 2.0);
    for (size_t k = 1; k < run.changeTimes.size(); ++k)
        EXPECT_NEAR (run.changeTimes[k] - run.changeTimes[k - 1], period, 2.0) << "change " << k;

    // With eight slots, forward order wraps from 7 back to 0.
    EXPECT_EQ (run.slots, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 0, 1 }));
    // Each change adds exactly one to the counter.
    for (size_t k = 0; k < run.counters.size(); ++k)
        EXPECT_EQ (run.counters[k], startCount + (int) k + 1);

    // Each change is one 4 ms pulse of 10 V.
    for (auto t : run.changeTimes)
    {
        for (int i = 0; i < kPulse; ++i)
            ASSERT_EQ (run.chg[(size_t) (t + i)], 10.0f);
        EXPECT_EQ (run.chg[(size_t) (t + kPulse)], 0.0f);
    }
}

TEST_F (FlightComputerTest, PingPongTurnsAtBothEnds)
{
    set ("prgC.order", 1.0f);
    set ("prgC.slots", 4.0f);
    auto m = make ("prgC");
    const auto run = advanceTimes (*m, 10);
    // Ends are turned without repeating: 3 goes to 2 and 0 goes to 1.
    EXPECT_EQ (run.slots, (std::vector<int> { 1, 2, 3, 2, 1, 0, 1, 2, 3, 2 }));
    EXPECT_EQ (run.changeTimes.size(), 10u);

    set ("prgC.slots", 2.0f);
    // prepare puts the slot back at 0, so the two-slot run begins at 1.
    m->prepare (kRate, kBlock);
    EXPECT_EQ (advanceTimes (*m, 5).slots, (std::vector<int> { 1, 0, 1, 0, 1 }));
}

TEST_F (FlightComputerTest, RandomLeavesTheCurrentSlotUnlessEightDrawsHitIt)
{
    set ("prgD.order", 2.0f);

    for (int slotCount : { 8, 3, 2 })
    {
        SCOPED_TRACE (slotCount);
        set ("prgD.slots", (float) slotCount);
        auto m = make ("prgD");
        const int advances = 2000;

        // The slots the seed must give, and where all eight draws hit the current slot.
        ReferenceGenerator g;
        std::vector<int> expected;
        std::set<size_t> forcedRepeats;
        int current = 0;
        // Model of the rule: draw next() % slotCount up to eight times, stop at the first slot
        // that differs from the current one, and keep the current slot if all eight draws hit it.
        for (int k = 0; k < advances; ++k)
        {
            int candidate = current;
            int draws = 0;
            while (draws < 8)
            {
                candidate = (int) (g.next() % (std::uint64_t) slotCount);
                ++draws;
                if (candidate != current)
                    break;
            }
            if (candidate == current)
                forcedRepeats.insert ((size_t) k);
            expected.push_back (candidate);
            current = candidate;
        }

        // Both passes must equal the same list, showing prepare reseeds the generator.
        for (int pass = 0; pass < 2; ++pass)   // prepare restarts the sequence
        {
            SCOPED_TRACE (pass);
            m->prepare (kRate, kBlock);
            const auto run = advanceTimes (*m, advances);
            ASSERT_EQ (run.slots.size(), (size_t) advances);
            EXPECT_EQ (run.slots, expected);

            int previous = 0;
            std::set<size_t> repeats;
            std::set<int> visited;
            for (size_t k = 0; k < run.slots.size(); ++k)
            {
                if (run.slots[k] == previous)
                    repeats.insert (k);
                visited.insert (run.slots[k]);
                previous = run.slots[k];
            }

            // Repeats occur only where all eight draws were exhausted, and every slot is visited
            // at least once.
            EXPECT_EQ (repeats, forcedRepeats);
            EXPECT_EQ ((int) visited.size(), slotCount);
        }

        // With two slots, eight hits in a row (1 in 256) happen a few times
        // in 2000 advances, so the repeat path is exercised.
        if (slotCount == 2)
        {
            EXPECT_FALSE (forcedRepeats.empty());
        }
    }
}

TEST_F (FlightComputerTest, SlotCountIsRoundedAndHeldToTwoThroughEight)
{
    struct Case { float stored; int slots; };
    // Halves round up (7.5 to 8, 4.5 to 5, 2.5 to 3); results are held to 2 through 8, and NaN
    // gives 2.
    const Case cases[] = {
        { 9.7f, 8 }, { 100.0f, 8 }, { 8.0f, 8 }, { 7.5f, 8 }, { 7.49f, 7 }, { 4.5f, 5 }, { 2.5f, 3 },
        { 2.49f, 2 }, { 1.0f, 2 }, { 0.0f, 2 }, { -5.0f, 2 }, { std::numeric_limits<float>::quiet_NaN(), 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        storeRaw ("prgE.slots", c.stored);
        EXPECT_EQ (FlightComputer::slotCountFor (c.stored), c.slots);

        auto m = make ("prgE");
        // Forward order over twice the slot count wraps exactly twice, e.g. three slots give 1, 2,
        // 0, 1, 2, 0.
        const auto run = advanceTimes (*m, 2 * c.slots);

        std::vector<int> expected;
        for (int k = 1; k <= 2 * c.slots; ++k)
            expected.push_back (k % c.slots);
        EXPECT_EQ (run.slots, expected);
    }
}

TEST_F (FlightComputerTest, AnAdvancePulseOnAClockTickGivesOneAdvance)
{
    set ("prgF.run", 1.0f);
    // At 4 Hz a tick comes every 12000 samples, so the 20000-sample run holds exactly one.
    set ("prgF.rate", 4.0f);

    // Find the sample of the first clock tick.
    auto m = make ("prgF");
    const auto clockOnly = render (*m, 20000);
    ASSERT_EQ (clockOnly.changeTimes.size(), 1u);
    const auto tick = clockOnly.changeTimes[0];

    // A pulse on the tick's own sample merges with it into one advance; one 1000 samples earlier
    // is a separate advance, so two. From slot 0 in forward order the slot equals the change
    // count.
    for (auto [offset, changes] : { std::pair { 0, 1 }, std::pair { -1000, 2 } })
    {
        SCOPED_TRACE (offset);
        m->prepare (kRate, kBlock);
        const auto start = m->changeCounter.load();
        const auto edge = tick + offset;
        const auto run = render (*m, 20000, [&] (int t) { return t >= edge && t < edge + 50 ? 10.0f : 0.0f; });

        EXPECT_EQ (m->changeCounter.load() - start, changes);
        EXPECT_EQ (m->publishedSlot.load(), changes);
        EXPECT_EQ ((int) run.changeTimes.size(), changes);
        if (changes == 1)
        {
            // The merged change gives one 192-sample pulse, neither doubled nor lengthened.
            EXPECT_EQ (std::count (run.chg.begin(), run.chg.end(), 10.0f), kPulse);
        }
    }
}

TEST_F (FlightComputerTest, ProgramChangeMovesLikeAnAdvance)
{
    struct Case { float slots; int program; int slot; };
    // The program is held to 0 through slots − 1: 5 with four slots gives 3, 127 with eight gives
    // 7, -3 gives 0, and 9.7 slots counts as eight.
    const Case cases[] = {
        { 4.0f, 5, 3 }, { 4.0f, 1, 1 }, { 8.0f, 0, 0 }, { 8.0f, 127, 7 }, { 9.7f, 20, 7 }, { 2.0f, -3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "slots " << c.slots << ", program " << c.program);
        storeRaw ("prgG.slots", c.slots);
        EXPECT_EQ (FlightComputer::slotForProgram (c.program, FlightComputer::slotCountFor (c.slots)), c.slot);

        auto m = make ("prgG");
        render (*m, 1000);
        const auto before = m->changeCounter.load();

        // The slot and counter are published at once, outside process.
        m->selectProgram (c.program);
        EXPECT_EQ (m->publishedSlot.load(), c.slot);
        EXPECT_EQ (m->changeCounter.load(), before + 1);

        // The pulse starts with the next block, and the next advance goes on from the new slot.
        const auto run = render (*m, 2000, [] (int t) { return t >= 1000 && t < 1050 ? 10.0f : 0.0f; });
        // Edge at 0: the pulse for the program change comes out at the start of the next processed
        // block; the advance at 1000 continues forward from the chosen slot.
        EXPECT_EQ (run.changeTimes, (std::vector<int> { 0, 1000 }));
        EXPECT_EQ (std::count (run.chg.begin(), run.chg.begin() + 1000, 10.0f), kPulse);
        EXPECT_EQ (m->publishedSlot.load(), (c.slot + 1) % FlightComputer::slotCountFor (c.slots));
    }
}

TEST_F (FlightComputerTest, SelectSlotHoldsTheSlotInRangeAndPingPongContinuesFromIt)
{
    set ("prgH.order", 1.0f);
    set ("prgH.slots", 5.0f);
    auto m = make ("prgH");

    // Out-of-range slots are held to 0 through slots − 1, so 99 with five slots gives 4.
    m->selectSlot (99);
    EXPECT_EQ (m->publishedSlot.load(), 4);
    EXPECT_EQ (advanceTimes (*m, 3).slots, (std::vector<int> { 4, 3, 2 }));   // 4 + 1 turns at the top

    m->selectSlot (-2);
    EXPECT_EQ (m->publishedSlot.load(), 0);
    // Still heading down after the turn: the first advance bounces off slot 0.
    EXPECT_EQ (advanceTimes (*m, 2).slots, (std::vector<int> { 0, 1 }));
}

TEST_F (FlightComputerTest, QuietWithRunOffAndNoAdvance)
{
    // With run off the 4 Hz clock never fires; 30 seconds give no pulse, no change and a dark
    // indicator.
    set ("prgI.rate", 4.0f);
    auto m = make ("prgI");
    const auto before = m->changeCounter.load();
    const auto run = render (*m, (int) (30.0 * kRate));

    EXPECT_TRUE (std::all_of (run.chg.begin(), run.chg.end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (m->changeCounter.load(), before);
    EXPECT_EQ (m->publishedSlot.load(), 0);
    EXPECT_EQ (m->indicator.load(), 0.0f);
}

TEST_F (FlightComputerTest, AReducedSlotCountTakesEffectAtTheNextAdvance)
{
    // From slot 7 with four slots, forward gives 0, 1 and ping-pong 3, 2; random has no fixed
    // list, only the bound below 4.
    for (auto [order, next] : { std::pair { 0.0f, std::vector<int> { 0, 1 } }, std::pair { 1.0f, std::vector<int> { 3, 2 } },
                                std::pair { 2.0f, std::vector<int> {} } })
    {
        SCOPED_TRACE (order);
        set ("prgJ.order", order);
        set ("prgJ.slots", 8.0f);
        auto m = make ("prgJ");
        m->selectSlot (7);

        set ("prgJ.slots", 4.0f);
        // Lowering the slot count does not move the current slot; it is applied at the next
        // advance.
        EXPECT_EQ (m->publishedSlot.load(), 7);   // nothing moves before the advance

        const auto slots = advanceTimes (*m, 2).slots;
        ASSERT_EQ (slots.size(), 2u);
        if (! next.empty())
        {
            EXPECT_EQ (slots, next);
        }
        for (auto s : slots)
            EXPECT_LT (s, 4);
    }
}

TEST_F (FlightComputerTest, IndicatorFollowsTheChangePulse)
{
    auto m = make ("prgK");
    std::fill (m->inputs[FlightComputer::advIn].buffer.begin(), m->inputs[FlightComputer::advIn].buffer.end(), 0.0f);
    // A one-sample advance at 200 starts a 192-sample pulse that runs to sample 392, i.e. 136
    // samples into the next block.
    m->inputs[FlightComputer::advIn].buffer[200] = 10.0f;
    m->process (kBlock);
    // The indicator shows the pulse state at the end of the block, still high at sample 255.
    EXPECT_EQ (m->indicator.load(), 1.0f);

    m->inputs[FlightComputer::advIn].buffer[200] = 0.0f;
    m->process (kBlock);   // the pulse ends 136 samples into this block
    EXPECT_EQ (m->indicator.load(), 0.0f);
    EXPECT_EQ (m->outputs[FlightComputer::chg].buffer[135], 10.0f);
    EXPECT_EQ (m->outputs[FlightComputer::chg].buffer[136], 0.0f);
}

TEST_F (FlightComputerTest, StaysFiniteAndPulseShapedUnderExtremeInputsAndSettings)
{
    const juce::StringArray ids { ".rate", ".run", ".order", ".slots", ".morph" };
    juce::Random random (11);
    auto m = make ("prgL");

    // chg must only ever be 0 or 10 V, and the published slot must stay within 0 through kMaxSlots
    // − 1.
    auto check = [&] (const char* what)
    {
        for (auto v : m->outputs[FlightComputer::chg].buffer)
            ASSERT_TRUE (v == 0.0f || v == 10.0f) << what << ": " << v;
        ASSERT_TRUE (juce::isPositiveAndBelow (m->publishedSlot.load(), FlightComputer::kMaxSlots)) << what;
    };

    for (int setting = 0; setting < 4; ++setting)
    {
        // Four combinations of extreme values across the five settings, as setAlternatingEnds
        // chooses them.
        setAlternatingEnds ("prgL", ids, setting);

        for (int block = 0; block < 400; ++block)
        {
            taviro::test::fillHostile (m->inputs[FlightComputer::advIn].buffer, block, random);
            m->process (kBlock);
            check ("extreme inputs");
        }
    }

    // Every setting is overwritten with each damaged value in turn, then extreme program numbers
    // must still leave a slot in range.
    for (auto value : { std::numeric_limits<float>::quiet_NaN(), 1.0e9f, -1.0e9f, std::numeric_limits<float>::infinity() })
    {
        for (auto& id : ids)
            storeRaw ("prgL" + id, value);

        for (int block = 0; block < 50; ++block)
        {
            m->process (kBlock);
            check ("damaged settings");
        }

        m->selectProgram (std::numeric_limits<int>::max());
        m->selectProgram (std::numeric_limits<int>::min());
        m->process (kBlock);
        check ("program change");
    }
}
