/*
 * Holds the scale table and parameter rows the sequencers share, and the per-channel sequencing
 * engine. FlightPath binds two SequencerChannel objects to the "A" and "B" parameter stems, resets
 * them in prepare and, each block, runs each over its own clock input and its cv and pulse
 * outputs, then publishes both current stages. SequencerChannel::process copies its state into
 * locals, works sample by sample through clock, stage choice, quantising and glide, and writes the
 * state back at the end; bind must have run first so that its parameter pointers are set.
 */
#include "modules/FlightPath.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

// Table order is the Scale selector's index order; notes tells how many offsets are used, e.g. MAJ
// PENT reads the first five and leaves the trailing zeros unread.
const std::array<FlightPath::Scale, 16> FlightPath::scales { {
    { "CHROMATIC",  12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    { "MAJOR",       7, { 0, 2, 4, 5, 7, 9, 11 } },
    { "MINOR",       7, { 0, 2, 3, 5, 7, 8, 10 } },
    { "HARM MINOR",  7, { 0, 2, 3, 5, 7, 8, 11 } },
    { "MEL MINOR",   7, { 0, 2, 3, 5, 7, 9, 11 } },
    { "DORIAN",      7, { 0, 2, 3, 5, 7, 9, 10 } },
    { "PHRYGIAN",    7, { 0, 1, 3, 5, 7, 8, 10 } },
    { "LYDIAN",      7, { 0, 2, 4, 6, 7, 9, 11 } },
    { "MIXOLYDIAN",  7, { 0, 2, 4, 5, 7, 9, 10 } },
    { "LOCRIAN",     7, { 0, 1, 3, 5, 6, 8, 10 } },
    { "MAJ PENT",    5, { 0, 2, 4, 7, 9 } },
    { "MIN PENT",    5, { 0, 3, 5, 7, 10 } },
    { "BLUES",       6, { 0, 3, 5, 6, 7, 10 } },
    { "WHOLE TONE",  6, { 0, 2, 4, 6, 8, 10 } },
    { "HIRAJOSHI",   5, { 0, 2, 3, 7, 8 } },
    { "PHRYG DOM",   7, { 0, 1, 4, 5, 7, 8, 11 } },
} };

juce::StringArray FlightPath::scaleNames()
{
    juce::StringArray names;

    for (const auto& scale : scales)
        names.add (scale.name);

    return names;
}

juce::StringArray FlightPath::rootNames()
{
    return { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
}

void FlightPath::addChannelHeadRows (ParameterRows& rows, int maxStages, int defaultStages)
{
    rows.continuous (".rate", "Rate", centredRange (0.1f, 30.0f, 2.0f), 2.0f);
    rows.stepped (".steps", "Stages", 1, maxStages, defaultStages);
    rows.continuous (".glide", "Glide", linearRange (0.0f, 0.5f), 0.0f);
    rows.toggle (".run", "Run", false);
    rows.selector (".root", "Root", rootNames(), 0);
    // Choice 2 is "MINOR" in the table order.
    rows.selector (".scale", "Scale", scaleNames(), 2);
    rows.toggle (".quant", "Quantize", true);
}

void FlightPath::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (auto channel : { "A", "B" })
    {
        // The stem is key plus "A" or "B", the same stems the constructor passes to bind.
        ParameterRows rows (list, key + channel, "Flight Path " + letter + channel + " ");
        addChannelHeadRows (rows, 16, 8);

        for (int j = 1; j <= 16; ++j)
            rows.continuous (".s" + juce::String (j), "Stage " + juce::String (j), ranges::panelScale(), 0.0f);
    }
}

namespace
{
/** Truncates a non-negative knob reading to an index in [0, last]; readings
    below zero (and NaN) give 0. */
inline int truncatedIndex (float x, int last) noexcept
{
    // With last = 15, 2.9 gives 2 and 20 gives 15.
    return x > 0.0f ? (int) std::min (x, (float) last) : 0;
}

/** Differences below this are dropped when a glide has all but arrived, so
    the output settles on the target instead of decaying into denormals. */
constexpr double kGlideSnap = 1.0e-20;
} // namespace

//==============================================================================
void SequencerChannel::bind (juce::AudioProcessorValueTreeState& parameters, const juce::String& stem, int maxStages)
{
    jassert (maxStages >= 1 && maxStages <= kMaxStages);
    // The limit keeps the stage count in range in builds where the assertion does nothing.
    stageCount = juce::jlimit (1, kMaxStages, maxStages);

    rate = rawParameter (parameters, stem + ".rate");
    steps = rawParameter (parameters, stem + ".steps");
    glide = rawParameter (parameters, stem + ".glide");
    run = rawParameter (parameters, stem + ".run");
    root = rawParameter (parameters, stem + ".root");
    scale = rawParameter (parameters, stem + ".scale");
    quantize = rawParameter (parameters, stem + ".quant");

    // Entries past stageCount stay null; process never reaches them because it clamps the stage to
    // lastStage.
    stageValues.fill (nullptr);

    for (int j = 0; j < stageCount; ++j)
    {
        stageValues[(size_t) j] = rawParameter (parameters, stem + ".s" + juce::String (j + 1));
    }
}

void SequencerChannel::reset() noexcept
{
    phase = 0.0;
    output = 0.0;
    stage = 0;
    pulseCountdown = 0;
    previousClock = false;
}

void SequencerChannel::process (const float* clock, float* cv, float* pulse, int n,
                                double sampleRate, int pulseLength) noexcept
{
    const auto lastStage = stageCount - 1;

    // Stages rounds half away from zero; anything under 1.5 (or NaN) is one stage.
    const auto stagesKnob = steps->load (std::memory_order_relaxed);
    // A knob at 4.5 gives 5 stages, 1.4 gives 1, 20 is held to stageCount.
    const auto stages = stagesKnob >= 1.5f ? (int) std::lround (std::min (stagesKnob, (float) stageCount)) : 1;

    const auto sr = sampleRate > 0.0 ? sampleRate : 0.0;
    const auto glideSeconds = glide->load (std::memory_order_relaxed);
    const auto instant = ! (glideSeconds >= 0.001f) || sr <= 0.0;
    // The time constant is a quarter of Glide, so after Glide seconds about 98 % of a step is
    // covered; 0.1 s at 48000 Hz gives a 1200-sample constant and k ≈ 0.00083.
    const auto k = instant ? 1.0 : 1.0 - std::exp (-1.0 / ((double) glideSeconds * 0.25 * sr));

    // A rate that is not positive (or NaN) stops the internal clock rather
    // than leaving a NaN in the phase for good.
    const auto rateHz = rate->load (std::memory_order_relaxed);
    const auto running = run->load (std::memory_order_relaxed) > 0.5f && sr > 0.0 && rateHz > 0.0f;
    const auto increment = running ? (double) rateHz / sr : 0.0;

    // Locals for the loop; the members are written once at the end.
    auto ph = phase;
    auto out = output;
    auto st = stage;
    auto countdown = pulseCountdown;
    auto previous = previousClock;

    for (int i = 0; i < n; ++i)
    {
        const auto high = clock[i] > 2.5f;
        auto ticked = false;

        if (running)
        {
            ph += increment;

            if (ph >= 1.0)
            {
                // Subtracting the floor keeps the phase in [0, 1) even when one increment exceeds
                // a whole cycle.
                ph -= std::floor (ph);
                ticked = true;
            }
        }

        // A tick takes any edge arriving on the same sample: the edge is
        // remembered as seen, so a clock that stays high adds nothing.
        const auto advance = ticked || (high && ! previous);
        previous = high;

        if (advance)
        {
            // A stage left above a lowered Stages count keeps playing until the next advance wraps
            // it, e.g. stage 10 with 4 stages goes to 3.
            st = (st + 1) % stages;
            countdown = pulseLength;
        }

        auto v = stageValues[(size_t) std::min (st, lastStage)]->load (std::memory_order_relaxed);
        v = v > 0.0f ? std::min (v, 10.0f) : 0.0f;

        if (quantize->load (std::memory_order_relaxed) > 0.5f)
        {
            const auto& sc = FlightPath::scales[(size_t) truncatedIndex (scale->load (std::memory_order_relaxed), 15)];
            const auto notes = sc.notes;
            const auto span = 3 * notes;
            // Three octaves of degrees: MAJOR at 5 V gives d = 10, offset 5 in the second octave,
            // 5 semitones above the root, 0.5 V for root C; 0 V gives −1.2 V and 10 V gives 2.3 V.
            const auto d = truncatedIndex (v * 0.1f * (float) span, span - 1);
            const auto semitones = truncatedIndex (root->load (std::memory_order_relaxed), 11)
                                   + sc.offsets[(size_t) (d % notes)] + 12 * (d / notes) - 12;
            v = 0.1f * (float) semitones;
        }

        if (instant)
        {
            out = v;
        }
        else
        {
            out += ((double) v - out) * k;

            // Snapping ends the approach on the exact target instead of an endless tail of tiny
            // differences.
            if (std::abs ((double) v - out) < kGlideSnap)
                out = v;
        }

        cv[i] = (float) out;
        // The countdown is set on the advancing sample, so the pulse starts there and lasts
        // pulseLength samples; a length of 0 gives no pulse.
        pulse[i] = countdown >= 1 ? 10.0f : 0.0f;

        if (countdown > 0)
            --countdown;
    }

    phase = ph;
    output = out;
    stage = st;
    pulseCountdown = countdown;
    previousClock = previous;
}

//==============================================================================
PortLayout FlightPath::portLayout()
{
    return PortLayout()
        .input ("clkA", Port::pulse)
        .input ("clkB", Port::pulse)
        .output ("cvA", Port::control)
        .output ("pulseA", Port::pulse)
        .output ("cvB", Port::control)
        .output ("pulseB", Port::pulse);
}

FlightPath::FlightPath (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    channelA.bind (parameters, key + "A", 16);
    channelB.bind (parameters, key + "B", 16);
}

void FlightPath::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    channelA.reset();
    channelB.reset();
    publishedStages[0].store (0);
    publishedStages[1].store (0);
    // Five milliseconds, 240 samples at 48000 Hz; jmax keeps a negative rate from giving a
    // negative length.
    pulseLength = juce::jmax (0, (int) (0.005 * sampleRate));
}

void FlightPath::process (int numSamples)
{
    // Each channel renders only as many samples as its clock, cv and pulse buffers all hold, and
    // never a negative count.
    const auto length = [numSamples] (const Port& clock, const Port& cv, const Port& pulse)
    {
        return juce::jmax (0, juce::jmin (numSamples, (int) cv.buffer.size(),
                                          (int) clock.buffer.size(), (int) pulse.buffer.size()));
    };

    channelA.process (inputs[clkA].buffer.data(), outputs[cvA].buffer.data(), outputs[pulseA].buffer.data(),
                      length (inputs[clkA], outputs[cvA], outputs[pulseA]), sampleRate, pulseLength);
    channelB.process (inputs[clkB].buffer.data(), outputs[cvB].buffer.data(), outputs[pulseB].buffer.data(),
                      length (inputs[clkB], outputs[cvB], outputs[pulseB]), sampleRate, pulseLength);

    // Stored after both channels have run, so each value is the stage at the end of this block.
    publishedStages[0].store (channelA.stage, std::memory_order_relaxed);
    publishedStages[1].store (channelB.stage, std::memory_order_relaxed);
}

} // namespace taviro
