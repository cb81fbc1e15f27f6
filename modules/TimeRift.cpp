/*
 * Runs two feedback delay lines, A and B, read with cubic interpolation. Their times come from the
 * free knobs or from note divisions of a tempo, are scaled by CV, smoothed, and wobbled in
 * quadrature. The feedback passes through a one-pole damping low-pass, has a 55 Hz low-pass of
 * itself subtracted, and is written back through tanh. Cross feed blends the two lines, and
 * Ping-Pong instead sends the input into A and bounces A and B off each other. prepare sizes the
 * lines and resets every state. process works on local copies, writes back the write indices, and
 * skips the filter work while the input and the lines are silent.
 */
#include "modules/TimeRift.h"

#include <cmath>

namespace taviro
{

// Lengths are in beats, with a quarter note as 1; dotted values are ×1.5 and triplets ×2/3. The
// order must match the selector texts, since divisionIndex maps the selector value straight to
// this array. At 120 bpm, "1/8" (0.5 beats) gives 0.5 × 60 / 120 = 0.25 s.
const std::array<TimeRift::Division, 13> TimeRift::divisions { {
    { "1/1", 4.0 },      { "1/2.", 3.0 },    { "1/2", 2.0 },        { "1/2T", 4.0 / 3.0 },
    { "1/4.", 1.5 },     { "1/4", 1.0 },     { "1/4T", 2.0 / 3.0 }, { "1/8.", 0.75 },
    { "1/8", 0.5 },      { "1/8T", 1.0 / 3.0 }, { "1/16", 0.25 },   { "1/16T", 1.0 / 6.0 },
    { "1/32", 0.125 },
} };

void TimeRift::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    juce::StringArray divisionTexts;

    for (const auto& division : divisions)
        divisionTexts.add (division.text);

    ParameterRows rows (list, key, "Time Rift " + letter + " ");
    rows.continuous (".timeA", "Time A", centredRange (0.01f, 2.5f, 0.3f), 0.36f);
    rows.continuous (".timeB", "Time B", centredRange (0.01f, 2.5f, 0.3f), 0.48f);
    // Feedback can exceed 1; the tanh on each write bounds what circulates.
    rows.continuous (".fb", "Feedback", linearRange (0.0f, 1.1f), 0.45f);
    rows.continuous (".xfeed", "Cross Feed", linearRange (0.0f, 1.0f), 0.3f);
    rows.continuous (".damp", "Damp", centredRange (500.0f, 16000.0f, 5000.0f), 6000.0f);
    rows.continuous (".modrate", "Mod Rate", centredRange (0.05f, 5.0f, 0.5f), 0.4f);
    rows.continuous (".moddepth", "Mod Depth", ranges::panelScale(), 1.5f);
    rows.continuous (".mix", "Mix", linearRange (0.0f, 1.0f), 1.0f);
    rows.toggle (".sync", "Tempo Sync", false);
    rows.toggle (".pingpong", "Ping-Pong", false);
    rows.continuous (".tempo", "Tempo", linearRange (20.0f, 300.0f), 120.0f);
    // Default index 8 is "1/8"; index 5 below is "1/4".
    rows.selector (".divA", "Division A", divisionTexts, 8);
    rows.selector (".divB", "Division B", divisionTexts, 5);
}

//==============================================================================
PortLayout TimeRift::portLayout()
{
    return PortLayout()
        .input ("inA", Port::audio)
        .input ("inB", Port::audio)
        .input ("tcvA", Port::control)
        .input ("tcvB", Port::control)
        .output ("outA", Port::audio)
        .output ("outB", Port::audio);
}

TimeRift::TimeRift (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    auto fetch = [&] (const char* suffix) { return rawParameter (parameters, key + suffix); };

    timeA = fetch (".timeA");
    timeB = fetch (".timeB");
    feedback = fetch (".fb");
    crossFeed = fetch (".xfeed");
    damp = fetch (".damp");
    modRate = fetch (".modrate");
    modDepth = fetch (".moddepth");
    mix = fetch (".mix");
    sync = fetch (".sync");
    pingPong = fetch (".pingpong");
    tempo = fetch (".tempo");
    divisionA = fetch (".divA");
    divisionB = fetch (".divB");
}

void TimeRift::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    // Three seconds plus 8 samples covers the 2.6 s time ceiling, the wobble and the interpolation
    // taps.
    lineA.prepare ((int) (3.0 * sampleRate) + 8);
    lineB.prepare ((int) (3.0 * sampleRate) + 8);
    const auto size = lineA.size;

    // Smoothing starts at the free knob times, so the lines do not glide in from zero after
    // prepare.
    smoothedA = timeA->load();
    smoothedB = timeB->load();
    // Gives the time glide an 80 ms time constant.
    smoothing = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.08)));
    dampedA = dampedB = 0.0f;
    dcA = dcB = 0.0f;
    modPhase = 0.0f;
    // Marks the fresh lines as fully silent, so the skip path can run from the first sample.
    silentRun = size;  // the lines start out all zeros
    indicatorA.store (0.0f);
    indicatorB.store (0.0f);
}

namespace
{
int divisionIndex (float selected) noexcept
{
    // Clamps the selector value to 0…12 and truncates it to an array index.
    return (int) juce::jlimit (0.0f, 12.0f, selected);
}
} // namespace

void TimeRift::process (int numSamples)
{
    juce::ScopedNoDenormals noDenormals;

    auto* outputA = outputs[outA].buffer.data();
    auto* outputB = outputs[outB].buffer.data();
    const auto n = samplesAvailable (numSamples);

    // Nothing to do for an empty block; without a usable sample rate (never
    // prepared, or prepared at 0 Hz) the outputs stay silent.
    if (n < 1 || lineA.size == 0 || ! (sampleRate > 0.0))
    {
        for (auto& port : outputs)
            std::fill (port.buffer.begin(), port.buffer.begin() + juce::jmax (n, 0), 0.0f);

        indicatorA.store (0.0f);
        indicatorB.store (0.0f);
        return;
    }

    const auto* inputA = inputs[inA].buffer.data();
    const auto* inputB = inputs[inB].buffer.data();
    const auto* cvA = inputs[timeCvA].buffer.data();
    const auto* cvB = inputs[timeCvB].buffer.data();

    const auto sr = sampleRate;

    // Target times in seconds: note divisions of a tempo, or the free knobs.
    double targetA = timeA->load();
    double targetB = timeB->load();

    // In sync mode the host tempo wins when it is above 1 bpm; otherwise the Tempo knob is used,
    // and either is clamped to 20…300. For example, "1/4" at 120 bpm gives 0.5 s.
    if (sync->load() > 0.5f)
    {
        auto bpm = hostTempo.load();

        if (! (bpm > 1.0))
            bpm = tempo->load();

        bpm = juce::jlimit (20.0, 300.0, bpm);
        targetA = divisions[(size_t) divisionIndex (divisionA->load())].beats * 60.0 / bpm;
        targetB = divisions[(size_t) divisionIndex (divisionB->load())].beats * 60.0 / bpm;
    }

    const auto twoPi = juce::MathConstants<double>::twoPi;
    // The damping cutoff is capped at 0.4 × sr. dcA follows dampedA at 55 Hz, so dampedA − dcA
    // high-passes the feedback.
    const auto cutoff = juce::jmin ((double) damp->load(), 0.4 * sr);
    const auto dampCoefficient = (float) (1.0 - std::exp (-twoPi * cutoff / sr));
    const auto dcCoefficient = (float) (1.0 - std::exp (-twoPi * 55.0 / sr));

    const auto fb = feedback->load();
    const auto x = crossFeed->load();
    // The wobble phase advances modRate / sr cycles per sample. The depth knob's value is taken as
    // milliseconds, so 1.5 swings the time by ±1.5 ms.
    const auto phaseStep = (float) (modRate->load() / sr);
    const auto depth = (double) modDepth->load() * 0.001;
    const auto w = mix->load();
    const auto pingPongOn = pingPong->load() > 0.5f;

    const auto dry = 1.0f - w;
    // The lines hold signals scaled by 0.2 on entry, so the wet path is multiplied by 5 to return
    // to the input's voltage scale.
    const auto wetGain = 5.0f * w;
    // Keeps 6 samples of headroom for the cubic read's neighbouring taps.
    const auto maxDelay = (double) (lineA.size - 6);
    const auto smooth = (double) smoothing;

    auto* bufferA = lineA.buffer.data();
    auto* bufferB = lineB.buffer.data();
    const auto mask = lineA.mask;
    const auto size = lineA.size;
    auto writeA = lineA.writeIndex;
    auto writeB = lineB.writeIndex;

    auto peakA = 0.0f, peakB = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto a0 = inputA[i];
        const auto b0 = inputB[i];

        // The CV scales the time by 1 + 0.1 × cv, so +10 V doubles it. The result is then bounded
        // to 5 ms…2.6 s.
        const auto tA = dsp::clampOrLow (targetA * (1.0 + 0.1 * (double) cvA[i]), 0.005, 2.6);
        const auto tB = dsp::clampOrLow (targetB * (1.0 + 0.1 * (double) cvB[i]), 0.005, 2.6);
        smoothedA += (tA - smoothedA) * smooth;
        smoothedB += (tB - smoothedB) * smooth;

        modPhase += phaseStep;

        // Wraps the phase back into 0…1.
        if (modPhase >= 1.0f)
            modPhase -= std::floor (modPhase);

        // Silent input into all-zero lines and filters writes and outputs
        // exact zeros; only the times and the wobble phase move on.
        if (silentRun >= size && a0 == 0.0f && b0 == 0.0f
            && dampedA == 0.0f && dampedB == 0.0f && dcA == 0.0f && dcB == 0.0f)
        {
            // Write positions still advance during silence, so the read offsets stay aligned once
            // sound returns.
            writeA = (writeA + 1) & mask;
            writeB = (writeB + 1) & mask;
            outputA[i] = 0.0f;
            outputB[i] = 0.0f;
            continue;
        }

        auto swingA = 0.0, swingB = 0.0;

        // A uses sine and B uses cosine, which keeps the two wobbles a quarter cycle apart.
        if (depth > 0.0)
        {
            const auto angle = juce::MathConstants<float>::twoPi * modPhase;
            swingA = depth * (double) std::sin (angle);
            swingB = depth * (double) std::cos (angle);
        }

        // The time gets a 2 ms floor and is converted to samples; for example, 0.36 s at 48 kHz is
        // 17280 samples. The result is kept within 2…maxDelay.
        const auto dA = juce::jlimit (2.0, maxDelay, juce::jmax (smoothedA + swingA, 0.002) * sr);
        const auto dB = juce::jlimit (2.0, maxDelay, juce::jmax (smoothedB + swingB, 0.002) * sr);

        const auto a = dsp::readCubic (bufferA, mask, writeA, dA);
        const auto b = dsp::readCubic (bufferB, mask, writeB, dB);

        // With Ping-Pong, each line's feedback comes from the other line. Otherwise Cross Feed
        // blends the two, and x = 1 fully swaps them.
        const auto sourceA = pingPongOn ? b : (1.0f - x) * a + x * b;
        const auto sourceB = pingPongOn ? a : (1.0f - x) * b + x * a;

        dampedA += (fb * sourceA - dampedA) * dampCoefficient;
        dampedB += (fb * sourceB - dampedB) * dampCoefficient;
        dcA += (dampedA - dcA) * dcCoefficient;
        dcB += (dampedB - dcB) * dcCoefficient;

        // With Ping-Pong, both inputs enter A only and B is fed only from A's echo, so the repeats
        // alternate between the outputs.
        const auto intoA = pingPongOn ? std::tanh (0.2f * (a0 + b0) + (dampedA - dcA))
                                      : std::tanh (0.2f * a0 + (dampedA - dcA));
        const auto intoB = pingPongOn ? std::tanh (dampedB - dcB)
                                      : std::tanh (0.2f * b0 + (dampedB - dcB));

        bufferA[writeA] = intoA;
        bufferB[writeB] = intoB;
        writeA = (writeA + 1) & mask;
        writeB = (writeB + 1) & mask;

        // Counts consecutive exact-zero writes up to the line size; once that many are reached,
        // every cell of both lines is zero.
        if (intoA == 0.0f && intoB == 0.0f)
            silentRun = juce::jmin (silentRun + 1, size);
        else
            silentRun = 0;

        // The dry input passes unscaled, and the wet signal is the delayed read before feedback.
        outputA[i] = a0 * dry + wetGain * a;
        outputB[i] = b0 * dry + wetGain * b;

        peakA = juce::jmax (peakA, std::abs (a));
        peakB = juce::jmax (peakB, std::abs (b));
    }

    lineA.writeIndex = writeA;
    lineB.writeIndex = writeB;

    // Filter states go through dsp::flushTiny at the end of each block; the silent skip requires
    // all four to be exactly zero.
    for (auto* state : { &dampedA, &dampedB, &dcA, &dcB })
        dsp::flushTiny (*state);
    // Indicators show 1.5 × the wet peak, capped at 1. For example, a peak of 0.4 reads 0.6.
    indicatorA.store (juce::jmin (1.5f * peakA, 1.0f));
    indicatorB.store (juce::jmin (1.5f * peakB, 1.0f));
}

} // namespace taviro
