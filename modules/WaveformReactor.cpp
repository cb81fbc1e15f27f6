/*
 * Renders the folding oscillator. Each sample advances the modulation oscillator, using one of
 * four waveforms from modWaveform, and lets it move pitch, timbre or amplitude. The main sine
 * advances twice, and each sine is folded through a second sine whose depth and offset come from
 * timbre, symmetry and order. The folded pair is decimated to one output sample, while the plain
 * sine output takes the later phase undecimated.
 */
#include "modules/WaveformReactor.h"

#include <cmath>

namespace taviro
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;

// The values are the indices of the Mod Dest selector entries in addParameters, so the two orders
// must match.
enum ModDestination { destOff = 0, destPitch = 1, destTimbre = 2, destAmp = 3 };
} // namespace

PortLayout WaveformReactor::portLayout()
{
    return PortLayout()
        .input ("pitch", Port::control)
        .input ("timbre", Port::control)
        .output ("final", Port::audio)
        .output ("sine", Port::audio)
        .output ("modosc", Port::audio);
}

WaveformReactor::WaveformReactor (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : OscillatorModule (parameters, key),
      timbre (rawParameter (parameters, key + ".timbre")),
      symmetry (rawParameter (parameters, key + ".sym")),
      order (rawParameter (parameters, key + ".order")),
      modWave (rawParameter (parameters, key + ".modwave"))
{
    addPorts (portLayout());
}

void WaveformReactor::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Waveform Reactor " + letter + " ");
    addTuningRows (rows);
    rows.continuous (".timbre", "Timbre", ranges::panelScale(), 2.5f);
    rows.continuous (".sym", "Symmetry", ranges::panelScale(), 5.0f);
    rows.selector (".order", "Order", { "First", "Higher" }, 0);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    // These entry indices are the shape numbers modWaveform switches on, after rounding in
    // process.
    rows.selector (".modwave", "Mod Wave", { "Sine", "Triangle", "Saw", "Square" }, 0);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Timbre", "Amp" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

float WaveformReactor::modWaveform (int shape, float phase, float increment) noexcept
{
    // Polynomial band-limited step: the residual of a unit jump smoothed over
    // the sample just after (t in [0, 1)) and just before (t' in (-1, 0]) it.
    const auto blep = [increment] (float p) noexcept
    {
        // With increment 0.01 and p = 0.005, t = 0.5 and the residual is 2·0.5 − 0.25 − 1 = −0.25.
        // It runs from −1 just after the wrap to 0 one increment later.
        if (p < increment)
        {
            const auto t = p / increment;
            return 2.0f * t - t * t - 1.0f;
        }

        if (p > 1.0f - increment)
        {
            // Here t runs from −1 to 0 over the last increment before the wrap, so the residual
            // rises from 0 to +1.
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
            // The saw rises from −1 to +1; subtracting the residual rounds off its drop at the
            // wrap.
            return 2.0f * phase - 1.0f - blep (phase);

        case 3:
        {
            // half is the phase shifted by half a cycle, so blep(half) sits on the falling edge at
            // 0.5 while blep(phase) sits on the rising edge at the wrap.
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

    const auto n = startBlock (numSamples);

    if (n == 0)
        return;

    const auto* pitch = inputs[pitchIn].buffer.data();
    const auto* timbreCv = inputs[timbreIn].buffer.data();
    auto* finalSamples = outputs[finalOut].buffer.data();
    auto* sineSamples = outputs[sineOut].buffer.data();
    auto* modSamples = outputs[modOut].buffer.data();

    // Knobs are taken once per block.
    auto knobs = readKnobs();
    const auto timbreKnob = timbre->load();
    // A symmetry of 5 gives no bias; each unit away from 5 shifts the fold by 0.22.
    const auto bias = 1.1f * (symmetry->load() - 5.0f) / 5.0f;
    // Order Higher (selector value 1) widens the fold range from 1.6π to 3π on top of the fixed
    // 0.35π.
    const auto depthRange = order->load() > 0.5f ? 3.0f : 1.6f;
    const auto shape = juce::roundToInt (modWave->load());
    const auto index = knobs.index;

    float m = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        modPhase = oscillator::wrapPhase (modPhase + knobs.modIncrement);
        m = modWaveform (shape, modPhase, knobs.modIncrement);
        modSamples[i] = 5.0f * m;

        const auto increment = knobs.destination == destPitch ? knobs.pitch.modulated (pitch[i], 0.2f * m * index)
                                                              : knobs.pitch.follow (pitch[i]);

        const auto phases = oscillator::advanceTwice (mainPhase, increment);

        auto amount = timbreCv[i] + timbreKnob;

        if (knobs.destination == destTimbre)
            amount += m * index;

        // For example, timbre 2.5 in first order gives π·(0.35 + 1.6·0.25) = 0.75π ≈ 2.36. The
        // depth spans 0.35π to 1.95π in first order and up to 3.35π in higher.
        const auto depth = pi * (0.35f + depthRange * dsp::clampOrLow<float> (amount, 0.0f, 10.0f) / 10.0f);

        const auto s1 = std::sin (twoPi * phases.early);
        const auto s2 = std::sin (twoPi * phases.late);
        auto x1 = std::sin (depth * s1 + bias);
        auto x2 = std::sin (depth * s2 + bias);

        if (knobs.destination == destAmp)
        {
            // The gain is 1 at the modulation peak and 1 − 0.1·index at its trough; index 5 gives
            // 0.5 there.
            const auto gain = 1.0f - 0.05f * index * (1.0f - m);
            x1 *= gain;
            x2 *= gain;
        }

        finalSamples[i] = 5.0f * decimator.process (x1, x2);
        sineSamples[i] = 5.0f * s2;
    }

    finishBlock (m);
}

} // namespace taviro
