#include "modules/ContactPlate.h"

#include "modules/DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

namespace
{
constexpr float kHigh = 10.0f;
constexpr double kVoltsPerKey = 0.1;
constexpr double kPressureVolts = 10.0;
constexpr double kPressureCoefficient = 0.002;
constexpr float kShortestGlide = 0.001f;
constexpr int kLongestGap = 32;

// Once a glide or the pressure smoother is this close to its target it is
// set onto it: the difference is far below anything a float output can show,
// the state never decays into denormals, and settled blocks are plain fills.
constexpr double kSettled = 1.0e-9;

/** Moves state towards target by coefficient c per sample, writing each
    sample to out; settles onto the target once within kSettled. */
inline void smoothInto (double& state, double target, double c, float* out, int n) noexcept
{
    int i = 0;

    if (state != target)
    {
        for (; i < n; ++i)
        {
            const auto difference = target - state;

            if (std::abs (difference) < kSettled)
            {
                state = target;
                break;
            }

            state += difference * c;
            out[i] = (float) state;
        }
    }

    if (i < n)
        std::fill (out + i, out + n, (float) target);
}
} // namespace

PortLayout ContactPlate::portLayout()
{
    return PortLayout()
        .output ("pitch", Port::control)
        .output ("pulse", Port::pulse)
        .output ("press", Port::control);
}

ContactPlate::ContactPlate (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    transpose = rawParameter (parameters, key + ".transpose");
    glide = rawParameter (parameters, key + ".glide");
}

void ContactPlate::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Contact Plate " + letter + " ");
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".glide", "Glide", linearRange (0.0f, 0.5f), 0.02f);
}

void ContactPlate::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);
    pitchState = 0.0;
    pressureState = 0.0;
}

void ContactPlate::process (int numSamples)
{
    auto& pitch = outputs[pitchOut].buffer;
    auto& pulse = outputs[pulseOut].buffer;
    auto& press = outputs[pressOut].buffer;

    const auto n = juce::jlimit (0, (int) std::min ({ pitch.size(), pulse.size(), press.size() }), numSamples);

    // The touch state, read once; a retrigger is consumed by exactly one block.
    const auto gate = touchGate.load();
    const auto retrigger = touchRetrigger.exchange (false);
    const auto key = touchKey.load();
    const auto semitones = dsp::clampOrLow<float> (transpose->load(), -24.0f, 24.0f);
    const auto glideSeconds = glide->load();
    const auto pressure = dsp::clampOrLow<float> (touchPressure.load(), 0.0f, 1.0f);

    // A glide below a millisecond jumps; so does a sample rate that cannot
    // give a time constant.
    auto c = 1.0;
    if (glideSeconds >= kShortestGlide && sampleRate > 0.0 && std::isfinite (sampleRate))
        c = 1.0 - std::exp (-1.0 / ((double) glideSeconds * 0.25 * sampleRate));

    indicator.store (gate ? 1.0f : 0.0f);

    const auto pitchTarget = kVoltsPerKey * ((double) key + (double) semitones);
    const auto pressureTarget = kPressureVolts * (double) pressure;

    smoothInto (pitchState, pitchTarget, c, pitch.data(), n);
    smoothInto (pressureState, pressureTarget, kPressureCoefficient, press.data(), n);

    if (! retrigger)
    {
        std::fill_n (pulse.begin(), n, gate ? kHigh : 0.0f);
        return;
    }

    // Every new key opens with a short low gap, so a held gate still gives a
    // fresh rising edge. A key touched and released before this block ran
    // still gets a pulse, from the end of the gap to the middle of the block.
    const auto gap = std::min (n / 4, kLongestGap);
    const auto end = gate ? n : n / 2;

    for (int i = 0; i < n; ++i)
        pulse[(size_t) i] = i >= gap && i < end ? kHigh : 0.0f;
}

} // namespace taviro
