#include "modules/WaveformReactor.h"

#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

enum ModDestination { destOff = 0, destPitch = 1, destTimbre = 2, destAmp = 3 };

std::atomic<float>* fetch (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}
} // namespace

WaveformReactor::WaveformReactor (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addInput ("pitch", Port::control);
    addInput ("timbre", Port::control);
    addOutput ("final", Port::audio);
    addOutput ("sine", Port::audio);
    addOutput ("modosc", Port::audio);

    coarse = fetch (parameters, key + ".coarse");
    fine = fetch (parameters, key + ".fine");
    transpose = fetch (parameters, key + ".transpose");
    timbre = fetch (parameters, key + ".timbre");
    symmetry = fetch (parameters, key + ".sym");
    order = fetch (parameters, key + ".order");
    modFreq = fetch (parameters, key + ".modfreq");
    modWave = fetch (parameters, key + ".modwave");
    modDest = fetch (parameters, key + ".moddest");
    modIndex = fetch (parameters, key + ".modindex");

    decimator.reset();
}

void WaveformReactor::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Waveform Reactor " + letter + " ");
    rows.continuous (".coarse", "Frequency", ranges::oscillatorFrequency(), 261.63f);
    rows.continuous (".fine", "Fine", ranges::bipolar(), 0.0f);
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".timbre", "Timbre", ranges::panelScale(), 2.5f);
    rows.continuous (".sym", "Symmetry", ranges::panelScale(), 5.0f);
    rows.selector (".order", "Order", { "First", "Higher" }, 0);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    rows.selector (".modwave", "Mod Wave", { "Sine", "Triangle", "Saw", "Square" }, 0);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Timbre", "Amp" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

void WaveformReactor::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);
    decimator.reset();
}

float WaveformReactor::modWaveform (int shape, float phase, float increment) noexcept
{
    // Polynomial band-limited step: the residual of a unit jump smoothed over
    // the sample just after (t in [0, 1)) and just before (t' in (-1, 0]) it.
    const auto blep = [increment] (float p) noexcept
    {
        if (p < increment)
        {
            const auto t = p / increment;
            return 2.0f * t - t * t - 1.0f;
        }

        if (p > 1.0f - increment)
        {
            const auto t = (p - 1.0f) / increment;
            return t * t + 2.0f * t + 1.0f;
        }

        return 0.0f;
    };

    switch (shape)
    {
        case 1:
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;

        case 2:
            return 2.0f * phase - 1.0f - blep (phase);

        case 3:
        {
            auto half = phase + 0.5f;

            if (half >= 1.0f)
                half -= 1.0f;

            return (phase < 0.5f ? 1.0f : -1.0f) + blep (phase) - blep (half);
        }

        default:
            return std::sin (twoPi * phase);
    }
}

void WaveformReactor::process (int numSamples)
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
    const auto* timbreIn = inputs[1].buffer.data();
    auto* finalOut = outputs[0].buffer.data();
    auto* sineOut = outputs[1].buffer.data();
    auto* modOut = outputs[2].buffer.data();

    // Knobs are taken once per block.
    const auto sr = (float) sampleRate;
    const auto baseHz = coarse->load() * std::exp2 ((fine->load() + transpose->load()) / 12.0f);
    const auto timbreKnob = timbre->load();
    const auto bias = 1.1f * (symmetry->load() - 5.0f) / 5.0f;
    const auto depthRange = order->load() > 0.5f ? 3.0f : 1.6f;
    const auto modHz = modFreq->load();
    const auto modIncrement = modHz / sr;
    const auto shape = juce::roundToInt (modWave->load());
    const auto destination = juce::roundToInt (modDest->load());
    const auto index = modIndex->load();
    const auto maxHz = 0.45f * sr;

    // The pitch CV usually holds still for long stretches: the frequency is
    // recomputed only when the input changes or the modulator moves it.
    float lastPitch = std::numeric_limits<float>::quiet_NaN();
    float increment = 0.0f;
    float m = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        modPhase = oscillator::wrapPhase (modPhase + modIncrement);
        m = modWaveform (shape, modPhase, modIncrement);
        modOut[i] = 5.0f * m;

        const auto pitch = pitchIn[i];

        if (destination == destPitch)
        {
            const auto hz = baseHz * std::exp2 (pitch / 1.2f + 0.2f * m * index);
            increment = oscillator::clampFrequency (hz, maxHz) / sr;
        }
        else if (! (pitch == lastPitch))
        {
            lastPitch = pitch;
            increment = oscillator::clampFrequency (baseHz * std::exp2 (pitch / 1.2f), maxHz) / sr;
        }

        const auto halfStep = 0.5f * increment;
        const auto p1 = oscillator::wrapPhase (mainPhase + halfStep);
        const auto p2 = oscillator::wrapPhase (p1 + halfStep);
        mainPhase = p2;

        auto amount = timbreIn[i] + timbreKnob;

        if (destination == destTimbre)
            amount += m * index;

        const auto depth = pi * (0.35f + depthRange * oscillator::clampAmount (amount, 0.0f, 10.0f) / 10.0f);

        const auto s1 = std::sin (twoPi * p1);
        const auto s2 = std::sin (twoPi * p2);
        auto x1 = std::sin (depth * s1 + bias);
        auto x2 = std::sin (depth * s2 + bias);

        if (destination == destAmp)
        {
            const auto gain = 1.0f - 0.05f * index * (1.0f - m);
            x1 *= gain;
            x2 *= gain;
        }

        finalOut[i] = 5.0f * decimator.process (x1, x2);
        sineOut[i] = 5.0f * s2;
    }

    indicator.store (juce::jlimit (0.0f, 1.0f, (m + 1.0f) * 0.5f));
}

} // namespace taviro
