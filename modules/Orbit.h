#pragma once

#include "modules/FlightPath.h"

namespace taviro
{

/** "ORBIT": twelve-stage circular sequencer; one channel that works like a
    FlightPath row with up to twelve stages. */
class Orbit : public Module
{
public:
    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    Orbit (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    enum Inputs { clk };
    enum Outputs { cv, pulse };

    /** Current stage (from 0) after the last block. */
    std::atomic<int> publishedStage { 0 };

private:
    SequencerChannel channel;
    int pulseLength = 0;
};

} // namespace taviro
