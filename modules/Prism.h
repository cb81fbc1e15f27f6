#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "PRISM": three independent state-variable filters. Each morphs from
    low-pass through band-pass to high-pass, takes an exponential cutoff CV
    (1.2 V per octave) and drives its output through a tanh saturator set by
    its level knob. */
class Prism : public Module
{
public:
    Prism (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    /** Filter f (from 0): audio input in1 + f, control input cv1 + f, output out1 + f. */
    enum Inputs { in1 = 0, cv1 = 3 };
    enum Outputs { out1 = 0 };

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    static constexpr int numFilters = 3;

    /** Per filter: min(1.6 × block peak of the saturator, 1); 0 for an empty block. */
    std::atomic<float> indicators[numFilters] {};

private:
    struct Filter
    {
        float z1 = 0.0f, z2 = 0.0f;
        std::atomic<float>* freq = nullptr;
        std::atomic<float>* q = nullptr;
        std::atomic<float>* level = nullptr;
        std::atomic<float>* morph = nullptr;
    };

    void processFilter (int index, int numSamples) noexcept;

    Filter filters[numFilters];
};

} // namespace taviro
