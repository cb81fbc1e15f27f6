#pragma once

#include "modules/OscillatorCore.h"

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
class WarpCore : public OscillatorModule
{
public:
    WarpCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Inputs { pitchIn, twistIn };
    enum Outputs { finalOut, modOut };

    void process (int numSamples) override;

private:
    std::atomic<float>* twist = nullptr;
    std::atomic<float>* crush = nullptr;
};

} // namespace taviro
