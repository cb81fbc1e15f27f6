#pragma once

#include "engine/Module.h"
#include "modules/DelayLine.h"
#include "modules/ParameterRows.h"

#include <array>
#include <atomic>
#include <vector>

namespace taviro
{

/** "TIME RIFT": dual delay.

    Two delay lines A and B with shared feedback, cross-feed, a damping
    low-pass and a 55 Hz DC blocker in each feedback path, a slow quadrature
    wobble of both times, a dry/wet mix, ping-pong routing and tempo sync to
    note divisions of the host tempo or the module's own Tempo knob. Writes
    into the lines pass through tanh, so feedback above unity saturates. */
class TimeRift : public Module
{
public:
    struct Division
    {
        const char* text;
        double beats;
    };

    /** Note divisions for tempo sync, in the order of the "Division" selectors. */
    static const std::array<Division, 13> divisions;

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    enum Inputs { inA, inB, timeCvA, timeCvB };
    enum Outputs { outA, outB };

    TimeRift (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** Host tempo in BPM, 0 when the host gives none; stored by the processor each block. */
    std::atomic<double> hostTempo { 0.0 };

    /** min(1.5 × block peak of each line's wet signal, 1), for the panel LEDs. */
    std::atomic<float> indicatorA { 0.0f };
    std::atomic<float> indicatorB { 0.0f };

private:
    dsp::DelayLine lineA, lineB;

    // Held in double: a single-precision glide towards a long time stalls
    // where a step falls below half an ulp, up to some 20 samples short of a
    // 2.5 s target.
    double smoothedA = 0.0, smoothedB = 0.0;
    float smoothing = 0.0f;
    float dampedA = 0.0f, dampedB = 0.0f;
    float dcA = 0.0f, dcB = 0.0f;
    float modPhase = 0.0f;

    // Consecutive samples in which both lines were written exact zeros; once
    // it covers a whole line and the filter states are zero, silent input
    // cannot produce anything but silence.
    int silentRun = 0;

    std::atomic<float>* timeA = nullptr;
    std::atomic<float>* timeB = nullptr;
    std::atomic<float>* feedback = nullptr;
    std::atomic<float>* crossFeed = nullptr;
    std::atomic<float>* damp = nullptr;
    std::atomic<float>* modRate = nullptr;
    std::atomic<float>* modDepth = nullptr;
    std::atomic<float>* mix = nullptr;
    std::atomic<float>* sync = nullptr;
    std::atomic<float>* pingPong = nullptr;
    std::atomic<float>* tempo = nullptr;
    std::atomic<float>* divisionA = nullptr;
    std::atomic<float>* divisionB = nullptr;
};

} // namespace taviro
