/*
 * Tests the command-line offline renderer through runOfflineRender, with a fixture that gives each
 * test its own temporary folder and an output path inside it. A good run writes a stereo 32-bit
 * float WAV and prints exactly one summary line. Bad arguments, bad input files and unusable
 * outputs must give status 2 and one error line. In those cases stdout stays empty and the
 * existing output file is left as it was.
 */
#include "app/OfflineRenderer.h"
#include "engine/TaviroProcessor.h"
#include "HostileFiles.h"
#include "TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace
{
class OfflineRendererTest : public ::testing::Test
{
protected:
    // Every test writes into this folder, so a failure to create it stops the test here.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    // Clears both streams so each call's text is checked on its own, then puts "--render" first,
    // where the renderer expects it.
    int render (juce::StringArray args)
    {
        out.str ({});
        err.str ({});
        args.insert (0, "--render");
        return taviro::runOfflineRender (args, out, err);
    }

    /** Writes a MIDI file with a note on at `onSeconds` and off at `offSeconds` (120 BPM). */
    juce::File midiFile (double onSeconds, double offSeconds)
    {
        juce::MidiMessageSequence track;
        // Ticks are seconds × 1920: 960 ticks per quarter, and a quarter lasts 0.5 s at the
        // default MIDI tempo of 120 BPM. So 0.25 s is tick 480.
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), onSeconds * 960.0 * 2.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), offSeconds * 960.0 * 2.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);

        auto result = folder.getChildFile ("notes.mid");
        juce::FileOutputStream stream (result);
        // A JUCE FileOutputStream appends to an existing file, so it is rewound and truncated
        // before writing. Otherwise a second call in the same test would leave the earlier notes
        // in the file.
        stream.setPosition (0);
        stream.truncate();
        file.writeTo (stream);
        return result;
    }

    std::unique_ptr<juce::AudioFormatReader> readOutput()
    {
        juce::WavAudioFormat wav;
        // Returns null when out.wav is missing or is not a WAV. The true flag deletes the stream
        // if opening fails; on success the reader owns the stream.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (output), true));
    }

    // Declared before folder and output, which are initialised from it.
    taviro::test::TemporaryFolder temp { "TaviroRenderTest" };
    juce::File folder = temp.get();
    juce::File output = folder.getChildFile ("out.wav");
    std::ostringstream out, err;
};
} // namespace

TEST_F (OfflineRendererTest, WritesAStereoFloatWavAndOneSummaryLine)
{
    // A block of 100 does not divide 22050 samples (220.5 blocks), so the last block is partial
    // and the length check below confirms it is cut to the exact duration.
    ASSERT_EQ (render ({ output.getFullPathName(), "--seconds", "0.5", "--rate", "44100", "--block", "100" }), 0) << err.str();

    auto reader = readOutput();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 22050);

    // The seconds are printed with three decimals, the real-time factor with one, and peak and rms
    // with four. The line must end in a single newline.
    const std::regex summary (R"(rendered 0\.500 s at 44100 Hz in \d+\.\d{3} s CPU \(\d+\.\dx real time\), peak \d+\.\d{4}, rms \d+\.\d{4}\n)");
    EXPECT_TRUE (std::regex_match (out.str(), summary)) << out.str();
    EXPECT_TRUE (err.str().empty());
}

TEST_F (OfflineRendererTest, BadInputIsOneLineAndStatusTwoWithNothingWritten)
{
    const auto notPatch = folder.getChildFile ("text.k700k");
    ASSERT_TRUE (notPatch.replaceWithText ("not a patch"));
    const auto otherRoot = folder.getChildFile ("other.k700k");
    ASSERT_TRUE (otherRoot.replaceWithText ("<?xml version=\"1.0\"?><SESSION/>"));
    const auto garbageMidi = folder.getChildFile ("garbage.mid");
    ASSERT_TRUE (garbageMidi.replaceWithText ("MThd but not really"));
    const auto path = output.getFullPathName();

    // The cases cover: a missing output path, seconds that are zero, negative, NaN or absent, an
    // unusable rate, and a block size that is zero or fractional. They also cover a hold note
    // outside 0–127, an out-of-range volume, and patch files that are missing, not XML or have the
    // wrong root element. The rest are an unreadable or missing MIDI file, seeds that are not
    // integers or do not fit, case sizes refused at either end or given without a seed, a seed
    // combined with a program, and outputs in a missing folder or on a directory.
    const std::vector<juce::StringArray> cases {
        {},
        { "--seconds", "1" },
        { path, "--seconds", "0" },
        { path, "--seconds", "-2" },
        { path, "--seconds", "nan" },
        { path, "--seconds" },
        { path, "--rate", "100" },
        { path, "--block", "0" },
        { path, "--block", "1.5" },
        { path, "--hold", "128" },
        { path, "--hold", "-1" },
        { path, "--volume", "11" },
        { path, "--patch", folder.getChildFile ("missing.k700k").getFullPathName() },
        { path, "--patch", notPatch.getFullPathName() },
        { path, "--patch", otherRoot.getFullPathName() },
        { path, "--midi", garbageMidi.getFullPathName() },
        { path, "--random", "seven" },
        { path, "--random", "1.5" },
        { path, "--random", "99999999999" },
        { path, "--random", "-" },
        { path, "--random", "3", "--case", "0" },
        { path, "--random", "3", "--case", "241" },
        { path, "--case", "8" },
        { path, "--random", "3", "--program", "2" },
        { path, "--midi", folder.getChildFile ("missing.mid").getFullPathName() },
        { folder.getChildFile ("no/such/folder/out.wav").getFullPathName() },
        { folder.getFullPathName() },
    };

    for (const auto& args : cases)
    {
        EXPECT_EQ (render (args), 2) << args.joinIntoString (" ");
        const auto message = err.str();
        EXPECT_FALSE (message.empty()) << args.joinIntoString (" ");
        // Exactly one newline means the error is a single line.
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE (out.str().empty());
        EXPECT_FALSE (output.exists()) << args.joinIntoString (" ");
    }
}

TEST_F (OfflineRendererTest, AFailedRunLeavesAnEarlierFileAlone)
{
    ASSERT_TRUE (output.replaceWithText ("earlier render"));
    // A rate of 12 is refused before any writing, so the earlier file keeps its text. The next
    // successful run then replaces it with a readable WAV.
    EXPECT_EQ (render ({ output.getFullPathName(), "--rate", "12" }), 2);
    EXPECT_EQ (output.loadFileAsString(), "earlier render");

    EXPECT_EQ (render ({ output.getFullPathName(), "--seconds", "0.1" }), 0);
    EXPECT_NE (readOutput(), nullptr);
}

TEST_F (OfflineRendererTest, ReadsMidiFiles)
{
    const auto midi = midiFile (0.25, 0.75);
    EXPECT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "1" }), 0) << err.str();
    // A MIDI file and a held note together are refused.
    EXPECT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--hold", "60" }), 2);
}

TEST_F (OfflineRendererTest, TheDefaultPatchSoundsWithAHeldNoteAndIsSilentWithout)
{
    // Reads the number after "peak " in the summary. It gives -1 when that label is missing, so a
    // run that printed nothing fails both checks below.
    auto peakOf = [this] (const std::string& summary)
    {
        const auto at = summary.find ("peak ");
        return at == std::string::npos ? -1.0 : std::stod (summary.substr (at + 5));
    };

    ASSERT_EQ (render ({ output.getFullPathName(), "--seconds", "1" }), 0);
    // With no note the default patch must be exactly silent.
    EXPECT_EQ (peakOf (out.str()), 0.0);

    ASSERT_EQ (render ({ output.getFullPathName(), "--seconds", "1", "--hold", "60" }), 0);
    const auto peak = peakOf (out.str());
    EXPECT_GT (peak, 0.05);
    EXPECT_LE (peak, 1.0);

    // The WAV holds the same sound.
    auto reader = readOutput();
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The summary prints the peak to four decimals, so the WAV's own peak must agree to within
    // 1e-3.
    EXPECT_NEAR (audio.getMagnitude (0, audio.getNumSamples()), peak, 1.0e-3);

    // A MIDI note from 0.25 s to 0.5 s: silence before it, sound after.
    const auto midi = midiFile (0.25, 0.5);
    ASSERT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "1" }), 0);
    reader = readOutput();
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    // The test counts one second as 48000 frames (see the size check below), so the note-on at
    // 0.25 s falls at sample 12000. The first 11000 samples must be exactly zero, and the 12000
    // samples from sample 12000 must sound.
    EXPECT_EQ (audio.getMagnitude (0, 11000), 0.0f);
    EXPECT_GT (audio.getMagnitude (12000, 12000), 0.05f);
}

TEST_F (OfflineRendererTest, ARandomSeedRendersTheSameFileTwiceAndOtherSeedsDiffer)
{
    // Returns the raw bytes of the written file so that whole renders can be compared for
    // identical output.
    auto renderSeed = [this] (const juce::String& seed, const juce::String& caseSize)
    {
        EXPECT_EQ (render ({ output.getFullPathName(), "--random", seed, "--case", caseSize, "--seconds", "1" }), 0) << err.str();
        juce::MemoryBlock data;
        output.loadFileAsData (data);
        return data;
    };

    const auto first = renderSeed ("-4711", "8");
    // 48000 frames of two 4-byte channels is 384000 bytes. The file must be larger than that,
    // since it also holds a header.
    EXPECT_GT (first.getSize(), 48000u * 8u);
    EXPECT_EQ (renderSeed ("-4711", "8"), first);
    // The sign of the seed matters, and so does the case size: changing either must change the
    // sound.
    EXPECT_NE (renderSeed ("4711", "8"), first);
    EXPECT_NE (renderSeed ("-4711", "12"), first);
}

TEST_F (OfflineRendererTest, OutputsThatAreInputsOrNotWritableRegularFilesAreRefusedAndUntouched)
{
    const auto patch = folder.getChildFile ("p.k700k");
    ASSERT_TRUE (TaviroProcessor().createPatchXml()->writeTo (patch));
    const auto patchBytes = patch.loadFileAsString();
    const auto midi = midiFile (0.1, 0.2);
    const auto midiSize = midi.getSize();

    ASSERT_TRUE (folder.getChildFile ("x").createDirectory());
    const auto hardLink = folder.getChildFile ("same.k700k");
    // A hard link gives the patch a second name with the same content, so a plain path comparison
    // would not catch it.
    ASSERT_EQ (link (patch.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto symbolic = folder.getChildFile ("link.wav");
    // The link points at a file that does not exist. The check below shows it is still a symbolic
    // link afterwards and was not replaced by a WAV.
    ASSERT_EQ (symlink ("elsewhere.wav", symbolic.getFullPathName().toRawUTF8()), 0);
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto readOnly = folder.getChildFile ("read-only.wav");
    ASSERT_TRUE (readOnly.replaceWithText ("earlier"));
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const auto device = folder.getChildFile ("null.wav");
    // Creating a device node usually needs privileges, so this case is added only when mknod
    // succeeds.
    const auto haveDevice = mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;

    const auto p = patch.getFullPathName();
    // The cases are outputs that would overwrite the input patch or MIDI file, under any of
    // several names. The others are a symbolic link, a FIFO, a read-only file, the folder itself,
    // and a path with a trailing slash that must not create a new directory.
    std::vector<juce::StringArray> cases {
        { p, "--patch", p },                                                    // the patch itself
        { folder.getChildFile ("x/../p.k700k").getFullPathName(), "--patch", p },  // by another path
        { hardLink.getFullPathName(), "--patch", p },                           // a hard link to it
        { midi.getFullPathName(), "--midi", midi.getFullPathName() },
        { symbolic.getFullPathName() },
        { pipe.getFullPathName() },
        { readOnly.getFullPathName() },
        { folder.getFullPathName() },
        { folder.getChildFile ("newdir").getFullPathName() + "/" },
    };

    if (haveDevice)
        cases.push_back ({ device.getFullPathName() });

    // Counting the folder's entries before and after shows that no refused run leaves a new file
    // or directory behind.
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, false).size();

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        EXPECT_EQ (render (args), 2);
        const auto message = err.str();
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE (out.str().empty());
    }

    EXPECT_EQ (patch.loadFileAsString(), patchBytes);
    EXPECT_EQ (midi.getSize(), midiSize);
    EXPECT_TRUE (symbolic.isSymbolicLink());
    EXPECT_EQ (readOnly.loadFileAsString(), "earlier");
    EXPECT_FALSE (folder.getChildFile ("newdir").exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), before);

    struct stat info {};
    // lstat shows the pipe is still a FIFO and was not replaced by a regular file with the same
    // name.
    ASSERT_EQ (lstat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    if (haveDevice)
    {
        ASSERT_EQ (lstat (device.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISCHR (info.st_mode));
    }
}

TEST_F (OfflineRendererTest, OptionsBeforeTheRenderAndStrayArgumentsAreErrors)
{
    const auto path = output.getFullPathName();
    // The cases put options or another command before "--render", or add a stray word, a second
    // "--render", an unknown option or an empty output path after it.
    const juce::StringArray cases[] = {
        { "--patch", folder.getChildFile ("missing.k700k").getFullPathName(), "--render", path },
        { "--export-program", "3", folder.getChildFile ("f.k700k").getFullPathName(), "--render", path },
        { "--seconds", "1", "--render", path },
        { "--render", path, "stray" },
        { "--render", path, "--render", path },
        { "--render", path, "--fresh-preview", "1" },
        { "--render", "" },
    };

    for (const auto& args : cases)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        out.str ({});
        err.str ({});
        EXPECT_EQ (taviro::runOfflineRender (args, out, err), 2);
        const auto message = err.str();
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << message;
        // The error must name the argument at fault. When "--render" comes first that is the word
        // after the path; otherwise it is the option given before "--render".
        EXPECT_NE (message.find (args[0] == "--render" ? args[2].toStdString() : args[0].toStdString()), std::string::npos) << message;
        EXPECT_FALSE (output.exists());
        // The export option must not have run and written its file.
        EXPECT_FALSE (folder.getChildFile ("f.k700k").exists());
    }
}

TEST_F (OfflineRendererTest, ManyNotesInOneBlockAndANoteFarAwayRender)
{
    // The regression files: 100,000 note-ons at tick 0 took minutes, and a
    // note 2.25e14 s away played at time 0.
    const auto many = taviro::test::hostileFile ("note-ons-100000-at-once.mid.gz", folder);
    ASSERT_EQ (render ({ output.getFullPathName(), "--midi", many.getFullPathName(), "--seconds", "0.1" }), 0) << err.str();
    // Many notes starting together must still produce sound within 0.1 s.
    EXPECT_EQ (out.str().find ("peak 0.0000"), std::string::npos) << out.str();

    const auto far = taviro::test::hostileFile ("note-far-future.mid.gz", folder);
    ASSERT_EQ (render ({ output.getFullPathName(), "--midi", far.getFullPathName(), "--seconds", "0.5" }), 0) << err.str();
    // A note scheduled that far ahead must leave the first half second fully silent, with both
    // peak and rms printed as zero.
    EXPECT_NE (out.str().find ("peak 0.0000, rms 0.0000"), std::string::npos) << out.str();
}
