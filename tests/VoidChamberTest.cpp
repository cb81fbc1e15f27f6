#include "modules/VoidChamber.h"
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

enum In { inL, inR };
enum Out { outL, outR };

// Line lengths at Size 1 and diffuser lengths, in seconds.
constexpr double kLine0 = 0.0297, kLine1 = 0.0371, kLine3 = 0.0437;
constexpr double kDiffusers[] = { 0.0051, 0.0079, 0.0127, 0.0157 };

/** Samples through the four diffusers when they are plain delays. */
int diffuserSamples (double rate)
{
    auto total = 0;

    for (auto seconds : kDiffusers)
        total += (int) (rate * seconds);

    return total;
}

/** Two one-pole low-passes in series at `hz`. */
Signal lowBand (const Signal& y, double hz, double rate)
{
    const auto k = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    Signal result (y.size());

    for (size_t i = 0; i < y.size(); ++i)
    {
        s1 += (y[i] - s1) * k;
        s2 += (s1 - s2) * k;
        result[i] = (float) s2;
    }

    return result;
}

/** Seconds for the energy of a response to fall by 60 dB, read off the
    Schroeder backward integral between −5 and −25 dB. */
double reverbTime (const Signal& left, const Signal& right, double rate)
{
    std::vector<double> remaining (left.size() + 1, 0.0);

    for (auto i = (int) left.size() - 1; i >= 0; --i)
        remaining[(size_t) i] = remaining[(size_t) i + 1] + (double) left[(size_t) i] * left[(size_t) i]
                                + (double) right[(size_t) i] * right[(size_t) i];

    auto crossing = [&] (double db)
    {
        const auto level = remaining[0] * std::pow (10.0, db / 10.0);

        for (size_t i = 0; i < remaining.size(); ++i)
            if (remaining[i] <= level)
                return (double) i;

        return (double) remaining.size();
    };

    return 3.0 * (crossing (-25.0) - crossing (-5.0)) / rate;
}

class VoidChamberTest : public InstanceTest<VoidChamber>
{
protected:
    VoidChamberTest() : InstanceTest ("revC") {}

    /** Plain delays instead of allpasses, fixed line lengths, wet only. */
    void plainNetwork()
    {
        set (".diff", 0.0f);
        set (".mod", 0.0f);
        set (".mix", 1.0f);
    }
};

} // namespace

TEST_F (VoidChamberTest, PortsInPanelOrder)
{
    auto reverb = make();
    EXPECT_EQ (reverb->name, key);
    expectPorts (*reverb, { { "inL", Port::audio }, { "inR", Port::audio } }, { { "outL", Port::audio }, { "outR", Port::audio } });
}

TEST_F (VoidChamberTest, MixZeroPassesTheInputsUnchanged)
{
    set (".mix", 0.0f);
    set (".decay", 20.0f);
    auto reverb = make();

    std::mt19937 rng (5);
    std::uniform_real_distribution<float> volts (-5.0f, 5.0f);
    const auto total = 40 * kBlock;
    Signal left ((size_t) total), right ((size_t) total);

    for (int i = 0; i < total; ++i)
    {
        left[(size_t) i] = volts (rng);
        right[(size_t) i] = volts (rng);
    }

    const auto out = render (*reverb, { left, right }, total, kBlock);
    EXPECT_EQ (out[outL], left);
    EXPECT_EQ (out[outR], right);
}

TEST_F (VoidChamberTest, BothInputsFeedOneMonoNetworkHeardOnBothSides)
{
    const auto total = (int) kRate;
    Signal fromLeft, fromRight;

    for (const auto port : { inL, inR })
    {
        auto reverb = make();
        std::vector<Signal> in (2, Signal ((size_t) total, 0.0f));
        in[(size_t) port][10] = 1.0f;
        const auto out = render (*reverb, in, total, kBlock);

        const auto eL = energy (out[outL], 0, total);
        const auto eR = energy (out[outR], 0, total);
        EXPECT_GT (eL, 0.0);
        EXPECT_NEAR (eL / eR, 1.0, 0.5) << "a signal on one input fills both sides";

        (port == inL ? fromLeft : fromRight) = out[outL];
    }

    EXPECT_EQ (fromLeft, fromRight);
}

TEST_F (VoidChamberTest, FirstArrivalsFollowPreDelayDiffusersAndSize)
{
    const struct { float pre, size; double rate; } cases[] = {
        { 0.0f, 1.0f, kRate }, { 0.1f, 1.0f, kRate }, { 0.25f, 1.0f, kRate },
        { 0.02f, 0.5f, kRate }, { 0.02f, 1.5f, kRate }, { 0.05f, 1.2f, 44100.0 },
    };

    for (const auto& c : cases)
    {
        plainNetwork();
        const auto pre = set (".pre", c.pre);
        const auto size = set (".size", c.size);
        auto reverb = make (c.rate);

        const auto total = (int) (0.45 * c.rate);
        const auto out = render (*reverb, { impulses (total, { 0 }) }, total, kBlock);

        // Pre-delay (at least 2 samples), the diffusers as plain delays, then
        // the shortest line on each side, read a sample before its write.
        const auto before = std::max ((double) pre * c.rate, 2.0) + diffuserSamples (c.rate) + 1.0;
        const auto left = before + kLine0 * size * c.rate;
        const auto right = before + kLine1 * size * c.rate;

        EXPECT_NEAR (pulseCentre (out[outL], 0, (int) left + 20), left, 0.01) << c.pre << " s, size " << c.size;
        EXPECT_NEAR (pulseCentre (out[outR], 0, (int) right + 20), right, 0.01) << c.pre << " s, size " << c.size;
        EXPECT_EQ (energy (out[outL], 0, (int) left - 3), 0.0);

        // 0.1 into the pre-delay, ±0.7 into the lines, 0.35 on the way out, × 5;
        // the odd lines enter with a minus sign and the right side adds them with a plus.
        EXPECT_NEAR (pulseArea (out[outL], (int) left - 4, (int) left + 5), 0.1225, 1.0e-6);
        EXPECT_NEAR (pulseArea (out[outR], (int) right - 4, (int) right + 5), -0.1225, 1.0e-6);
    }
}

TEST_F (VoidChamberTest, DiffusionSmearsTheEarlyResponse)
{
    auto denseSamples = [&] (float diffusion)
    {
        plainNetwork();
        set (".diff", diffusion);
        set (".pre", 0.0f);
        auto reverb = make();

            const auto total = (int) (0.1 * kRate);
        const auto out = render (*reverb, { impulses (total, { 0 }) }, total, kBlock);
        int dense = 0;

        for (int i = 0; i < total; ++i)
            dense += std::abs (out[outL][(size_t) i]) > 1.0e-4f ? 1 : 0;

        return dense;
    };

    // In the first 100 ms plain delays let through only the interpolated
    // pulses of the left lines' first passes (four samples each); the
    // allpasses turn the impulse into a wash of small echoes.
    EXPECT_LE (denseSamples (0.0f), 4 * 4);
    EXPECT_GT (denseSamples (0.7f), 1000);
}

TEST_F (VoidChamberTest, ResponseDecaysBySixtyDecibelsInTheDecayTime)
{
    for (const auto seconds : { 0.5f, 2.4f, 8.0f })
    {
        const auto decay = set (".decay", seconds);
        set (".damp", 16000.0f);
        set (".mod", 0.0f);
        set (".mix", 1.0f);
        auto reverb = make();

        const auto total = (int) ((1.2 * decay + 0.5) * kRate);
        const auto out = render (*reverb, { impulses (total, { 0 }) }, total, kBlock);
        // The line gains set the decay; the damping low-passes and the
        // interpolation take more from the highs on top, so the decay is
        // read below 300 Hz, where both leave the signal alone.
        const auto measured = reverbTime (lowBand (out[outL], 300.0, kRate), lowBand (out[outR], 300.0, kRate), kRate);
        EXPECT_NEAR (measured / decay, 1.0, 0.05) << "Decay " << seconds << " s, measured " << measured << " s";

        // Over the whole band the tail can only be shorter, never longer.
        const auto broadband = reverbTime (out[outL], out[outR], kRate);
        EXPECT_LT (broadband, 1.02 * decay);
        EXPECT_GT (broadband, 0.8 * decay);
    }
}

TEST_F (VoidChamberTest, DampShortensTheHighFrequencyTail)
{
    auto tailBrightness = [&] (float hz)
    {
        set (".damp", hz);
        set (".decay", 3.0f);
        auto reverb = make();
        const auto total = (int) (1.5 * kRate);
        const auto out = render (*reverb, { impulses (total, { 0 }) }, total, kBlock);

        // Share of the late tail's energy in sample-to-sample differences: a
        // rough high-frequency measure.
        double all = 0.0, edges = 0.0;

        for (int i = (int) kRate; i < total; ++i)
        {
            const auto y = (double) out[outL][(size_t) i];
            const auto d = y - out[outL][(size_t) i - 1];
            all += y * y;
            edges += d * d;
        }

        return edges / all;
    };

    EXPECT_LT (tailBrightness (1000.0f), 0.2 * tailBrightness (16000.0f));
}

TEST_F (VoidChamberTest, SizeGlidesTowardsTheKnobBlockByBlock)
{
    // Large blocks, so that each impulse meets one size on its first pass.
    const auto block = 8192;

    for (const auto blocks : { 1, 4, 20, 200 })
    {
        plainNetwork();
        set (".pre", 0.0f);
        const auto from = set (".size", 0.5f);
        auto reverb = make (kRate, block);
        const auto to = set (".size", 1.5f);

        render (*reverb, {}, (blocks - 1) * block, block);
        const auto out = render (*reverb, { impulses (block, { 0 }) }, block, block);

        const auto arrival = firstPulseCentre (out[outL], 0, block, 1.0e-3f);
        const auto measuredSize = (arrival - 2.0 - diffuserSamples (kRate) - 1.0) / (kLine0 * kRate);
        const auto expected = to - (to - from) * std::pow (0.95, blocks);

        EXPECT_NEAR (measuredSize, expected, 1.0e-4) << blocks << " blocks after the change";
    }
}

TEST_F (VoidChamberTest, ModSwingsLinesZeroAndThreeSlowly)
{
    for (const auto depth : { 0.0f, 1.0f, 0.5f })
    {
        plainNetwork();
        const auto m = set (".mod", depth);
        set (".pre", 0.0f);
        set (".decay", 0.2f);
        auto reverb = make();

        // Impulses 0.3 s apart (the 0.2 s tail is 90 dB down by the next),
        // spread over the 1.11 s cycle, with a long silent stretch between.
        const auto at = pulsesAroundAGap (100, 14400, 12, (int) (5 * kRate), 6);
        const auto total = at.back() + 14400;
        const auto out = render (*reverb, { impulses (total, at) }, total, kBlock);

        // The phase advances 0.9 Hz per sample in single precision from the first sample.
        const auto phases = wrappedPhases (total, 0.9, kRate);

        const auto before = 2.0 + diffuserSamples (kRate) + 1.0;
        const auto twoPi = juce::MathConstants<double>::twoPi;
        auto maxSwing = 0.0;

        for (auto p : at)
        {
            // Line 0 gives the first pulse on the left; line 3 the second on the
            // right, 300 samples after line 1's.
            const auto base0 = p + before + kLine0 * kRate;
            const auto base3 = p + before + kLine3 * kRate;
            const auto line0 = pulseCentre (out[outL], (int) base0 - 20, (int) base0 + 20);
            const auto line3 = pulseCentre (out[outR], (int) base3 - 20, (int) base3 + 20);

            const auto expected0 = 14.0 * m * std::sin (twoPi * phases[(size_t) line0]);
            const auto expected3 = 10.0 * m * std::cos (twoPi * phases[(size_t) line3]);
            EXPECT_NEAR (line0 - base0, expected0, 0.05) << "Mod " << depth << ", impulse at " << p;
            EXPECT_NEAR (line3 - base3, expected3, 0.05) << "Mod " << depth << ", impulse at " << p;
            maxSwing = std::max (maxSwing, std::abs (line0 - base0));
        }

        EXPECT_NEAR (maxSwing, 14.0 * m, 1.5 * m + 0.01) << "the impulses catch line 0 near its extremes";
    }
}

TEST_F (VoidChamberTest, IndicatorFollowsTheWetPeak)
{
    auto reverb = make();
    const auto out = render (*reverb, { impulses (kBlock * 12, { 0 }, 2.0f) }, kBlock * 12, kBlock);

    // Mix 1: each output is 5 × its wet signal.
    const auto peakIndexL = peakIndex (out[outL], 11 * kBlock, 12 * kBlock);
    const auto peakIndexR = peakIndex (out[outR], 11 * kBlock, 12 * kBlock);
    const auto wetPeak = std::max (std::abs (out[outL][(size_t) peakIndexL]), std::abs (out[outR][(size_t) peakIndexR])) / 5.0f;
    ASSERT_GT (wetPeak, 0.0f);
    EXPECT_NEAR (reverb->indicator.load(), std::min (2.0f * wetPeak, 1.0f), 1.0e-6f);

    render (*reverb, { impulses (20 * kBlock, { 0 }, 1.0e3f) }, 20 * kBlock, kBlock);
    EXPECT_EQ (reverb->indicator.load(), 1.0f);

    reverb->process (0);
    EXPECT_EQ (reverb->indicator.load(), 0.0f);
}

TEST_F (VoidChamberTest, SilentNetworkStaysExactlySilentAndWakesUpUnchanged)
{
    plainNetwork();
    set (".diff", 0.5f);
    set (".decay", 0.5f);
    auto reverb = make();

    const auto window = (int) (0.5 * kRate);
    const auto first = render (*reverb, { impulses (window, { 0 }) }, window, kBlock);

    // Long enough for the tail to underflow and every buffer to be rewritten.
    const auto quiet = render (*reverb, {}, (int) (10 * kRate), kBlock);
    EXPECT_TRUE (std::all_of (quiet[outL].end() - (int) kRate, quiet[outL].end(), [] (float v) { return v == 0.0f; }));
    EXPECT_EQ (reverb->indicator.load(), 0.0f);

    const auto again = render (*reverb, { impulses (window, { 0 }) }, window, kBlock);
    EXPECT_EQ (again[outL], first[outL]);
    EXPECT_EQ (again[outR], first[outR]);
}

TEST_F (VoidChamberTest, ExtremeInputsAndSettingsGiveFiniteOutput)
{
    const juce::StringArray suffixes { ".pre", ".size", ".decay", ".damp", ".diff", ".mod", ".mix" };

    std::mt19937 rng (13);

    for (int setting = 0; setting < 6; ++setting)
    {
        // All lowest, all highest, then random mixes of the two ends.
        setRangeEnds (key, suffixes, setting, rng);

        auto reverb = make (setting == 5 ? 96000.0 : kRate);
        const auto total = (int) (4 * kRate);
        const auto in = heldExtremes (2, total, rng);
        const auto out = render (*reverb, in, total, kBlock);
        const auto tail = render (*reverb, {}, (int) (6 * kRate), kBlock);

        for (const auto* y : { &out[0], &out[1], &tail[0], &tail[1] })
            EXPECT_TRUE (allFinite (*y)) << "setting " << setting;

        EXPECT_TRUE (std::isfinite (reverb->indicator.load()));
    }
}

TEST_F (VoidChamberTest, ProcessesNoMoreThanItsBuffers)
{
    set (".mix", 0.0f);
    auto reverb = make (kRate, 64);
    std::fill (reverb->inputs[VoidChamber::inL].buffer.begin(), reverb->inputs[VoidChamber::inL].buffer.end(), 1.0f);
    reverb->process (1000);  // longer than the prepared block: only 64 samples
    EXPECT_EQ (reverb->outputs[VoidChamber::outL].buffer.size(), 64u);
    EXPECT_EQ (reverb->outputs[VoidChamber::outL].buffer[63], 1.0f);
}

TEST_F (VoidChamberTest, ZeroSampleRateGivesSilenceNotGarbage)
{
    auto reverb = make (0.0, 64);
    std::fill (reverb->inputs[VoidChamber::inL].buffer.begin(), reverb->inputs[VoidChamber::inL].buffer.end(), 3.0f);
    reverb->process (64);

    for (const auto& port : reverb->outputs)
        EXPECT_TRUE (std::all_of (port.buffer.begin(), port.buffer.end(), [] (float v) { return v == 0.0f; }));
}
