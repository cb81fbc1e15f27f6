// Behaviour shared by every sequencer channel, run on FlightPath row A, row B
// and the Orbit channel: clocking, stage counting, quantiser, glide, pulses.

#include "SequencerChannelFixture.h"

#include <algorithm>
#include <cfloat>
#include <set>

using namespace taviro;
using taviro::test::SequencerChannelCase;
using taviro::test::SequencerChannelTest;
using taviro::test::risingEdges;

namespace
{
// Callers treat a negative result as a name missing from the list, so each use first asserts it is
// at least zero.
int scaleIndex (const char* name)
{
    return FlightPath::scaleNames().indexOf (name);
}
} // namespace

TEST_P (SequencerChannelTest, QuantiserMapsTheStageKnobOntoScaleVolts)
{
    const struct
    {
        const char* scale;
        int root;
        float knob;
        float volts;
    } cases[] = {
        { "MINOR", 0, 0.0f, -1.2f },      // the knob starts an octave below the root
        { "MINOR", 0, 0.47f, -1.2f },     // below 10/21 still index 0
        { "MINOR", 0, 0.48f, -1.0f },     // index 1: a whole tone up
        { "MINOR", 0, 5.0f, 0.5f },       // index 10: fourth of the middle octave
        { "MINOR", 0, 10.0f, 2.2f },      // top: minor seventh of the upper octave
        { "HARM MINOR", 0, 10.0f, 2.3f },
        { "MAJOR", 2, 0.0f, -1.0f },      // root D
        { "CHROMATIC", 0, 0.0f, -1.2f },
        { "CHROMATIC", 0, 10.0f, 2.3f },
        { "MAJ PENT", 9, 5.0f, 1.3f },    // root A, index 7 of 15
        { "BLUES", 11, 10.0f, 3.3f },     // root B, last of 18 notes
        { "WHOLE TONE", 6, 3.4f, 0.6f },  // root F#, index 6 of 18
    };

    // Quantise must be on for the cases; with it off the knob passes straight through, as the end
    // of the test checks.
    set (".quant", 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " root " + juce::String (c.root) + " knob " + juce::String (c.knob));
        ASSERT_GE (scaleIndex (c.scale), 0);
        set (".scale", (float) scaleIndex (c.scale));
        set (".root", (float) c.root);
        set (".s1", c.knob);
        // A tolerance of 1e-5 V is far below the 0.1 V semitone step, so a neighbouring note
        // always fails.
        EXPECT_NEAR (settledCv(), c.volts, 1.0e-5f);
    }

    // Quantize off passes the knob through as volts.
    set (".quant", 0.0f);
    // 7.25 V lies off the 0.1 V grid, so only an unquantised output can match it.
    set (".s1", 7.25f);
    EXPECT_NEAR (settledCv(), 7.25f, 1.0e-5f);
}

// Sweeps the knob over 0..10 in 1001 steps for every scale at roots 0 and 7. Each reading must sit
// on the semitone grid and never fall, and the distinct notes must be exactly three octaves of the
// scale.
TEST_P (SequencerChannelTest, EveryScaleSpansThreeOctavesFromAnOctaveBelowTheRoot)
{
    set (".quant", 1.0f);

    for (int s = 0; s < (int) FlightPath::scales.size(); ++s)
    {
        const auto& scale = FlightPath::scales[(size_t) s];
        set (".scale", (float) s);

        for (int root : { 0, 7 })
        {
            SCOPED_TRACE (juce::String (scale.name) + " root " + juce::String (root));
            set (".root", (float) root);

            std::set<int> semitones;
            auto previous = -100;

            // Steps of 0.01 skip no note: with at most 36 notes, each covers about 0.28 of the
            // knob, so 27 or more steps.
            for (int step = 0; step <= 1000; ++step)
            {
                set (".s1", 0.01f * (float) step);
                const auto cv = settledCv();
                const auto semitone = (int) std::lround (cv * 10.0f);
                ASSERT_NEAR (cv * 10.0f, (float) semitone, 1.0e-3f) << "off the semitone grid at knob " << step;
                ASSERT_GE (semitone, previous) << "falls at knob " << step;
                previous = semitone;
                semitones.insert (semitone);
            }

            // Exactly 3 × notes distinct values means every note of the three octaves was reached
            // and nothing else appeared.
            EXPECT_EQ ((int) semitones.size(), 3 * scale.notes);
            EXPECT_EQ (*semitones.begin(), root - 12);
            // The top note is the scale's last degree in the octave above the root. For example,
            // CHROMATIC at root 0 gives 12 + 11 = 23.
            EXPECT_EQ (*semitones.rbegin(), root + 12 + scale.offsets[(size_t) scale.notes - 1]);

            const std::set<int> degrees (scale.offsets.begin(), scale.offsets.begin() + scale.notes);

            for (auto st : semitones)
                EXPECT_EQ (degrees.count (((st - root) % 12 + 12) % 12), 1u) << st << " is not in the scale";

            if (s == scaleIndex ("CHROMATIC") && root == 0)
            {
                // 36 semitones, -1.2 V to +2.3 V, none missing.
                EXPECT_EQ (semitones.size(), 36u);
                EXPECT_EQ (*semitones.begin(), -12);
                EXPECT_EQ (*semitones.rbegin(), 23);
            }
        }
    }
}

// The cases fit a time constant of glide / 4 seconds at 48 kHz: 0.5 / 4 = 0.125 s = 6000 samples,
// 0.2 gives 2400 and 0.004 gives 48. A one-pole reaches 1 − 1/e of its step after one time
// constant, so the first sample at or above about 6.32 V marks it.
TEST_P (SequencerChannelTest, GlideIsAOnePoleWithAQuarterOfTheGlideTime)
{
    // Two stages at 0 V and 10 V, so one clock makes a full 10 V step.
    set (".steps", 2.0f);
    set (".s1", 0.0f);
    set (".s2", 10.0f);

    const struct
    {
        float glide;
        double tauSamples;
    } cases[] = {
        { 0.5f, 6000.0 },   // 0.125 s
        { 0.2f, 2400.0 },
        { 0.004f, 48.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("glide " + juce::String (c.glide));
        set (".glide", c.glide);
        prepare();

        // The clock moves the channel to stage 2 (10 V) on the first sample.
        const auto r = render ((int) (14.0 * c.tauSamples), pulsesAt ({ 0 }));
        const auto target = 10.0f * (1.0f - std::exp (-1.0f));
        const auto crossing = std::find_if (r.cv.begin(), r.cv.end(), [&] (float v) { return v >= target; });
        ASSERT_NE (crossing, r.cv.end());

        // Sample i holds the glide after i + 1 updates.
        const auto updates = (double) (crossing - r.cv.begin()) + 1.0;
        EXPECT_NEAR (updates, c.tauSamples, 1.0);
        // Sorted output means the glide never overshoots or turns back on the way up.
        EXPECT_TRUE (std::is_sorted (r.cv.begin(), r.cv.end()));
        EXPECT_NEAR (r.cv.back(), 10.0f, 1.0e-3f);
    }

    // Below a millisecond the output steps.
    for (auto glide : { 0.0f, 0.0009f })
    {
        SCOPED_TRACE ("glide " + juce::String (glide));
        // 0.0009 would give about 11 samples of time constant, yet the full 10 V must appear on
        // the first sample.
        set (".glide", glide);
        prepare();
        const auto r = render (64, pulsesAt ({ 0 }));
        EXPECT_EQ (r.cv.front(), 10.0f);
        EXPECT_EQ (r.cv.back(), 10.0f);
    }
}

// Glide 0.5 gives a 6000-sample time constant. The cv rises for 10 of them, then falls for 140. A
// pure exponential from 10 V passes FLT_MIN after about 90, so the tail must land on exactly 0
// rather than shrink through denormals.
TEST_P (SequencerChannelTest, GlideTowardsZeroSettlesWithoutDenormals)
{
    set (".steps", 2.0f);
    set (".s1", 0.0f);
    set (".s2", 10.0f);
    set (".glide", 0.5f);

    // Up to 10 V, then back to 0 V for long enough to decay past FLT_MIN.
    const auto r = render (900000, pulsesAt ({ 0, 60000 }));

    for (size_t i = 0; i < r.cv.size(); ++i)
        ASSERT_TRUE (r.cv[i] == 0.0f || std::abs (r.cv[i]) >= FLT_MIN) << "denormal at " << i;

    EXPECT_EQ (r.cv.back(), 0.0f);
}

// The periods fit 48000 / rate samples: rate 2 gives 24000, 30 gives 1600 and 0.5 gives 96000. The
// first tick comes a full period after the start, not on sample 0, so three periods plus 100
// samples hold exactly three ticks.
TEST_P (SequencerChannelTest, InternalClockTicksAtTheRate)
{
    set (".steps", (float) maxStages);
    set (".run", 1.0f);

    const struct
    {
        float rate;
        double period;
    } cases[] = {
        { 2.0f, 24000.0 },
        { 30.0f, 1600.0 },
        { 0.5f, 96000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("rate " + juce::String (c.rate));
        set (".rate", c.rate);
        prepare();

        const auto r = render ((int) (3.0 * c.period) + 100);
        const auto edges = risingEdges (r.pulse);
        ASSERT_EQ (edges.size(), 3u);

        const auto tolerance = 1.0;
        // Adding 1 turns the index of the first tick into a count of samples.
        EXPECT_NEAR (edges[0] + 1.0, c.period, tolerance);
        EXPECT_NEAR (edges[1] - edges[0], c.period, tolerance);
        EXPECT_NEAR (edges[2] - edges[1], c.period, tolerance);
        EXPECT_EQ (stageFromCv (r.cv.back()), 3);
        EXPECT_EQ (r.publishedAfterBlock.back(), 3);
    }

    set (".rate", 30.0f);
    // With run off nothing ticks, even at 30, and the channel stays on stage 0.
    set (".run", 0.0f);
    prepare();
    const auto stopped = render (10000);
    EXPECT_TRUE (risingEdges (stopped.pulse).empty());
    EXPECT_EQ (stageFromCv (stopped.cv.back()), 0);
}

// The cases show that the input is high only strictly above 2.5 V, that a level already high on
// sample 0 is an edge there, that staying high adds nothing, and that a negative level never
// clocks.
TEST_P (SequencerChannelTest, ExternalClockAdvancesOnRisingEdgesAboveTwoAndAHalfVolts)
{
    set (".steps", (float) maxStages);

    const std::vector<int> five { 100, 600, 1100, 1600, 2100 };
    const struct
    {
        const char* label;
        std::function<float (int)> clock;
        std::vector<int> advances;
    } cases[] = {
        { "held high", [] (int) { return 10.0f; }, { 0 } },
        { "high from sample 300 on", [] (int t) { return t >= 300 ? 10.0f : 0.0f; }, { 300 } },
        { "five one-sample pulses", pulsesAt (five, 1), five },
        { "five wide pulses", pulsesAt (five, 300), five },
        { "exactly 2.5 V is low", pulsesAt (five, 10, 2.5f), {} },
        { "2.6 V is high", pulsesAt (five, 10, 2.6f), five },
        { "huge positive", pulsesAt (five, 10, 1.0e6f), five },
        { "huge negative", pulsesAt (five, 10, -1.0e6f), {} },
        { "pulse across a block boundary", pulsesAt ({ 255 }, 2), { 255 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        prepare();
        const auto r = render (3000, c.clock);
        EXPECT_EQ (risingEdges (r.pulse), c.advances);
        // Each edge advances one stage and all stages are in use, so the last stage equals the
        // edge count.
        EXPECT_EQ (stageFromCv (r.cv.back()), (int) c.advances.size());

        // The cv steps on the very sample of each edge.
        for (size_t k = 0; k < c.advances.size(); ++k)
        {
            const auto a = (size_t) c.advances[k];
            EXPECT_EQ (stageFromCv (r.cv[a]), (int) k + 1) << "at " << a;

            // An edge on sample 0 has no earlier sample to check.
            if (a > 0)
            {
                EXPECT_EQ (stageFromCv (r.cv[a - 1]), (int) k) << "before " << a;
            }
        }
    }
}

// A first run finds the one internal tick in 30000 samples. Each case then puts an external pulse
// at an offset from it: an edge on the tick sample merges into one advance, while an edge on any
// other sample adds its own.
TEST_P (SequencerChannelTest, InternalTickAbsorbsAnEdgeOnTheSameSample)
{
    set (".steps", (float) maxStages);
    set (".run", 1.0f);
    set (".rate", 2.0f);

    const auto ticks = risingEdges (render (30000).pulse);
    ASSERT_EQ (ticks.size(), 1u);
    const auto tick = ticks[0];

    const struct
    {
        int offset;
        int width;
        int stages;
    } cases[] = {
        { 0, 1, 1 },         // edge on the tick: one advance
        { 0, 500, 1 },       // and staying high afterwards adds nothing
        { -1, 1, 2 },        // edge just before the tick: both count
        { -1, 500, 2 },      // high through the tick: edge and tick, nothing more
        { 1, 1, 2 },         // edge just after the tick
        { -10000, 1, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("offset " + juce::String (c.offset) + " width " + juce::String (c.width));
        prepare();
        const auto r = render (tick + 2000, pulsesAt ({ tick + c.offset }, c.width));
        EXPECT_EQ (stageFromCv (r.cv.back()), c.stages);
    }
}

// Clocks come every 1000 samples from sample 500, and the stage is read 10 samples after each.
// With one stage every clock returns to 0. With all stages, j mod maxStages for j = 1 … maxStages
// + 1 shows one full wrap and one step past it.
TEST_P (SequencerChannelTest, StepsThroughTheStageCountAndWraps)
{
    const struct
    {
        int stages;
        std::vector<int> sequence;  // stage after each clock
    } cases[] = {
        { 1, { 0, 0, 0, 0 } },
        { 3, { 1, 2, 0, 1, 2, 0 } },
        { maxStages, [this] {
              std::vector<int> s;
              for (int j = 1; j <= maxStages + 1; ++j)
                  s.push_back (j % maxStages);
              return s;
          }() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("stages " + juce::String (c.stages));
        set (".steps", (float) c.stages);
        prepare();

        std::vector<int> starts;
        for (int k = 0; k < (int) c.sequence.size(); ++k)
            starts.push_back (500 + 1000 * k);

        const auto r = render (500 + 1000 * (int) c.sequence.size(), pulsesAt (starts));

        // Every clock pulses, even with a single stage.
        EXPECT_EQ (risingEdges (r.pulse), starts);

        for (size_t k = 0; k < starts.size(); ++k)
            EXPECT_EQ (stageFromCv (r.cv[(size_t) starts[k] + 10]), c.sequence[k]) << "after clock " << k;

        EXPECT_EQ (r.publishedAfterBlock.back(), c.sequence.back());
    }
}

// Six clocks on eight stages leave stage 6. Shrinking to four stages leaves it there until the
// next clock, which gives (6 + 1) mod 4 = 3 and then (3 + 1) mod 4 = 0.
TEST_P (SequencerChannelTest, StageBeyondAShrunkCountWrapsAtTheNextAdvance)
{
    set (".steps", 8.0f);
    auto r = render (7000, pulsesAt ({ 500, 1500, 2500, 3500, 4500, 5500 }));
    ASSERT_EQ (stageFromCv (r.cv.back()), 6);
    EXPECT_EQ (r.publishedAfterBlock.back(), 6);

    // Fewer stages leave the channel where it is until it next moves.
    set (".steps", 4.0f);
    r = render (1000);
    EXPECT_EQ (stageFromCv (r.cv.back()), 6);
    EXPECT_EQ (r.publishedAfterBlock.back(), 6);

    r = render (1000, pulsesAt ({ 100 }));
    EXPECT_EQ (stageFromCv (r.cv.back()), 3);  // (6 + 1) mod 4
    EXPECT_EQ (r.publishedAfterBlock.back(), 3);

    r = render (1000, pulsesAt ({ 100 }));
    EXPECT_EQ (stageFromCv (r.cv.back()), 0);
}

// The samples fit 5 ms rounded down: 48000 gives 240, 44100 gives 220.5 and so 220, and 22050
// gives 110.25 and so 110. The pulse is exactly 10 V while high and 0 V otherwise.
TEST_P (SequencerChannelTest, PulseLastsFiveMillisecondsAndRetriggers)
{
    const struct
    {
        double rate;
        int samples;
    } cases[] = {
        { 48000.0, 240 },
        { 44100.0, 220 },
        { 96000.0, 480 },
        { 22050.0, 110 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("sample rate " + juce::String (c.rate));
        prepare (c.rate);
        const auto r = render (2000, pulsesAt ({ 10 }));

        for (size_t i = 0; i < r.pulse.size(); ++i)
        {
            const auto high = (int) i >= 10 && (int) i < 10 + c.samples;
            ASSERT_EQ (r.pulse[i], high ? 10.0f : 0.0f) << "sample " << i;
        }
    }

    // A clock inside a running pulse restarts its 5 ms.
    prepare();
    const auto r = render (1000, pulsesAt ({ 10, 110 }));
    const auto highSamples = std::count (r.pulse.begin(), r.pulse.end(), 10.0f);
    // With clocks at 10 and 110 the pulse stays high through 110 + 239, 100 + 240 samples in all,
    // rather than ending at 10 + 240.
    EXPECT_EQ (highSamples, 100 + 240);
    EXPECT_EQ (r.pulse[110 + 239], 10.0f);
    EXPECT_EQ (r.pulse[110 + 240], 0.0f);
}

// At rate 30 the 1600-sample period puts three ticks in 5000 samples. The next render stops 100
// samples into the first tick's 240-sample pulse, so prepare() must clear both the pulse and the
// clock's progress: the rerun starts low and ticks on the same samples.
TEST_P (SequencerChannelTest, PrepareRestartsAtTheFirstStage)
{
    set (".steps", (float) maxStages);
    set (".run", 1.0f);
    set (".rate", 30.0f);

    const auto first = render (5000);
    const auto ticks = risingEdges (first.pulse);
    ASSERT_EQ (ticks.size(), 3u);
    ASSERT_EQ (publishedStage(), 3);

    // Mid-pulse and mid-cycle.
    render (ticks[0] + 100);

    prepare();
    EXPECT_EQ (publishedStage(), 0);

    const auto again = render (5000);
    EXPECT_EQ (again.cv.front(), 0.5f);
    EXPECT_EQ (again.pulse.front(), 0.0f);
    EXPECT_EQ (risingEdges (again.pulse), ticks);
}

// Each test runs once per channel. The lambda names each instance by its label, giving names such
// as Sequencers/SequencerChannelTest.GlideIsAOnePoleWithAQuarterOfTheGlideTime/Orbit.
INSTANTIATE_TEST_SUITE_P (Sequencers, SequencerChannelTest,
                          ::testing::Values (SequencerChannelCase { "FlightPathA", false, 0 },
                                             SequencerChannelCase { "FlightPathB", false, 1 },
                                             SequencerChannelCase { "Orbit", true, 0 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.label); });
