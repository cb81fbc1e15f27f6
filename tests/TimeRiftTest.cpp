#include "modules/TimeRift.h"
#include "ModuleLayout.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace taviro;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

enum In { inA, inB, tcvA, tcvB };
enum Out { outA, outB };

class TimeRiftTest : public InstanceTest<TimeRift>
{
protected:
    TimeRiftTest() : InstanceTest ("dlyC") {}

    /** Echo timing without the wobble, the feedback or the dry signal. */
    void plainEchoes()
    {
        set (".moddepth", 0.0f);
        set (".fb", 0.0f);
        set (".mix", 1.0f);
    }
};

// The echo of a sample leaves the line d + 1 samples after it went in: the
// read of each sample happens before that sample's write.
double lagFor (double seconds, double rate = kRate) { return seconds * rate + 1.0; }

} // namespace

TEST_F (TimeRiftTest, PortsInPanelOrder)
{
    auto delay = make();
    EXPECT_EQ (delay->name, key);
    expectPorts (*delay,
                 { { "inA", Port::audio }, { "inB", Port::audio }, { "tcvA", Port::control }, { "tcvB", Port::control } },
                 { { "outA", Port::audio }, { "outB", Port::audio } });
}

TEST_F (TimeRiftTest, FreeTimesSetTheEchoDelay)
{
    const struct { float timeA, timeB; } cases[] = { { 0.01f, 2.5f }, { 0.3f, 0.0137f }, { 1.234f, 0.5f } };

    for (const auto& c : cases)
    {
        plainEchoes();
        const auto timeA = set (".timeA", c.timeA);
        const auto timeB = set (".timeB", c.timeB);
        auto delay = make();

        const auto total = (int) (2.6 * kRate);
        const auto in = impulses (total, { 100 });
        const auto out = render (*delay, { in, in }, total, kBlock);

        EXPECT_NEAR (pulseCentre (out[outA], 101, total), 100 + lagFor (timeA), 0.01) << c.timeA;
        EXPECT_NEAR (pulseCentre (out[outB], 101, total), 100 + lagFor (timeB), 0.01) << c.timeB;
    }
}

TEST_F (TimeRiftTest, TimeChangesGlideAndSettleExactlyOnTheTarget)
{
    plainEchoes();
    set (".timeA", 2.5f);
    auto delay = make();
    const auto shortTime = set (".timeA", 0.01f);

    // 50 ms after a drop from 2.5 s the time is still on its way down (time
    // constant 80 ms): the echo comes neither at 2.5 s nor at 10 ms.
    const auto early = (int) (0.05 * kRate);
    const auto span = early + (int) kRate;
    auto out = render (*delay, { impulses (span, { early }) }, span, kBlock);
    const auto firstLag = pulseCentre (out[outA], early + 1, span) - early;
    EXPECT_GT (firstLag, 4.0 * lagFor (shortTime));
    EXPECT_LT (firstLag, lagFor (0.5));

    // Long after a rise back to 2.5 s the echo sits on the target to a
    // fraction of a sample: the glide does not stall short of it.
    const auto target = set (".timeA", 2.5f);
    render (*delay, {}, (int) (3 * kRate), kBlock);
    const auto total = (int) (2.6 * kRate);
    out = render (*delay, { impulses (total, { 10 }) }, total, kBlock);
    EXPECT_NEAR (pulseCentre (out[outA], 11, total) - 10, lagFor (target), 0.01);
}

TEST_F (TimeRiftTest, TempoSyncFollowsDivisionsOfTempoOrHostTempo)
{
    const struct { double host; float tempo; int divA, divB; double secondsA, secondsB; } cases[] = {
        { 0.0, 120.0f, 8, 5, 0.25, 0.5 },                         // no host: "1/8" and "1/4" at 120 BPM
        { 140.0, 120.0f, 4, 12, 1.5 * 60.0 / 140.0, 0.125 * 60.0 / 140.0 },  // host tempo wins
        { 0.5, 90.0f, 3, 7, 4.0 / 3.0 * 60.0 / 90.0, 0.75 * 60.0 / 90.0 },   // host at or below 1 BPM is no tempo
        { 0.0, 20.0f, 0, 1, 2.6, 2.6 },                           // "1/1" at 20 BPM is 12 s: held at 2.6 s
        { 1000.0, 120.0f, 12, 11, 0.125 * 60.0 / 300.0, 60.0 / 6.0 / 300.0 },  // host clamped to 300 BPM
    };

    for (const auto& c : cases)
    {
        plainEchoes();
        set (".sync", 1.0f);
        set (".tempo", c.tempo);
        set (".divA", (float) c.divA);
        set (".divB", (float) c.divB);
        auto delay = make();
        delay->hostTempo.store (c.host);

        // Let the times glide from the free knobs to the synced targets.
        const auto settle = (int) (2.0 * kRate);
        render (*delay, {}, settle, kBlock);

        const auto total = (int) (2.7 * kRate);
        const auto in = impulses (total, { 0 });
        const auto out = render (*delay, { in, in }, total, kBlock);

        EXPECT_NEAR (pulseCentre (out[outA], 1, total), lagFor (c.secondsA), 0.01) << c.host << " " << c.divA;
        EXPECT_NEAR (pulseCentre (out[outB], 1, total), lagFor (c.secondsB), 0.01) << c.host << " " << c.divB;
    }
}

TEST_F (TimeRiftTest, TimeInputsScaleTheDelay)
{
    const struct { float time, volts; double rate, seconds; } cases[] = {
        { 0.3f, 10.0f, kRate, 0.6 },        // +10 V doubles
        { 0.3f, 5.0f, kRate, 0.45 },
        { 0.3f, -10.0f, kRate, 0.005 },     // −10 V takes the target to 0: the shortest time
        { 0.3f, -1.0e6f, kRate, 0.005 },
        { 2.5f, 10.0f, kRate, 2.6 },        // 5 s is held at the longest time
        { 2.5f, 1.0e6f, kRate, 2.6 },
        { 2.5f, 10.0f, 44100.0, 2.6 },      // and the lines hold it at every rate
        { 2.5f, 10.0f, 96000.0, 2.6 },
    };

    for (const auto& c : cases)
    {
        plainEchoes();
        set (".timeA", c.time);
        set (".timeB", c.time);
        auto delay = make (c.rate);

        // The time input on A only; B keeps the knob time.
        const auto settle = (int) (1.5 * c.rate);
        const auto total = settle + (int) (2.7 * c.rate);
        const Signal cv ((size_t) total, c.volts);
        const auto in = impulses (total, { settle });
        const auto out = render (*delay, { in, in, cv }, total, kBlock);

        const auto lagA = pulseCentre (out[outA], settle + 1, total) - settle;
        const auto lagB = pulseCentre (out[outB], settle + 1, total) - settle;
        EXPECT_NEAR (lagA, lagFor (c.seconds, c.rate), 0.01) << c.time << " s, " << c.volts << " V, " << c.rate;
        EXPECT_NEAR (lagB, lagFor (SharedProcessorTest::set (key + ".timeB", c.time), c.rate), 0.01);
    }
}

TEST_F (TimeRiftTest, MixBlendsDryInputAndFiveTimesTheWetLine)
{
    const float volts = 0.5f;  // written as tanh (0.1)
    const auto wet = 5.0 * std::tanh (0.2 * volts);

    for (const auto w : { 0.0f, 0.25f, 1.0f })
    {
        plainEchoes();
        const auto mix = set (".mix", w);
        const auto time = set (".timeA", 0.05f);
        auto delay = make();

        const auto total = (int) (0.2 * kRate);
        const auto in = impulses (total, { 50 }, volts);
        const auto out = render (*delay, { in }, total, kBlock);

        EXPECT_FLOAT_EQ (out[outA][50], volts * (1.0f - mix)) << w;

        if (w == 0.0f)
        {
            EXPECT_EQ (out[outA], in);  // dry only, sample for sample
        }
        else
        {
            const auto echoAt = 50 + (int) lagFor (time);
            EXPECT_NEAR (pulseArea (out[outA], echoAt - 4, echoAt + 5), mix * wet, 1.0e-5) << w;
        }
    }
}

TEST_F (TimeRiftTest, MixZeroPassesBusyInputsUnchanged)
{
    set (".mix", 0.0f);
    set (".fb", 1.1f);
    auto delay = make();

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> volts (-5.0f, 5.0f);
    const auto total = 20 * kBlock;
    Signal a ((size_t) total), b ((size_t) total), cv ((size_t) total);

    for (int i = 0; i < total; ++i)
    {
        a[(size_t) i] = volts (rng);
        b[(size_t) i] = volts (rng);
        cv[(size_t) i] = volts (rng);
    }

    const auto out = render (*delay, { a, b, cv, cv }, total, kBlock);
    EXPECT_EQ (out[outA], a);
    EXPECT_EQ (out[outB], b);
}

TEST_F (TimeRiftTest, EachEchoIsTheLastScaledByFeedback)
{
    for (const auto fb : { 0.25f, 0.5f, 0.9f })
    {
        plainEchoes();
        const auto gain = set (".fb", fb);
        set (".damp", 16000.0f);
        set (".xfeed", 0.0f);
        const auto time = set (".timeA", 0.05f);
        auto delay = make();

        // A small impulse keeps tanh in its straight part.
        const auto lag = lagFor (time);
        const auto total = (int) (5 * lag) + 100;
        const auto out = render (*delay, { impulses (total, { 0 }, 0.05f) }, total, kBlock);

        for (int k = 1; k <= 3; ++k)
        {
            const auto here = (int) std::round (k * lag);
            const auto next = (int) std::round ((k + 1) * lag);
            const auto ratio = pulseArea (out[outA], next - 8, next + 8) / pulseArea (out[outA], here - 8, here + 8);

            // The 55 Hz blocker and the 16 kHz low-pass each take about 1 %.
            EXPECT_NEAR (ratio, gain, 0.03 * gain) << "feedback " << fb << ", echo " << k;
        }

        EXPECT_EQ (energy (out[outB], 0, total), 0.0) << "no cross feed, nothing on B";
    }
}

TEST_F (TimeRiftTest, DampSetsTheLowPassInTheLoop)
{
    // Damp at or above 0.4 × the sample rate is held there.
    const struct { float hz; double rate, cutoff; } cases[] = {
        { 500.0f, kRate, 500.0 }, { 2000.0f, kRate, 2000.0 }, { 16000.0f, kRate, 16000.0 }, { 16000.0f, 32000.0, 12800.0 },
    };

    for (const auto& c : cases)
    {
        plainEchoes();
        const auto gain = set (".fb", 0.5f);
        set (".xfeed", 0.0f);
        const auto asked = set (".damp", c.hz);
        const auto time = set (".timeA", 0.05f);
        auto delay = make (c.rate);

        const auto lag = lagFor (time, c.rate);
        const auto total = (int) (2.5 * lag);
        const auto out = render (*delay, { impulses (total, { 0 }, 0.05f) }, total, kBlock);

        // The second echo has passed the one-pole low-pass once, whose first
        // output sample is (1 − pole) of its input.
        const auto first = out[outA][(size_t) peakIndex (out[outA], (int) lag - 8, (int) lag + 8)];
        const auto second = out[outA][(size_t) peakIndex (out[outA], (int) (2 * lag) - 8, (int) (2 * lag) + 8)];
        const auto cutoff = asked < 0.4 * c.rate ? (double) asked : c.cutoff;
        const auto expected = gain * (1.0 - std::exp (-juce::MathConstants<double>::twoPi * cutoff / c.rate));
        EXPECT_NEAR (second / first, expected, 0.015 * expected) << c.hz << " Hz at " << c.rate;
    }
}

TEST_F (TimeRiftTest, CrossFeedSplitsTheFeedbackBetweenLines)
{
    for (const auto x : { 0.0f, 0.5f, 1.0f })
    {
        plainEchoes();
        set (".fb", 0.5f);
        set (".damp", 16000.0f);
        const auto share = set (".xfeed", x);
        const auto time = set (".timeA", 0.05f);
        set (".timeB", 0.05f);
        auto delay = make();

        const auto lag = lagFor (time);
        const auto total = (int) (2.5 * lag);
        const auto out = render (*delay, { impulses (total, { 0 }, 0.05f) }, total, kBlock);

        const auto first = pulseArea (out[outA], (int) lag - 8, (int) lag + 8);
        const auto second = (int) std::round (2 * lag);
        const auto onA = pulseArea (out[outA], second - 8, second + 8) / first;
        const auto onB = pulseArea (out[outB], second - 8, second + 8) / first;

        EXPECT_NEAR (onA, 0.5 * (1.0 - share), 0.02) << x;
        EXPECT_NEAR (onB, 0.5 * share, 0.02) << x;
        EXPECT_LT (energy (out[outB], 0, second - 10), 1.0e-20) << "B is silent until the feedback reaches it";
    }
}

TEST_F (TimeRiftTest, PingPongAlternatesEchoesBetweenOutputs)
{
    const struct { int port; const char* what; } feeds[] = { { inA, "inA" }, { inB, "inB is written into line A" } };

    for (const auto& feed : feeds)
    {
        plainEchoes();
        set (".pingpong", 1.0f);
        set (".fb", 0.7f);
        set (".xfeed", 0.8f);  // ignored in ping-pong mode
        const auto time = set (".timeA", 0.1f);
        set (".timeB", 0.1f);
        auto delay = make();

        const auto lag = lagFor (time);
        const auto total = (int) (6 * lag);
        std::vector<Signal> in (2, Signal ((size_t) total, 0.0f));
        in[(size_t) feed.port][0] = 1.0f;
        const auto out = render (*delay, in, total, kBlock);

        for (int k = 1; k <= 5; ++k)
        {
            const auto at = (int) std::round (k * lag);
            const auto eA = energy (out[outA], at - 10, at + 40);
            const auto eB = energy (out[outB], at - 10, at + 40);
            const auto& loud = (k % 2 == 1) ? eA : eB;
            const auto& quiet = (k % 2 == 1) ? eB : eA;

            EXPECT_GT (loud, 1.0e-4) << feed.what << ", echo " << k;
            EXPECT_LT (quiet, 1.0e-8 * loud) << feed.what << ", echo " << k;
        }
    }
}

TEST_F (TimeRiftTest, FeedbackAboveUnitySaturatesAndStaysBounded)
{
    set (".fb", 1.1f);
    set (".damp", 16000.0f);
    set (".xfeed", 0.0f);  // lines of different lengths that share feedback can cancel
    set (".timeA", 0.2f);
    set (".timeB", 0.13f);
    auto delay = make();

    std::mt19937 rng (3);
    std::uniform_real_distribution<float> volts (-5.0f, 5.0f);
    const auto total = (int) (20 * kRate);
    Signal noise ((size_t) total, 0.0f);

    for (int i = 0; i < (int) (0.3 * kRate); ++i)
        noise[(size_t) i] = volts (rng);

    const auto out = render (*delay, { noise, noise }, total, kBlock);

    for (auto port : { outA, outB })
    {
        const auto& y = out[(size_t) port];
        const auto peak = std::abs (y[(size_t) peakIndex (y, 0, total)]);
        const auto lateRms = std::sqrt (energy (y, total - (int) kRate, total) / kRate);

        // Line contents never exceed ±1 (tanh), and cubic reads overshoot by at most a quarter.
        EXPECT_LE (peak, 5.0 * 1.25) << port;
        // The loop gain above one keeps the echoes going, held by tanh.
        EXPECT_GT (lateRms, 1.0) << port;
        EXPECT_TRUE (allFinite (y));
    }
}

TEST_F (TimeRiftTest, DcOffsetDoesNotBuildUpInTheLoop)
{
    set (".fb", 0.95f);
    set (".damp", 16000.0f);
    set (".xfeed", 0.0f);
    set (".moddepth", 0.0f);
    set (".timeA", 0.05f);
    auto delay = make();

    const float volts = 2.0f;
    const auto total = (int) (10 * kRate);
    const auto out = render (*delay, { Signal ((size_t) total, volts) }, total, kBlock);

    // Only the input's own pass through the line is left: 5 × tanh (0.4).
    // A loop that kept the DC would settle where y = tanh (0.4 + 0.95 y), more than twice as high.
    const auto& y = out[outA];
    const auto last = (int) kRate;
    double mean = 0.0, spread = 0.0;

    for (int i = total - last; i < total; ++i)
        mean += y[(size_t) i] / (double) last;

    for (int i = total - last; i < total; ++i)
        spread = std::max (spread, std::abs (y[(size_t) i] - mean));

    EXPECT_NEAR (mean, 5.0 * std::tanh (0.2 * volts), 0.02);
    EXPECT_LT (spread, 0.01);
}

TEST_F (TimeRiftTest, WobbleSwingsTheTimesInQuadrature)
{
    plainEchoes();
    const auto depth = set (".moddepth", 10.0f);
    const auto rate = set (".modrate", 1.0f);
    const auto time = set (".timeA", 0.05f);
    set (".timeB", 0.05f);
    auto delay = make();

    // Impulses every 1/12 s over two wobble cycles, then a gap long enough
    // for the lines to fall completely silent, then one more cycle.
    const auto at = pulsesAroundAGap (200, 4000, 24, (int) (6.5 * kRate), 12);
    const auto total = at.back() + 8000;
    const auto in = impulses (total, at);
    const auto out = render (*delay, { in, in }, total, kBlock);
    const auto swing = depth * 0.001 * kRate;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    // The wobble phase is counted in single precision from the first
    // processed sample, including the silent stretch.
    const auto phases = wrappedPhases (total, rate, kRate);

    for (auto p : at)
    {
        // The echo leaves the line at the sample n where n − 1 − d(n) = p.
        auto arrivalFor = [&] (bool sine)
        {
            double n = p + lagFor (time);

            for (int iteration = 0; iteration < 20; ++iteration)
            {
                const auto angle = twoPi * phases[(size_t) n];
                n = p + lagFor (time) + swing * (sine ? std::sin (angle) : std::cos (angle));
            }

            return n;
        };

        const auto window = (int) (p + lagFor (time));
        EXPECT_NEAR (pulseCentre (out[outA], window - 500, window + 500), arrivalFor (true), 1.0) << p;
        EXPECT_NEAR (pulseCentre (out[outB], window - 500, window + 500), arrivalFor (false), 1.0) << p;
    }
}

TEST_F (TimeRiftTest, IndicatorsFollowTheWetPeaks)
{
    plainEchoes();
    const auto time = set (".timeA", 0.01f);
    set (".timeB", 0.01f);
    auto delay = make();

    // Steady inputs: the lines deliver tanh (0.2 × V) once the time has passed.
    const auto settle = (int) (lagFor (time)) + kBlock;
    const auto out = render (*delay, { Signal ((size_t) settle, 0.5f), Signal ((size_t) settle, 5.0f) }, settle, kBlock);
    EXPECT_NEAR (delay->indicatorA.load(), 1.5 * std::tanh (0.1), 1.0e-6);
    EXPECT_FLOAT_EQ (delay->indicatorB.load(), 1.0f);  // 1.5 × tanh (1) is above full scale

    // Silence after the lines have emptied.
    render (*delay, {}, 2 * settle, kBlock);
    EXPECT_EQ (delay->indicatorA.load(), 0.0f);
    EXPECT_EQ (delay->indicatorB.load(), 0.0f);

    render (*delay, { Signal (kBlock, 1.0f) }, kBlock, kBlock);
    delay->indicatorA.store (0.5f);
    delay->process (0);
    EXPECT_EQ (delay->indicatorA.load(), 0.0f);
    EXPECT_EQ (delay->indicatorB.load(), 0.0f);
}

TEST_F (TimeRiftTest, SilentLinesStayExactlySilentAndWakeUpUnchanged)
{
    plainEchoes();
    set (".fb", 0.6f);
    set (".xfeed", 0.0f);
    const auto time = set (".timeA", 0.02f);
    auto delay = make();

    const auto window = (int) (0.2 * kRate);
    const auto first = render (*delay, { impulses (window, { 0 }) }, window, kBlock)[outA];

    // Long enough for the echoes to die and the whole line to be rewritten.
    const auto quiet = render (*delay, {}, (int) (7 * kRate), kBlock)[outA];
    EXPECT_TRUE (std::all_of (quiet.end() - (int) kRate, quiet.end(), [] (float v) { return v == 0.0f; }));

    // A time change made while silent still glides on.
    const auto longer = set (".timeA", 0.03f);
    render (*delay, {}, (int) kRate, kBlock);

    const auto again = render (*delay, { impulses (window, { 0 }) }, window, kBlock)[outA];
    EXPECT_NEAR (pulseCentre (again, 1, window / 2), lagFor (longer), 0.01);

    set (".timeA", time);
    render (*delay, {}, (int) (7 * kRate), kBlock);
    const auto third = render (*delay, { impulses (window, { 0 }) }, window, kBlock)[outA];
    double largestDifference = 0.0;

    for (size_t i = 0; i < first.size(); ++i)
        largestDifference = std::max (largestDifference, (double) std::abs (third[i] - first[i]));

    EXPECT_LT (largestDifference, 1.0e-5);
    EXPECT_GT (energy (third, 0, window), 0.5);
}

TEST_F (TimeRiftTest, ExtremeInputsAndSettingsGiveFiniteOutput)
{
    const juce::StringArray suffixes { ".timeA", ".timeB", ".fb", ".xfeed", ".damp", ".modrate", ".moddepth",
                                       ".mix", ".sync", ".pingpong", ".tempo", ".divA", ".divB" };
    const double hostTempos[] = { 0.0, -50.0, 1.0e12, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN() };

    std::mt19937 rng (11);

    for (int setting = 0; setting < 6; ++setting)
    {
        // All lowest, all highest, then four random mixes of the two ends.
        setRangeEnds (key, suffixes, setting, rng);

        auto delay = make (setting == 5 ? 96000.0 : kRate);
        delay->hostTempo.store (hostTempos[setting % 5]);

        // Huge steps held for random stretches on every input.
        const auto total = (int) (4 * kRate);
        const auto in = heldExtremes (4, total, rng);
        const auto out = render (*delay, in, total, kBlock);
        const auto tail = render (*delay, {}, (int) kRate, kBlock);

        for (const auto* y : { &out[0], &out[1], &tail[0], &tail[1] })
            EXPECT_TRUE (allFinite (*y)) << "setting " << setting;

        EXPECT_TRUE (std::isfinite (delay->indicatorA.load()));
        EXPECT_TRUE (std::isfinite (delay->indicatorB.load()));
    }
}

TEST_F (TimeRiftTest, ProcessesNoMoreThanItsBuffers)
{
    auto delay = make (kRate, 64);
    std::fill (delay->inputs[TimeRift::inA].buffer.begin(), delay->inputs[TimeRift::inA].buffer.end(), 1.0f);
    set (".mix", 0.0f);
    delay->process (1000);  // longer than the prepared block: only 64 samples
    EXPECT_EQ (delay->outputs[TimeRift::outA].buffer.size(), 64u);
    EXPECT_EQ (delay->outputs[TimeRift::outA].buffer[63], 1.0f);
}

TEST_F (TimeRiftTest, ZeroSampleRateGivesSilenceNotGarbage)
{
    auto delay = make (0.0, 64);
    std::fill (delay->inputs[TimeRift::inA].buffer.begin(), delay->inputs[TimeRift::inA].buffer.end(), 3.0f);
    std::fill (delay->inputs[TimeRift::timeCvA].buffer.begin(), delay->inputs[TimeRift::timeCvA].buffer.end(), 3.0f);
    delay->process (64);

    for (const auto& port : delay->outputs)
        EXPECT_TRUE (std::all_of (port.buffer.begin(), port.buffer.end(), [] (float v) { return v == 0.0f; }));
}
