#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "VECTOR FIELD": four-channel quadraphonic router.

    Each channel places its input at a point inside a square of four speakers
    (front left, front right, rear left, rear right), set by angle and radius
    and optionally orbiting at a rate, with X and Y offset inputs. The signal
    goes to every speaker with an inverse-square distance gain, normalised to
    constant power. Nothing limits or clips the outputs. */
class VectorField : public Module
{
public:
    VectorField (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    static constexpr int kChannels = 4;

    enum InputIndex { in1 = 0, xcv1 = 4, ycv1 = 8 };
    enum OutputIndex { frontL = 0, frontR = 1, rearL = 2, rearR = 3 };

    /** Per channel: min(0.25 × block peak of level × input, 1). */
    std::atomic<float> indicators[kChannels] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };
    /** Per channel: the clamped position (−1 … 1) at the last sample of the last block. */
    std::atomic<float> xPositions[kChannels] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };
    std::atomic<float> yPositions[kChannels] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };

private:
    struct Channel
    {
        // Orbit phase, 0 ≤ phase < 1. Kept in double: at slow rates the step
        // per sample is only a few float ulps of the phase (below about
        // 0.0015 turns per second less than half of one, so a float phase
        // would stop turning at one half).
        double phase = 0.0;

        std::atomic<float>* level = nullptr;
        std::atomic<float>* angle = nullptr;
        std::atomic<float>* radius = nullptr;
        std::atomic<float>* rate = nullptr;
        std::atomic<float>* reverse = nullptr;
    };

    /** Runs channel j over n samples, adding into the four outputs. */
    void processChannel (int j, int n) noexcept;

    Channel channels[kChannels];
};

} // namespace taviro
