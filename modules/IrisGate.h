#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "IRIS GATE": four low-pass gates.

    Each channel models a vactrol: a fast and a slow light cell follow the
    control target (cv / 10 V plus the Level knob) with their own attack and
    release, and their mix, the response r (0 to 1), opens an amplifier
    ("Gate"), a two-stage low-pass filter whose cutoff sweeps from 18 Hz to
    about 11.3 kHz ("Filter"), or both ("Combo"). Every output is softly
    limited to ±6. Cells and filters restart from zero at every prepare. */
class IrisGate : public Module
{
public:
    static constexpr int kChannels = 4;

    enum Mode : int { gate = 0, combo = 1, filter = 2 };

    IrisGate (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    /** Channel c (from 0): audio input in1 + c, control input cv1 + c, output out1 + c. */
    enum Inputs { in1 = 0, cv1 = 4 };
    enum Outputs { out1 = 0 };

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** Response (0 to 1) of each channel at the last sample of the last
        block; polled by the rack view. */
    std::atomic<float> indicators[kChannels];

private:
    struct Channel
    {
        float fast = 0.0f;    // fast light cell
        float slow = 0.0f;    // slow light cell, follows the fast one
        float stage1 = 0.0f;  // first low-pass stage state
        float stage2 = 0.0f;  // second low-pass stage state
    };

    struct Coefficients
    {
        float fastAttack = 0.0f;
        float fastRelease = 0.0f;
        float slowAttack = 0.0f;
        float slowRelease = 0.0f;
    };

    static constexpr int kChunk = 64;

    void runCells (const float* const* cv, const float* level, int start, int m, float (*response)[kChunk]) noexcept;
    void runFilter (Channel&, const float* in, const float* response, float* out, bool scaleByResponse, int m) const noexcept;

    Channel channels[kChannels];

    std::atomic<float>* levels[kChannels] {};
    std::atomic<float>* modes[kChannels] {};

    Coefficients coefficients;
};

} // namespace taviro
