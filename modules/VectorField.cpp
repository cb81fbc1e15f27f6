#include "modules/VectorField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float kTwoPi = 6.28318530717959f;

// Speaker corners in output order: front left, front right, rear left, rear right.
constexpr float kSpeakerX[4] = { -1.0f, 1.0f, -1.0f, 1.0f };
constexpr float kSpeakerY[4] = { 1.0f, 1.0f, -1.0f, -1.0f };

/** Limits to −1 … 1; NaN reads as −1 so that no NaN reaches the gains. */
inline float clampUnit (float v) noexcept
{
    return v > -1.0f ? (v < 1.0f ? v : 1.0f) : -1.0f;
}

/** Moves the orbit phase by one step and wraps it into [0, 1). */
inline double advancePhase (double phase, double step) noexcept
{
    phase += step;

    if (phase >= 1.0)
        phase -= 1.0;
    else if (phase < 0.0)
        phase += 1.0;

    // A step just below zero can round up to exactly 1.
    return phase < 1.0 ? phase : 0.0;
}

/** Speaker gains w × k for a position: w = 1 / (d² + 0.35) for each corner,
    k = 1 / √max(Σw², 1e-6), so that the squared gains sum to one. */
inline void speakerGains (float x, float y, float* gains) noexcept
{
    float sum = 0.0f;

    for (int s = 0; s < 4; ++s)
    {
        const auto dx = x - kSpeakerX[s];
        const auto dy = y - kSpeakerY[s];
        gains[s] = 1.0f / (dx * dx + dy * dy + 0.35f);
        sum += gains[s] * gains[s];
    }

    const auto k = 1.0f / std::sqrt (std::max (sum, 1.0e-6f));

    for (int s = 0; s < 4; ++s)
        gains[s] *= k;
}

inline bool allZero (const float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (x[i] != 0.0f)
            return false;
    return true;
}
} // namespace

VectorField::VectorField (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    for (int j = 1; j <= kChannels; ++j)
        addInput ("in" + juce::String (j), Port::audio);
    for (int j = 1; j <= kChannels; ++j)
        addInput ("xcv" + juce::String (j), Port::control);
    for (int j = 1; j <= kChannels; ++j)
        addInput ("ycv" + juce::String (j), Port::control);

    addOutput ("frontL", Port::audio);
    addOutput ("frontR", Port::audio);
    addOutput ("rearL", Port::audio);
    addOutput ("rearR", Port::audio);

    for (int j = 0; j < kChannels; ++j)
    {
        auto& c = channels[j];
        const auto stem = key + juce::String (j + 1);
        c.level = parameters.getRawParameterValue (stem + ".level");
        c.angle = parameters.getRawParameterValue (stem + ".angle");
        c.radius = parameters.getRawParameterValue (stem + ".radius");
        c.rate = parameters.getRawParameterValue (stem + ".rate");
        c.reverse = parameters.getRawParameterValue (stem + ".dir");
        jassert (c.level != nullptr && c.angle != nullptr && c.radius != nullptr && c.rate != nullptr && c.reverse != nullptr);
    }
}

void VectorField::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Vector Field " + letter + " " + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 7.0f);
        rows.continuous (".angle", "Angle", ranges::panelScale(), 2.5f * (float) (j - 1));
        rows.continuous (".radius", "Radius", ranges::panelScale(), 7.0f);
        rows.continuous (".rate", "Rate", centredRange (0.0f, 10.0f, 0.5f), 0.0f);
        rows.toggle (".dir", "Reverse", false);
    }
}

void VectorField::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (auto& c : channels)
        c.phase = 0.0;
}

void VectorField::process (int numSamples)
{
    auto n = numSamples;
    for (const auto& port : inputs)
        n = std::min (n, (int) port.buffer.size());
    for (const auto& port : outputs)
        n = std::min (n, (int) port.buffer.size());

    if (n < 1)
    {
        for (int j = 0; j < kChannels; ++j)
        {
            indicators[j].store (0.0f);
            xPositions[j].store (0.0f);
            yPositions[j].store (0.0f);
        }
        return;
    }

    for (auto& port : outputs)
        std::fill (port.buffer.begin(), port.buffer.begin() + n, 0.0f);

    for (int j = 0; j < kChannels; ++j)
        processChannel (j, n);
}

void VectorField::processChannel (int j, int n) noexcept
{
    auto& c = channels[j];

    const auto level = c.level->load() * 0.1f;
    const auto base = c.angle->load() * 0.1f;
    const auto radius = c.radius->load() * 0.1f;
    const auto speed = sampleRate > 0.0 ? (double) c.rate->load() / sampleRate : 0.0;
    const auto step = c.reverse->load() > 0.5f ? -speed : speed;

    const float* in = inputs[(size_t) (in1 + j)].buffer.data();
    const float* xcv = inputs[(size_t) (xcv1 + j)].buffer.data();
    const float* ycv = inputs[(size_t) (ycv1 + j)].buffer.data();
    auto phase = c.phase;

    if (level == 0.0f || allZero (in, n))
    {
        // Nothing to route: the orbit still turns, and only the last
        // sample's position is shown.
        for (int i = 0; i < n; ++i)
            phase = advancePhase (phase, step);

        const auto phi = kTwoPi * (float) (base + phase);
        xPositions[j].store (clampUnit (radius * std::cos (phi) + 0.1f * xcv[n - 1]));
        yPositions[j].store (clampUnit (radius * std::sin (phi) + 0.1f * ycv[n - 1]));
        indicators[j].store (0.0f);
        c.phase = phase;
        return;
    }

    float* out[4] = {
        outputs[frontL].buffer.data(), outputs[frontR].buffer.data(),
        outputs[rearL].buffer.data(), outputs[rearR].buffer.data(),
    };

    // The angle and the gains are recomputed only when what they depend on
    // moves: a still channel with steady X/Y inputs costs one evaluation.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    float lastPhi = nan, cosPhi = 0.0f, sinPhi = 0.0f;
    float x = 0.0f, y = 0.0f, lastX = nan, lastY = nan;
    float gains[4] {};
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        phase = advancePhase (phase, step);
        const auto phi = kTwoPi * (float) (base + phase);

        if (phi != lastPhi)
        {
            lastPhi = phi;
            cosPhi = std::cos (phi);
            sinPhi = std::sin (phi);
        }

        x = clampUnit (radius * cosPhi + 0.1f * xcv[i]);
        y = clampUnit (radius * sinPhi + 0.1f * ycv[i]);

        if (x != lastX || y != lastY)
        {
            lastX = x;
            lastY = y;
            speakerGains (x, y, gains);
        }

        const auto s = level * in[i];
        peak = std::max (peak, std::abs (s));

        for (int sp = 0; sp < 4; ++sp)
            out[sp][i] += s * gains[sp];
    }

    c.phase = phase;
    indicators[j].store (std::min (0.25f * peak, 1.0f));
    xPositions[j].store (x);
    yPositions[j].store (y);
}

} // namespace taviro
