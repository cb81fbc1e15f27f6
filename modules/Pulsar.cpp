/*
 * Clock divider and ratchet generator. Ticks come from rising edges on the clock input and, while
 * Run is on, from an internal phase whose speed swing bends. Each tick fires the tick output and,
 * with a probability set by density, the tock output. Each tick also counts towards two divided
 * outputs, whose divisions are picked from a chosen set. A separate ratchet stage measures the gap
 * between triggers and splits it into an evenly spaced burst, with the burst size stepped by a
 * selectable rule. Each output pulse is a per-output countdown of a fixed 4 ms, and the knobs are
 * read once per block before the sample loop.
 */
#include "modules/Pulsar.h"

#include "modules/DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

// Each row holds a name, its divisions in rising order and how many of them are in use. The Div A
// and Div B knobs index only into that count.
const Pulsar::DivisionSet Pulsar::divSets[Pulsar::kNumDivSets] = {
    { "ALL",     { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 48, 64, 96, 128 }, 16 },
    { "ODD",     { 1, 3, 5, 7, 9, 11, 13, 15, 17, 21, 25, 31, 63, 127 }, 14 },
    { "EVEN",    { 2, 4, 6, 8, 10, 12, 14, 16, 24, 32, 48, 64, 96, 128 }, 14 },
    { "PRIME",   { 2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43 }, 14 },
    { "TRIPLET", { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128 }, 14 },
    { "FIB",     { 1, 2, 3, 5, 8, 13, 21, 34, 55, 89 }, 10 },
    { "POW2",    { 1, 2, 4, 8, 16, 32, 64, 128 }, 8 },
};

namespace
{
// Inputs count as high above kThreshold, and an active output is driven to kHigh.
constexpr float kHigh = 10.0f;
constexpr float kThreshold = 2.5f;

/** Truncates towards zero into [lo, hi]; a NaN gives lo. */
inline int truncateInto (float v, int lo, int hi) noexcept
{
    // The negated comparison makes NaN fail and return lo. For example, truncateInto (3.9, 0, 6)
    // gives 3, and 7.2 gives 6.
    if (! (v >= (float) lo))
        return lo;

    return v < (float) hi ? (int) v : hi;
}

/** Rounds to the nearest integer (halves away from zero) into [lo, hi]; a NaN gives lo. */
inline int roundInto (float v, int lo, int hi) noexcept
{
    // roundInto (4.5, 1, 8) gives 5, while 0.4 falls below lo and gives 1.
    if (! (v >= (float) lo))
        return lo;

    return v < (float) hi ? (int) std::lround (v) : hi;
}

} // namespace

PortLayout Pulsar::portLayout()
{
    return PortLayout()
        .input ("clkIn", Port::pulse)
        .input ("ratIn", Port::pulse)
        .output ("tick", Port::pulse)
        .output ("divA", Port::pulse)
        .output ("divB", Port::pulse)
        .output ("ratchet", Port::pulse)
        .output ("tock", Port::pulse);
}

Pulsar::Pulsar (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    rate = rawParameter (parameters, key + ".rate");
    swing = rawParameter (parameters, key + ".swing");
    run = rawParameter (parameters, key + ".run");
    divAKnob = rawParameter (parameters, key + ".divA");
    divBKnob = rawParameter (parameters, key + ".divB");
    rule = rawParameter (parameters, key + ".rule");
    limit = rawParameter (parameters, key + ".limit");
    density = rawParameter (parameters, key + ".density");
    set = rawParameter (parameters, key + ".set");
}

void Pulsar::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Pulsar " + letter + " ");
    rows.continuous (".rate", "Rate", centredRange (0.1f, 30.0f, 2.5f), 2.0f);
    rows.continuous (".swing", "Swing", ranges::panelScale(), 0.0f);
    rows.toggle (".run", "Run", false);
    rows.continuous (".divA", "Div A", ranges::panelScale(), 2.5f);
    rows.continuous (".divB", "Div B", ranges::panelScale(), 1.8f);
    rows.selector (".rule", "Rule", { "Up", "Down", "Up/Down", "Random", "Drunk" }, 0);
    rows.stepped (".limit", "Limit", 1, 8, 4);
    rows.continuous (".density", "Density", ranges::panelScale(), 10.0f);
    rows.selector (".set", "Div Set", { "All", "Odd", "Even", "Prime", "Triplet", "Fib", "Pow2" }, 0);
}

void Pulsar::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    clockPhase = 0.0f;
    swingPhase = 0.0f;
    counterA = counterB = 0;
    std::fill (std::begin (countdowns), std::end (countdowns), 0);
    ratchetCount = 1;
    ratchetDirection = 1;
    // Before any trigger has been measured, the ratchet period starts at one second of samples.
    measuredPeriod = (int) juce::jlimit (0.0, 1.0e8, sampleRate);
    // A value of -1 means no burst is pending; the burst branch only runs from 0 upwards.
    burstCountdown = -1;
    ratchetSpacing = 0;
    ratchetRemaining = 0;
    triggerCounter = 0;
    // Each pulse lasts 4 ms, which is 192 samples at 48 kHz.
    pulseLength = (int) juce::jlimit (0.0, 1.0e8, 0.004 * sampleRate);
    previousClock = previousRatchetInput = ratchetArmed = false;
    // Reseeding makes the random tock and ratchet choices repeat the same sequence after every
    // prepare.
    randomState = kSeed;

    for (auto& indicator : indicators)
        indicator.store (0.0f);
}

float Pulsar::nextRandom() noexcept
{
    return dsp::nextXorShiftStar (randomState);
}

void Pulsar::advanceRule (int ruleIndex, int limitCount) noexcept
{
    const auto a = juce::jmax (1, limitCount);
    auto r = ratchetCount;

    switch (ruleIndex)
    {
        case ruleUp:
            // With a limit of 4 the count goes 1, 2, 3, 4, 1. A count left above a lowered limit
            // wraps, so 6 becomes 3.
            r = (juce::jmax (1, r) % a) + 1;
            break;

        case ruleDown:
            // A count left above a lowered limit comes back inside it at once
            // instead of counting down through values the limit excludes.
            r = r < 2 ? a : juce::jmin (r - 1, a);
            break;

        case ruleUpDown:
            // With a limit of 3 the count runs 1, 2, 3, 2, 1, 2. The direction flips at the top
            // here and at the bottom in the else branch.
            if (r >= a)
                ratchetDirection = -1;

            if (r > 1)
            {
                r += ratchetDirection;
            }
            else
            {
                ratchetDirection = 1;
                r += 1;
            }

            r = juce::jlimit (1, a, r);
            break;

        case ruleRandom:
            // The random value is scaled by the limit and taken modulo it; for example, 0.6 with a
            // limit of 4 gives 3.
            r = ((int) (nextRandom() * (float) a) % a) + 1;
            break;

        case ruleDrunk:
            // The count steps one down or one up with equal odds, and it stays at 1 or at the
            // limit when it would leave that range.
            r = nextRandom() < 0.5f ? r - 1 : r + 1;
            r = r <= 0 ? 1 : juce::jmin (r, a);
            break;

        default:
            r = juce::jlimit (1, a, r);
            break;
    }

    ratchetCount = r;
}

void Pulsar::refreshIndicators() noexcept
{
    // An empty block has no output sample to read, so the indicators come from the countdowns that
    // are still running.
    for (int k = 0; k < 4; ++k)
        indicators[k].store (countdowns[k] > 0 ? 1.0f : 0.0f);
}

void Pulsar::process (int numSamples)
{
    const auto n = samplesAvailable (numSamples);

    if (n < 1)
    {
        refreshIndicators();
        return;
    }

    // Per-block constants.
    const auto& divisionSet = divSets[truncateInto (set->load (std::memory_order_relaxed), 0, kNumDivSets - 1)];
    const auto c = (int) divisionSet.count;
    // The knob's 0…10 travel is spread across the set. With the All set (16 entries), Div A's
    // default of 2.5 picks index 4, division 5, and Div B's 1.8 picks index 2, division 3.
    const auto divisionA = divisionSet.divisions[truncateInto (divAKnob->load (std::memory_order_relaxed) * 0.1f * (float) c, 0, c - 1)];
    const auto divisionB = divisionSet.divisions[truncateInto (divBKnob->load (std::memory_order_relaxed) * 0.1f * (float) c, 0, c - 1)];
    const auto limitCount = roundInto (limit->load (std::memory_order_relaxed), 1, 8);
    const auto ruleIndex = truncateInto (rule->load (std::memory_order_relaxed), ruleUp, ruleDrunk);
    const auto running = run->load (std::memory_order_relaxed) > 0.5f;
    // Density 10 gives a threshold of 1, and tock fires when a random value falls below it.
    const auto threshold = density->load (std::memory_order_relaxed) * 0.1f;

    // A non-positive sample rate falls back to 44.1 kHz, so the step below stays finite.
    const auto sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    // The step is the rate in Hz per sample; 2 Hz at 48 kHz advances the phase by 1/24000 each
    // sample.
    const auto phaseStep = dsp::clampOrLow<float> (rate->load (std::memory_order_relaxed), 0.1f, 30.0f) / (float) sr;
    // The swing cycle runs at half the clock rate, so the speed-up and slow-down fall on alternate
    // ticks. At a swing of 10 the depth of 0.6 lets the speed swing between 0.4 and 1.6.
    const auto swingStep = 0.5f * phaseStep;
    const auto swingDepth = 0.06f * dsp::clampOrLow<float> (swing->load (std::memory_order_relaxed), 0.0f, 10.0f);
    // Measured ratchet periods are held between 10 ms and 10 s in samples.
    const auto minPeriod = (int) juce::jlimit (1.0, 1.0e7, 0.01 * sr);
    const auto maxPeriod = (int) juce::jlimit (1.0, 1.0e8, 10.0 * sr);
    // The trigger counter only matters up to the longest period (clamp) and
    // just past twice it (disarming), so it stops there rather than overflow.
    const auto counterCap = 2 * maxPeriod + 2;
    constexpr float twoPi = 6.28318530717958647692f;

    const float* clock = inputs[clkIn].buffer.data();
    const float* ratchetInput = inputs[ratIn].buffer.data();
    float* out[5] = { outputs[tick].buffer.data(), outputs[divA].buffer.data(), outputs[divB].buffer.data(),
                      outputs[ratchet].buffer.data(), outputs[tock].buffer.data() };

    for (int i = 0; i < n; ++i)
    {
        // Clock: external rising edges, plus the internal phase while running.
        const auto clockHigh = clock[i] > kThreshold;
        // Only a rising edge counts, so a clock held high ticks once.
        auto ticked = clockHigh && ! previousClock;
        previousClock = clockHigh;

        if (running)
        {
            swingPhase += swingStep;
            if (swingPhase >= 1.0f)
                swingPhase -= 1.0f;

            // Without swing the speed factor is exactly 1, so the sine is skipped.
            const auto speed = swingDepth != 0.0f ? 1.0f + swingDepth * std::sin (twoPi * swingPhase) : 1.0f;
            clockPhase += speed * phaseStep;

            if (clockPhase >= 1.0f)
            {
                // Subtracting 1 rather than resetting to 0 carries the overshoot into the next
                // period, which keeps the average rate exact.
                clockPhase -= 1.0f;
                ticked = true;
            }
        }

        if (ticked)
        {
            countdowns[tick] = pulseLength;

            if (nextRandom() < threshold)
                countdowns[tock] = pulseLength;

            // ">=" so a division lowered mid-count fires on the next tick.
            if (++counterA >= divisionA)
            {
                countdowns[divA] = pulseLength;
                counterA = 0;
            }

            if (++counterB >= divisionB)
            {
                counterB = 0;
                countdowns[divB] = pulseLength;
            }
        }

        // Ratchet: bursts follow the ratchet input while it keeps pulsing,
        // else the clock.
        if (triggerCounter < counterCap)
            ++triggerCounter;

        const auto ratchetHigh = ratchetInput[i] > kThreshold;
        const auto ratchetEdge = ratchetHigh && ! previousRatchetInput;
        previousRatchetInput = ratchetHigh;

        if (ratchetEdge)
            ratchetArmed = true;

        // The counter has already been incremented for this sample, hence the - 1. With a measured
        // period of 1000, the ratchet input is abandoned once 2000 samples pass without an edge,
        // and clock ticks drive bursts again.
        if (ratchetArmed && triggerCounter - 1 >= 2 * measuredPeriod)
            ratchetArmed = false;

        // A new trigger restarts the burst and drops any pulses still pending from the previous
        // one.
        if (ratchetEdge || (ticked && ! ratchetArmed))
        {
            measuredPeriod = juce::jlimit (minPeriod, maxPeriod, triggerCounter);
            triggerCounter = 0;
            advanceRule (ruleIndex, limitCount);
            // A period of 1200 samples and a count of 3 give a spacing of 400, so pulses land at
            // 0, 400 and 800.
            ratchetSpacing = ratchetCount < 2 ? measuredPeriod : measuredPeriod / ratchetCount;
            ratchetRemaining = ratchetCount;
            burstCountdown = 0;

            // The first pulse of the burst fires on the trigger sample itself.
            if (ratchetCount >= 1)
            {
                countdowns[ratchet] = pulseLength;
                ratchetRemaining = ratchetCount - 1;
                burstCountdown = ratchetCount == 1 ? -1 : ratchetSpacing;
            }
        }
        else if (burstCountdown >= 0 && ratchetRemaining > 0)
        {
            // The countdown holds the samples to the next pulse, so the pulse
            // fires on the sample where it runs out.
            if (burstCountdown > 0)
                --burstCountdown;

            // Continuing that example: the countdown set to 400 reaches 0 on the 400th sample
            // after the trigger, fires, and is reloaded if pulses remain.
            if (burstCountdown == 0)
            {
                countdowns[ratchet] = pulseLength;
                --ratchetRemaining;
                burstCountdown = ratchetRemaining > 0 ? ratchetSpacing : -1;
            }
        }

        for (int k = 0; k < 5; ++k)
        {
            auto& countdown = countdowns[k];
            // The output is high while the countdown is at least 1, so each pulse lasts exactly
            // pulseLength samples; a length of 0 gives no pulse at all.
            out[k][i] = countdown >= 1 ? kHigh : 0.0f;

            if (countdown > 0)
                --countdown;
        }
    }

    // The indicators show the last sample of the block for tick, divA, divB and ratchet; tock has
    // no indicator.
    for (int k = 0; k < 4; ++k)
        indicators[k].store (out[k][n - 1] > 0.0f ? 1.0f : 0.0f);
}

} // namespace taviro
