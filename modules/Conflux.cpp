/*
 * Mixes six audio channels into a stereo pair with per-channel level and equal-power pan, scales
 * the sum by a linear master and derives a smoothed envelope voltage from it. process clears the
 * left and right outputs, and mixChannel adds each channel into them in turn, so these buffers
 * hold the unscaled sum until the master pass. Only channel 1 gets the preamp gain, and only
 * channels 1 and 2 read their pan CV ports per sample. The envelope state persists between blocks
 * and prepare resets it.
 */
#include "modules/Conflux.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float kQuarterPi = 0.785398163397448f;

/** Equal-power pan angle for a pan position: −1 (or anything below, or NaN)
    is hard left at 0, +1 and above is hard right at π/2. */
inline float panAngle (float p) noexcept
{
    // Examples: p = 0 gives π/4, where cos and sin are both 0.707; p = 3 is clamped to 1 and gives
    // π/2.
    return p > -1.0f ? (std::min (p, 1.0f) + 1.0f) * kQuarterPi : 0.0f;
}

} // namespace

PortLayout Conflux::portLayout()
{
    PortLayout layout;

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("in" + juce::String (j), Port::audio);

    // Indices follow the order of addition: in1 … in6 at 0 … 5, then panCv1 and panCv2 at 6 and 7,
    // matching InputIndex; outL, outR and env are 0, 1 and 2.
    return layout.input ("panCv1", Port::control)
        .input ("panCv2", Port::control)
        .output ("outL", Port::audio)
        .output ("outR", Port::audio)
        .output ("env", Port::control);
}

Conflux::Conflux (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    for (int j = 0; j < kChannels; ++j)
    {
        const auto stem = key + juce::String (j + 1);
        levels[j] = rawParameter (parameters, stem + ".level");
        pans[j] = rawParameter (parameters, stem + ".pan");
    }

    gain = rawParameter (parameters, key + ".gain");
    master = rawParameter (parameters, key + ".master");
}

void Conflux::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 6; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Conflux " + letter + " " + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 6.0f);
        rows.continuous (".pan", "Pan", ranges::bipolar(), 0.0f);
    }

    ParameterRows rows (list, key, "Conflux " + letter + " ");
    rows.continuous (".gain", "Preamp Gain", ranges::panelScale(), 0.0f);
    rows.continuous (".master", "Master", ranges::panelScale(), 7.0f);
}

void Conflux::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    envelope = 0.0f;
    // A one-pole coefficient for a 20 ms time constant, about 0.00104 at 48 kHz; without a sample
    // rate it is 1, so the follower jumps straight to its target.
    envelopeCoefficient = newSampleRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (newSampleRate * 0.02))) : 1.0f;
}

float Conflux::mixChannel (int j, int n, float* left, float* right) noexcept
{
    // Gain 0 gives a preamp factor of 1, and gain 10 gives 1 + 9 = 10.
    const auto preamp = j == 0 ? 1.0f + 0.9f * gain->load() : 1.0f;
    const auto k = levels[j]->load() * 0.1f * preamp;
    const float* in = inputs[(size_t) j].buffer.data();

    // A silent or muted channel adds exactly nothing; skip its pan work.
    if (k == 0.0f || allZero (in, n))
        return 0.0f;

    const auto pan = pans[j]->load();
    float peak = 0.0f;

    // Channels 3 to 6 have no CV, so one pair of gains serves the whole block.
    if (j >= 2)
    {
        const auto theta = panAngle (pan);
        const auto cl = std::cos (theta);
        const auto cr = std::sin (theta);

        for (int i = 0; i < n; ++i)
        {
            const auto s = k * in[i];
            peak = std::max (peak, std::abs (s));
            left[i] += s * cl;
            right[i] += s * cr;
        }

        return peak;
    }

    // Channels 1 and 2 follow their pan CV per sample; the angle is only
    // recomputed when the pan position moves.
    const float* cv = inputs[(size_t) (panCv1 + j)].buffer.data();
    auto lastP = std::numeric_limits<float>::quiet_NaN();
    float cl = 1.0f, cr = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        // At 0.2 per volt, with the pan knob centred, +5 V pans hard right and −5 V hard left.
        const auto p = pan + 0.2f * cv[i];

        if (p != lastP)
        {
            lastP = p;
            const auto theta = panAngle (p);
            cl = std::cos (theta);
            cr = std::sin (theta);
        }

        const auto s = k * in[i];
        peak = std::max (peak, std::abs (s));
        left[i] += s * cl;
        right[i] += s * cr;
    }

    return peak;
}

void Conflux::process (int numSamples)
{
    // The envelope decays towards zero; keep its tail out of the denormal range.
    const juce::ScopedNoDenormals noDenormals;

    auto n = numSamples;
    // One n serves every port, so no loop below reaches past any buffer; a single short buffer
    // shortens the whole block.
    for (const auto& port : inputs)
        n = std::min (n, (int) port.buffer.size());
    for (const auto& port : outputs)
        n = std::min (n, (int) port.buffer.size());

    // With no samples the outputs are left untouched, but every indicator drops to 0.
    if (n < 1)
    {
        for (auto& indicator : indicators)
            indicator.store (0.0f);
        return;
    }

    float* left = outputs[outL].buffer.data();
    float* right = outputs[outR].buffer.data();
    float* envOut = outputs[env].buffer.data();

    // These buffers are cleared first because mixChannel only adds into them.
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);

    for (int j = 0; j < kChannels; ++j)
        indicators[j].store (std::min (0.22f * mixChannel (j, n, left, right), 1.0f));

    const auto m = master->load() * 0.1f;
    const auto c = envelopeCoefficient;
    auto e = envelope;
    float peakL = 0.0f, peakR = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto l = left[i] * m;
        const auto r = right[i] * m;
        left[i] = l;
        right[i] = r;

        const auto al = std::abs (l);
        const auto ar = std::abs (r);
        peakL = std::max (peakL, al);
        peakR = std::max (peakR, ar);

        // The follower tracks the mean of |left| and |right|, and env is twice that, clamped to 0
        // … 10 V: a ±2.5 V square wave on both sides settles near 5 V, and a NaN gives 0.
        e += ((al + ar) * 0.5f - e) * c;
        const auto twice = 2.0f * e;
        envOut[i] = twice > 0.0f ? (twice < 10.0f ? twice : 10.0f) : 0.0f;
    }

    // Only a non-finite input could poison the follower; never let it stick.
    envelope = std::isfinite (e) ? e : 0.0f;

    // Entries 6 and 7 hold the left and right levels after the master.
    indicators[kChannels].store (std::min (0.22f * peakL, 1.0f));
    indicators[kChannels + 1].store (std::min (0.22f * peakR, 1.0f));
}

} // namespace taviro
