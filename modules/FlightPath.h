#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <array>
#include <atomic>

namespace taviro
{

/** One clocked sequencer channel: its running state and the raw pointers to
    its parameters. FlightPath holds two of these, Orbit one.

    Each sample the channel may advance one stage, on a tick of its internal
    clock (while Run is on) or on a rising edge of its clock input; an edge
    that lands on the same sample as a tick is taken by the tick. The current
    stage's knob value (0 to 10) is optionally quantised to three octaves of
    a scale starting an octave below the root, glided, and written to the cv
    output; every advance starts a high pulse of `pulseLength` samples. */
struct SequencerChannel
{
    static constexpr int kMaxStages = 16;

    /** Fetches the pointers of the channel whose identifiers start with
        `stem` (".rate", ".steps" … ".s1" … ".s<maxStages>"). */
    void bind (juce::AudioProcessorValueTreeState& parameters, const juce::String& stem, int maxStages);

    /** Back to stage 0 with the clock, glide and pulse at rest. */
    void reset() noexcept;

    /** Renders n samples. Reads Rate, Stages, Glide and Run once; the stage
        values, Root, Scale and Quantize at every sample. */
    void process (const float* clock, float* cv, float* pulse, int n, double sampleRate, int pulseLength) noexcept;

    // The clock phase and the glided output are accumulated in double: in
    // float, small per-sample steps round away (0.1 % slow ticks at low
    // rates, a glide stalling millivolts short of its target).
    double phase = 0.0;           ///< internal clock, 0 <= phase < 1
    double output = 0.0;          ///< glided output voltage
    int stage = 0;                ///< current stage, from 0
    int pulseCountdown = 0;       ///< high pulse samples still to come
    bool previousClock = false;   ///< clock input was high on the previous sample

    int stageCount = kMaxStages;  ///< how many stage knobs this channel has
    std::atomic<float>* rate = nullptr;
    std::atomic<float>* steps = nullptr;
    std::atomic<float>* glide = nullptr;
    std::atomic<float>* run = nullptr;
    std::atomic<float>* root = nullptr;
    std::atomic<float>* scale = nullptr;
    std::atomic<float>* quantize = nullptr;
    std::array<std::atomic<float>*, kMaxStages> stageValues {};
};

/** "FLIGHT PATH": two-row 16-stage sequencer with independent channels A and B. */
class FlightPath : public Module
{
public:
    struct Scale
    {
        const char* name;
        int notes;
        std::array<int, 12> offsets;  ///< semitones from the root; unused entries 0
    };

    static const std::array<Scale, 16> scales;

    /** The "Scale" selector's choice texts, in table order. */
    static juce::StringArray scaleNames();

    /** The "Root" selector's choice texts: "C", "C#" … "B". */
    static juce::StringArray rootNames();

    /** Appends the seven rows every sequencer channel starts with (Rate,
        Stages, Glide, Run, Root, Scale, Quantize); Orbit shares them. */
    static void addChannelHeadRows (ParameterRows& rows, int maxStages, int defaultStages);

    /** Appends both channels' parameters for one instance. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    FlightPath (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    enum Inputs { clkA, clkB };
    enum Outputs { cvA, pulseA, cvB, pulseB };

    /** Current stage (from 0) of channel A and of channel B after the last block. */
    std::atomic<int> publishedStages[2] { { 0 }, { 0 } };

private:
    SequencerChannel channelA, channelB;
    int pulseLength = 0;
};

} // namespace taviro
