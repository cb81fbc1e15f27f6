#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

namespace taviro
{

/** A note event of a MIDI file at a sample position. */
struct TimedNote
{
    juce::int64 sample;
    juce::MidiMessage message;
};

/** The note-on and note-off events of a Standard MIDI File, at sample
    positions, for the offline renderer.

    Built for any file a user may hand over: ticks are turned into time in
    one pass over the events and the tempo changes, both sorted once (a scan
    of the tempo map per event would take quadratic time), and events at or
    beyond the end of the render are dropped whatever their time, so no
    position can overflow. */
class MidiFileNotes
{
public:
    /** Larger files are refused: several million events, far beyond music. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** Reads a regular file; nothing on success, else the error line. */
    static std::optional<juce::String> read (const juce::File& file, double sampleRate, juce::int64 lengthInSamples,
                                             std::vector<TimedNote>& notes);

    /** The same for file contents in memory: false when they are not a MIDI
        file. The notes come sorted by sample position, ties in file order
        (track by track). */
    static bool parse (const void* data, size_t numBytes, double sampleRate, juce::int64 lengthInSamples,
                       std::vector<TimedNote>& notes);

    /** Adds an event at the end of a buffer whose events all lie at or
        before samplePosition, in constant time: juce::MidiBuffer::addEvent
        searches from the start for every event it adds. */
    static void appendInOrder (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int samplePosition);
};

} // namespace taviro
