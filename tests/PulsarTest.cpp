/*
 * Checks the Pulsar clock module one instance at a time on a shared processor. Each test stores
 * parameters under an instance key, creates a module for that key, and renders it with a function
 * giving each input port's value per sample. Outputs are compared as rising-edge sample times.
 * PulseTrain and everyNth build the 10 V clock and ratchet inputs. ReferenceGenerator replays the
 * random draws, so the Random and Drunk ratchet rules and the Density gate can be predicted
 * exactly, including after a second prepare.
 */
#include "engine/TaviroProcessor.h"
#include "modules/Pulsar.h"

#include "ReferenceGenerator.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>

using taviro::Pulsar;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kPulse = 192;   // 4 ms at 48 kHz

using Outputs = std::vector<Signal>;

/** 10 V for 100 samples from each listed sample on. */
struct PulseTrain
{
    // Start samples of the pulses. The set stays sorted, so at() can search it.
    std::set<int> starts;

    float at (int t) const
    {
        // upper_bound finds the first start after t, so the element before it is the latest start
        // at or before t. For example, with starts {200, 600}: at t = 250, 250 − 200 = 50 < 100
        // gives 10 V, and at t = 300 it gives 0.
        auto it = starts.upper_bound (t);
        return it != starts.begin() && t - *std::prev (it) < 100 ? 10.0f : 0.0f;
    }
};

// Makes count pulses at first, first + spacing, and so on. For example, everyNth (200, 400, 3)
// starts pulses at 200, 600 and 1000.
PulseTrain everyNth (int first, int spacing, int count)
{
    PulseTrain train;
    for (int k = 0; k < count; ++k)
        train.starts.insert (first + k * spacing);
    return train;
}

/** The generator the module draws from, started from its seed. */
struct ReferenceGenerator : XorShiftStar
{
    // Seeded with the same constant as the module, so the sequence of next() values can be
    // compared with the module's draws.
    ReferenceGenerator() : XorShiftStar { 0x243F6A8885A308D3ull } {}
};

class PulsarTest : public taviro::test::SharedProcessorTest
{
protected:
    // Creates a Pulsar tied to the parameters stored under key, at the given sample rate and
    // kBlock samples per block.
    std::unique_ptr<Pulsar> make (const juce::String& key, double rate = kRate)
    {
        return makeModule<Pulsar> (key, rate, kBlock);
    }

    /** Number of ratchet onsets in [from, to). */
    static int countIn (const std::vector<int>& times, int from, int to)
    {
        // The window is half-open, so an onset exactly at to belongs to the next window and
        // adjacent bursts are never counted twice.
        return (int) std::count_if (times.begin(), times.end(), [&] (int t) { return t >= from && t < to; });
    }
};
} // namespace

TEST_F (PulsarTest, PortsComeInPanelOrder)
{
    auto m = make ("penA");
    // The port indices named on Pulsar must match this panel order, since the other tests index
    // outputs through them.
    ASSERT_EQ (m->inputs.size(), 2u);
    ASSERT_EQ (m->outputs.size(), 5u);
    EXPECT_EQ (m->inputs[Pulsar::clkIn].name, "clkIn");
    EXPECT_EQ (m->inputs[Pulsar::ratIn].name, "ratIn");
    const char* names[] = { "tick", "divA", "divB", "ratchet", "tock" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (m->outputs[(size_t) i].name, names[i]);
        EXPECT_EQ (m->outputs[(size_t) i].kind, taviro::Port::pulse);
    }
    EXPECT_EQ (m->name, "penA");
}

TEST_F (PulsarTest, DividersFireOnEveryNthTickOfTheChosenSet)
{
    // set is the divider-set index and divA and divB are knob positions. a and b are the divisions
    // those positions are expected to pick from the set.
    struct Case { float set, divA, divB; int a, b; const char* what; };
    const Case cases[] = {
        { 0, 2.5f, 1.8f, 5, 3, "defaults: All, index 4 and index 2" },
        { 0, 0.0f, 10.0f, 1, 128, "All: knob ends, the top clamps to the last entry" },
        { 1, 7.2f, 2.0f, 25, 5, "Odd" },
        { 2, 1.0f, 6.5f, 4, 32, "Even" },
        { 3, 10.0f, 5.0f, 43, 19, "Prime" },
        { 4, 5.0f, 0.5f, 16, 1, "Triplet" },
        { 5, 9.99f, 3.3f, 89, 5, "Fib" },
        { 6, 4.0f, 6.3f, 8, 32, "Pow2" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        set ("penB.set", c.set);
        set ("penB.divA", c.divA);
        set ("penB.divB", c.divB);
        auto m = make ("penB");

        // Enough ticks for each divider to fire at least twice; for example, divisions 5 and 3
        // give 2 × 5 + 3 = 13 ticks.
        const auto ticks = 2 * std::max (c.a, c.b) + 3;
        // Ticks are 400 samples apart, longer than the 192-sample output pulse, so each tick gives
        // its own rising edge.
        const auto clock = everyNth (200, 400, ticks);
        const auto y = render (*m, 200 + 400 * ticks, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });

        const auto tickTimes = risingEdges (y[Pulsar::tick]);
        ASSERT_EQ ((int) tickTimes.size(), ticks);

        for (auto [output, division] : { std::pair { Pulsar::divA, c.a }, std::pair { Pulsar::divB, c.b } })
        {
            std::vector<int> expected;
            // A divide-by-n output fires on tick indices n − 1, 2n − 1, and so on; for example, n
            // = 5 over 13 ticks picks ticks 4 and 9.
            for (int k = division - 1; k < ticks; k += division)
                expected.push_back (tickTimes[(size_t) k]);

            EXPECT_EQ (risingEdges (y[(size_t) output]), expected) << "output " << output;
        }
    }
}

TEST_F (PulsarTest, DefaultDividersOnTheInternalClock)
{
    set ("penC.run", 1.0f);
    auto m = make ("penC");
    const auto y = render (*m, (int) (16.0 * kRate));   // 2 Hz: 31 or 32 ticks

    const auto ticks = risingEdges (y[Pulsar::tick]);
    ASSERT_GE (ticks.size(), 31u);
    const auto a = risingEdges (y[Pulsar::divA]);
    const auto b = risingEdges (y[Pulsar::divB]);
    ASSERT_GE (a.size(), 6u);
    ASSERT_GE (b.size(), 10u);
    // The default divA of 5 fires on the fifth and tenth ticks (indices 4 and 9), and the default
    // divB of 3 on the third and sixth.
    EXPECT_EQ (a[0], ticks[4]);
    EXPECT_EQ (a[1], ticks[9]);
    EXPECT_EQ (b[0], ticks[2]);
    EXPECT_EQ (b[1], ticks[5]);
}

TEST_F (PulsarTest, LoweringADivisionMidCountFiresOnTheNextTick)
{
    set ("penD.divA", 10.0f);   // 128
    auto m = make ("penD");
    auto clock = everyNth (100, 400, 10);
    auto y = render (*m, 4100, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
    // Ten ticks fall short of 128, so divA stays silent while its count reaches 10.
    EXPECT_TRUE (risingEdges (y[Pulsar::divA]).empty());

    set ("penD.divA", 0.7f);    // index 1: 2, already passed by the count of 10
    clock = everyNth (100, 400, 3);
    y = render (*m, 1300, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
    // The count of 10 already exceeds the new division of 2, so the first new tick at 100 fires.
    // The count then restarts, so the next firing comes two ticks later, at 900, skipping 500.
    EXPECT_EQ (risingEdges (y[Pulsar::divA]), (std::vector<int> { 100, 900 }));
}

TEST_F (PulsarTest, PulsesAreTenVoltsForFourMilliseconds)
{
    // The 4 ms length in samples at each rate: 0.004 × 44100 = 176.4 becomes 176, and 0.004 ×
    // 96000 = 384.
    for (auto [rate, length] : { std::pair { 48000.0, 192 }, std::pair { 44100.0, 176 }, std::pair { 96000.0, 384 } })
    {
        SCOPED_TRACE (rate);
        auto m = make ("penE", rate);
        const auto clock = everyNth (1000, 5000, 3);
        const auto y = render (*m, 16000, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });

        const auto& tick = y[Pulsar::tick];
        for (int start : clock.starts)
        {
            // The pulse must rise on the same sample as the clock's first high sample, with the
            // sample before it still low.
            EXPECT_EQ (tick[(size_t) start - 1], 0.0f);
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (tick[(size_t) (start + i)], 10.0f) << "sample " << i;
            EXPECT_EQ (tick[(size_t) (start + length)], 0.0f);
        }
    }
}

TEST_F (PulsarTest, DensityGatesTheTockCopyOfTheClock)
{
    set ("penF.run", 1.0f);
    set ("penF.rate", 30.0f);

    for (auto density : { 10.0f, 0.0f, 5.0f })
    {
        SCOPED_TRACE (density);
        set ("penF.density", density);
        auto m = make ("penF");
        const auto y = render (*m, (int) (60.0 * kRate));   // 1800 ticks

        const auto ticks = risingEdges (y[Pulsar::tick]);
        const auto tocks = risingEdges (y[Pulsar::tock]);
        ASSERT_GE (ticks.size(), 1790u);

        // At full density tock must equal tick sample for sample, and at zero it never rises. At
        // half density every tock must fall on a tick, and about half of the ticks must pass.
        if (density == 10.0f)
            EXPECT_EQ (y[Pulsar::tock], y[Pulsar::tick]);
        else if (density == 0.0f)
            EXPECT_TRUE (std::all_of (y[Pulsar::tock].begin(), y[Pulsar::tock].end(), [] (float v) { return v == 0.0f; }));
        else
        {
            const std::set<int> tickSet (ticks.begin(), ticks.end());
            for (auto t : tocks)
                ASSERT_TRUE (tickSet.count (t)) << "tock without tick at " << t;

            EXPECT_NEAR ((double) tocks.size() / (double) ticks.size(), 0.5, 0.05);
        }
    }
}

TEST_F (PulsarTest, SilentWithRunOffAndNoClock)
{
    set ("penG.rate", 30.0f);
    set ("penG.swing", 10.0f);
    auto m = make ("penG");
    const auto y = render (*m, (int) (20.0 * kRate));

    for (size_t o = 0; o < y.size(); ++o)
        EXPECT_TRUE (std::all_of (y[o].begin(), y[o].end(), [] (float v) { return v == 0.0f; })) << "output " << o;

    // The indicators must also stay at 0 when no pulse is produced.
    for (auto& indicator : m->indicators)
        EXPECT_EQ (indicator.load(), 0.0f);
}

TEST_F (PulsarTest, InternalClockTicksAtTheRate)
{
    set ("penH.run", 1.0f);

    for (auto rate : { 0.1f, 2.0f, 7.3f, 30.0f })
    {
        SCOPED_TRACE (rate);
        set ("penH.rate", rate);
        // The period in samples comes from the stored rate; for example, 2 Hz gives 24000.
        const auto period = kRate / raw ("penH.rate");
        auto m = make ("penH");
        // 3.5 periods contain exactly three ticks.
        const auto ticks = risingEdges (render (*m, (int) (3.5 * period))[Pulsar::tick]);

        ASSERT_EQ (ticks.size(), 3u);
        // The 32-bit phase rounds each step, which at 0.1 Hz shortens the period
        // by about 0.13 %.
        const auto tolerance = 2e-3 * period + 1.0;
        EXPECT_NEAR (ticks[0] + 1, period, tolerance);   // the phase starts at 0
        EXPECT_NEAR (ticks[1] - ticks[0], period, tolerance);
        EXPECT_NEAR (ticks[2] - ticks[1], period, tolerance);
    }
}

TEST_F (PulsarTest, SwingLengthensAndShortensAlternateBeats)
{
    // The clock advances at Rate × (1 + d sin(π u)) with u in nominal beats, so
    // the first beat ends where u + d/π (1 − cos πu) = 1 and every second
    // beat ends on the unswung grid.
    auto firstBeat = [] (double depth)
    {
        // Bisection on [0, 2] for the u at which the swung phase reaches one beat. Each of the 60
        // steps halves the interval.
        double lo = 0.0, hi = 2.0;
        for (int i = 0; i < 60; ++i)
        {
            const auto u = 0.5 * (lo + hi);
            (u + depth / M_PI * (1.0 - std::cos (M_PI * u)) < 1.0 ? lo : hi) = u;
        }
        return lo;
    };

    set ("penI.run", 1.0f);
    set ("penI.rate", 2.0f);
    const auto period = kRate / raw ("penI.rate");

    for (auto swing : { 0.0f, 5.0f, 10.0f })
    {
        SCOPED_TRACE (swing);
        set ("penI.swing", swing);
        auto m = make ("penI");
        const auto ticks = risingEdges (render (*m, (int) (6.5 * period))[Pulsar::tick]);
        ASSERT_EQ (ticks.size(), 6u);

        // The depth is 0.06 × swing, so swing 10 gives 0.6, and swing 0 gives a first beat of
        // exactly one period.
        const auto shortBeat = firstBeat (0.06 * swing) * period;
        const auto tolerance = 2e-3 * period;

        for (size_t k = 0; k < ticks.size(); ++k)
        {
            // Even ticks end the short first beat of each pair, and odd ticks land on the unswung
            // grid at 2, 4 and 6 periods. For example, k = 3 expects 2 + 2 = 4 periods.
            const auto pair = (double) (k / 2) * 2.0 * period;
            const auto expected = pair + (k % 2 == 0 ? shortBeat : 2.0 * period);
            EXPECT_NEAR (ticks[k] + 1, expected, tolerance) << "tick " << k;
        }
    }
}

TEST_F (PulsarTest, RatchetCountsFollowTheRule)
{
    // rule 0 is Up, 1 Down, 2 Up/Down, 3 Random and 4 Drunk. counts are the expected pulses per
    // clock tick, in order.
    struct Case { int rule; float limit; std::vector<int> counts; };
    const Case cases[] = {
        { 0, 4, { 2, 3, 4, 1, 2, 3, 4, 1, 2 } },   // Up: starts at 1, advanced before use
        { 0, 8, { 2, 3, 4, 5, 6, 7, 8, 1, 2 } },
        { 1, 4, { 4, 3, 2, 1, 4, 3, 2, 1, 4 } },   // Down
        { 2, 4, { 2, 3, 4, 3, 2, 1, 2, 3, 4 } },   // Up/Down
        { 2, 2, { 2, 1, 2, 1, 2 } },
        { 0, 1, { 1, 1, 1, 1 } },                  // Limit 1: single pulses whatever the rule
        { 1, 1, { 1, 1, 1, 1 } },
        { 2, 1, { 1, 1, 1, 1 } },
        { 3, 1, { 1, 1, 1, 1 } },
        { 4, 1, { 1, 1, 1, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rule " << c.rule << ", limit " << c.limit);
        set ("penJ.rule", (float) c.rule);
        set ("penJ.limit", c.limit);
        auto m = make ("penJ");

        const auto bursts = (int) c.counts.size();
        // Ticks come 24000 samples apart, and each tick's burst is counted in the 24000 samples
        // that start at it.
        const auto clock = everyNth (1000, 24000, bursts);
        const auto y = render (*m, 1000 + 24000 * bursts, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
        const auto pulses = risingEdges (y[Pulsar::ratchet]);

        std::vector<int> counts;
        for (int k = 0; k < bursts; ++k)
            counts.push_back (countIn (pulses, 1000 + 24000 * k, 1000 + 24000 * (k + 1)));

        EXPECT_EQ (counts, c.counts);
    }
}

TEST_F (PulsarTest, RatchetPulsesSplitTheClockPeriodEvenly)
{
    set ("penK.limit", 8.0f);
    auto m = make ("penK");
    const auto clock = everyNth (1000, 24000, 9);
    const auto y = render (*m, 1000 + 24000 * 9, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
    const auto pulses = risingEdges (y[Pulsar::ratchet]);

    // From the second burst on the measured period is the 24000-sample clock.
    for (int k = 1; k < 7; ++k)
    {
        const auto start = 1000 + 24000 * k;
        const auto count = k + 2;   // Up with Limit 8: 2, 3, 4 …
        std::vector<int> expected;
        for (int j = 0; j < count; ++j)
            expected.push_back (start + j * (24000 / count));

        std::vector<int> seen;
        std::copy_if (pulses.begin(), pulses.end(), std::back_inserter (seen), [&] (int t) { return t >= start && t < start + 24000; });
        EXPECT_EQ (seen, expected) << "burst of " << count;
    }
}

TEST_F (PulsarTest, RatchetInputSetsTheSpacingAndFallsBackToTheClock)
{
    auto m = make ("penL");   // Up, Limit 4
    const auto ratchetIn = everyNth (2000, 24000, 8);     // every 500 ms, last edge at 170000
    const auto clock = everyNth (15000, 30000, 12);       // a slower clock beside it
    const auto lastEdge = 170000;
    // The clock drives clkIn, and every other input, here only ratIn, gets the ratchet train.
    const auto y = render (*m, 360000, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : ratchetIn.at (t); });
    const auto pulses = risingEdges (y[Pulsar::ratchet]);

    // Once two ratchet edges follow each other, the measured period is 500 ms
    // and every burst starts on a ratchet edge with pulses period / R apart;
    // the clock ticks in between make no burst.
    std::vector<int> expected;
    bool sawFourPulses = false;
    // Windows start at the ratchet edge at 50000, when the edges at 2000 and 26000 have already
    // set the 24000-sample period. Each window must hold a burst spaced evenly by 24000 / count.
    for (int e = 50000; e <= lastEdge; e += 24000)
    {
        const auto count = countIn (pulses, e, e + 24000);
        ASSERT_GE (count, 1);
        sawFourPulses |= count == 4;
        for (int j = 0; j < count; ++j)
            expected.push_back (e + j * (24000 / count));
    }
    EXPECT_TRUE (sawFourPulses);

    std::vector<int> seen;
    std::copy_if (pulses.begin(), pulses.end(), std::back_inserter (seen), [&] (int t) { return t >= 50000 && t < lastEdge + 24000; });
    EXPECT_EQ (seen, expected);

    // Neighbouring pulses 6000 samples apart can only come from a burst of four.
    const auto fourPulseStart = std::adjacent_find (expected.begin(), expected.end(), [] (int a, int b) { return b - a == 6000; });
    EXPECT_NE (fourPulseStart, expected.end()) << "R = 4 gives 125 ms spacing";

    // The input stops: the armed state ends 2 × 24000 samples after the last
    // edge, so the tick at 195000 is still ignored and the one at 225000 fires.
    EXPECT_EQ (countIn (pulses, lastEdge + 24000, 225000), 0);
    // Clock ticks fall at 15000 + 30000k, so from 225000 on each tick must start a burst on its
    // own sample.
    for (int tick = 225000; tick < 360000; tick += 30000)
        EXPECT_EQ (countIn (pulses, tick, tick + 1), 1) << "burst on tick " << tick;
}

TEST_F (PulsarTest, RandomRulesReplayTheGeneratorFromItsSeed)
{
    // Every tick draws once for "tock", then the burst it triggers draws once
    // for Random or Drunk.
    for (int rule : { 3, 4 })
    {
        SCOPED_TRACE (rule);
        set ("penM.rule", (float) rule);
        set ("penM.limit", 8.0f);
        set ("penM.density", 5.0f);
        // Density sets the tock chance: a draw below stored density × 0.1 lets the tick's tock
        // through.
        const auto threshold = raw ("penM.density") * 0.1f;

        ReferenceGenerator g;
        int r = 1;
        std::vector<int> expectedCounts;
        std::vector<bool> expectedTocks;
        const int ticks = 40;

        for (int k = 0; k < ticks; ++k)
        {
            expectedTocks.push_back (g.next() < threshold);
            const auto draw = g.next();
            // Random maps a draw d to (int) (8d) % 8 + 1, so 0.3 gives 2 % 8 + 1 = 3. Drunk steps
            // r down for d < 0.5 and up otherwise, starting from 1 and held within 1–8.
            if (rule == 3)
                r = ((int) (draw * 8.0f) % 8) + 1;
            else
                r = std::clamp (draw < 0.5f ? r - 1 : r + 1, 1, 8);
            expectedCounts.push_back (r);
        }

        auto m = make ("penM");
        // The first tick comes a full period after prepare, so even a burst
        // of 8 has its pulses apart.
        const auto clock = everyNth (24000, 24000, ticks);

        for (int pass = 0; pass < 2; ++pass)   // prepare restarts the sequence
        {
            SCOPED_TRACE (pass);
            // Calling prepare again must restart the generator, so the second pass must reproduce
            // the same counts and tocks as the first.
            m->prepare (kRate, kBlock);
            const auto y = render (*m, 24000 * (ticks + 1), [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
            const auto pulses = risingEdges (y[Pulsar::ratchet]);
            const auto tocks = risingEdges (y[Pulsar::tock]);

            std::vector<int> counts;
            std::vector<bool> tocked;
            for (int k = 0; k < ticks; ++k)
            {
                // Tick k rises at 24000 (k + 1). Its burst is counted over the following 24000
                // samples and its tock on that sample only.
                const auto start = 24000 * (k + 1);
                counts.push_back (countIn (pulses, start, start + 24000));
                tocked.push_back (countIn (tocks, start, start + 1) == 1);
            }

            EXPECT_EQ (counts, expectedCounts);
            EXPECT_EQ (tocked, expectedTocks);
        }
    }
}

TEST_F (PulsarTest, DownReturnsInsideALoweredLimit)
{
    set ("penN.rule", 1.0f);
    set ("penN.limit", 8.0f);
    auto m = make ("penN");
    auto clock = everyNth (24000, 24000, 1);   // a full period first, so 8 pulses stay apart
    auto y = render (*m, 48000, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
    // Down with Limit 8 starts its first burst at 8.
    EXPECT_EQ (risingEdges (y[Pulsar::ratchet]).size(), 8u);

    set ("penN.limit", 3.0f);
    clock = everyNth (1000, 24000, 3);
    y = render (*m, 1000 + 24000 * 3, [&] (int p, int t) { return p == Pulsar::clkIn ? clock.at (t) : 0.0f; });
    const auto pulses = risingEdges (y[Pulsar::ratchet]);
    // The next Down step from 8 lies outside Limit 3, so the bursts come back inside at 3 and then
    // keep descending.
    EXPECT_EQ ((std::vector<int> { countIn (pulses, 1000, 25000), countIn (pulses, 25000, 49000), countIn (pulses, 49000, 73000) }),
               (std::vector<int> { 3, 2, 1 }));
}

TEST_F (PulsarTest, IndicatorsShowOutputsHighAtTheEndOfTheBlock)
{
    auto m = make ("penO");
    std::fill (m->inputs[Pulsar::clkIn].buffer.begin(), m->inputs[Pulsar::clkIn].buffer.end(), 0.0f);
    m->inputs[Pulsar::clkIn].buffer[200] = 10.0f;   // one tick 56 samples before the block ends
    m->process (kBlock);
    // Tick and ratchet start at sample 200 and last 192 samples, so both are still high at the
    // block's end. divA needs five ticks and stays low.
    EXPECT_EQ (m->indicators[0].load(), 1.0f);   // tick
    EXPECT_EQ (m->indicators[1].load(), 0.0f);   // divA (5)
    EXPECT_EQ (m->indicators[3].load(), 1.0f);   // ratchet burst on the tick

    std::fill (m->inputs[Pulsar::clkIn].buffer.begin(), m->inputs[Pulsar::clkIn].buffer.end(), 0.0f);
    m->process (kBlock);   // the 192-sample pulses end inside this block
    EXPECT_EQ (m->indicators[0].load(), 0.0f);
    // The pulse that started at 200 ran 56 samples in the first block and 136 in this one, so
    // sample 135 is its last high sample.
    EXPECT_EQ (m->outputs[Pulsar::tick].buffer[135], 10.0f);
    EXPECT_EQ (m->outputs[Pulsar::tick].buffer[136], 0.0f);
}

TEST_F (PulsarTest, StaysFiniteAndPulseShapedUnderExtremeInputsAndSettings)
{
    const juce::StringArray ids { ".rate", ".swing", ".run", ".divA", ".divB", ".rule", ".limit", ".density", ".set" };
    // A fixed seed, so the hostile inputs are the same on every run.
    juce::Random random (7);
    auto m = make ("penP");

    // Four combinations of parameter extremes, each run for 400 blocks with hostile signals on
    // both inputs. Every output sample must be exactly 0 or 10.
    for (int setting = 0; setting < 4; ++setting)
    {
        setAlternatingEnds ("penP", ids, setting);

        for (int block = 0; block < 400; ++block)
        {
            for (size_t in = 0; in < 2; ++in)
                fillHostile (m->inputs[in].buffer, block + (int) in, random);

            m->process (kBlock);

            for (const auto& out : m->outputs)
                for (auto v : out.buffer)
                    ASSERT_TRUE (v == 0.0f || v == 10.0f) << out.name << " = " << v << " at setting " << setting;
        }
    }

    // Parameters stored outside their ranges (a damaged patch) are held in range.
    for (auto& id : ids)
        storeRaw ("penP" + id, std::numeric_limits<float>::quiet_NaN());
    // NaN, then 1e9, then −1e9 are stored straight into every parameter, and each value is
    // processed for one block.
    m->process (kBlock);
    for (auto& id : ids)
        storeRaw ("penP" + id, 1.0e9f);
    m->process (kBlock);
    for (auto& id : ids)
        storeRaw ("penP" + id, -1.0e9f);
    m->process (kBlock);
    for (const auto& out : m->outputs)
        for (auto v : out.buffer)
            ASSERT_TRUE (v == 0.0f || v == 10.0f) << out.name;

    m->process (0);   // refreshes the indicators only
    // Indicator values must be exactly 0 or 1.
    for (auto& indicator : m->indicators)
        EXPECT_TRUE (indicator.load() == 0.0f || indicator.load() == 1.0f);
}
