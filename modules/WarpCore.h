#pragma once

#include "engine/Module.h"
#include "modules/OscillatorCore.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "WARP CORE": phase-distortion oscillator with crush.

    An inverted cosine whose phase is bent by the twist (the rising half of
    the cycle is squeezed into a shorter span), quantised to fewer levels by
    the crush, with a sine modulation oscillator that can move pitch, twist
    or crush. The main oscillator runs at twice the sample rate and is
    decimated by the shared half-band filter.

    Inputs: 0 "pitch" (1.2 V per octave), 1 "twist" (added to the knob).
    Outputs: 0 "final" (±5), 1 "modosc" (modulation sine, ±5). */
class WarpCore : public Module
{
public:
    WarpCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** (last modulation value + 1) / 2 of the latest block, 0.5 after an
        empty block; read by the rack view. */
    std::atomic<float> indicator { 0.0f };

private:
    float mainPhase = 0.0f;
    float modPhase = 0.0f;
    HalfBandDecimator decimator;

    std::atomic<float>* coarse = nullptr;
    std::atomic<float>* fine = nullptr;
    std::atomic<float>* transpose = nullptr;
    std::atomic<float>* twist = nullptr;
    std::atomic<float>* crush = nullptr;
    std::atomic<float>* modFreq = nullptr;
    std::atomic<float>* modDest = nullptr;
    std::atomic<float>* modIndex = nullptr;
};

} // namespace taviro
