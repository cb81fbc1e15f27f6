/*
 * Runs a headless render from the command line. It parses the options, reads every input and
 * checks the output before anything is written. It then writes a WAV to a temporary file beside
 * the target while a fresh processor plays block by block. Peak, RMS and thread CPU time are
 * gathered along the way. Only a complete file replaces the target, and any failure returns 2 with
 * one error line.
 */
#include "app/OfflineRenderer.h"

#include "app/MidiFileNotes.h"
#include "app/OutputFile.h"
#include "engine/NumberText.h"
#include "engine/PatchFile.h"
#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

namespace taviro
{

namespace
{
constexpr int kDefaultRandomCase = 8;  ///< spaces of the case a --random patch fills

// An empty File means "not given". Hold, program and case use −1 for unset.
struct RenderOptions
{
    juce::String outputArgument;
    juce::File output;
    juce::File patch;
    juce::File midi;
    int holdNote = -1;
    int program = -1;  ///< factory patch to apply, or −1
    std::optional<int> randomSeed;  ///< seed of a Random patch to generate
    int caseSize = -1;              ///< case size for the Random patch, −1 for the default
    double seconds = 10.0;
    double sampleRate = 48000.0;
    int blockSize = 256;
};

// CPU time of the calling thread only, so the speed figure leaves out time spent waiting and work
// done on other threads.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

bool parseNumber (const juce::String& text, double& value)
{
    return parseFiniteNumber (text, value);
}

// Accepts digits only, so it takes no sign. Nine digits at most keeps the value below 1e9, inside
// int. " 007 " gives 7.
bool parseWhole (const juce::String& text, int& value)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
        return false;

    value = trimmed.getIntValue();
    return true;
}

/** A whole number with an optional minus sign that fits an int. */
bool parseSeed (const juce::String& text, int& value)
{
    // The digits are checked in 64 bits, so "-2147483648" is accepted and "2147483648" is refused.
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 10)
        return false;

    const auto wide = digits.getLargeIntValue() * (trimmed.startsWithChar ('-') ? -1 : 1);

    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return false;

    value = (int) wide;
    return true;
}

/** Reads the options, or returns the error line. */
std::optional<juce::String> parseOptions (const juce::StringArray& args, RenderOptions& options)
{
    const auto start = args.indexOf ("--render");

    // Everything follows "--render OUT.wav"; an option before it would
    // otherwise be ignored without a word.
    if (start > 0)
        return "'" + args[0] + "' comes before --render; every option follows --render OUT.wav";

    // A missing output or a value that looks like a flag is refused, as in "--render --seconds 5".
    if (start < 0 || start + 1 >= args.size() || args[start + 1].isEmpty() || args[start + 1].startsWith ("--"))
        return juce::String ("--render needs an output file");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The raw argument is kept because turning it into a File drops the trailing separator that
    // checkOutputFile looks for.
    options.outputArgument = args[start + 1];
    options.output = cwd.getChildFile (args[start + 1]);

    // Each option takes exactly one value, so i moves two places per step. A repeated flag keeps
    // its last value.
    for (int i = start + 2; i < args.size(); ++i)
    {
        const auto& flag = args[i];

        if (! flag.startsWith ("--"))
            return "unexpected argument '" + flag + "'";

        if (i + 1 >= args.size())
            return flag + " needs a value";

        const auto& value = args[++i];

        if (flag == "--patch")
            options.patch = cwd.getChildFile (value);
        else if (flag == "--midi")
            options.midi = cwd.getChildFile (value);
        else if (flag == "--hold")
        {
            // parseWhole already excludes negatives, so this bounds the note to 0–127.
            if (! parseWhole (value, options.holdNote) || options.holdNote > 127)
                return "--hold takes a MIDI note from 0 to 127, not '" + value + "'";
        }
        else if (flag == "--program")
        {
            const auto count = (int) presets::factory().size();

            if (! parseWhole (value, options.program) || options.program >= count)
                return "--program takes a factory patch number from 0 to " + juce::String (count - 1) + ", not '" + value + "'";
        }
        else if (flag == "--random")
        {
            int seed = 0;

            if (! parseSeed (value, seed))
                return "--random takes a whole-number seed, not '" + value + "'";

            // The optional tells a seed of 0 apart from no seed.
            options.randomSeed = seed;
        }
        else if (flag == "--case")
        {
            if (! parseWhole (value, options.caseSize) || options.caseSize < 1 || options.caseSize > TaviroProcessor::kMaxCaseSize)
                return "--case takes a case size from 1 to " + juce::String (TaviroProcessor::kMaxCaseSize) + " spaces, not '" + value + "'";
        }
        else if (flag == "--seconds")
        {
            // At most 3600 s at 384000 Hz gives 1.3824e9 samples, far inside int64.
            if (! parseNumber (value, options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0)
                return "--seconds takes a duration above 0 and at most 3600, not '" + value + "'";
        }
        else if (flag == "--rate")
        {
            if (! parseNumber (value, options.sampleRate) || options.sampleRate < 8000.0 || options.sampleRate > 384000.0)
                return "--rate takes a sample rate from 8000 to 384000 Hz, not '" + value + "'";
        }
        else if (flag == "--block")
        {
            if (! parseWhole (value, options.blockSize) || options.blockSize < 1 || options.blockSize > 8192)
                return "--block takes a block size from 1 to 8192, not '" + value + "'";
        }
        else
        {
            return "unknown option '" + flag + "'";
        }
    }

    // These clashes are checked after the loop, so the order of the flags does not matter.
    if (options.midi != juce::File() && options.holdNote >= 0)
        return juce::String ("--midi and --hold cannot be combined");

    if (options.patch != juce::File() && options.program >= 0)
        return juce::String ("--patch and --program cannot be combined");

    if (options.randomSeed.has_value() && (options.patch != juce::File() || options.program >= 0))
        return juce::String ("--random cannot be combined with --patch or --program");

    // caseSize is positive only when --case was given, since it defaults to −1.
    if (options.caseSize > 0 && ! options.randomSeed.has_value())
        return juce::String ("--case needs --random");

    return std::nullopt;
}

} // namespace

bool wantsOfflineRender (const juce::StringArray& arguments)
{
    return arguments.contains ("--render");
}

int runOfflineRender (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    auto fail = [&err] (const juce::String& message)
    {
        err << "taviro-vuvur: " << message.toStdString() << std::endl;
        return 2;
    };

    RenderOptions options;

    if (auto error = parseOptions (arguments, options))
        return fail (*error);

    std::unique_ptr<juce::XmlElement> patchXml;

    if (options.patch != juce::File())
    {
        patchXml = readPatchFile (options.patch, "PARAMS");

        if (patchXml == nullptr)
            return fail ("cannot read patch file " + options.patch.getFullPathName() + " (missing, unreadable or not a patch)");
    }

    // For example, 10 s at 48000 Hz gives 480000 samples. 0.00001 s at 8000 Hz rounds to 0, so the
    // block loop never runs.
    const auto totalSamples = (juce::int64) std::llround (options.seconds * options.sampleRate);
    std::vector<TimedNote> events;

    // Notes at or beyond totalSamples are already dropped, so every event left fits in some block.
    if (options.midi != juce::File())
        if (auto error = MidiFileNotes::read (options.midi, options.sampleRate, totalSamples, events))
            return fail (*error);

    // The inputs are passed along so the output cannot overwrite the patch or MIDI file being
    // read.
    if (auto error = checkOutputFile (options.outputArgument, options.output, { options.patch, options.midi }))
        return fail (*error);

    // The audio goes to a temporary file beside the target, which replaces
    // the target only once complete.
    juce::TemporaryFile temporary (options.output);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    {
        // While the temporary file exists the target is untouched, and the file is deleted when
        // temporary goes out of scope on any early return.
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (! stream->openedOk())
            return fail ("cannot write " + options.output.getFullPathName());

        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), options.sampleRate, 2, 32, {}, 0));

        if (writer == nullptr)
            return fail ("cannot write a WAV file at " + juce::String (options.sampleRate) + " Hz");

        // Released only after the writer was created. On failure the unique_ptr still frees the
        // stream.
        stream.release();  // the writer owns it now
    }

    TaviroProcessor processor;

    if (patchXml != nullptr)
        processor.loadStateFromXml (*patchXml);

    if (options.program >= 0)
        processor.applyPreset (options.program);

    // The case size is set before randomizing so the generated patch fills that case.
    if (options.randomSeed.has_value())
    {
        processor.setCaseSize (options.caseSize > 0 ? options.caseSize : kDefaultRandomCase);
        processor.randomizePatch (*options.randomSeed, false);
    }

    processor.setNonRealtime (true);  // no callback budget to measure against
    // The bus layout is set before prepareToPlay, as the processor expects.
    processor.setPlayConfigDetails (0, 2, options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);

    juce::AudioBuffer<float> buffer (2, options.blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    double sumOfSquares = 0.0;
    float peak = 0.0f;
    double cpuSeconds = 0.0;

    // The last block may be shorter. With 1000 samples and blocks of 256 the sizes are 256, 256,
    // 256 and 232.
    for (juce::int64 position = 0; position < totalSamples; position += options.blockSize)
    {
        const auto n = (int) juce::jmin ((juce::int64) options.blockSize, totalSamples - position);
        midi.clear();

        // The held note is sent once, at sample 0, and no note-off follows.
        if (position == 0 && options.holdNote >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, options.holdNote, (juce::uint8) 100), 0);

        // The events come sorted, so each block's are appended in order.
        while (nextEvent < events.size() && events[nextEvent].sample < position + n)
        {
            // The offset is below n, so it fits in int.
            MidiFileNotes::appendInOrder (midi, events[nextEvent].message, (int) (events[nextEvent].sample - position));
            ++nextEvent;
        }

        // The buffer is cut to n without reallocating.
        buffer.setSize (2, n, false, false, true);

        // Only processBlock is timed, so file writing does not count toward CPU time.
        const auto before = threadCpuSeconds();
        processor.processBlock (buffer, midi);
        cpuSeconds += threadCpuSeconds() - before;

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
            {
                // Peak and sum of squares run over both channels together.
                peak = juce::jmax (peak, std::abs (samples[i]));
                sumOfSquares += (double) samples[i] * samples[i];
            }
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return fail ("cannot write " + options.output.getFullPathName());
    }

    // The writer must be destroyed before the rename so that the header and data are complete on
    // disk.
    writer.reset();  // flushes and closes the file

    // One step that replaces the target; juce::TemporaryFile's own would
    // retry for half a second.
    if (! temporary.getFile().replaceFileIn (options.output))
        return fail ("cannot write " + options.output.getFullPathName());

    // Divided by 2 × totalSamples values, one per channel per frame. A constant 0.5 on both
    // channels gives 0.5.
    const auto rms = totalSamples > 0 ? std::sqrt (sumOfSquares / (2.0 * (double) totalSamples)) : 0.0;
    const auto renderedSeconds = (double) totalSamples / options.sampleRate;

    // The real-time factor is rendered time over CPU time, so 10 s rendered in 0.5 s gives 20.0x.
    // It shows 0 when no CPU time was measured.
    out << juce::String::formatted ("rendered %.3f s at %d Hz in %.3f s CPU (%.1fx real time), peak %.4f, rms %.4f",
                                    renderedSeconds, (int) std::lround (options.sampleRate), cpuSeconds,
                                    cpuSeconds > 0.0 ? renderedSeconds / cpuSeconds : 0.0, (double) peak, rms)
               .toStdString()
        << std::endl;
    return 0;
}

} // namespace taviro
