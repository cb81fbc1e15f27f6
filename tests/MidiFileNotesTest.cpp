// The offline renderer's MIDI file reader: the same times as JUCE's own
// conversion, in one pass; notes beyond the render dropped, however far.

#include "app/MidiFileNotes.h"
#include "ChildRun.h"
#include "HostileFiles.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using namespace taviro;

namespace
{
constexpr double kRate = 48000.0;
constexpr juce::int64 kLong = (juce::int64) 1 << 40;  ///< a render longer than any test file

juce::MemoryBlock write (const juce::MidiFile& file)
{
    juce::MemoryBlock data;
    juce::MemoryOutputStream out (data, false);
    file.writeTo (out);
    out.flush();
    return data;
}

std::vector<TimedNote> parse (const juce::MemoryBlock& data, juce::int64 length = kLong)
{
    std::vector<TimedNote> notes;
    EXPECT_TRUE (MidiFileNotes::parse (data.getData(), data.getSize(), kRate, length, notes));
    return notes;
}
} // namespace

TEST (MidiFileNotesTest, TicksBecomeTheSameTimesAsJuceGivesThemAcrossTempoChangesAndTracks)
{
    // Two tracks; tempo changes in the first, one of them at a note's tick.
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (250000), 960.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 2880.0);
    tempo.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 2880.0);

    juce::Random random (3);

    for (int i = 0; i < 200; ++i)
    {
        const auto tick = (double) random.nextInt (8000);
        notes.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8) 100)
                                          : juce::MidiMessage::noteOff (1, 60 + i % 12),
                        tick);
    }

    // Ticks per quarter note with tempo changes, then SMPTE time (25
    // frames of 40 ticks a second), where tempo changes do not count.
    for (const bool smpte : { false, true })
    {
        SCOPED_TRACE (smpte ? "SMPTE" : "ticks per quarter");
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (tempo);
        file.addTrack (notes);
        auto data = write (file);

        // The division's bytes are written directly: setSmpteTimeFormat
        // shifts a negative number.
        if (smpte)
        {
            static_cast<juce::uint8*> (data.getData())[12] = 0xe7;  // -25 frames a second
            static_cast<juce::uint8*> (data.getData())[13] = 40;    // ticks a frame
        }

        // JUCE's own reading and conversion, event by event.
        juce::MidiFile reference;
        juce::MemoryInputStream in (data, false);
        ASSERT_TRUE (reference.readFrom (in, false));
        reference.convertTimestampTicksToSeconds();
        std::vector<juce::int64> expected;

        for (int t = 0; t < reference.getNumTracks(); ++t)
            for (const auto* holder : *reference.getTrack (t))
                if (holder->message.isNoteOnOrOff())
                    expected.push_back ((juce::int64) std::llround (holder->message.getTimeStamp() * kRate));

        std::stable_sort (expected.begin(), expected.end());
        const auto read = parse (data);
        ASSERT_EQ (read.size(), expected.size());

        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ (read[i].sample, expected[i]) << i;
    }
}

TEST (MidiFileNotesTest, NotesAtOrBeyondTheEndAreDroppedHoweverFar)
{
    test::TemporaryFolder temp { "TaviroMidiTest" };

    // The regression file: one note 2.25e14 s away, which overflowed the
    // sample position and played at time 0.
    const auto far = test::hostileFile ("note-far-future.mid.gz", temp.get());
    std::vector<TimedNote> notes;
    EXPECT_FALSE (MidiFileNotes::read (far, kRate, kLong, notes).has_value());
    EXPECT_TRUE (notes.empty());

    // At 120 BPM and 960 ticks a quarter: a note at 1 s (48,000 samples).
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1920.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (sequence);
    const auto data = write (file);

    EXPECT_EQ (parse (data, 48001).size(), 1u);
    EXPECT_EQ (parse (data, 48000).size(), 0u);
    EXPECT_EQ (parse (data, 0).size(), 0u);
}

TEST (MidiFileNotesTest, ManyNotesInOneBlockArriveInOrder)
{
    test::TemporaryFolder temp { "TaviroMidiTest" };
    std::vector<TimedNote> notes;
    ASSERT_FALSE (MidiFileNotes::read (test::hostileFile ("note-ons-100000-at-once.mid.gz", temp.get()), kRate, kLong, notes));
    ASSERT_EQ (notes.size(), 100'000u);

    juce::MidiBuffer buffer;

    for (const auto& note : notes)
        MidiFileNotes::appendInOrder (buffer, note.message, (int) note.sample);

    EXPECT_EQ (buffer.getNumEvents(), 100'000);
    int index = 0;

    for (const auto metadata : buffer)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        ASSERT_EQ (metadata.getMessage().getNoteNumber(), notes[(size_t) index].message.getNoteNumber()) << index;
        ++index;
    }
}

TEST (MidiFileNotesTest, AppendingInOrderBuildsTheBufferAddEventBuilds)
{
    const juce::MidiMessage messages[] = {
        juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), juce::MidiMessage::noteOff (2, 61),
        juce::MidiMessage::programChange (3, 7), juce::MidiMessage::noteOn (16, 127, (juce::uint8) 127),
        juce::MidiMessage::createSysExMessage ("\x01\x02\x03", 3),
    };
    const int positions[] = { 0, 0, 5, 17, 4095 };

    juce::MidiBuffer appended, added;

    for (int i = 0; i < 5; ++i)
    {
        MidiFileNotes::appendInOrder (appended, messages[i], positions[i]);
        added.addEvent (messages[i], positions[i]);
    }

    EXPECT_EQ (appended.data, added.data);
}

TEST (MidiFileNotesTest, OnlyRegularFilesAreReadAndNothingBlocks)
{
    test::TemporaryFolder temp { "TaviroMidiTest" };
    const auto pipe = temp / "notes.mid";
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const auto outcome = test::runInChild ([&]
    {
        std::vector<TimedNote> notes;
        return MidiFileNotes::read (pipe, kRate, kLong, notes).has_value() ? 1 : 0;
    }, 30.0);

    ASSERT_TRUE (outcome.finished) << outcome.describe();
    EXPECT_EQ (outcome.exitCode, 1);

    std::vector<TimedNote> notes;
    EXPECT_TRUE (MidiFileNotes::read (temp.get(), kRate, kLong, notes).has_value());
    EXPECT_TRUE (MidiFileNotes::read (temp / "missing.mid", kRate, kLong, notes).has_value());

    // Not MIDI, a header cut short, a header with a time division of 0.
    const std::string broken[] = { "", "RIFF....WAVE", "MThd", std::string ("MThd\0\0\0\6\0\0\0\0\0\0", 14) };

    for (const auto& bytes : broken)
        EXPECT_FALSE (MidiFileNotes::parse (bytes.data(), bytes.size(), kRate, kLong, notes)) << bytes.size();
}
