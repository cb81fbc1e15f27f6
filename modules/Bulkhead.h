#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "UTILITY BAY": four swappable utility bays.

    Each bay is, by its type selector, an attenuator with offset, a slew
    limiter, an attack/release envelope, a VCA or a sine LFO, with an input,
    a modulation input, an output and two knobs. Bays 1 and 2 work on control
    signals (their LFO is unipolar), bays 3 and 4 on audio (bipolar LFO). */
class Bulkhead : public Module
{
public:
    Bulkhead (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    /** Ports of bay b (from 0): its input, its modulation input and its output. */
    static constexpr int bayIn (int bay) noexcept { return 2 * bay; }
    static constexpr int bayMod (int bay) noexcept { return 2 * bay + 1; }
    static constexpr int bayOut (int bay) noexcept { return bay; }

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    enum BayType { atten = 0, slew = 1, ar = 2, vca = 3, lfo = 4 };

    static constexpr int kBays = 4;

    /** Per bay: min(0.12 × the last block's peak |out|, 1). */
    std::atomic<float> indicators[kBays] { { 0.0f }, { 0.0f }, { 0.0f }, { 0.0f } };

private:
    struct Bay
    {
        float follower = 0.0f;   // slew output or VCA gain
        float phase = 0.0f;      // LFO phase, 0 ≤ phase < 1
        float envelope = 0.0f;   // AR level, 0 … 1
        int lastType = atten;

        std::atomic<float>* type = nullptr;
        std::atomic<float>* k1 = nullptr;
        std::atomic<float>* k2 = nullptr;
    };

    /** Runs one bay over n samples and returns the block's peak |out|. */
    float processBay (int bayIndex, int n) noexcept;

    Bay bays[kBays];
};

} // namespace taviro
