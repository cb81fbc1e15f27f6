// The patch reader on hostile patterns and on real patches, and the MIDI
// file reader on many notes in one block: each must take time in proportion
// to its input, and a refused pattern far less than a second.

#include "app/MidiFileNotes.h"
#include "engine/PatchFile.h"
#include "engine/TaviroProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// Wraps JUCE's repeatedString so the patterns below stay short enough to read.
juce::String repeated (const char* piece, int count)
{
    return juce::String::repeatedString (piece, count);
}

/** The patterns that once hung, crashed or crawled. */
juce::String hostilePattern (int which)
{
    // Each unit opens 60 nested tags, then hides their 60 closing tags inside a comment or CDATA
    // section, so every unit leaves 60 tags open; 800 units give a depth of 60 × 800 = 48000,
    // which the trailing 48000 closing tags unwind.
    const auto unit = [] (const char* open, const char* close) { return repeated ("<a>", 60) + open + repeated ("</a>", 60) + close; };
    juce::MemoryOutputStream names;

    switch (which)
    {
        // A processing instruction straight after the root tag, followed by bare text and no
        // closing tag.
        case 0: return "<PARAMS><?x?>b";
        case 1: return "<PARAMS>" + juce::String::repeatedString (unit ("<!--", "-->"), 800) + repeated ("</a>", 48000) + "</PARAMS>";
        case 2: return "<PARAMS>" + juce::String::repeatedString (unit ("<![CDATA[", "]]>"), 800) + repeated ("</a>", 48000) + "</PARAMS>";
        case 3:
            names << "<PARAMS>";
            // 200000 distinct self-closing element names, so the reader meets a new name on every
            // tag.
            for (int i = 0; i < 200000; ++i)
                names << "<n" << i << "/>";
            names << "</PARAMS>";
            return names.toString();
        case 4:
        // One tag carrying only attributes, each with a new name and an empty value; case 6 uses
        // 2700000 of them.
        case 6:  // as many as the size limit allows, all in one tag
            names << "<PARAMS";
            for (int i = 0; i < (which == 4 ? 200000 : 2700000); ++i)
                names << " a" << i << "=\"\"";
            names << "/>";
            return names.toString();
        // A small well-formed patch whose one comment holds 65 tag openers, which must be skipped
        // as comment text.
        case 5: return "<?xml version=\"1.0\"?>\n<PARAMS>\n  <!-- " + repeated ("<b>", 65) + " -->\n  <CABLES/>\n</PARAMS>\n";
        default: return {};
    }
}

// Indexed by the benchmark argument, so the order must match the switch cases 0 to 6 above.
const char* const kPatternNames[] = { "instruction then text", "comment depth 48000", "CDATA depth 48000",
                                      "200000 tag names", "200000 attribute names", "65 tags in a comment",
                                      "2700000 attribute names (31 MB)" };
} // namespace

static void ReadHostilePattern (benchmark::State& state)
{
    const auto text = hostilePattern ((int) state.range (0));
    state.SetLabel (kPatternNames[state.range (0)]);

    for (auto _ : state)
        benchmark::DoNotOptimize (taviro::parsePatchText (text.toRawUTF8(), text.getNumBytesAsUTF8(), "PARAMS"));

    // Throughput counts the pattern's UTF-8 size once per iteration, so refused and accepted
    // inputs compare in bytes per second.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK (ReadHostilePattern)->DenseRange (0, 6)->Unit (benchmark::kMillisecond);

static void ReadFactoryPatch (benchmark::State& state)
{
    TaviroProcessor processor;
    // A real factory patch, turned into text by the processor's own writer, gives the
    // ordinary-input baseline.
    processor.applyPreset (16);
    const auto text = processor.createPatchXml()->toString();

    for (auto _ : state)
        benchmark::DoNotOptimize (taviro::parsePatchText (text.toRawUTF8(), text.getNumBytesAsUTF8(), "PARAMS"));

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}
BENCHMARK (ReadFactoryPatch)->Unit (benchmark::kMillisecond);

/** N note-ons at tick 0: read from the file and put into one block. */
static void MidiNotesInOneBlock (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    juce::MidiMessageSequence track;

    // Every note-on sits at tick 0, and note numbers cycle through 48 values from 36 to 83.
    for (int i = 0; i < count; ++i)
        track.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 48, (juce::uint8) 100), 0.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    juce::MemoryBlock data;
    {
        // The stream sits in its own scope so it is destroyed, finishing its writes into the
        // block, before the data is read.
        juce::MemoryOutputStream out (data, false);
        file.writeTo (out);
    }

    for (auto _ : state)
    {
        std::vector<taviro::TimedNote> notes;
        taviro::MidiFileNotes::parse (data.getData(), data.getSize(), 48000.0, 48000, notes);
        juce::MidiBuffer block;

        for (const auto& note : notes)
            taviro::MidiFileNotes::appendInOrder (block, note.message, (int) note.sample);

        benchmark::DoNotOptimize (block.getNumEvents());
    }

    // Items are notes, so the three arguments can be compared per note.
    state.SetItemsProcessed ((int64_t) state.iterations() * count);
}
BENCHMARK (MidiNotesInOneBlock)->Arg (25000)->Arg (50000)->Arg (100000)->Unit (benchmark::kMillisecond);
