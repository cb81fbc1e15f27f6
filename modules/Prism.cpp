/*
 * Runs three independent state-variable filters. Each has its own audio input, CV input and
 * output, and its own cutoff, Q, level and morph knobs, looked up by identifier. process handles
 * the filters one after another. Each filter keeps its two state values between blocks; prepare
 * clears them along with the peak indicators. Port indices follow the layout order: in1–in3, then
 * cv1–cv3, then out1–out3.
 */
#include "modules/Prism.h"

#include "modules/TrapezoidalSvf.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

PortLayout Prism::portLayout()
{
    PortLayout layout;

    for (int j = 1; j <= numFilters; ++j)
        layout.input ("in" + juce::String (j), Port::audio);

    for (int j = 1; j <= numFilters; ++j)
        layout.input ("cv" + juce::String (j), Port::control);

    for (int j = 1; j <= numFilters; ++j)
        layout.output ("out" + juce::String (j), Port::audio);

    return layout;
}

Prism::Prism (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    for (int j = 1; j <= numFilters; ++j)
    {
        // The stem is the key followed by the filter number, the same stems addParameters writes.
        // For example, the second filter's Q is key + "2.q".
        const auto stem = key + juce::String (j);
        auto& f = filters[j - 1];
        f.freq = rawParameter (parameters, stem + ".freq");
        f.q = rawParameter (parameters, stem + ".q");
        f.level = rawParameter (parameters, stem + ".lev");
        f.morph = rawParameter (parameters, stem + ".morph");
    }
}

void Prism::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 3; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Prism " + letter + juce::String (j) + " ");
        rows.continuous (".freq", "Freq", centredRange (30.0f, 12000.0f, 800.0f), 800.0f);
        rows.continuous (".q", "Q", ranges::panelScale(), 3.0f);
        rows.continuous (".lev", "Level", ranges::panelScale(), 7.0f);
        rows.continuous (".morph", "Morph", ranges::panelScale(), 0.0f);
    }
}

void Prism::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (int j = 0; j < numFilters; ++j)
    {
        filters[j].z1 = 0.0f;
        filters[j].z2 = 0.0f;
        indicators[j].store (0.0f);
    }
}

void Prism::process (int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    for (int j = 0; j < numFilters; ++j)
        processFilter (j, numSamples);
}

void Prism::processFilter (int index, int numSamples) noexcept
{
    auto& f = filters[index];
    auto* out = outputs[(size_t) index].buffer.data();
    const auto& inBuffer = inputs[(size_t) index].buffer;
    // The CV ports come after the three audio ports in the layout, so filter index reads its CV
    // from port numFilters + index.
    const auto& cvBuffer = inputs[(size_t) (numFilters + index)].buffer;

    // The ports are sized together by prepare; the shortest one bounds the block.
    const auto n = std::max (0, std::min ({ numSamples,
                                            (int) outputs[(size_t) index].buffer.size(),
                                            (int) inBuffer.size(),
                                            (int) cvBuffer.size() }));

    if (n == 0)
    {
        indicators[index].store (0.0f);
        return;
    }

    const auto* in = inBuffer.data();
    const auto* cv = cvBuffer.data();

    // With no input and a resting filter every stage yields exactly 0.
    if (f.z1 == 0.0f && f.z2 == 0.0f && std::all_of (in, in + n, [] (float v) { return v == 0.0f; }))
    {
        std::fill (out, out + n, 0.0f);
        indicators[index].store (0.0f);
        return;
    }

    // Knob values are clamped to their panel ranges, so a host value outside them cannot push
    // cutoff, Q or gain further.
    const auto freq = std::clamp (f.freq->load (std::memory_order_relaxed), 30.0f, 12000.0f);
    const auto qKnob = std::clamp (f.q->load (std::memory_order_relaxed), 0.0f, 10.0f);
    const auto level = std::clamp (f.level->load (std::memory_order_relaxed), 0.0f, 10.0f) * 0.1f;
    const auto morph = std::clamp (f.morph->load (std::memory_order_relaxed), 0.0f, 10.0f);

    // The Q knob maps exponentially onto a Q factor from 1 to 16 (2^(0.4·10)), and k = 2/Q goes
    // with each cutoff gain into the coefficients. Knob 5 gives Q 4 and k 0.5.
    const auto qFactor = std::exp2 (0.4f * qKnob);
    const auto k = 2.0f / qFactor;
    // The default level of 7 becomes 0.7 and a drive of 0.98 into tanh.
    const auto drive = 1.4f * level;

    const svf::CutoffLimits limits (sampleRate);

    // Morph below 5 fades low-pass into band-pass, from 5 band-pass into high-pass.
    const bool lowHalf = morph < 5.0f;
    // Within each half, fade runs from 0 to 1. Morph 2.5 is half low-pass and half band-pass, 7.5
    // is half band-pass and half high-pass, and exactly 5 is pure band-pass.
    const auto fade = lowHalf ? morph / 5.0f : (morph - 5.0f) / 5.0f;

    float z1 = f.z1, z2 = f.z2;
    float peak = 0.0f;

    // The block runs in chunks of three passes: cutoff gains (exp2 and tan),
    // the filter itself, then the saturator. Keeping the library calls out of
    // the filter's recursion lets them overlap from sample to sample. The gain
    // is recomputed only when the CV moves, so an unpatched or held CV costs
    // one tan per block.
    constexpr int chunk = 64;
    float gains[chunk], shaped[chunk];
    // Seeding the cache from the first CV sample means a constant CV never triggers a
    // recomputation inside the loop.
    float lastCv = cv[0];
    float lastGain = limits.gain (limits.cutoff (freq, lastCv));

    for (int start = 0; start < n; start += chunk)
    {
        // The last chunk may be shorter; a 100-sample block runs as 64 and then 36.
        const auto m = std::min (chunk, n - start);

        for (int i = 0; i < m; ++i)
        {
            const auto v = cv[start + i];

            if (v != lastCv)
            {
                lastCv = v;
                lastGain = limits.gain (limits.cutoff (freq, v));
            }

            gains[i] = lastGain;
        }

        for (int i = 0; i < m; ++i)
        {
            const auto c = svf::Coefficients::fromGain (gains[i], k);
            // The input is scaled by 0.2 going in and the saturated result by 5 coming out. A ±5
            // signal therefore meets the filter at ±1, and the output stays within ±5.
            const auto r = svf::step (c, z1, z2, 0.2f * in[start + i]);
            shaped[i] = lowHalf ? r.low + (r.band - r.low) * fade
                                : r.band + (r.high - r.band) * fade;
        }

        for (int i = 0; i < m; ++i)
        {
            const auto sat = std::tanh (drive * shaped[i]);
            peak = std::max (peak, std::abs (sat));
            out[start + i] = 5.0f * sat;
        }
    }

    svf::clearIfNegligible (z1, z2);
    // The loop works on local copies of the state, which are written back once at the end of the
    // block.
    f.z1 = z1;
    f.z2 = z2;
    // A saturator peak of 0.5 lights the indicator to 0.8, and any peak from 0.625 up pins it at
    // 1.
    indicators[index].store (std::min (1.6f * peak, 1.0f));
}

} // namespace taviro
