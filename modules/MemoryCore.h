#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace taviro
{

/** "MEMORY CORE": loop recorder.

    Records a played line (a pitch voltage and its gate) as a list of gate
    events inside a loop of 1 to 16 bars and plays it back. Gate changes can
    be quantised to a grid, a rising edge on "clkIn" restarts the loop and
    "bar" pulses at every loop start. The take is kept with the patch as text
    (`encode` / `decode`).

    The event list is shared with the message thread and guarded by the
    module's own spin lock. Beside the list in recording order the take keeps
    an index: one entry per distinct tick, sorted by tick, holding what that
    tick's events do when applied in list order. Playback walks the index
    with a cursor that follows the position, so a take of any size costs the
    same per sample. */
class MemoryCore : public Module
{
public:
    MemoryCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    /** The take as text: "tick:pitch:gate," per event, in list order. */
    juce::String encode() const;

    /** Replaces the take with the events parsed from `text`. Pieces that do
        not have exactly three fields are skipped and non-numeric fields read
        as 0. A pitch that is not a finite number reads as 0 V, and pitches
        are limited to ±1e6 V. At most kMaxDecodedEvents events are kept. */
    void decode (const juce::String& text);

    /** Empties the take and sets the note count to 0. */
    void clearRecording();

    /** Number of events in the take. */
    int getNumEvents() const;

    enum Inputs { pitchIn, gateIn, clkIn };
    enum Outputs { pitchOut, gateOut, barOut };

    /** Gate changes beyond this many events are not recorded (a decoded take
        may hold more). */
    static constexpr int kMaxRecordedEvents = 4096;

    /** Largest pitch magnitude a decoded take may carry, in volts. */
    static constexpr float kMaxDecodedPitch = 1.0e6f;

    /** Events a decoded take keeps at most; later ones are dropped. Sixteen
        times what a recording holds, and small enough that twelve full takes,
        written back at up to 28 characters an event, still make a patch file
        the reader accepts: a text of short events ("0:0:1,") grows almost
        twofold when written again. */
    static constexpr int kMaxDecodedEvents = 65536;

    /** The host's tempo in BPM, 0 when the host gives none; stored by the
        processor before the graph runs each block. */
    std::atomic<double> hostTempo { 0.0 };

    /** Position / loop length after the last block, 0 to 1. */
    std::atomic<float> publishedPosition { 0.0f };

    /** Number of gate-on events in the take. */
    std::atomic<int> noteCount { 0 };

    /** Record is on. */
    std::atomic<bool> recording { false };

    struct LoopEvent
    {
        std::int32_t tick = 0;   // sample position inside the loop
        float pitch = 0.0f;      // volts
        bool gate = false;       // true: gate-on, false: gate-off
    };

private:
    /** The combined effect of all events at one tick, applied in list order:
        the last gate-on sets the pitch, any gate-on restarts the gate
        countdown and the last event decides whether the gate sounds on. */
    struct TickEntry
    {
        std::int32_t tick = 0;
        float pitch = 0.0f;
        bool hasGateOn = false;
        bool gateAfter = false;

        void apply (const LoopEvent& event) noexcept;
    };

    /** The event list and its tick index. Storage for the recording limit is
        reserved up front, so recording on the audio thread never allocates. */
    struct Take
    {
        std::vector<LoopEvent> events;
        std::vector<TickEntry> ticks;   // distinct ticks, ascending
        int gateOns = 0;

        // Playback cursor: index of the first entry whose tick is at least
        // cursorPosition. Invalidated whenever an entry is inserted.
        size_t cursor = 0;
        int cursorPosition = 0;
        bool cursorValid = false;

        /** An empty take with room for at least `capacity` events. */
        explicit Take (size_t capacity = kMaxRecordedEvents);

        /** Builds the index of a take whose events were filled in directly. */
        void buildIndex();

        /** Adds one event at the end of the list. The caller makes sure the
            list is below the recording limit (and so below its capacity). */
        void append (const LoopEvent& event) noexcept;

        /** The index entry at `position`, or null. */
        const TickEntry* entryAt (int position) noexcept;

        void clear() noexcept;
    };

    Take take;
    mutable juce::SpinLock lock;

    int position = 0;
    int gateCountdown = 0;
    int barCountdown = 0;
    int pulseLength = 0;
    bool previousGate = false;
    bool previousClock = false;
    bool previousRecord = false;
    bool playingGate = false;
    float heldPitch = 0.0f;

    std::atomic<float>* bars = nullptr;
    std::atomic<float>* tempo = nullptr;
    std::atomic<float>* rec = nullptr;
    std::atomic<float>* play = nullptr;
    std::atomic<float>* overdub = nullptr;
    std::atomic<float>* quant = nullptr;
};

} // namespace taviro
