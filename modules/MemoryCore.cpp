/*
 * Implements the loop recorder. `process` runs on the audio thread: it derives the loop length and
 * quantise grid from tempo, bars and quant, records gate changes into the take with `append`, and
 * plays the take back through the `entryAt` cursor. `encode`, `decode`, `clearRecording` and
 * `getNumEvents` take the same spin lock from another thread. `decode` and `clearRecording` build
 * a whole new take outside the lock and only swap it in under the lock. `prepare` resets the
 * playback state but keeps the take.
 */
#include "modules/MemoryCore.h"

#include "engine/NumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

namespace taviro
{

namespace
{
// Indexed by the Length and Quantize selector values, 0 to 4; a grid of 0 beats stands for "Off".
constexpr int kBarCounts[] = { 1, 2, 4, 8, 16 };
constexpr double kGridBeats[] = { 0.0, 1.0, 0.5, 0.25, 0.125 };

/** A sample count from a length in samples: truncated, at least 1 and no
    more than an int can hold. */
inline int sampleCount (double samples) noexcept
{
    // Written as a negated comparison so that NaN also gives 1.
    if (! (samples >= 1.0))
        return 1;

    // For example, 1.7 gives 1, 6000.9 gives 6000 and 3e9 gives INT_MAX.
    return samples >= (double) INT_MAX ? INT_MAX : (int) samples;
}

/** The recorded and passed-through pitch: a non-finite input (only possible
    from an overflowing sum of cables) is taken as 0 V. */
inline float finitePitch (float v) noexcept
{
    return std::isfinite (v) ? v : 0.0f;
}
} // namespace

//==============================================================================
void MemoryCore::TickEntry::apply (const LoopEvent& event) noexcept
{
    // A gate-off changes neither the pitch nor hasGateOn. For example, "on at 2 V, then off" at
    // one tick leaves pitch 2, hasGateOn true and gateAfter false.
    if (event.gate)
    {
        hasGateOn = true;
        pitch = event.pitch;
    }

    gateAfter = event.gate;
}

MemoryCore::Take::Take (size_t capacity)
{
    // Even a small decoded take gets room for the recording limit, so later recording into it
    // never reallocates.
    capacity = std::max (capacity, (size_t) kMaxRecordedEvents);
    events.reserve (capacity);
    ticks.reserve (capacity);
}

void MemoryCore::Take::buildIndex()
{
    // Sorting (tick, list index) pairs keeps each tick's events in list order.
    std::vector<std::pair<std::int32_t, std::uint32_t>> order;
    order.reserve (events.size());

    for (size_t i = 0; i < events.size(); ++i)
        order.emplace_back (events[i].tick, (std::uint32_t) i);

    // Pairs compare by tick first and then by list index; indices are unique, so equal ticks keep
    // list order.
    std::sort (order.begin(), order.end());

    ticks.clear();
    gateOns = 0;

    for (const auto& [tick, index] : order)
    {
        // Sorted input means each new tick starts a new entry at the back.
        if (ticks.empty() || ticks.back().tick != tick)
            ticks.push_back ({ tick });

        const auto& event = events[index];
        ticks.back().apply (event);
        gateOns += event.gate ? 1 : 0;
    }

    // Entries were rebuilt, so the cursor index no longer means anything.
    cursorValid = false;
}

void MemoryCore::Take::append (const LoopEvent& event) noexcept
{
    jassert (events.size() < events.capacity() && ticks.size() < ticks.capacity());
    events.push_back (event);
    gateOns += event.gate ? 1 : 0;

    // Finds the first entry whose tick is at least the event's tick.
    const auto it = std::lower_bound (ticks.begin(), ticks.end(), event.tick,
                                      [] (const TickEntry& e, std::int32_t t) { return e.tick < t; });

    // The new event is last in the list, so applying it after the earlier ones keeps list order.
    // No entry moves, so the cursor stays valid.
    if (it != ticks.end() && it->tick == event.tick)
    {
        it->apply (event);
        return;
    }

    // Within the reserved capacity, so this only moves the later entries.
    ticks.insert (it, TickEntry { event.tick })->apply (event);
    cursorValid = false;
}

const MemoryCore::TickEntry* MemoryCore::Take::entryAt (int pos) noexcept
{
    // Seeks by binary search on the first call, after an insert, or on a jump. The wrap from
    // loopLength − 1 to 0 counts as a jump.
    if (! cursorValid || (pos != cursorPosition && pos != cursorPosition + 1))
    {
        cursor = (size_t) (std::lower_bound (ticks.begin(), ticks.end(), pos,
                                             [] (const TickEntry& e, int t) { return e.tick < t; })
                           - ticks.begin());
    }
    else if (pos == cursorPosition + 1 && cursor < ticks.size() && ticks[cursor].tick < pos)
    {
        // Ticks are distinct, so one step keeps the cursor on the first
        // entry at or after the position.
        ++cursor;
    }

    cursorValid = true;
    cursorPosition = pos;
    return cursor < ticks.size() && ticks[cursor].tick == pos ? &ticks[cursor] : nullptr;
}

void MemoryCore::Take::clear() noexcept
{
    events.clear();
    ticks.clear();
    gateOns = 0;
    cursorValid = false;
}

//==============================================================================
PortLayout MemoryCore::portLayout()
{
    // The order must match the Inputs and Outputs enums, which index these ports.
    return PortLayout()
        .input ("pitchIn", Port::control)
        .input ("gateIn", Port::pulse)
        .input ("clkIn", Port::pulse)
        .output ("pitch", Port::control)
        .output ("gate", Port::pulse)
        .output ("bar", Port::pulse);
}

MemoryCore::MemoryCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    // The ids must match those created in addParameters.
    bars = rawParameter (parameters, key + ".bars");
    tempo = rawParameter (parameters, key + ".tempo");
    rec = rawParameter (parameters, key + ".rec");
    play = rawParameter (parameters, key + ".play");
    overdub = rawParameter (parameters, key + ".overdub");
    quant = rawParameter (parameters, key + ".quant");
}

void MemoryCore::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Memory Core " + letter + " ");
    // The selector index is what process uses to look up kBarCounts and kGridBeats; default 2 is 4
    // bars.
    rows.selector (".bars", "Length", { "1 bar", "2 bars", "4 bars", "8 bars", "16 bars" }, 2);
    rows.continuous (".tempo", "Tempo", linearRange (20.0f, 300.0f), 120.0f);
    rows.toggle (".rec", "Record", false);
    rows.toggle (".play", "Play", false);
    rows.toggle (".overdub", "Overdub", false);
    rows.selector (".quant", "Quantize", { "Off", "1/4", "1/8", "1/16", "1/32" }, 0);
}

void MemoryCore::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    position = 0;
    gateCountdown = 0;
    barCountdown = 0;
    previousGate = false;
    previousClock = false;
    previousRecord = false;
    playingGate = false;
    heldPitch = 0.0f;
    // Five milliseconds, e.g. 240 samples at 48 kHz. Below 200 Hz this is 0 and the pulses never
    // sound.
    pulseLength = (int) (0.005 * newSampleRate);
    publishedPosition.store (0.0f);
    // The take is kept.
}

void MemoryCore::process (int numSamples)
{
    const auto n = samplesAvailable (numSamples);

    // Per-block constants.
    const auto host = hostTempo.load (std::memory_order_relaxed);
    // A host tempo above 1 BPM overrides the Tempo knob; either is then held to 20 to 300 BPM.
    auto bpm = host > 1.0 ? host : (double) tempo->load();
    bpm = bpm >= 20.0 ? (bpm <= 300.0 ? bpm : 300.0) : 20.0;

    const auto barCount = kBarCounts[juce::jlimit (0, 4, (int) bars->load())];
    const auto gridBeats = kGridBeats[juce::jlimit (0, 4, (int) quant->load())];
    // Example: 48 kHz, 4 bars at 120 BPM gives 48000 × 16 × 0.5 = 384000 samples; a 1/16 grid
    // (0.25 beat) gives 6000.
    const auto loopLength = sampleCount (sampleRate * barCount * 4.0 * 60.0 / bpm);
    const auto grid = gridBeats > 0.0 ? sampleCount (sampleRate * gridBeats * 60.0 / bpm) : 0;

    const auto recordOn = rec->load() > 0.5f;
    const auto playOn = play->load() > 0.5f;
    recording.store (recordOn);

    const float* pitchInput = inputs[pitchIn].buffer.data();
    const float* gateInput = inputs[gateIn].buffer.data();
    const float* clockInput = inputs[clkIn].buffer.data();
    float* pitchOutput = outputs[pitchOut].buffer.data();
    float* gateOutput = outputs[gateOut].buffer.data();
    float* barOutput = outputs[barOut].buffer.data();

    // The take is touched only while recording or playing; the lock is then
    // held for the block, so the message thread sees whole blocks' changes.
    const auto usesTake = recordOn || playOn;

    if (usesTake)
        lock.enter();

    // Only a rising edge of Record without Overdub starts a fresh take; with Overdub on, new
    // events join the old ones.
    if (recordOn && ! previousRecord && overdub->load() <= 0.5f)
    {
        take.clear();
        noteCount.store (0);
    }

    previousRecord = recordOn;

    auto pos = position;

    for (int i = 0; i < n; ++i)
    {
        const auto clock = clockInput[i] > 2.5f;

        // A clock edge rewinds the loop even while neither recording nor playing.
        if (clock && ! previousClock)
            pos = 0;

        previousClock = clock;

        // Restarts the bar pulse at every sample spent at position 0. While the position is frozen
        // there, the output stays high.
        if (pos == 0)
            barCountdown = pulseLength;

        const auto gateHigh = gateInput[i] > 2.5f;

        // Only gate changes are stored, and only below the limit, which keeps append's capacity
        // precondition.
        if (recordOn && gateHigh != previousGate && take.events.size() < (size_t) kMaxRecordedEvents)
        {
            auto tick = pos;

            if (grid > 0)
                tick = (int) ((((std::int64_t) pos + grid / 2) / grid) * grid % loopLength);

            take.append ({ tick, finitePitch (pitchInput[i]), gateHigh });
        }

        previousGate = gateHigh;

        if (playOn)
        {
            // The position normally advances by one per call, so the cursor steps instead of
            // searching.
            if (const auto* entry = take.entryAt (pos))
            {
                // Any gate-on at this tick restarts the pulse, so an on and off recorded at one
                // tick still sounds for pulseLength.
                if (entry->hasGateOn)
                {
                    heldPitch = entry->pitch;
                    gateCountdown = pulseLength;
                }

                playingGate = entry->gateAfter;
            }
        }

        // While recording with the gate held high, the live input is passed straight through.
        if (recordOn && gateHigh)
        {
            pitchOutput[i] = finitePitch (pitchInput[i]);
            gateOutput[i] = 10.0f;
        }
        else
        {
            pitchOutput[i] = heldPitch;
            gateOutput[i] = (playOn && playingGate) || gateCountdown >= 1 ? 10.0f : 0.0f;
        }

        barOutput[i] = barCountdown >= 1 ? 10.0f : 0.0f;

        if (gateCountdown > 0)
            --gateCountdown;

        if (barCountdown > 0)
            --barCountdown;

        // The position advances only while the take is in use; otherwise it stays where it is.
        if (usesTake)
            pos = (pos + 1) % loopLength;
    }

    position = pos;

    // Read while the lock is still held, so the count matches the block's events.
    if (recordOn)
        noteCount.store (take.gateOns);

    if (usesTake)
        lock.exit();

    publishedPosition.store (juce::jlimit (0.0f, 1.0f, (float) position / (float) loopLength));
}

//==============================================================================
juce::String MemoryCore::encode() const
{
    // Copy under the lock into storage reserved outside it, then format.
    std::vector<LoopEvent> copy;

    // Memory is reserved outside the lock. If the take grew before the lock was taken again, the
    // loop reserves more and retries.
    for (;;)
    {
        size_t needed = 0;

        {
            const juce::SpinLock::ScopedLockType guard (lock);
            needed = take.events.size();

            if (copy.capacity() >= needed)
            {
                copy.assign (take.events.begin(), take.events.end());
                break;
            }
        }

        copy.reserve (needed);
    }

    juce::MemoryOutputStream text;

    for (const auto& event : copy)
    {
        // Pitch is written with four decimals, so a decode does not restore it exactly.
        text << juce::String (event.tick) << ":" << juce::String (event.pitch, 4) << ":"
             << (event.gate ? "1" : "0") << ",";
    }

    return text.toString();
}

void MemoryCore::decode (const juce::String& text)
{
    std::vector<LoopEvent> parsed;
    const char* p = text.toRawUTF8();

    // ',' and ':' are single bytes that never occur inside a multi-byte
    // UTF-8 character, so the text can be split byte by byte.
    while (*p != 0 && parsed.size() < (size_t) kMaxDecodedEvents)
    {
        const char* start = p;

        // A piece ends at a comma or at the end of the text, so a final piece without a comma is
        // still read.
        while (*p != 0 && *p != ',')
            ++p;

        const char* end = p;

        if (*p == ',')
            ++p;

        const char* colons[2] = {};
        int numColons = 0;

        // Stops counting at a third colon: such a piece, like one with fewer than two colons (e.g.
        // "5:1.0"), is skipped.
        for (const char* c = start; c < end; ++c)
        {
            if (*c != ':')
                continue;

            if (numColons < 2)
                colons[numColons] = c;

            if (++numColons > 2)
                break;
        }

        if (numColons != 2)
            continue;

        // Each field is read like juce::String's number readers read text:
        // leading digits count and the reading stops at the next separator.
        // The whole numbers are read from a copy of their field alone: the
        // C reader may measure all the text that follows, which for a long
        // take would make decoding quadratic.
        auto readWhole = [] (const char* from, const char* to)
        {
            const std::string field (from, to);
            return juce::CharPointer_UTF8 (field.c_str()).getIntValue32();
        };

        LoopEvent event;
        event.tick = readWhole (start, colons[0]);
        const auto pitch = readLeadingDouble (colons[0] + 1, colons[1]);
        // An infinite or NaN pitch becomes 0 V; anything else is clamped to ±kMaxDecodedPitch.
        event.pitch = std::isfinite (pitch) ? (float) juce::jlimit (-(double) kMaxDecodedPitch, (double) kMaxDecodedPitch, pitch)
                                            : 0.0f;
        // Any nonzero gate field counts as gate-on, e.g. "0:0:2".
        event.gate = readWhole (colons[1] + 1, end) != 0;
        parsed.push_back (event);
    }

    // The new take is filled and indexed before the lock, leaving only a swap inside it.
    // buildIndex also clears the cursor.
    Take fresh (parsed.size());
    fresh.events.insert (fresh.events.end(), parsed.begin(), parsed.end());
    fresh.buildIndex();

    {
        const juce::SpinLock::ScopedLockType guard (lock);
        std::swap (take, fresh);
        noteCount.store (take.gateOns);
    }
    // The previous take is freed here, outside the lock.
}

void MemoryCore::clearRecording()
{
    // The default Take reserves its storage here, outside the lock.
    Take empty;

    {
        const juce::SpinLock::ScopedLockType guard (lock);
        std::swap (take, empty);
        noteCount.store (0);
    }
}

int MemoryCore::getNumEvents() const
{
    const juce::SpinLock::ScopedLockType guard (lock);
    return (int) take.events.size();
}

} // namespace taviro
