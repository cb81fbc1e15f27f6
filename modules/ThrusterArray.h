#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "THRUSTER ARRAY": four independent envelopes, each with a trigger input,
    a 0 to 10 V output, an attack time, a decay time and a mode.

    The attack rises linearly from wherever the level is; the decay and the
    release fall exponentially, reaching e^-5 of the starting level after the
    decay time. "Transient" runs attack then decay whatever the gate does,
    "Sustained" holds full level while the gate is high, "Cyclic" loops on
    its own. Stages and levels survive prepare and patch changes. */
class ThrusterArray : public Module
{
public:
    static constexpr int kChannels = 4;

    enum Stage : int { idle = 0, attack = 1, sustain = 2, decay = 3 };
    enum Mode : int { transient = 0, sustained = 1, cyclic = 2 };

    ThrusterArray (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    /** Channel c (from 0): trigger input trig1 + c, envelope output env1 + c. */
    enum Inputs { trig1 = 0 };
    enum Outputs { env1 = 0 };

    void process (int numSamples) override;

    /** Envelope level 0 to 1 of each channel at the end of the last block;
        polled by the rack view. */
    std::atomic<float> indicators[kChannels];

    /** Held high while the channel's "PULSE" button is down; written by the
        message thread, read once per block. */
    std::atomic<bool> manualGates[kChannels];

private:
    struct Channel
    {
        int stage = idle;
        float level = 0.0f;
        bool previousGate = false;
    };

    Channel channels[kChannels];

    std::atomic<float>* attackTimes[kChannels] {};
    std::atomic<float>* decayTimes[kChannels] {};
    std::atomic<float>* modes[kChannels] {};
};

} // namespace taviro
