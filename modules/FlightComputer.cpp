/*
 * Runs the patch sequencer on the audio thread: each block reads its parameters once, then counts
 * rising edges on the advance input and wraps of its own clock phase, and on each advance picks
 * the next slot by the chosen order. moveTo is the one path that changes slot, from process and
 * from selectSlot or selectProgram alike; it publishes the slot, counts the change and arms the
 * pulse that process writes to "chg". prepare has to run first, since it sets the pulse length
 * from the sample rate and restarts the walk from slot 0 with the fixed seed.
 */
#include "modules/FlightComputer.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

namespace
{
// The advance input counts as high above 2.5 V; only a low-to-high crossing advances.
constexpr float kThreshold = 2.5f;
} // namespace

PortLayout FlightComputer::portLayout()
{
    return PortLayout()
        .input ("advIn", Port::pulse)
        .output ("chg", Port::pulse);
}

FlightComputer::FlightComputer (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    rate = rawParameter (parameters, key + ".rate");
    run = rawParameter (parameters, key + ".run");
    order = rawParameter (parameters, key + ".order");
    slots = rawParameter (parameters, key + ".slots");
    morph = rawParameter (parameters, key + ".morph");
}

void FlightComputer::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Flight Computer " + letter + " ");
    rows.continuous (".rate", "Rate", centredRange (0.01f, 4.0f, 0.25f), 0.25f);
    rows.toggle (".run", "Run", false);
    rows.selector (".order", "Order", { "FORWARD", "PING-PONG", "RANDOM" }, 0);
    rows.stepped (".slots", "Slots", 2, 8, 8);
    rows.continuous (".morph", "Morph Time", centredRange (0.0f, 60.0f, 4.0f), 4.0f);
}

void FlightComputer::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    clockPhase = 0.0;
    previousAdvance = false;
    currentSlot = 0;
    direction = 1;
    randomState = kSeed;
    pulseCountdown = 0;
    // Four milliseconds of samples, 176 at 44100 Hz; the limit keeps a negative or huge rate out
    // of the int cast.
    pulseLength = (int) juce::jlimit (0.0, 1.0e8, 0.004 * sampleRate);
    indicator.store (0.0f);
    // The published slot always names the current one; the counter is left
    // alone, so a restart does not look like a change of slot to the morpher.
    publishedSlot.store (currentSlot);
}

int FlightComputer::slotCountFor (float slotsValue) noexcept
{
    // Written as a negated comparison so that NaN also lands on the two-slot minimum; values at or
    // above 8 skip rounding, and 4.5 rounds to 5 slots.
    if (! (slotsValue >= 2.0f))
        return 2;

    return slotsValue < (float) kMaxSlots ? juce::jlimit (2, kMaxSlots, (int) std::lround (slotsValue)) : kMaxSlots;
}

int FlightComputer::slotForProgram (int programNumber, int slotCount) noexcept
{
    // Program 10 with 8 slots selects slot 7; program 3 selects slot 3.
    return programNumber < 0 ? 0 : juce::jmin (programNumber, slotCount - 1);
}

void FlightComputer::moveTo (int slot) noexcept
{
    currentSlot = slot;
    publishedSlot.store (slot);
    // A move to the slot that is already current still counts and still pulses, so the morpher
    // sees every move, including repeats from selectSlot or the random order.
    changeCounter.fetch_add (1);
    pulseCountdown = pulseLength;
}

void FlightComputer::selectSlot (int slot) noexcept
{
    const auto slotCount = slotCountFor (slots->load (std::memory_order_relaxed));
    moveTo (juce::jlimit (0, slotCount - 1, slot));
}

void FlightComputer::selectProgram (int programNumber) noexcept
{
    selectSlot (slotForProgram (programNumber, slotCountFor (slots->load (std::memory_order_relaxed))));
}

int FlightComputer::nextSlot (int slotCount, int orderIndex) noexcept
{
    switch (orderIndex)
    {
        case pingPong:
        {
            // The walk turns at both ends; with 4 slots from 0 it goes 1, 2, 3, 2, 1, 0, 1, and a
            // current slot beyond a lowered count is pulled back to the last slot.
            const auto next = currentSlot + direction;

            if (next >= slotCount - 1)
            {
                direction = -1;
                return slotCount - 1;
            }

            if (next <= 0)
            {
                direction = 1;
                return 0;
            }

            return next;
        }

        case random:
        {
            // A separate xorshift64 state, copied to a local and stored back after the draws;
            // prepare reseeds it, so the random order repeats the same walk after each prepare.
            auto x = randomState;
            int candidate = 0;

            // Up to eight draws to leave the current slot; the eighth stands.
            for (int draw = 0; draw < 8; ++draw)
            {
                x ^= x << 13;
                x ^= x >> 7;
                x ^= x << 17;
                candidate = (int) (x % (std::uint64_t) slotCount);

                if (candidate != currentSlot)
                    break;
            }

            randomState = x;
            return candidate;
        }

        case forward:
        default:
            // With 8 slots, slot 7 wraps to 0; a slot beyond a lowered count also wraps, e.g. 7
            // with 4 slots goes to 0.
            return (currentSlot + 1) % slotCount;
    }
}

void FlightComputer::process (int numSamples)
{
    const auto n = samplesAvailable (numSamples);

    // With nothing to render, no state moves, but the indicator still reports a pulse left over
    // from an earlier block.
    if (n < 1)
    {
        indicator.store (pulseCountdown > 0 ? 1.0f : 0.0f);
        return;
    }

    const auto slotCount = slotCountFor (slots->load (std::memory_order_relaxed));
    const auto orderValue = order->load (std::memory_order_relaxed);
    // Below 1 (and NaN) is forward, 1 up to 2 is ping-pong, 2 and above is random.
    const auto orderIndex = orderValue >= 1.0f ? (orderValue >= 2.0f ? (int) random : (int) pingPong) : (int) forward;
    const auto running = run->load (std::memory_order_relaxed) > 0.5f;
    const auto sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    // Rates below 0.001 Hz (and a NaN) count as 0.001 Hz; the upper limit
    // only keeps a corrupted setting from stepping more than a cycle a sample.
    const auto rateValue = rate->load (std::memory_order_relaxed);
    // At 0.25 Hz and 48000 Hz the step is about 5.2e-6, one advance every 192000 samples, i.e. 4
    // s.
    const auto phaseStep = (rateValue >= 0.001f ? std::min (rateValue, 4.0f) : 0.001) / sr;

    const float* advance = inputs[advIn].buffer.data();
    float* out = outputs[chg].buffer.data();

    for (int i = 0; i < n; ++i)
    {
        const auto high = advance[i] > kThreshold;
        // An edge and a clock wrap on the same sample make a single advance, not two.
        auto advances = high && ! previousAdvance;
        previousAdvance = high;

        if (running)
        {
            clockPhase += phaseStep;

            if (clockPhase >= 1.0)
            {
                // Subtracting 1 keeps the remainder, so the clock period does not drift by a
                // sample per cycle.
                clockPhase -= 1.0;
                advances = true;
            }
        }

        if (advances)
            moveTo (nextSlot (slotCount, orderIndex));

        // The pulse is written after any move, so "chg" goes high on the advancing sample; a move
        // from selectSlot shows from the first sample of the next block.
        out[i] = pulseCountdown > 0 ? 10.0f : 0.0f;

        if (pulseCountdown > 0)
            --pulseCountdown;
    }

    indicator.store (pulseCountdown > 0 ? 1.0f : 0.0f);
}

} // namespace taviro
