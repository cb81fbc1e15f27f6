// Writes the fuzz targets' first inputs: every factory patch as the
// exporter writes it, some generated patches, loop takes and MIDI files.
//
// Usage: taviro-fuzz-seeds FOLDER  (makes FOLDER/patch, FOLDER/loop, FOLDER/midi)

#include "app/ProgramExport.h"
#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: taviro-fuzz-seeds FOLDER" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto patches = root.getChildFile ("patch"), loops = root.getChildFile ("loop"), midi = root.getChildFile ("midi");

    for (const auto& folder : { patches, loops, midi })
        if (! folder.createDirectory())
            return 1;

    std::ostringstream quiet;

    for (int program = 0; program < (int) presets::factory().size(); ++program)
    {
        const auto file = patches.getChildFile ("factory-" + juce::String (program) + ".k700k");

        if (taviro::runProgramExport ({ "--export-program", juce::String (program), file.getFullPathName() }, quiet, std::cerr) != 0)
            return 1;
    }

    TaviroProcessor processor;

    for (int seed = 1; seed <= 8; ++seed)
    {
        processor.setCaseSize (4 + seed * 2);
        processor.randomizePatch (seed, false);

        if (! processor.createPatchXml()->writeTo (patches.getChildFile ("random-" + juce::String (seed) + ".k700k")))
            return 1;
    }

    // Takes: a short line, and a longer one of random events.
    juce::Random random (7);
    juce::String take;

    for (int i = 0; i < 64; ++i)
        take << random.nextInt (384000) << ":" << juce::String (random.nextFloat() * 4.0f - 2.0f, 4) << ":" << (i % 2) << ",";

    loops.getChildFile ("short.txt").replaceWithText ("0:0.2500:1,11025:0.2500:0,");
    loops.getChildFile ("random.txt").replaceWithText (take);

    // MIDI: a tune over two tracks with tempo changes, and SMPTE time.
    juce::MidiMessageSequence tempo, notes;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (300000), 1920.0);

    for (int i = 0; i < 32; ++i)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, 48 + (i * 5) % 24, (juce::uint8) 100), i * 240.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, 48 + (i * 5) % 24), i * 240.0 + 200.0);
    }

    notes.addEvent (juce::MidiMessage::programChange (1, 4), 10.0);

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (tempo);
    file.addTrack (notes);
    juce::MemoryBlock tune;
    {
        juce::MemoryOutputStream out (tune, false);

        if (! file.writeTo (out))
            return 1;
    }

    // The same in SMPTE time, 25 frames of 40 ticks: the division's bytes
    // written directly (juce::MidiFile::setSmpteTimeFormat shifts a
    // negative number).
    auto smpte = tune;
    static_cast<juce::uint8*> (smpte.getData())[12] = 0xe7;
    static_cast<juce::uint8*> (smpte.getData())[13] = 40;

    if (! midi.getChildFile ("tune.mid").replaceWithData (tune.getData(), tune.getSize())
        || ! midi.getChildFile ("smpte.mid").replaceWithData (smpte.getData(), smpte.getSize()))
        return 1;

    return 0;
}
