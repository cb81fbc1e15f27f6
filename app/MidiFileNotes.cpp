#include "app/MidiFileNotes.h"

#include "engine/RegularFile.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

namespace
{
struct TempoChange
{
    double tick;
    double secondsPerQuarter;
};

struct TickedNote
{
    double tick;
    const juce::MidiMessage* message;
};
} // namespace

std::optional<juce::String> MidiFileNotes::read (const juce::File& file, double sampleRate, juce::int64 lengthInSamples,
                                                 std::vector<TimedNote>& notes)
{
    juce::MemoryBlock data;

    if (! readRegularFile (file, maxFileBytes, data))
        return "cannot read MIDI file " + file.getFullPathName() + " (missing, not a regular file or over 16 MB)";

    if (! parse (data.getData(), data.getSize(), sampleRate, lengthInSamples, notes))
        return "cannot read MIDI file " + file.getFullPathName();

    return std::nullopt;
}

bool MidiFileNotes::parse (const void* data, size_t numBytes, double sampleRate, juce::int64 lengthInSamples,
                           std::vector<TimedNote>& notes)
{
    notes.clear();

    if (data == nullptr || numBytes == 0 || (juce::int64) numBytes > maxFileBytes || ! (sampleRate > 0.0))
        return false;

    juce::MemoryInputStream stream (data, numBytes, false);
    juce::MidiFile file;

    // Without matching note-offs: pairing them scans ahead of every note-on.
    if (! file.readFrom (stream, false))
        return false;

    // Timestamps are in ticks. The time division is either ticks per quarter
    // note, with tempo changes, or SMPTE frames per second and ticks per frame.
    const auto division = (int) file.getTimeFormat();
    double fixedSecondsPerTick = 0.0;

    if (division < 0)
    {
        const auto framesPerSecond = -(division >> 8);
        const auto ticksPerFrame = division & 0xff;

        if (framesPerSecond <= 0 || ticksPerFrame <= 0)
            return false;

        fixedSecondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
    }
    else if ((division & 0x7fff) == 0)
    {
        return false;
    }

    std::vector<TempoChange> tempo;
    std::vector<TickedNote> ticked;

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;

            if (! std::isfinite (m.getTimeStamp()) || m.getTimeStamp() < 0.0)
                continue;

            if (m.isNoteOnOrOff())
                ticked.push_back ({ m.getTimeStamp(), &m });
            else if (division > 0 && m.isTempoMetaEvent())
                tempo.push_back ({ m.getTimeStamp(), m.getTempoSecondsPerQuarterNote() });
        }
    }

    auto byTick = [] (const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort (tempo.begin(), tempo.end(), byTick);
    std::stable_sort (ticked.begin(), ticked.end(), byTick);

    // One walk through notes and tempo changes together. A tempo change at
    // the very tick of a note does not move it.
    const auto ticksPerQuarter = (double) (division & 0x7fff);
    auto secondsPerTick = division > 0 ? 0.5 / ticksPerQuarter : fixedSecondsPerTick;  // 120 BPM until told otherwise
    double anchorTick = 0.0, anchorSeconds = 0.0;
    size_t nextTempo = 0;
    const auto lastSample = (double) lengthInSamples;

    notes.reserve (ticked.size());

    for (const auto& note : ticked)
    {
        while (nextTempo < tempo.size() && tempo[nextTempo].tick < note.tick)
        {
            anchorSeconds += (tempo[nextTempo].tick - anchorTick) * secondsPerTick;
            anchorTick = tempo[nextTempo].tick;
            secondsPerTick = tempo[nextTempo].secondsPerQuarter / ticksPerQuarter;
            ++nextTempo;
        }

        const auto sample = std::floor ((anchorSeconds + (note.tick - anchorTick) * secondsPerTick) * sampleRate + 0.5);

        // Compared as a real number: a note far in the future would overflow
        // any integer position.
        if (! (sample >= 0.0 && sample < lastSample))
            continue;

        notes.push_back ({ (juce::int64) sample, *note.message });
    }

    return true;
}

void MidiFileNotes::appendInOrder (juce::MidiBuffer& buffer, const juce::MidiMessage& message, int samplePosition)
{
    // The buffer's layout per event: the sample position (32-bit) and the
    // size (16-bit), both in the machine's byte order, then the bytes;
    // events in time order. A test holds this against addEvent, so a change
    // of layout is caught.
    const auto size = message.getRawDataSize();

    if (size <= 0 || size > 0xffff)
        return;

    const auto position = (juce::int32) samplePosition;
    const auto length = (juce::uint16) size;
    auto& data = buffer.data;
    data.addArray (reinterpret_cast<const juce::uint8*> (&position), (int) sizeof (position));
    data.addArray (reinterpret_cast<const juce::uint8*> (&length), (int) sizeof (length));
    data.addArray (message.getRawData(), size);
}

} // namespace taviro
