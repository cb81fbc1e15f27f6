#include "app/OfflineRenderer.h"
#include "TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace
{
class OfflineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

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
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), onSeconds * 960.0 * 2.0);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), offSeconds * 960.0 * 2.0);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);

        auto result = folder.getChildFile ("notes.mid");
        juce::FileOutputStream stream (result);
        stream.setPosition (0);
        stream.truncate();
        file.writeTo (stream);
        return result;
    }

    std::unique_ptr<juce::AudioFormatReader> readOutput()
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (new juce::FileInputStream (output), true));
    }

    taviro::test::TemporaryFolder temp { "TaviroRenderTest" };
    juce::File folder = temp.get();
    juce::File output = folder.getChildFile ("out.wav");
    std::ostringstream out, err;
};
} // namespace

TEST_F (OfflineRendererTest, WritesAStereoFloatWavAndOneSummaryLine)
{
    ASSERT_EQ (render ({ output.getFullPathName(), "--seconds", "0.5", "--rate", "44100", "--block", "100" }), 0) << err.str();

    auto reader = readOutput();
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 22050);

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
        EXPECT_EQ (std::count (message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_TRUE (out.str().empty());
        EXPECT_FALSE (output.exists()) << args.joinIntoString (" ");
    }
}

TEST_F (OfflineRendererTest, AFailedRunLeavesAnEarlierFileAlone)
{
    ASSERT_TRUE (output.replaceWithText ("earlier render"));
    EXPECT_EQ (render ({ output.getFullPathName(), "--rate", "12" }), 2);
    EXPECT_EQ (output.loadFileAsString(), "earlier render");

    EXPECT_EQ (render ({ output.getFullPathName(), "--seconds", "0.1" }), 0);
    EXPECT_NE (readOutput(), nullptr);
}

TEST_F (OfflineRendererTest, ReadsMidiFiles)
{
    const auto midi = midiFile (0.25, 0.75);
    EXPECT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "1" }), 0) << err.str();
    EXPECT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--hold", "60" }), 2);
}

TEST_F (OfflineRendererTest, TheDefaultPatchSoundsWithAHeldNoteAndIsSilentWithout)
{
    auto peakOf = [this] (const std::string& summary)
    {
        const auto at = summary.find ("peak ");
        return at == std::string::npos ? -1.0 : std::stod (summary.substr (at + 5));
    };

    ASSERT_EQ (render ({ output.getFullPathName(), "--seconds", "1" }), 0);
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
    EXPECT_NEAR (audio.getMagnitude (0, audio.getNumSamples()), peak, 1.0e-3);

    // A MIDI note from 0.25 s to 0.5 s: silence before it, sound after.
    const auto midi = midiFile (0.25, 0.5);
    ASSERT_EQ (render ({ output.getFullPathName(), "--midi", midi.getFullPathName(), "--seconds", "1" }), 0);
    reader = readOutput();
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    EXPECT_EQ (audio.getMagnitude (0, 11000), 0.0f);
    EXPECT_GT (audio.getMagnitude (12000, 12000), 0.05f);
}

TEST_F (OfflineRendererTest, ARandomSeedRendersTheSameFileTwiceAndOtherSeedsDiffer)
{
    auto renderSeed = [this] (const juce::String& seed, const juce::String& caseSize)
    {
        EXPECT_EQ (render ({ output.getFullPathName(), "--random", seed, "--case", caseSize, "--seconds", "1" }), 0) << err.str();
        juce::MemoryBlock data;
        output.loadFileAsData (data);
        return data;
    };

    const auto first = renderSeed ("-4711", "8");
    EXPECT_GT (first.getSize(), 48000u * 8u);
    EXPECT_EQ (renderSeed ("-4711", "8"), first);
    EXPECT_NE (renderSeed ("4711", "8"), first);
    EXPECT_NE (renderSeed ("-4711", "12"), first);
}
