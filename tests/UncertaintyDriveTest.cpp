#include "engine/TaviroProcessor.h"
#include "modules/UncertaintyDrive.h"

#include "ModuleLayout.h"
#include "ReferenceGenerator.h"
#include "SharedProcessorTest.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <set>

using taviro::Port;
using taviro::UncertaintyDrive;
using namespace taviro::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Outputs = std::vector<Signal>;

/** The generator the module draws from, started from its seed. */
struct ReferenceGenerator : XorShiftStar
{
    ReferenceGenerator() : XorShiftStar { 0x9E3779B97F4A7C15ull } {}
};

/** Power spectrum averaged over Hann-windowed, half-overlapping segments. */
std::vector<double> averagedPowerSpectrum (const std::vector<float>& signal, int size)
{
    std::vector<double> power ((size_t) size / 2, 0.0);
    std::vector<std::complex<double>> bins ((size_t) size);
    int segments = 0;

    for (size_t start = 0; start + (size_t) size <= signal.size(); start += (size_t) size / 2, ++segments)
    {
        for (int i = 0; i < size; ++i)
        {
            const auto window = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / size);
            bins[(size_t) i] = window * signal[start + (size_t) i];
        }

        // Iterative radix-2 FFT.
        for (int i = 1, j = 0; i < size; ++i)
        {
            int bit = size >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (bins[(size_t) i], bins[(size_t) j]);
        }

        for (int length = 2; length <= size; length <<= 1)
        {
            const auto w = std::polar (1.0, -2.0 * M_PI / length);

            for (int i = 0; i < size; i += length)
            {
                std::complex<double> wk (1.0, 0.0);

                for (int k = 0; k < length / 2; ++k, wk *= w)
                {
                    const auto u = bins[(size_t) (i + k)];
                    const auto v = bins[(size_t) (i + k + length / 2)] * wk;
                    bins[(size_t) (i + k)] = u + v;
                    bins[(size_t) (i + k + length / 2)] = u - v;
                }
            }
        }

        for (int k = 0; k < size / 2; ++k)
            power[(size_t) k] += std::norm (bins[(size_t) k]);
    }

    for (auto& p : power)
        p /= juce::jmax (1, segments);

    return power;
}

/** Mean power per bin over [from, to) Hz. */
double bandDensity (const std::vector<double>& power, int size, double from, double to)
{
    double sum = 0.0;
    int count = 0;

    for (int k = 0; k < (int) power.size(); ++k)
    {
        const auto f = k * kRate / size;

        if (f >= from && f < to)
        {
            sum += power[(size_t) k];
            ++count;
        }
    }

    return sum / juce::jmax (1, count);
}

/** Spectral slope in dB per octave between the octave bands starting at
    `low` and at `high` Hz. */
double slopePerOctave (const std::vector<double>& power, int size, double low, double high)
{
    const auto ratio = bandDensity (power, size, high, 2.0 * high) / bandDensity (power, size, low, 2.0 * low);
    return 10.0 * std::log10 (ratio) / std::log2 (high / low);
}

class UncertaintyDriveTest : public taviro::test::SharedProcessorTest
{
protected:
    static std::unique_ptr<UncertaintyDrive> make (const juce::String& key, int blockSize = kBlock)
    {
        return makeModule<UncertaintyDrive> (key, kRate, blockSize);
    }

    /** A pulse train on one input: high for `width` samples every `period`. */
    static InputFn pulsesOn (int port, int period, int width = 1)
    {
        return [=] (int p, int t) { return p == port && t % period < width ? 10.0f : 0.0f; };
    }
};
} // namespace

TEST_F (UncertaintyDriveTest, PortsInPanelOrder)
{
    const auto m = make ("souA");
    EXPECT_EQ (m->name, "souA");

    expectPorts (*m,
                 {
                     { "rateCv1", Port::control }, { "rateCv2", Port::control }, { "qrvPulse", Port::pulse },
                     { "srvPulse1", Port::pulse }, { "srvPulse2", Port::pulse },
                 },
                 {
                     { "white", Port::audio }, { "pink", Port::audio }, { "red", Port::audio },
                     { "fluct1", Port::control }, { "fluct2", Port::control }, { "qrv", Port::control },
                     { "srv1", Port::control }, { "srv2", Port::control },
                 });
}

TEST_F (UncertaintyDriveTest, PoolHoldsTwentyFourInstancesAfterTheReverbs)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<UncertaintyDrive> (*processor, letteredKeys ("sou", 24), first));

    EXPECT_EQ (processor->indexForKey ("souY"), -1);

    expectPooledBefore (*processor, { "revX" }, first);
    expectPooledAfter (*processor, { "seq" }, first + 23);
}

TEST_F (UncertaintyDriveTest, WhiteNoiseReplaysTheSeededGeneratorAfterEveryPrepare)
{
    // The smooth randoms are slowed so that no wrap draws from the generator
    // during the first second.
    set ("souB.rate1", 0.05f);
    set ("souB.rate2", 0.05f);

    auto m = make ("souB");
    auto other = make ("souC");
    set ("souC.rate1", 0.05f);
    set ("souC.rate2", 0.05f);

    const auto first = render (*m, 4096)[UncertaintyDrive::white];
    const auto sibling = render (*other, 4096)[UncertaintyDrive::white];

    ReferenceGenerator reference;
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_FLOAT_EQ (first[i], 5.0f * (2.0f * reference.next() - 1.0f)) << "sample " << i;

    EXPECT_EQ (first, sibling);

    m->prepare (kRate, kBlock);
    EXPECT_EQ (render (*m, 4096)[UncertaintyDrive::white], first);
}

TEST_F (UncertaintyDriveTest, DrawsInTheOrderWhiteThenWrapsThenSamples)
{
    set ("souD.rate1", 24.0f);
    set ("souD.rate2", 0.05f);
    set ("souD.n", 6.0f);
    auto m = make ("souD");

    std::vector<float> draws;
    ReferenceGenerator reference;
    for (int i = 0; i < 8000; ++i)
        draws.push_back (reference.next());

    // All three sampled outputs rise together at sample 100.
    const auto outs = render (*m, 3000, [] (int port, int t) { return port >= 2 && t >= 100 && t < 110 ? 10.0f : 0.0f; });
    const auto& white = outs[UncertaintyDrive::white];

    // Sample 100 draws white, then the stepped value, held 1 and held 2.
    for (int i = 0; i <= 100; ++i)
        ASSERT_FLOAT_EQ (white[(size_t) i], 5.0f * (2.0f * draws[(size_t) i] - 1.0f));

    EXPECT_FLOAT_EQ (outs[UncertaintyDrive::qrv][100], (float) ((int) (draws[101] * 64.0f) % 64) / 63.0f * 10.0f);
    EXPECT_NEAR (outs[UncertaintyDrive::srv1][100], 10.0f * draws[102], 1.0e-5f);
    EXPECT_NEAR (outs[UncertaintyDrive::srv2][100], 10.0f * draws[103], 1.0e-5f);
    EXPECT_FLOAT_EQ (white[101], 5.0f * (2.0f * draws[104] - 1.0f));

    // Smooth random 1 wraps after 2000 samples at 24 Hz: that sample's white
    // comes first and the new target is the next draw, so white skips it.
    int wrap = -1;
    for (int i = 101; i < 3000; ++i)
    {
        if (white[(size_t) i] != 5.0f * (2.0f * draws[(size_t) i + 3] - 1.0f))
        {
            wrap = i - 1;
            break;
        }
    }

    ASSERT_GE (wrap, 1995);
    ASSERT_LE (wrap, 2005);
    EXPECT_FLOAT_EQ (white[(size_t) wrap + 1], 5.0f * (2.0f * draws[(size_t) wrap + 5] - 1.0f));

    // The ramp after the wrap leaves 5 V towards the drawn target.
    const auto& fluct = outs[UncertaintyDrive::fluct1];
    const auto slope = (fluct[(size_t) wrap + 400] - fluct[(size_t) wrap + 100]) / 300.0f;
    const auto target = 0.5f + slope / 10.0f * (float) kRate / 24.0f;
    EXPECT_NEAR (target, draws[(size_t) wrap + 4], 2.0e-3f);
}

TEST_F (UncertaintyDriveTest, NoiseColoursHaveTheirSpectralSlopes)
{
    auto m = make ("souE");
    const auto outs = render (*m, 1 << 20);
    constexpr int size = 8192;

    const auto white = averagedPowerSpectrum (outs[UncertaintyDrive::white], size);
    const auto pink = averagedPowerSpectrum (outs[UncertaintyDrive::pink], size);
    const auto red = averagedPowerSpectrum (outs[UncertaintyDrive::red], size);

    // White is flat across the band.
    EXPECT_NEAR (slopePerOctave (white, size, 100.0, 6400.0), 0.0, 0.3);
    EXPECT_NEAR (slopePerOctave (white, size, 50.0, 400.0), 0.0, 0.5);

    // Pink falls by roughly 3 to 5 dB per octave in the low and middle range.
    const auto pinkLow = slopePerOctave (pink, size, 50.0, 400.0);
    EXPECT_LT (pinkLow, -3.0);
    EXPECT_GT (pinkLow, -5.0);

    // Red is a one-pole low-pass around 30 Hz: 6 dB per octave above it.
    EXPECT_NEAR (slopePerOctave (red, size, 400.0, 3200.0), -6.0, 0.4);
    const auto redLow = slopePerOctave (red, size, 50.0, 400.0);

    // Ordered: red falls faster than pink, pink faster than white.
    EXPECT_LT (redLow, pinkLow - 1.0);
    EXPECT_LT (pinkLow, slopePerOctave (white, size, 50.0, 400.0) - 2.0);

    // White spans ±5 V uniformly: RMS 5 / √3.
    double sum = 0.0;
    for (auto v : outs[UncertaintyDrive::white])
        sum += (double) v * v;
    EXPECT_NEAR (std::sqrt (sum / (double) outs[0].size()), 5.0 / std::sqrt (3.0), 0.02);

    for (int o = UncertaintyDrive::white; o <= UncertaintyDrive::red; ++o)
    {
        const auto [lo, hi] = std::minmax_element (outs[(size_t) o].begin(), outs[(size_t) o].end());
        EXPECT_GE (*lo, -5.0f) << o;
        EXPECT_LE (*hi, 5.0f) << o;
    }
}

TEST_F (UncertaintyDriveTest, SmoothRandomRampsStraightBetweenValuesAtItsRate)
{
    set ("souF.rate1", 5.0f);
    set ("souF.rate2", 12.0f);
    auto m = make ("souF");
    const auto seconds = 10;
    const auto outs = render (*m, seconds * (int) kRate);

    const struct { int output; float rate; } cases[] = { { UncertaintyDrive::fluct1, 5.0f }, { UncertaintyDrive::fluct2, 12.0f } };

    for (const auto& c : cases)
    {
        const auto& y = outs[(size_t) c.output];
        int corners = 0;
        bool inCorner = false;

        // Between corners the slope is constant; a corner (the ramp turning
        // towards a new value) can bend over two neighbouring samples.
        for (size_t i = 2; i < y.size(); ++i)
        {
            const auto before = y[i - 1] - y[i - 2];
            const auto after = y[i] - y[i - 1];
            const auto bends = std::abs (after - before) > 2.0e-5f;
            corners += bends && ! inCorner ? 1 : 0;
            inCorner = bends;
        }

        // One corner per wrap: rate × duration of them.
        EXPECT_NEAR (corners, c.rate * seconds, 3.0f) << c.output;

        const auto [lo, hi] = std::minmax_element (y.begin(), y.end());
        EXPECT_GE (*lo, 0.0f);
        EXPECT_LE (*hi, 10.0f);
        EXPECT_LT (*lo, 1.5f);
        EXPECT_GT (*hi, 8.5f);
    }

    // The first segment stays at 5 V until the first wrap.
    EXPECT_FLOAT_EQ (outs[UncertaintyDrive::fluct1][100], 5.0f);
}

TEST_F (UncertaintyDriveTest, RateInputsScaleTheRateWithinItsLimits)
{
    struct Case { int channel; float cv; float ratio; };
    const Case cases[] = {
        { 0, 0.0f, 1.0f },  { 0, 5.0f, 1.5f },      { 0, 10.0f, 2.0f },  { 0, -5.0f, 0.5f },
        { 0, -10.0f, 0.01f }, { 0, -1.0e6f, 0.01f }, { 0, 1.0e6f, 50.0f }, { 1, 10.0f, 2.0f },
        { 1, -10.0f, 0.01f },
    };

    for (const auto& c : cases)
    {
        set ("souG.rate1", 1.0f);
        set ("souG.rate2", 1.0f);
        auto m = make ("souG");

        // After the first wrap (one second at 1 Hz) both ramps leave 5 V.
        Outputs outs;
        render (*m, 48500, {}, outs);
        const auto cvFor = [&] (int port, int) { return port == c.channel ? c.cv : 0.0f; };
        render (*m, 401, cvFor, outs, 48500);

        for (int k = 0; k < 2; ++k)
        {
            const auto& y = outs[(size_t) (UncertaintyDrive::fluct1 + k)];
            const auto before = (y[48499] - y[48099]) / 400.0f;
            const auto after = (y[48900] - y[48500]) / 400.0f;
            ASSERT_GT (std::abs (before), 1.0e-5f) << "a flat segment measures no rate";

            const auto expected = k == c.channel ? c.ratio : 1.0f;
            EXPECT_NEAR (after / before, expected, 0.03f * expected + 2.0e-4f) << "channel " << k << " cv " << c.cv;
        }
    }
}

TEST_F (UncertaintyDriveTest, IndicatorsShowTheSmoothRandomsAfterEachBlock)
{
    auto m = make ("souH");
    EXPECT_EQ (m->indicators[0].load(), 0.0f);

    m->process (0);
    EXPECT_FLOAT_EQ (m->indicators[0].load(), 0.5f);
    EXPECT_FLOAT_EQ (m->indicators[1].load(), 0.5f);

    set ("souH.rate1", 20.0f);
    set ("souH.rate2", 7.0f);
    for (int block = 0; block < 200; ++block)
    {
        m->process (kBlock);
        ASSERT_NEAR (m->indicators[0].load(), m->outputs[UncertaintyDrive::fluct1].buffer.back() / 10.0f, 1.0e-5f);
        ASSERT_NEAR (m->indicators[1].load(), m->outputs[UncertaintyDrive::fluct2].buffer.back() / 10.0f, 1.0e-5f);
    }

    m->prepare (kRate, kBlock);
    EXPECT_EQ (m->indicators[0].load(), 0.0f);
    EXPECT_EQ (m->indicators[1].load(), 0.0f);
}

TEST_F (UncertaintyDriveTest, QuantizedOutputTakesTwoToTheNLevels)
{
    for (int bits = 1; bits <= 6; ++bits)
    {
        set ("souI.n", (float) bits);
        auto m = make ("souI");
        const auto outs = render (*m, 4 * 3000, pulsesOn (UncertaintyDrive::qrvPulse, 4, 2));

        const auto levels = 1 << bits;
        std::set<float> seen;
        for (size_t t = 0; t < outs[0].size(); t += 4)
            seen.insert (outs[UncertaintyDrive::qrv][t]);

        EXPECT_EQ ((int) seen.size(), levels) << "N " << bits;
        EXPECT_EQ (*seen.begin(), 0.0f);
        EXPECT_FLOAT_EQ (*seen.rbegin(), 10.0f);

        for (auto v : seen)
        {
            const auto step = v * (float) (levels - 1) / 10.0f;
            EXPECT_NEAR (step, std::round (step), 1.0e-4f) << "N " << bits << " value " << v;
        }
    }
}

TEST_F (UncertaintyDriveTest, SampledOutputsChangeOnlyOnRisingEdges)
{
    set ("souJ.n", 6.0f);
    auto m = make ("souJ");

    // Each sampled output gets its own pulse pattern, including a pulse held
    // high for a long time and a level of exactly 2.5 V, which is not high.
    const auto input = [] (int port, int t) -> float
    {
        switch (port)
        {
            case UncertaintyDrive::qrvPulse:  return (t >= 50 && t < 3000) || (t >= 4000 && t % 200 == 0) ? 10.0f : 0.0f;
            case UncertaintyDrive::srvPulse1: return t >= 700 && t < 710 ? 2.5f : (t >= 1000 && t < 1010 ? 2.6f : 0.0f);
            case UncertaintyDrive::srvPulse2: return t % 500 == 0 && t > 0 ? 5.0f : 0.0f;
            default: return 0.0f;
        }
    };

    const auto outs = render (*m, 5000, input);

    const struct { int output; std::vector<int> edges; } cases[] = {
        { UncertaintyDrive::qrv, { 50, 4000, 4200, 4400, 4600, 4800 } },
        { UncertaintyDrive::srv1, { 1000 } },
        { UncertaintyDrive::srv2, { 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500 } },
    };

    for (const auto& c : cases)
    {
        const auto& y = outs[(size_t) c.output];

        // Nothing before the first edge: 0 V.
        for (int t = 0; t < c.edges.front(); ++t)
            ASSERT_EQ (y[(size_t) t], 0.0f) << c.output;

        std::vector<int> changes;
        for (size_t t = 1; t < y.size(); ++t)
            if (y[t] != y[t - 1])
                changes.push_back ((int) t);

        // Every change is at an edge. A fresh draw may repeat the held value
        // (one time in 64 for the stepped output), so at most one edge of
        // each list is allowed to keep its value.
        for (auto t : changes)
            EXPECT_NE (std::find (c.edges.begin(), c.edges.end(), t), c.edges.end()) << c.output << " changed at " << t;

        EXPECT_GE (changes.size() + 1, c.edges.size()) << c.output;
    }
}

TEST_F (UncertaintyDriveTest, StoredSkewShapesTheHeldDistribution)
{
    // Mean of 10 r^q over uniform r is 10 / (q + 1), with q = 2^((skew − 5) / 2.5).
    const struct { float skew; float mean; } cases[] = {
        { 0.0f, 8.0f }, { 2.5f, 20.0f / 3.0f }, { 5.0f, 5.0f }, { 7.5f, 10.0f / 3.0f }, { 10.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        set ("souK.skew", c.skew);
        auto m = make ("souK");
        const auto outs = render (*m, 2 * 4000, pulsesOn (UncertaintyDrive::srvPulse1, 2));

        for (int o : { (int) UncertaintyDrive::srv1, (int) UncertaintyDrive::srv2 })
        {
            std::vector<float> values;
            for (size_t t = 0; t < outs[0].size(); t += 2)
                values.push_back (outs[(size_t) o][t]);

            if (o == UncertaintyDrive::srv2)
            {
                // Never pulsed: stays at 0 V.
                EXPECT_EQ (*std::max_element (values.begin(), values.end()), 0.0f);
                continue;
            }

            double sum = 0.0;
            int below = 0;
            for (auto v : values)
            {
                sum += v;
                below += v < 5.0f ? 1 : 0;
                ASSERT_GE (v, 0.0f);
                ASSERT_LT (v, 10.0f);
            }

            EXPECT_NEAR (sum / (double) values.size(), c.mean, 0.2) << "skew " << c.skew;

            // The share below 5 V is 0.5^(1/q): below skew 5 the high values win.
            const auto q = std::exp2 ((c.skew - 5.0) / 2.5);
            EXPECT_NEAR (below / (double) values.size(), std::pow (0.5, 1.0 / q), 0.03) << "skew " << c.skew;
        }
    }

    // At skew 5 every tenth of the range is equally likely.
    set ("souK.skew", 5.0f);
    auto m = make ("souK");
    const auto outs = render (*m, 2 * 10000, pulsesOn (UncertaintyDrive::srvPulse2, 2));
    int histogram[10] {};
    for (size_t t = 0; t < outs[0].size(); t += 2)
        ++histogram[juce::jlimit (0, 9, (int) outs[UncertaintyDrive::srv2][t])];
    for (int bin : histogram)
        EXPECT_NEAR (bin, 1000, 120);
}

TEST_F (UncertaintyDriveTest, ResetRequestClearsHeldValuesOnceAndPrepareKeepsThem)
{
    set ("souL.skew", 0.0f);
    auto m = make ("souL");
    const auto allHigh = [] (int port, int) { return port >= 2 ? 10.0f : 0.0f; };
    const auto allLow = [] (int, int) { return 0.0f; };

    auto outs = render (*m, kBlock, allHigh);
    const float held[3] = { outs[UncertaintyDrive::qrv].back(), outs[UncertaintyDrive::srv1].back(),
                            outs[UncertaintyDrive::srv2].back() };
    ASSERT_GT (held[1], 0.0f);
    ASSERT_GT (held[2], 0.0f);

    // The held values survive prepare.
    m->prepare (kRate, kBlock);
    outs = render (*m, kBlock, allLow);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (outs[(size_t) (UncertaintyDrive::qrv + k)].front(), held[k]) << k;

    // A reset request zeroes them in the next block only.
    m->requestReset();
    outs = render (*m, kBlock, allLow);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (*std::max_element (outs[(size_t) (UncertaintyDrive::qrv + k)].begin(),
                                      outs[(size_t) (UncertaintyDrive::qrv + k)].end()), 0.0f) << k;
    EXPECT_FALSE (m->resetRequest.load());

    // With the gates held high across a reset, the cleared edge memory makes
    // the first sample of the next block a rising edge again.
    outs = render (*m, kBlock, allHigh);
    const float before[3] = { outs[UncertaintyDrive::qrv].back(), outs[UncertaintyDrive::srv1].back(),
                              outs[UncertaintyDrive::srv2].back() };
    outs = render (*m, kBlock, allHigh);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (outs[(size_t) (UncertaintyDrive::qrv + k)].back(), before[k]) << "held high: no new sample";

    m->requestReset();
    outs = render (*m, kBlock, allHigh);
    EXPECT_NE (outs[UncertaintyDrive::srv1].front(), before[1]);
    EXPECT_GT (outs[UncertaintyDrive::srv1].front(), 0.0f);
}

TEST_F (UncertaintyDriveTest, StaysFiniteAndInRangeUnderExtremes)
{
    const juce::String key = "souM";
    const struct { float rate1, rate2, n, skew; } settings[] = {
        { 0.05f, 0.05f, 1.0f, 0.0f },
        { 25.0f, 25.0f, 6.0f, 10.0f },
        { 0.05f, 25.0f, 1.0f, 10.0f },
        { 25.0f, 0.05f, 6.0f, 0.0f },
    };
    const std::vector<float> extremes { 1.0e6f, -1.0e6f, 0.0f, 2.5f, 1.0e-30f };

    for (const auto& s : settings)
    {
        set (key + ".rate1", s.rate1);
        set (key + ".rate2", s.rate2);
        set (key + ".n", s.n);
        set (key + ".skew", s.skew);

        for (int blockSize : { 1, 17, 256 })
        {
            auto m = make (key, blockSize);
            // Big steps every few samples, different per port.
            const auto outs = render (*m, 20000, steppingThrough (extremes, 3));

            for (size_t o = 0; o < outs.size(); ++o)
            {
                const auto lo = o <= UncertaintyDrive::red ? -5.0f : 0.0f;
                const auto hi = o <= UncertaintyDrive::red ? 5.0f : 10.0f;

                for (auto v : outs[o])
                {
                    ASSERT_TRUE (std::isfinite (v)) << "output " << o;
                    ASSERT_GE (v, lo) << "output " << o;
                    ASSERT_LE (v, hi) << "output " << o;
                }
            }

            EXPECT_TRUE (std::isfinite (m->indicators[0].load()));
            EXPECT_TRUE (std::isfinite (m->indicators[1].load()));
        }
    }
}
