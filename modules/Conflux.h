#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "CONFLUX": six-channel stereo mixer and preamp.

    Each channel has a level and an equal-power pan; channels 1 and 2 also
    take a pan CV (0.2 per volt). Channel 1 runs through a preamp of 1 to 10
    times. The sum is scaled by a linear master and feeds a 20 ms envelope
    follower on "env". Nothing limits or clips the outputs. */
class Conflux : public Module
{
public:
    Conflux (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    static constexpr int kChannels = 6;

    enum InputIndex { in1 = 0, panCv1 = 6, panCv2 = 7 };
    enum OutputIndex { outL = 0, outR = 1, env = 2 };

    /** Channels 1 … 6: min(0.22 × block peak of the channel's scaled signal, 1);
        then left and right: min(0.22 × block peak of the master-scaled output, 1). */
    std::atomic<float> indicators[kChannels + 2] {
        { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f }
    };

private:
    /** Adds one channel into the unscaled left and right sums; returns the
        block peak of its scaled signal. */
    float mixChannel (int channel, int n, float* left, float* right) noexcept;

    std::atomic<float>* levels[kChannels] {};
    std::atomic<float>* pans[kChannels] {};
    std::atomic<float>* gain = nullptr;
    std::atomic<float>* master = nullptr;

    float envelope = 0.0f;
    float envelopeCoefficient = 0.0f;
};

} // namespace taviro
