/*
 * Filters the input through sixteen state-variable band-passes and sums the weighted bands into
 * two soft-clipped outputs plus their mean. A band's gain mixes its level knob with an envelope
 * follower on the same band of the "mod" input, and Response sets the share of each. prepare
 * copies the centres, computes the follower coefficients and clears the filter state. process
 * reads the knobs once per block, except the band levels, which it reads every sample. It steps
 * local copies of inputPath and modPath, writes them back at the end and publishes one meter value
 * per band.
 */
#include "modules/Spectra.h"

#include "modules/TrapezoidalSvf.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

PortLayout Spectra::portLayout()
{
    return PortLayout()
        .input ("in", Port::audio)
        .input ("mod", Port::audio)
        .input ("tiltCv", Port::control)
        .output ("odd", Port::audio)
        .output ("even", Port::audio)
        .output ("all", Port::audio);
}

// Band level j comes from the key suffix ".b" + (j + 1), the same naming that addParameters uses.
Spectra::Spectra (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    for (int j = 0; j < numBands; ++j)
    {
        bandLevels[j] = rawParameter (parameters, key + ".b" + juce::String (j + 1));
    }

    q = rawParameter (parameters, key + ".q");
    response = rawParameter (parameters, key + ".response");
    tilt = rawParameter (parameters, key + ".tilt");
    level = rawParameter (parameters, key + ".level");
}

void Spectra::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Spectra " + letter + " ");

    // The 16 here has to equal numBands, or the constructor will ask for band keys that were never
    // added.
    for (int j = 1; j <= 16; ++j)
        rows.continuous (".b" + juce::String (j), "Band " + juce::String (j), ranges::panelScale(), 6.0f);

    rows.continuous (".q", "Q", ranges::panelScale(), 5.0f);
    rows.continuous (".response", "Response", ranges::panelScale(), 0.0f);
    rows.continuous (".tilt", "Tilt", ranges::panelScale(), 5.0f);
    rows.continuous (".level", "Level", ranges::panelScale(), 7.0f);
}

void Spectra::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);
    // Clears the filter states and followers, so audio from before a re-prepare does not ring on
    // at the new rate.
    clearState();

    std::copy (std::begin (kBandCentres), std::end (kBandCentres), bandCentres);

    const auto rate = std::max (newSampleRate, 1.0);
    // One-pole coefficients for time constants of 8 ms (attack) and 120 ms (release). At 48 kHz
    // the attack is 1 - e^(-1/384) ≈ 0.0026 and the release is about 0.00017. The rate floor of 1
    // keeps the divisor above zero.
    attack = (float) (1.0 - std::exp (-1.0 / (rate * 0.008)));
    release = (float) (1.0 - std::exp (-1.0 / (rate * 0.12)));
}

void Spectra::clearState() noexcept
{
    inputPath = {};
    modPath = {};

    for (auto& meter : bandMeters)
        meter.store (0.0f);
}

// Returns true only when every input and mod sample in the block is below 1e-6 and the summed
// input-path states and followers are also below it. The negated test counts a NaN sample as
// activity.
bool Spectra::isResting (int n) const noexcept
{
    constexpr float threshold = 1.0e-6f;
    const auto* in = inputs[0].buffer.data();
    const auto* mod = inputs[1].buffer.data();

    for (int s = 0; s < n; ++s)
        if (! (std::abs (in[s]) < threshold && std::abs (mod[s]) < threshold))
            return false;

    float stateSum = 0.0f;

    for (int j = 0; j < numBands; ++j)
        stateSum += std::abs (inputPath.z1[j]) + std::abs (inputPath.z2[j]) + modPath.follower[j];

    return stateSum < threshold;
}

void Spectra::process (int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    auto* odd = outputs[0].buffer.data();
    auto* even = outputs[1].buffer.data();
    auto* all = outputs[2].buffer.data();

    // The ports are sized together by prepare; the shortest one bounds the block.
    const auto n = std::max (0, std::min ({ numSamples,
                                            (int) outputs[0].buffer.size(),
                                            (int) outputs[1].buffer.size(),
                                            (int) outputs[2].buffer.size(),
                                            (int) inputs[0].buffer.size(),
                                            (int) inputs[1].buffer.size(),
                                            (int) inputs[2].buffer.size() }));

    // Nothing coming in and the bank has died away: silence without running
    // 32 filters. The states are left as they are.
    if (isResting (n))
    {
        std::fill (odd, odd + n, 0.0f);
        std::fill (even, even + n, 0.0f);
        std::fill (all, all + n, 0.0f);

        for (auto& meter : bandMeters)
            meter.store (0.0f);

        return;
    }

    const auto* in = inputs[0].buffer.data();
    const auto* mod = inputs[1].buffer.data();
    const auto* tiltCv = inputs[2].buffer.data();

    // Every knob is clamped to 0…10. r runs 0…1, tiltOffset runs -1…1 and outputDrive runs 0…1.5.
    const auto qKnob = std::clamp (q->load (std::memory_order_relaxed), 0.0f, 10.0f);
    const auto r = std::clamp (response->load (std::memory_order_relaxed), 0.0f, 10.0f) * 0.1f;
    const auto tiltOffset = (std::clamp (tilt->load (std::memory_order_relaxed), 0.0f, 10.0f) - 5.0f) * 0.2f;
    const auto outputDrive = 1.5f * std::clamp (level->load (std::memory_order_relaxed), 0.0f, 10.0f) * 0.1f;

    // One damping for all bands: 1 at Q 0 down to 0.1 at Q 10.
    const auto k = 1.0f / (1.0f + 0.9f * qKnob);
    const svf::CutoffLimits limits (sampleRate);

    float a1[numBands], a2[numBands], a3[numBands], tiltSlope[numBands];

    for (int j = 0; j < numBands; ++j)
    {
        const auto c = svf::Coefficients::make (limits.limit (bandCentres[j]), k, limits);
        a1[j] = c.a1;
        a2[j] = c.a2;
        a3[j] = c.a3;
        // The slope runs from -0.9 for band 1 to +0.9 for band 16. At t = 1 the weights therefore
        // span 0.1…1.9 from low to high, and t = -1 reverses them.
        tiltSlope[j] = 1.8f * ((float) j / 15.0f - 0.5f);
    }

    // The level knob's share shrinks as Response rises. At r = 0.5 and level 6 the knob adds 6 ×
    // 0.05 = 0.3, and at r = 1 it adds nothing.
    const auto knobShare = 0.1f * (1.0f - r);

    // A silent "mod" input into a resting mod path keeps every follower at
    // exactly 0, so that path is skipped then.
    bool modActive = false;

    for (int j = 0; j < numBands && ! modActive; ++j)
        modActive = modPath.z1[j] != 0.0f || modPath.z2[j] != 0.0f || modPath.follower[j] != 0.0f;

    for (int s = 0; s < n && ! modActive; ++s)
        modActive = mod[s] != 0.0f;

    // Working copies in locals, which the output buffers cannot alias. The
    // band loops below spell out svf::step over the band arrays so that the
    // compiler vectorises them.
    InputPath ip = inputPath;
    ModPath mp = modPath;
    float peaks[numBands] {};
    const auto att = attack, rel = release;

    for (int s = 0; s < n; ++s)
    {
        // 10 V of tilt CV moves t by a full unit on top of the knob, and the sum is held to ±1.
        const auto t = std::clamp (0.1f * tiltCv[s] + tiltOffset, -1.0f, 1.0f);
        // Scales the ±5 V input to ±1.
        const auto x = 0.2f * in[s];

        float levels[numBands];

        // Band levels are read per sample, so a knob move takes effect within the block.
        for (int j = 0; j < numBands; ++j)
            levels[j] = bandLevels[j]->load (std::memory_order_relaxed);

        if (modActive)
        {
            const auto y = 0.2f * mod[s];

            for (int j = 0; j < numBands; ++j)
            {
                // A trapezoidal SVF step. b is the band-pass output, l is the low-pass output, and
                // each state is refreshed as 2 × output − old state.
                const auto d = y - mp.z2[j];
                const auto b = a1[j] * mp.z1[j] + a2[j] * d;
                const auto l = mp.z2[j] + a2[j] * mp.z1[j] + a3[j] * d;
                mp.z1[j] = 2.0f * b - mp.z1[j];
                mp.z2[j] = 2.0f * l - mp.z2[j];

                const auto e = std::abs (k * b);
                const auto f = mp.follower[j];
                // Uses the attack coefficient while the band envelope rises and the release
                // coefficient while it falls.
                mp.follower[j] = f + (e - f) * (e > f ? att : rel);
            }
        }

        float o[numBands];

        for (int j = 0; j < numBands; ++j)
        {
            const auto d = x - ip.z2[j];
            const auto b = a1[j] * ip.z1[j] + a2[j] * d;
            const auto l = ip.z2[j] + a2[j] * ip.z1[j] + a3[j] * d;
            ip.z1[j] = 2.0f * b - ip.z1[j];
            ip.z2[j] = 2.0f * l - ip.z2[j];

            // k × band-pass has unity gain at the band centre.
            const auto band = k * b;
            const auto weight = 1.0f + t * tiltSlope[j];
            // The follower term is multiplied by 4 and capped at 1, so a follower at 0.25 already
            // opens the band fully.
            const auto amount = levels[j] * knobShare + r * std::min (4.0f * mp.follower[j], 1.0f);
            // The band's gain is floored at 0, so a band is never inverted.
            o[j] = band * std::max (0.0f, weight * amount);
            peaks[j] = std::max (peaks[j], std::abs (o[j]));
        }

        float oddSum = 0.0f, evenSum = 0.0f;

        // Even indices, which are bands 1, 3, … 15, feed "odd". The next index, bands 2 … 16,
        // feeds "even".
        for (int j = 0; j < numBands; j += 2)
        {
            oddSum += o[j];
            evenSum += o[j + 1];
        }

        // tanh limits each sum to ±5 V.
        const auto oddValue = 5.0f * std::tanh (outputDrive * oddSum);
        const auto evenValue = 5.0f * std::tanh (outputDrive * evenSum);
        odd[s] = oddValue;
        even[s] = evenValue;
        all[s] = (oddValue + evenValue) * 0.5f;
    }

    for (int j = 0; j < numBands; ++j)
    {
        // Clearing negligible states and zeroing followers below 1e-15 lets the bank reach the
        // exact zeros that isResting and the modActive check look for.
        svf::clearIfNegligible (ip.z1[j], ip.z2[j]);
        svf::clearIfNegligible (mp.z1[j], mp.z2[j]);

        if (mp.follower[j] < 1.0e-15f)
            mp.follower[j] = 0.0f;
    }

    inputPath = ip;
    modPath = mp;

    for (int j = 0; j < numBands; ++j)
        bandMeters[j].store (std::min (3.0f * peaks[j], 1.0f));
}

} // namespace taviro
