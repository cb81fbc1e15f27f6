#include "modules/WarpCore.h"

#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

enum ModDestination { destOff = 0, destPitch = 1, destTwist = 2, destCrush = 3 };

std::atomic<float>* fetch (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

/** The phase bend for one break point: phases below the break point run
    through the first half cycle, the rest through the second. */
struct Warp
{
    float breakPoint = 0.5f, rise = 1.0f, fall = 1.0f;

    void set (float twistAmount) noexcept
    {
        // A negative twist leaves the cosine straight; NaN counts as full twist.
        breakPoint = twistAmount < 0.0f ? 0.5f : 0.5f - 0.045f * (twistAmount < 10.0f ? twistAmount : 10.0f);
        rise = 0.5f / juce::jmax (breakPoint, 0.01f);
        fall = 0.5f / juce::jmax (1.0f - breakPoint, 0.01f);
    }

    float apply (float p) const noexcept
    {
        return p < breakPoint ? rise * p : 0.5f + (p - breakPoint) * fall;
    }
};

/** Output quantisation: `levels` steps per unit, or none at all. */
struct Crush
{
    bool active = false;
    float levels = 1.0f;

    void set (float amount) noexcept
    {
        active = amount > 0.05f;

        if (active)
            levels = std::exp2 (10.0f - 0.78f * amount);
    }

    float apply (float y) const noexcept
    {
        return active ? std::round (y * levels) / levels : y;
    }
};
} // namespace

WarpCore::WarpCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addInput ("pitch", Port::control);
    addInput ("twist", Port::control);
    addOutput ("final", Port::audio);
    addOutput ("modosc", Port::audio);

    coarse = fetch (parameters, key + ".coarse");
    fine = fetch (parameters, key + ".fine");
    transpose = fetch (parameters, key + ".transpose");
    twist = fetch (parameters, key + ".twist");
    crush = fetch (parameters, key + ".crush");
    modFreq = fetch (parameters, key + ".modfreq");
    modDest = fetch (parameters, key + ".moddest");
    modIndex = fetch (parameters, key + ".modindex");

    decimator.reset();
}

void WarpCore::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Warp Core " + letter + " ");
    rows.continuous (".coarse", "Frequency", ranges::oscillatorFrequency(), 261.63f);
    rows.continuous (".fine", "Fine", ranges::bipolar(), 0.0f);
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".twist", "Twist", ranges::panelScale(), 3.0f);
    rows.continuous (".crush", "Crush", ranges::panelScale(), 0.0f);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Twist", "Crush" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

void WarpCore::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);
    decimator.reset();
}

void WarpCore::process (int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = samplesAvailable (numSamples);

    if (n <= 0 || ! (sampleRate > 0.0))
    {
        for (auto& port : outputs)
            std::fill_n (port.buffer.begin(), n, 0.0f);

        indicator.store (0.5f);
        return;
    }

    const auto* pitchIn = inputs[0].buffer.data();
    const auto* twistIn = inputs[1].buffer.data();
    auto* finalOut = outputs[0].buffer.data();
    auto* modOut = outputs[1].buffer.data();

    // Knobs are taken once per block.
    const auto sr = (float) sampleRate;
    const auto baseHz = coarse->load() * std::exp2 ((fine->load() + transpose->load()) / 12.0f);
    const auto twistKnob = twist->load();
    const auto crushKnob = crush->load();
    const auto modIncrement = modFreq->load() / sr;
    const auto destination = juce::roundToInt (modDest->load());
    const auto index = modIndex->load();
    const auto maxHz = 0.45f * sr;

    // Frequency, warp and crush are recomputed only when what they depend on
    // changes from one sample to the next.
    float lastPitch = std::numeric_limits<float>::quiet_NaN();
    float lastTwist = std::numeric_limits<float>::quiet_NaN();
    float increment = 0.0f;
    Warp warp;
    Crush quantiser;

    if (destination != destCrush)
        quantiser.set (oscillator::clampAmount (crushKnob, 0.0f, 10.0f));

    float m = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        modPhase = oscillator::wrapPhase (modPhase + modIncrement);
        m = std::sin (twoPi * modPhase);
        modOut[i] = 5.0f * m;
        const auto depth = m * index;

        const auto pitch = pitchIn[i];

        if (destination == destPitch)
        {
            const auto hz = baseHz * std::exp2 (pitch / 1.2f + 0.2f * depth);
            increment = oscillator::clampFrequency (hz, maxHz) / sr;
        }
        else if (! (pitch == lastPitch))
        {
            lastPitch = pitch;
            increment = oscillator::clampFrequency (baseHz * std::exp2 (pitch / 1.2f), maxHz) / sr;
        }

        if (destination == destCrush)
            quantiser.set (oscillator::clampAmount (crushKnob + depth, 0.0f, 10.0f));

        const auto halfStep = 0.5f * increment;
        const auto p1 = oscillator::wrapPhase (mainPhase + halfStep);
        const auto p2 = oscillator::wrapPhase (p1 + halfStep);
        mainPhase = p2;

        auto twistAmount = twistIn[i] + twistKnob;

        if (destination == destTwist)
            twistAmount += depth;

        if (! (twistAmount == lastTwist))
        {
            lastTwist = twistAmount;
            warp.set (twistAmount);
        }

        const auto y1 = quantiser.apply (-std::cos (twoPi * warp.apply (p1)));
        const auto y2 = quantiser.apply (-std::cos (twoPi * warp.apply (p2)));

        finalOut[i] = 5.0f * decimator.process (y1, y2);
    }

    indicator.store (juce::jlimit (0.0f, 1.0f, (m + 1.0f) * 0.5f));
}

} // namespace taviro
