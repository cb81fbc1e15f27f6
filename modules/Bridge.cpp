/*
 * Mixes four audio inputs, each with its own level and equal-power pan, into a stereo pair, drives
 * that through tanh by the master control and publishes an RMS meter per side. The constructor
 * looks up the parameters that addParameters declares under the same "out" names. prepare sizes
 * the two buffers, and process never writes past them.
 */
#include "modules/Bridge.h"

#include <cmath>

namespace taviro
{

PortLayout Bridge::portLayout()
{
    PortLayout layout;

    for (int j = 1; j <= kInputs; ++j)
        layout.input ("in" + juce::String (j), Port::audio);

    return layout;
}

Bridge::Bridge (juce::AudioProcessorValueTreeState& parameters) : Module ("bridge")
{
    addPorts (portLayout());

    for (int j = 1; j <= 4; ++j)
    {
        levels[j - 1] = rawParameter (parameters, "out.lev" + juce::String (j));
        pans[j - 1] = rawParameter (parameters, "out.pan" + juce::String (j));
    }

    master = rawParameter (parameters, "out.master");
}

void Bridge::addParameters (ParameterList& list)
{
    static constexpr float defaultLevels[] = { 7.0f, 7.0f, 5.0f, 5.0f };
    static constexpr float defaultPans[] = { 0.0f, 0.0f, -0.7f, 0.7f };

    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, "out", "Bridge " + juce::String (j) + " ");
        rows.continuous (".lev" + juce::String (j), "Level", ranges::panelScale(), defaultLevels[j - 1]);
        rows.continuous (".pan" + juce::String (j), "Pan", ranges::bipolar(), defaultPans[j - 1]);
    }

    ParameterRows rows (list, "out", "Bridge ");
    rows.continuous (".master", "Master", ranges::panelScale(), 7.0f);
}

void Bridge::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);
    // Process clips its work to this length, so a block longer than the one announced here is cut
    // short.
    left.assign ((size_t) juce::jmax (0, blockSize), 0.0f);
    right.assign ((size_t) juce::jmax (0, blockSize), 0.0f);
}

void Bridge::process (int numSamples)
{
    const auto n = juce::jmin (numSamples, (int) left.size());

    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);

    for (int c = 0; c < 4; ++c)
    {
        const auto level = levels[c]->load() * 0.1f;

        if (level <= 0.0001f)
            continue;

        // Pan −1 … +1 maps to an angle of 0 … π/2; at pan 0 both gains are 0.707 × 0.2 × level,
        // about 0.099 for level 7.
        const auto theta = (pans[c]->load() + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
        const auto gainLeft = 0.2f * level * std::cos (theta);
        const auto gainRight = 0.2f * level * std::sin (theta);
        const auto& in = inputs[(size_t) c].buffer;
        const auto k = juce::jmin (n, (int) in.size());

        for (int i = 0; i < k; ++i)
        {
            left[(size_t) i] += in[(size_t) i] * gainLeft;
            right[(size_t) i] += in[(size_t) i] * gainRight;
        }
    }

    const auto g = master->load() * 0.1f;
    // Drive grows with the square of the master: master 7 gives 0.49 × 1.4 = 0.686, master 10
    // gives 1.4.
    const auto drive = g * g * 1.4f;

    // With no samples the meters keep their last values.
    if (n < 1)
        return;

    double sumLeft = 0.0, sumRight = 0.0;

    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = std::tanh (drive * left[(size_t) i]);
        right[(size_t) i] = std::tanh (drive * right[(size_t) i]);
        sumLeft += (double) left[(size_t) i] * left[(size_t) i];
        sumRight += (double) right[(size_t) i] * right[(size_t) i];
    }

    // Three times the block RMS, capped at 1: an RMS of 0.2 reads 0.6.
    leftMeter.store ((float) juce::jmin (3.0 * std::sqrt (sumLeft / n), 1.0));
    rightMeter.store ((float) juce::jmin (3.0 * std::sqrt (sumRight / n), 1.0));
}

} // namespace taviro
