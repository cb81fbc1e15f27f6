#pragma once

#include "modules/OscillatorCore.h"

#include <atomic>

namespace taviro
{

/** "WAVEFORM REACTOR": folding oscillator.

    A sine main oscillator is folded through a second sine (the timbre sets
    the fold depth, the symmetry biases it, the order selects the depth
    range) and a modulation oscillator with four waveforms can move pitch,
    timbre or amplitude. The main oscillator runs at twice the sample rate and
    is decimated by the shared half-band filter.

    Inputs: 0 "pitch" (1.2 V per octave), 1 "timbre" (added to the knob).
    Outputs: 0 "final" (folded, ±5), 1 "sine" (plain sine, ±5),
    2 "modosc" (modulation oscillator, ±5). */
class WaveformReactor : public OscillatorModule
{
public:
    WaveformReactor (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Inputs { pitchIn, timbreIn };
    enum Outputs { finalOut, sineOut, modOut };

    void process (int numSamples) override;

    /** One sample of the modulation oscillator: shape 0 "Sine", 1 "Triangle",
        2 "Saw" and 3 "Square" (any other index gives the sine) at a phase in
        [0, 1) advancing by `increment` per sample. Saw and square carry a
        polynomial band-limited step at each jump. */
    static float modWaveform (int shape, float phase, float increment) noexcept;

private:
    std::atomic<float>* timbre = nullptr;
    std::atomic<float>* symmetry = nullptr;
    std::atomic<float>* order = nullptr;
    std::atomic<float>* modWave = nullptr;
};

} // namespace taviro
