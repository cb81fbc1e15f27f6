// Loads the built LV2 and VST3 plugins through JUCE's own plugin hosting
// classes, as a host built on them would, and plays them.

#include "X11WindowTree.h"
#include "mobile/MobileEditor.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

namespace
{
// The name a format's scan must report for the built plugin; the first test compares the
// description's name with it.
constexpr const char* kName = "TAVIRO Vuvur";
constexpr const char* kUri = TAVIRO_LV2_URI;
// The count of programs a host must be offered; the programs test reads names at index 0 and at
// kFactoryPrograms - 1.
constexpr int kFactoryPrograms = 112;

// One plugin format under test: how to construct JUCE's host-side format object, and where that
// format must look for the built plugin.
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> make;
    juce::String location;  ///< the .vst3 bundle, or the folder holding the .lv2 bundle
};

// Built afresh on each call, so SetUp and formatName index the same two-entry list in the same
// order: index 0 is VST3 and index 1 is LV2, matching the Values (0, 1) given at the suite's
// instantiation.
std::vector<Format> formats()
{
    // Both libraries sit inside their bundles: ….vst3/Contents/<arch>/….so
    // and ….lv2/….so.
    const juce::File vst3 (TAVIRO_VST3_LIBRARY), lv2 (TAVIRO_LV2_LIBRARY);

    // For VST3, three parent steps climb from the .so through <arch> and Contents to the .vst3
    // bundle; for LV2, two steps climb from the .so past the .lv2 bundle to the folder that holds
    // it, because the LV2 format searches folders for bundles.
    return {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
          vst3.getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName() },
        { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
          lv2.getParentDirectory().getParentDirectory().getFullPathName() },
    };
}

/** The descriptions a format finds in the built plugin. */
juce::OwnedArray<juce::PluginDescription> scan (juce::AudioPluginFormat& format, const juce::String& location)
{
    juce::OwnedArray<juce::PluginDescription> found;

    // LV2 plugins are identified by URI, not by file: the folder is searched recursively and
    // synchronously, and only the URI equal to kUri is expanded into descriptions, so any other
    // LV2 bundle in that folder is ignored.
    if (format.getName() == "LV2")
    {
        for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (location), true, false))
            if (uri == kUri)
                format.findAllTypesForFile (found, uri);
    }
    else
    {
        // A VST3 bundle's path is itself the identifier, so its types are read from it directly.
        format.findAllTypesForFile (found, location);
    }

    return found;
}

// Running measures of one rendering: the squared samples and their count over both channels
// together, the largest magnitude, and whether every sample was finite.
struct Render
{
    double sumOfSquares = 0.0;
    juce::int64 samples = 0;
    float peak = 0.0f;
    bool finite = true;
    juce::AudioBuffer<float> audio;  ///< every sample, when kept

    // RMS over every sample counted on both channels; a constant 0.5 on both gives sumOfSquares =
    // 0.25 * samples and an RMS of 0.5. With nothing rendered it gives 0 instead of dividing by
    // zero.
    double rms() const { return samples > 0 ? std::sqrt (sumOfSquares / (double) samples) : 0.0; }
};

/** Plays `seconds` with a note held from the first sample (velocity 100,
    as the application's --hold gives it). */
Render play (juce::AudioPluginInstance& plugin, double rate, int blockSize, double seconds, int note = 60,
             bool keep = false)
{
    // No inputs and two outputs, the instrument's layout; prepareToPlay then gets the same rate
    // and block size.
    plugin.setPlayConfigDetails (0, 2, rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);

    // Rounded to whole samples: 2 s at 48000 Hz is 96000, which at 256 per block is 375 blocks.
    const auto total = (juce::int64) std::lround (seconds * rate);
    // At least two channels, so the loop below can always read channels 0 and 1 even if the plugin
    // reports fewer outputs.
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    Render result;

    if (keep)
        result.audio.setSize (2, (int) total);

    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        // The last block may be short: 1 s at 44100 Hz in blocks of 333 gives 132 full blocks
        // (43956 samples) and a final block of 144.
        const auto n = (int) juce::jmin ((juce::int64) blockSize, total - position);
        // Resized without keeping contents and without reallocating, since it is cleared next; the
        // plugin then sees exactly n samples.
        buffer.setSize (buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        midi.clear();

        // The note-on goes only into the first block at offset 0 and no note-off follows, so the
        // note is held to the end; a negative note renders with no MIDI at all.
        if (position == 0 && note >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        plugin.processBlock (buffer, midi);

        // Only channels 0 and 1 are measured and kept, whatever extra channels the buffer has.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);

            for (int i = 0; i < n; ++i)
            {
                result.finite = result.finite && std::isfinite (data[i]);
                result.peak = juce::jmax (result.peak, std::abs (data[i]));
                result.sumOfSquares += (double) data[i] * data[i];
            }

            // Copied at the block's own position, so result.audio lines up sample for sample with
            // a render of the same length made elsewhere.
            if (keep)
                result.audio.copyFrom (ch, (int) position, buffer, ch, 0, n);
        }

        // Counts both channels, which is the count rms() divides by.
        result.samples += 2 * n;
    }

    // Pairs with prepareToPlay above: each call to play prepares and releases the plugin once.
    plugin.releaseResources();
    return result;
}

// The format's whole state blob as the hosted plugin returns it; patchText digs the instrument's
// patch out of it.
juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

/** The instrument's own state (copyXmlToBinary's marker, length and text)
    parsed from the start of a block, or null. */
std::unique_ptr<juce::XmlElement> patchAt (const void* data, size_t size)
{
    constexpr juce::uint32 marker = 0x21324356;

    // Every byte offset is tried, since the instrument's block may sit anywhere in a larger one; a
    // marker match that fails to parse, or parses to an element other than PARAMS, is passed over
    // and the scan goes on.
    for (size_t i = 0; i + 8 < size; ++i)
        if (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, i)) == marker)
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (juce::addBytesToPointer (data, i), (int) (size - i)))
                if (xml->hasTagName ("PARAMS"))
                    return xml;

    return nullptr;
}

/** The patch inside a host's state blob, as XML text. A hosted plugin's
    state is the format's: VST3 keeps the instrument's state base64-encoded
    in an XML element, LV2 in a Turtle string. Each encoded run of text is
    decoded and searched for the instrument's state. */
juce::String patchText (const juce::MemoryBlock& state)
{
    // A blob holding the instrument's block as raw bytes is answered at once; otherwise its text
    // is searched for encoded runs.
    if (auto xml = patchAt (state.getData(), state.getSize()))
        return xml->toString();

    const std::string text (static_cast<const char*> (state.getData()), state.getSize());
    const auto inAlphabet = [] (char c) { return std::isalnum ((unsigned char) c) != 0 || c == '.' || c == '+'; };

    // Each '.' is a candidate separator between a run's size and its encoded text.
    for (size_t dot = text.find ('.'); dot != std::string::npos; dot = text.find ('.', dot + 1))
    {
        // JUCE's base64 runs look like "<size>.<text>" in the alphabet
        // ".A-Za-z0-9+".
        auto begin = dot;

        // Walks back over the decimal digits of the size.
        while (begin > 0 && std::isdigit ((unsigned char) text[begin - 1]) != 0)
            --begin;

        auto end = dot + 1;

        while (end < text.size() && inAlphabet (text[end]))
            ++end;

        // A run counts only with at least one size digit and more than 64 characters after the
        // dot, which passes over short tokens such as "1.0".
        if (begin < dot && end - dot > 64)
        {
            juce::MemoryBlock decoded;

            // The substring starts at the size digits, since MemoryBlock::fromBase64Encoding reads
            // the "<size>." prefix itself.
            if (decoded.fromBase64Encoding (juce::String (text.substr (begin, end - begin))))
                if (auto xml = patchAt (decoded.getData(), decoded.getSize()))
                    return xml->toString();

            // Resumes the search after the run, so dots inside one encoded run are not tried again
            // as separators.
            dot = end;
        }
    }

    // Empty means no patch was found; the tests assert isNotEmpty before they compare.
    return {};
}

/** Two patches are the same when their XML is, except that numbers may
    differ in float noise: a parameter's value passes through its normalised
    form on the way in (a skewed range gives back 4.9999933 for 4.9999957). */
bool samePatch (const juce::String& a, const juce::String& b, juce::String& where)
{
    const auto x = juce::parseXML (a), y = juce::parseXML (b);

    // Either text failing to parse counts as different, with `where` left unset.
    if (x == nullptr || y == nullptr)
        return false;

    // Held in a std::function so the lambda can call itself on child elements.
    std::function<bool (const juce::XmlElement&, const juce::XmlElement&)> same
        = [&] (const juce::XmlElement& p, const juce::XmlElement& q)
    {
        where = p.getTagName() + " " + p.getStringAttribute ("id");

        // Structure must match exactly, tag and counts of attributes and children; only attribute
        // values get a tolerance.
        if (p.getTagName() != q.getTagName() || p.getNumAttributes() != q.getNumAttributes()
            || p.getNumChildElements() != q.getNumChildElements())
            return false;

        for (int i = 0; i < p.getNumAttributes(); ++i)
        {
            const auto name = p.getAttributeName (i);
            // Attributes are looked up by name in q, so q may list them in another order.
            const auto u = p.getAttributeValue (i), v = q.getStringAttribute (name);

            // hasAttribute makes a name missing from q fail even when p's value equals what
            // getStringAttribute gives by default.
            if (u == v && q.hasAttribute (name))
                continue;

            // A value is numeric when non-empty and made only of digits, '.', '-', 'e' and '+';
            // differing text of any other kind fails at once.
            const auto isNumber = [] (const juce::String& t) { return t.containsOnly ("0123456789.-e+") && t.isNotEmpty(); };

            // Relative tolerance above magnitude 1, absolute below: for 4.9999957 the limit is
            // about 5.0e-5, so 4.9999933 (2.4e-6 away) passes; for 0.3 the limit is 1.0e-5.
            if (! isNumber (u) || ! isNumber (v)
                || std::abs (u.getDoubleValue() - v.getDoubleValue()) > 1.0e-5 * juce::jmax (1.0, std::abs (u.getDoubleValue())))
            {
                where << " " << name << ": " << u << " vs " << v;
                return false;
            }
        }

        // Children are paired by position, so their order must agree.
        for (int i = 0; i < p.getNumChildElements(); ++i)
            if (! same (*p.getChildElement (i), *q.getChildElement (i)))
                return false;

        return true;
    };

    return same (*x, *y);
}

// Each test gets one format by index; SetUp scans for the built plugin and keeps its description,
// from which instantiate makes fresh instances.
class PluginHost : public ::testing::TestWithParam<size_t>
{
protected:
    void SetUp() override
    {
        const auto all = formats();
        const auto& f = all[GetParam()];
        format = f.make();
        auto found = scan (*format, f.location);
        // Exactly one description must be found; a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_EQ (found.size(), 1) << f.name << " at " << f.location;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 48000.0, int blockSize = 256)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, rate, blockSize, error);
        // ASSERT_* needs a function returning void, so it sits in a lambda called at once; a
        // failure leaves only the lambda and null is still returned, which is why each test
        // asserts on the instance again.
        [&] { ASSERT_NE (instance, nullptr) << error; }();
        return instance;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

// Names each instantiation VST3 or LV2 in the test output.
std::string formatName (const ::testing::TestParamInfo<size_t>& info) { return formats()[info.param].name; }
} // namespace

TEST_P (PluginHost, ScanFindsOneInstrumentWithStereoOutAndMidiIn)
{
    EXPECT_EQ (description.name, kName);
    EXPECT_EQ (description.manufacturerName, "TAVIRO");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    // Only LV2 identifies the plugin by kUri; a VST3 description's identifier is its bundle path.
    if (format->getName() == "LV2")
    {
        EXPECT_EQ (description.fileOrIdentifier, kUri);
    }

    // The timing covers instantiation alone and is only printed.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);

    // Noted for the record, never judged: the machine's load decides it.
    std::cout << format->getName() << ": instantiated in " << juce::roundToInt (elapsed) << " ms, "
              << plugin->getParameters().size() << " parameters, state of "
              << stateOf (*plugin).getSize() << " bytes" << std::endl;
}

TEST_P (PluginHost, ANoteSoundsAndStaysBelowFullScale)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto render = play (*plugin, 48000.0, 256, 2.0);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_TRUE (render.finite);
    EXPECT_GT (render.rms(), 0.01);
    EXPECT_LE (render.peak, 1.0f);
    // 2 s is 2000 ms, so elapsed / 20 is the percentage: 100 ms of work is 5 % of real time.
    std::cout << format->getName() << ": 2 s of the default patch took " << juce::roundToInt (elapsed)
              << " ms, " << juce::String (elapsed / 20.0, 1) << " % of real time" << std::endl;
}

TEST_P (PluginHost, OffersTheFactoryProgramsAndChangesThem)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), kFactoryPrograms);
    EXPECT_TRUE (plugin->getProgramName (0).isNotEmpty());
    EXPECT_TRUE (plugin->getProgramName (kFactoryPrograms - 1).isNotEmpty());

    // The patch text taken from the state, not the whole blob, is what must change when the
    // program does.
    const auto before = patchText (stateOf (*plugin));
    ASSERT_TRUE (before.isNotEmpty());
    plugin->setCurrentProgram (5);
    EXPECT_EQ (plugin->getCurrentProgram(), 5);
    EXPECT_NE (patchText (stateOf (*plugin)), before);

    const auto render = play (*plugin, 48000.0, 256, 1.0);
    EXPECT_TRUE (render.finite);
    EXPECT_LE (render.peak, 1.0f);
}

TEST_P (PluginHost, StateLoadsIntoASecondInstanceAsTheSamePatch)
{
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    first->setCurrentProgram (9);
    const auto saved = stateOf (*first);
    ASSERT_GT (saved.getSize(), 8u);
    ASSERT_TRUE (patchText (saved).isNotEmpty());
    // The second instance's default patch must differ from program 9, so that loading the saved
    // state is observable.
    ASSERT_NE (patchText (stateOf (*second)), patchText (saved));

    // Loading passes values through their normalised form, so samePatch compares with a tolerance
    // rather than for equality.
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto restored = patchText (stateOf (*second));
    juce::String where;
    EXPECT_TRUE (samePatch (restored, patchText (saved), where)) << where;
}

TEST_P (PluginHost, ForeignGarbageOrEmptyStateChangesNothing)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    plugin->setCurrentProgram (3);
    const auto before = patchText (stateOf (*plugin));
    ASSERT_TRUE (before.isNotEmpty());

    juce::MemoryBlock foreign;
    // A well-formed copyXmlToBinary block whose root is not PARAMS, so patchAt passes over it.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_SYNTH_STATE"), foreign);

    juce::MemoryBlock garbage (4096);
    // Seeded, so the garbage is the same on every run.
    juce::Random random (19);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    juce::MemoryBlock truncated;
    {
        // Half of a real state, cut before any case has been loaded.
        const auto whole = stateOf (*plugin);
        truncated.append (whole.getData(), whole.getSize() / 2);
    }

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "one byte", juce::MemoryBlock (1, true) },
        { "garbage", garbage },
        { "another plugin's state", foreign },
        { "the first half of a state", truncated },
    };

    // Each case is loaded into the same instance in turn, and the patch must still be the one
    // program 3 set.
    for (const auto& [name, blob] : cases)
    {
        plugin->setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (patchText (stateOf (*plugin)), before) << name;
    }

    // After all the bad loads the instance must still render finite sound.
    const auto render = play (*plugin, 48000.0, 256, 0.5);
    EXPECT_TRUE (render.finite);
}

TEST_P (PluginHost, UnusualBlockSizesAndRatesGiveFiniteSound)
{
    struct Case
    {
        double rate;
        int blockSize;
    };

    // Extremes of block size (1 and 4096), a high rate, and a block size that does not divide the
    // rate; each gets a fresh instance made for it.
    for (const auto c : { Case { 48000.0, 1 }, Case { 48000.0, 4096 }, Case { 192000.0, 256 }, Case { 44100.0, 333 } })
    {
        auto plugin = instantiate (c.rate, c.blockSize);
        ASSERT_NE (plugin, nullptr);
        const auto render = play (*plugin, c.rate, c.blockSize, 1.0);
        EXPECT_TRUE (render.finite) << c.rate << " Hz, " << c.blockSize;
        // A lower RMS bar than the 0.01 of the default-rate test.
        EXPECT_GT (render.rms(), 0.001) << c.rate << " Hz, " << c.blockSize;
        EXPECT_LE (render.peak, 1.0f) << c.rate << " Hz, " << c.blockSize;
    }
}

TEST_P (PluginHost, PlaysTheSameSamplesAsTheApplicationsRenderer)
{
    // Ten seconds of the default patch with middle C held, rendered by the
    // application and by the plugin at the same rate and block size.
    const auto wav = juce::File::createTempFile (".wav");
    juce::ChildProcess renderer;
    // The application renders the same situation to a temporary WAV: note 60 held for 10 s at
    // 48000 Hz in blocks of 256, which the play call below matches.
    ASSERT_TRUE (renderer.start (juce::StringArray { TAVIRO_APP, "--render", wav.getFullPathName(), "--hold", "60",
                                                     "--seconds", "10", "--rate", "48000", "--block", "256" }));
    // Reading all of its output waits for the process to end, so the exit code checked next is
    // final.
    renderer.readAllProcessOutput();
    ASSERT_EQ (renderer.getExitCode(), 0u);

    juce::AudioFormatManager formatsKnown;
    formatsKnown.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formatsKnown.createReaderFor (wav));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> expected (2, (int) reader->lengthInSamples);
    reader->read (&expected, 0, (int) reader->lengthInSamples, 0, true, true);
    // The reader is destroyed before the file is deleted, so the file is closed first.
    reader = nullptr;
    wav.deleteFile();

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    const auto render = play (*plugin, 48000.0, 256, 10.0, 60, true);
    // Both must hold 10 s at 48000 Hz, 480000 samples, before they are compared sample by sample.
    ASSERT_EQ (render.audio.getNumSamples(), expected.getNumSamples());
    EXPECT_GT (render.rms(), 0.01);

    float worst = 0.0f;
    int where = -1;

    // The largest absolute difference over both channels; `where` records the sample index only.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const auto difference = std::abs (render.audio.getSample (ch, i) - expected.getSample (ch, i));

            if (difference > worst)
            {
                worst = difference;
                where = i;
            }
        }

    EXPECT_LE (worst, 1.0e-5f) << "at sample " << where;
}

/** A host's play head that knows only whether it has a tempo, and which. */
class TempoPlayHead : public juce::AudioPlayHead
{
public:
    // With no tempo the position says playing but leaves the BPM unset.
    explicit TempoPlayHead (std::optional<double> tempo) : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);

        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

private:
    std::optional<double> bpm;
};

/** The host's number for the program of that name, or -1. JUCE's LV2 host
    numbers an LV2 plugin's presets in an order of its own, which can differ
    from one instance to the next: a program is found by its name there. */
int programNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == name)
            return i;

    return -1;
}

TEST_P (PluginHost, TheHostsTempoReachesTheSyncedDelay)
{
    // Factory patch 16 sends its voice through a delay synced to the tempo,
    // its own setting 120 BPM; a host's tempo takes that setting's place.
    const juce::String program = "Sequences / Star Chart";

    // Each call makes a fresh instance, finds the program by name, and renders 3 s with middle C
    // held.
    const auto renderAt = [this, &program] (std::optional<double> bpm)
    {
        auto plugin = instantiate();
        TempoPlayHead head (bpm);
        // The head lives on this lambda's stack, so it is detached before the lambda returns.
        plugin->setPlayHead (&head);
        const auto index = programNamed (*plugin, program);
        // EXPECT rather than ASSERT, since ASSERT needs a void function and this lambda returns a
        // Render.
        EXPECT_GE (index, 0) << "no program named " << program;
        plugin->setCurrentProgram (index);
        auto render = play (*plugin, 48000.0, 256, 3.0, 60, true);
        plugin->setPlayHead (nullptr);
        return render;
    };

    // Reads a's length from both; all three renders are 3 s at 48000 Hz, 144000 samples each.
    const auto largestDifference = [] (const Render& a, const Render& b)
    {
        float largest = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.audio.getNumSamples(); ++i)
                largest = juce::jmax (largest, std::abs (a.audio.getSample (ch, i) - b.audio.getSample (ch, i)));

        return largest;
    };

    const auto withoutTempo = renderAt (std::nullopt);
    const auto atItsOwnTempo = renderAt (120.0);
    const auto slower = renderAt (60.0);

    ASSERT_GT (withoutTempo.rms(), 0.01);
    // No tempo and the patch's own 120 BPM must sound alike, and 60 BPM clearly different.
    EXPECT_LE (largestDifference (withoutTempo, atItsOwnTempo), 1.0e-5f);
    EXPECT_GT (largestDifference (withoutTempo, slower), 0.01f)
        << "at 60 BPM the delay's repeats should come later (does program " << program << " still use a synced delay?)";
}

TEST_P (PluginHost, EditorOpensAndClosesInAWindowOffTheScreen)
{
    using taviro::mobile::MobileEditor;

    // Without a display the test is skipped, unless TAVIRO_REQUIRE_DISPLAY is set, in which case
    // it fails.
    if (! taviro::X11WindowTree::displayAvailable())
    {
        // scripts/plugin-editor-test.sh runs this on a virtual display and
        // asks for one: there a missing display is a failure.
        if (std::getenv ("TAVIRO_REQUIRE_DISPLAY") != nullptr)
            FAIL() << "no X display, though one was required";

        GTEST_SKIP() << "no X display (DISPLAY unset or not reachable): the editor cannot be opened; "
                        "scripts/plugin-editor-test.sh runs this test on a virtual display";
    }

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    // Audio runs all the while, as in a host: blocks on a thread of their
    // own while the editor opens and closes on this one.
    constexpr int blockSize = 256;
    plugin->setPlayConfigDetails (0, 2, 48000.0, blockSize);
    plugin->prepareToPlay (48000.0, blockSize);
    std::atomic<bool> stop { false };
    Render render;
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        // At least two seconds of sound, and on until the editor has gone.
        constexpr int atLeast = 2 * 48000 / blockSize, atMost = 60 * 48000 / blockSize;

        for (int block = 0; (block < atLeast || ! stop.load()) && block < atMost; ++block)
        {
            buffer.clear();
            midi.clear();

            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            plugin->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = buffer.getSample (ch, i);
                    render.finite = render.finite && std::isfinite (sample);
                    render.peak = juce::jmax (render.peak, std::abs (sample));
                    render.sumOfSquares += (double) sample * sample;
                }

            render.samples += 2 * blockSize;
            // Spaces blocks out in time, so audio keeps running through both editor rounds instead
            // of finishing at once.
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // Runs this thread's message loop for the given time, so window creation and destruction are
    // processed.
    const auto pump = [] (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); };

    // The windows this process's own toolkit made; whatever else below the
    // host's window carries this process's id is the plugin's view.
    const auto pluginViews = [] (const juce::Component& window)
    {
        std::vector<taviro::X11WindowTree::Node> views;

        // Every window under the host window that is none of this process's JUCE peers yet carries
        // this process's id.
        for (const auto& node : taviro::X11WindowTree::below ((unsigned long) window.getPeer()->getNativeHandle()))
        {
            bool ours = false;

            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                ours = ours || (unsigned long) juce::ComponentPeer::getPeer (i)->getNativeHandle() == node.id;

            if (! ours && node.pid == (long) getpid())
                views.push_back (node);
        }

        return views;
    };

    // Opened twice, so an editor made after the first was destroyed is checked too.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("opened " + std::to_string (round + 1) + " time(s)");

        // A host window far off the visible screen.
        juce::Component window;
        // The unique_ptr owns the editor and deletes it below, while the plugin keeps running.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin->getActiveEditor(), editor.get());

        // At -5000, -5000 so it stays off the visible screen, and at least 10 by 10 should the
        // editor report no size.
        window.setBounds (-5000, -5000, juce::jmax (10, editor->getWidth()), juce::jmax (10, editor->getHeight()));
        window.addAndMakeVisible (*editor);
        window.addToDesktop (0);
        window.setVisible (true);
        // Half a second of message loop lets the window and the plugin's native view be made
        // before they are inspected.
        pump (500);

        ASSERT_NE (window.getPeer(), nullptr);
        EXPECT_GE (editor->getWidth(), MobileEditor::kMinWidth);
        EXPECT_LE (editor->getWidth(), MobileEditor::kMaxWidth);
        EXPECT_GE (editor->getHeight(), MobileEditor::kMinHeight);
        EXPECT_LE (editor->getHeight(), MobileEditor::kMaxHeight);

        const auto views = pluginViews (window);
        // Exactly one foreign view must sit under the host window, viewable and the editor's size.
        ASSERT_EQ (views.size(), 1u) << "the plugin's view is not inside the host's window";
        EXPECT_TRUE (views[0].viewable);
        EXPECT_EQ (views[0].width, editor->getWidth());
        EXPECT_EQ (views[0].height, editor->getHeight());

        // Destroying the editor must clear the plugin's active editor and remove its view from the
        // window tree.
        editor = nullptr;
        pump (200);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        EXPECT_TRUE (pluginViews (window).empty()) << "the plugin's view outlived its editor";
    }

    // Stopped only after both rounds, and joined before releaseResources, so no block is processed
    // after release.
    stop = true;
    audio.join();
    plugin->releaseResources();

    EXPECT_TRUE (render.finite);
    EXPECT_GT (render.rms(), 0.001);
    EXPECT_LE (render.peak, 1.0f);

    // The plugin is destroyed while the message loop still runs for 100 ms after, so messages left
    // by its destruction are handled within this test.
    plugin = nullptr;
    pump (100);
}

// Indices 0 and 1 pick VST3 and LV2 from formats(); formatName turns them into the test names.
INSTANTIATE_TEST_SUITE_P (Formats, PluginHost, ::testing::Values<size_t> (0, 1), formatName);
