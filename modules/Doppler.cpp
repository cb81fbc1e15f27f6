/*
 * Shifts the frequency of an audio input up and down by a CV-controlled amount and also gives a
 * ring-modulated output. Each sample passes through two chains of four allpass sections, one fed
 * the previous input and the other the current one. The two chain outputs are combined with the
 * cosine and sine of an oscillator phase, as a sum for "up" and a difference for "down". Allpass
 * state, the previous input and the phase persist across blocks and prepare clears them; when the
 * input and all state are silent, process only advances the oscillator.
 */
#include "modules/Doppler.h"

#include <cmath>

namespace taviro
{

namespace
{
/** The input limited to ±1e6 V, where the allpass states cannot overflow;
    a NaN (only possible from an overflowing sum of cables) reads as 0. */
inline float limitInput (float v) noexcept
{
    constexpr auto limit = 1.0e6f;
    // Example: 2e6 gives 1e6, −infinity gives −1e6, and NaN fails both comparisons and gives 0.
    return v >= -limit ? (v <= limit ? v : limit) : (v < -limit ? -limit : 0.0f);
}
} // namespace

PortLayout Doppler::portLayout()
{
    return PortLayout()
        .input ("in", Port::audio)
        .input ("cv", Port::control)
        .output ("up", Port::audio)
        .output ("down", Port::audio)
        .output ("ring", Port::audio);
}

Doppler::Doppler (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    shift = rawParameter (parameters, key + ".shift");
    mix = rawParameter (parameters, key + ".mix");
}

void Doppler::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Doppler " + letter + " ");
    rows.continuous (".shift", "Shift", centredRange (0.1f, 5000.0f, 100.0f), 50.0f);
    rows.continuous (".mix", "Mix", ranges::panelScale(), 10.0f);
}

void Doppler::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (auto& section : pathI)
        section = {};

    for (auto& section : pathQ)
        section = {};

    previousInput = 0.0f;
    phase = 0.0f;
    indicator.store (0.0f);
}

float Doppler::shiftFrequency (float baseShift, float cv) noexcept
{
    // A huge cv makes exp2 overflow to infinity, which the limit catches.
    const auto f = baseShift * std::exp2 (cv * (1.0f / 1.2f));
    // The shift doubles for each 1.2 V of cv, so 100 Hz at +1.2 V becomes 200 Hz; the result is
    // held to 0 … kMaxShift, and NaN gives 0.
    return f > 0.0f ? (f < kMaxShift ? f : kMaxShift) : 0.0f;
}

// This is true only when the previous input and every section of both chains are at rest, so the
// fast path cannot cut off a decaying tail.
bool Doppler::isSilent() const noexcept
{
    if (previousInput != 0.0f)
        return false;

    for (int k = 0; k < 4; ++k)
        if (! pathI[k].isSilent() || ! pathQ[k].isSilent())
            return false;

    return true;
}

void Doppler::process (int numSamples)
{
    const auto n = samplesAvailable (numSamples);

    if (n <= 0)
        return;

    // Decaying allpass states must not slow down into denormals.
    const juce::ScopedNoDenormals noDenormals;

    const auto baseShift = shift->load();
    const auto w = mix->load() * 0.1f;
    const auto dry = 1.0f - w;
    // Mix 10 gives w = 1: no dry signal and a wet gain of 5, which undoes the 0.2 input scaling
    // below.
    const auto wet = 5.0f * w;
    const auto secondsPerSample = sampleRate > 0.0 ? (float) (1.0 / sampleRate) : 0.0f;

    const float* in = inputs[audioIn].buffer.data();
    const float* cv = inputs[cvIn].buffer.data();
    float* upOutput = outputs[upOut].buffer.data();
    float* downOutput = outputs[downOut].buffer.data();
    float* ringOutput = outputs[ringOut].buffer.data();

    // An unpatched or held cv gives one frequency for the whole block.
    auto cvIsConstant = true;
    for (int i = 1; i < n && cvIsConstant; ++i)
        cvIsConstant = cv[i] == cv[0];

    // Reading cv[0] is in range here because n is at least 1.
    const auto constantIncrement = shiftFrequency (baseShift, cv[0]) * secondsPerSample;
    auto ph = phase;

    auto advancePhase = [&] (int i) noexcept
    {
        ph += cvIsConstant ? constantIncrement : shiftFrequency (baseShift, cv[i]) * secondsPerSample;

        if (ph >= 1.0f)
        {
            ph -= 1.0f;

            if (ph >= 1.0f)   // only below 5 kHz sample rates
                ph -= std::floor (ph);
        }
    };

    auto inputIsSilent = true;
    for (int i = 0; i < n && inputIsSilent; ++i)
        inputIsSilent = in[i] == 0.0f;

    // Both checks are needed, because a silent input block must still run while the allpass chains
    // ring out.
    if (inputIsSilent && isSilent())
    {
        // Silence in, silence out: only the oscillator moves on.
        for (int i = 0; i < n; ++i)
        {
            advancePhase (i);
            upOutput[i] = 0.0f;
            downOutput[i] = 0.0f;
            ringOutput[i] = 0.0f;
        }

        phase = ph;
        indicator.store (0.0f);
        return;
    }

    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    auto xPrevious = previousInput;
    auto peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto input = limitInput (in[i]);
        const auto x = 0.2f * input;

        auto sigI = xPrevious;
        auto sigQ = x;

        for (int k = 0; k < 4; ++k)
        {
            sigI = pathI[k].run (sigI, kPathI[k]);
            sigQ = pathQ[k].run (sigQ, kPathQ[k]);
        }

        xPrevious = x;

        advancePhase (i);
        const auto c = std::cos (twoPi * ph);
        const auto s = std::sin (twoPi * ph);

        const auto up = sigI * c + sigQ * s;
        const auto down = sigI * c - sigQ * s;

        upOutput[i] = input * dry + wet * up;
        downOutput[i] = input * dry + wet * down;
        // The 5 × 0.2 cancels, so the ring output is the limited input times the sine, whatever
        // Mix is set to.
        ringOutput[i] = 5.0f * x * s;

        // Only the upward signal drives the indicator, at 1.4 × its peak capped at 1.
        peak = juce::jmax (peak, std::abs (up));
    }

    previousInput = xPrevious;
    phase = ph;
    indicator.store (juce::jmin (1.4f * peak, 1.0f));
}

} // namespace taviro
