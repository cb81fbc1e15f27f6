// The offline renderer's MIDI file reader on any bytes: notes come sorted
// and inside the render, and a block holds them all.

#include "app/MidiFileNotes.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace taviro;
    constexpr juce::int64 length = 48000 * 60;
    std::vector<TimedNote> notes;

    if (! MidiFileNotes::parse (data, size, 48000.0, length, notes))
        return 0;

    // Into blocks of 256 samples, as the renderer hands them on.
    juce::MidiBuffer block;
    juce::int64 previous = 0, blockStart = 0;
    int inBlock = 0;

    for (const auto& note : notes)
    {
        fuzz::check (note.sample >= previous && note.sample < length);
        previous = note.sample;

        if (note.sample >= blockStart + 256)
        {
            fuzz::check (block.getNumEvents() == inBlock);
            block.clear();
            inBlock = 0;
            blockStart = note.sample - note.sample % 256;
        }

        MidiFileNotes::appendInOrder (block, note.message, (int) (note.sample - blockStart));
        ++inBlock;
    }

    fuzz::check (block.getNumEvents() == inBlock);
    return 0;
}
