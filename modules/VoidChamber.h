#pragma once

#include "engine/Module.h"
#include "modules/DelayLine.h"
#include "modules/ParameterRows.h"

#include <array>
#include <atomic>
#include <vector>

namespace taviro
{

/** "VOID CHAMBER": reverb.

    An eight-line feedback delay network. Both inputs are summed to mono,
    pre-delayed and diffused by four allpasses in series, then fed with
    alternating signs into eight lines whose outputs are mixed back through a
    Householder reflection, damped by one-pole low-passes and scaled so that
    every line decays by 60 dB in the Decay time. Lines 0 and 3 wobble
    slowly; the left output sums the even lines, the right the odd ones. */
class VoidChamber : public Module
{
public:
    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Inputs { inL, inR };
    enum Outputs { outL, outR };

    VoidChamber (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** min(2 × block peak of the wet signals, 1), for the panel LED. */
    std::atomic<float> indicator { 0.0f };

    /** Schroeder allpass over a plain buffer of `length` samples. */
    struct Allpass
    {
        std::vector<float> buffer;
        int length = 0;
        int index = 0;

        /** Sets the length (at least 1) and clears the buffer. */
        void prepare (int samples);
    };

private:
    dsp::DelayLine preDelayLine;
    std::array<dsp::DelayLine, 8> lines;
    std::array<Allpass, 4> diffusers;
    std::array<float, 8> damped {};
    float modPhase = 0.0f;
    float smoothedSize = 1.0f;

    // Consecutive samples in which every buffer was written an exact zero;
    // once it covers the longest buffer and the damping states are zero,
    // silent input cannot produce anything but silence.
    int silentRun = 0;
    int silentSpan = 0;

    std::atomic<float>* preDelay = nullptr;
    std::atomic<float>* size = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* damp = nullptr;
    std::atomic<float>* diffusion = nullptr;
    std::atomic<float>* modulation = nullptr;
    std::atomic<float>* mix = nullptr;
};

} // namespace taviro
