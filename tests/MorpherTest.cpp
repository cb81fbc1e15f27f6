/*
 * Tests for the processor's patch morpher, which loads the patch a sequencer slot refers to and
 * can glide the knobs to it. Slot references are strings in the state tree: "f:N" picks factory
 * program N and "l:path" a library file. begin (slot) resolves a reference, or draws and stores
 * one, and then either applies the patch at once or fills the from/to lists that each timer tick
 * advances with smoothstep. The fixture aims the library root at an empty file, so draws use only
 * the factory table. It drives the timer by calling timerCallback directly and compares whole
 * parameter maps against a separate reference processor. Further tests cover clamping, unreadable
 * files, changes counted by the first sequencer, and stopping.
 */
#include "PatchLibraryTestSupport.h"
#include "ProcessorFixture.h"

#include "generation/Morpher.h"
#include "generation/PatchLibrary.h"
#include "modules/Bridge.h"
#include "modules/FlightComputer.h"
#include "modules/WaveformReactor.h"

#include <functional>
#include <map>
#include <sys/stat.h>

using namespace taviro;

namespace
{
// Size of the factory table. Draws use nextInt over this count (plus the number of library files),
// and "f:" references clamp to 0 to 111.
constexpr int kFactoryPatches = 112;

class MorpherTest : public test::ProcessorFixture
{
protected:
    // ASSERT_NE in SetUp stops the test before any body runs when the processor has no morpher.
    void SetUp() override
    {
        ASSERT_NE (processor.getMorpher(), nullptr);
        // Never the user's own library: an empty root leaves the factory patches.
        morpher().libraryRoot = juce::File();
    }

    TaviroProcessor::Morpher& morpher() { return *processor.getMorpher(); }
    // The first patch sequencer (prgA). Tests write its publishedSlot and changeCounter to
    // simulate a counted slot change.
    FlightComputer& sequencer() { return *processor.getPatchSequencerA(); }

    // ASSERT_* cannot be used in a function that returns a value, so a missing id is reported
    // through EXPECT_NE instead.
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float normalised (const juce::String& id) { return param (id).getValue(); }

    // Calls the timer callback directly, so tests run without waiting. In the glide test each call
    // advances a 1-second morph by 1/30: 9 calls reach t = 0.3 and 30 calls finish it.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            morpher().timerCallback();
    }

    /** Normalised value of every parameter by ID. */
    static std::map<juce::String, float> valuesOf (TaviroProcessor& p)
    {
        std::map<juce::String, float> values;

        for (auto* parameter : p.getParameters())
            values[static_cast<juce::RangedAudioParameter*> (parameter)->paramID] = parameter->getValue();

        return values;
    }

    /** The knob values a factory patch gives, from a processor of its own. */
    static std::map<juce::String, float> factoryValues (int program)
    {
        TaviroProcessor reference;
        reference.applyPreset (program);
        return valuesOf (reference);
    }

    /** Writes the patch of a processor prepared by `edit` to `file`. */
    static void writePatch (const juce::File& file, const std::function<void (TaviroProcessor&)>& edit)
    {
        TaviroProcessor source;
        edit (source);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (source.createPatchXml()->writeTo (file));
    }

    // Takes a value in the parameter's own units and converts it to 0 to 1 before setting it. For
    // example, the library tests set osc1.timbre to 7.25 this way and read 7.25 back.
    static void setPlain (TaviroProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
};

/** The first draw of the slot-choice generator for a seed. */
int firstDraw (juce::int64 seed, int choices)
{
    juce::Random rng (seed);
    return rng.nextInt (choices);
}
} // namespace

//==============================================================================
TEST_F (MorpherTest, RunsFromConstructionAt30HzOnTheUsersLibrary)
{
    TaviroProcessor fresh;
    auto* m = fresh.getMorpher();
    ASSERT_NE (m, nullptr);
    EXPECT_TRUE (m->isTimerRunning());
    EXPECT_EQ (m->getTimerInterval(), 1000 / 30);
    EXPECT_FALSE (m->active);
    EXPECT_EQ (m->starts, 0);
    EXPECT_EQ (m->libraryRoot, zorv::PatchLibrary::rootFolder());
}

// References live as "prgSlotN" properties of the state tree. Writes to slots outside 0 to 7 are
// ignored, and reads from them give an empty string.
TEST_F (MorpherTest, SlotReferencesLiveInTheStateTree)
{
    EXPECT_EQ (processor.slotRef (0), "");
    processor.setSlotRef (0, "f:12");
    processor.setSlotRef (7, "l:/tmp/x.k700k");
    EXPECT_EQ (processor.parameters.state.getProperty ("prgSlot0").toString(), "f:12");
    EXPECT_EQ (processor.slotRef (7), "l:/tmp/x.k700k");

    // Only slots 0–7 exist.
    processor.setSlotRef (8, "f:1");
    processor.setSlotRef (-1, "f:1");
    EXPECT_FALSE (processor.parameters.state.hasProperty ("prgSlot8"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("prgSlot-1"));
    EXPECT_EQ (processor.slotRef (8), "");
    EXPECT_EQ (processor.slotRef (-1), "");
}

// osc1.timbre is first set away from the patch, so a jump has to overwrite it. With morph times up
// to 0.02 s no glide starts: the program switches and every non-"prg" parameter equals the
// reference processor's value exactly.
TEST_F (MorpherTest, ShortMorphTimesJumpToTheSlotsPatch)
{
    const auto expected = factoryValues (37);

    for (const auto morphTime : { 0.0f, 0.01f, 0.02f })
    {
        setParameter ("osc1.timbre", 9.0f);
        setParameter ("prgA.morph", morphTime);
        // Confirms the parameter really holds a time in the jump range before each case runs.
        ASSERT_LE (parameterValue ("prgA.morph"), 0.02f);
        processor.setSlotRef (2, "f:37");

        morpher().begin (2);

        EXPECT_FALSE (morpher().active) << morphTime;
        EXPECT_EQ (processor.getCurrentProgram(), 37);

        for (const auto& [id, value] : valuesOf (processor))
            if (! id.startsWith ("prg"))
            {
                EXPECT_EQ (value, expected.at (id)) << id << " at morph time " << morphTime;
            }
    }
}

// timbreStart is the end of the range farther from the patch's value, so the knob travels at least
// half the range and the curve is measurable. With a 1-second morph, the duration equals the
// parameter, time starts at 0, and the paired from/to lists are non-empty.
TEST_F (MorpherTest, LongerMorphsGlideWithSmoothstepFromTheOldValues)
{
    const int program = 20;
    const auto target = factoryValues (program);

    // A knob far from where the patch puts it, and one the patch leaves at
    // its old value.
    const auto timbreTarget = target.at ("osc1.timbre");
    const auto timbreStart = timbreTarget > 0.5f ? 0.0f : 1.0f;
    param ("osc1.timbre").setValueNotifyingHost (timbreStart);
    setParameter ("prgA.morph", 1.0f);
    processor.setSlotRef (0, "f:" + juce::String (program));

    morpher().begin (0);

    ASSERT_TRUE (morpher().active);
    EXPECT_DOUBLE_EQ (morpher().duration, parameterValue ("prgA.morph"));
    EXPECT_NEAR (morpher().duration, 1.0, 1.0e-4);
    EXPECT_EQ (morpher().elapsed, 0.0);
    ASSERT_EQ (morpher().from.size(), morpher().to.size());
    ASSERT_FALSE (morpher().from.empty());

    // The cabinet and program switch at once; the knobs start where they were.
    EXPECT_EQ (processor.getCurrentProgram(), program);
    EXPECT_NEAR (normalised ("osc1.timbre"), timbreStart, 1.0e-6f);

    // Targets are the patch's values, in the same order as the start values;
    // only continuous knobs outside the patch sequencer take part.
    for (size_t i = 0; i < morpher().from.size(); ++i)
    {
        auto* p = morpher().from[i].first;
        ASSERT_EQ (p, morpher().to[i].first);
        EXPECT_FALSE (p->paramID.startsWith ("prg")) << p->paramID;
        EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << p->paramID;
        EXPECT_EQ (morpher().to[i].second, target.at (p->paramID)) << p->paramID;
    }

    // Smoothstep: w = t²(3 − 2t); at t = 0.3 that is 0.216, not the linear 0.3.
    const auto expectedAt = [&] (double t)
    {
        const auto w = (float) (t * t * (3.0 - 2.0 * t));
        return timbreStart + (timbreTarget - timbreStart) * w;
    };

    // 9 ticks of 1/30 s give t = 0.3 in a 1-second morph.
    ticks (9);
    EXPECT_TRUE (morpher().active);
    EXPECT_NEAR (normalised ("osc1.timbre"), expectedAt (0.3), 0.001f);

    // At t = 0.5, w = 0.25 × 2 = 0.5, so the knob sits at the midpoint of start and target.
    ticks (6);  // t = 0.5: halfway
    EXPECT_NEAR (normalised ("osc1.timbre"), 0.5f * (timbreStart + timbreTarget), 0.001f);

    // 29 ticks in total, t ≈ 0.967, so the morph is still running.
    ticks (14);
    EXPECT_TRUE (morpher().active);

    ticks (1);  // t = 1
    EXPECT_FALSE (morpher().active);

    // After the final tick every non-"prg" parameter is within 0.0006 of the patch's value.
    for (const auto& [id, value] : valuesOf (processor))
        if (! id.startsWith ("prg"))
        {
            EXPECT_NEAR (value, target.at (id), 0.0006f) << id;
        }

    // Once finished, further ticks write nothing.
    const auto settled = valuesOf (processor);
    ticks (5);
    EXPECT_EQ (valuesOf (processor), settled);
}

// Morph time 0 makes each begin a jump. Each begin draws from a seed that grows with the running
// count of draws, so the four slots pick independently. Out-of-range slot arguments store into the
// clamped slot (12 into 7, -2 into 0) but seed with the raw argument.
TEST_F (MorpherTest, EmptySlotsGetAReferenceAtFirstUseAndKeepIt)
{
    setParameter ("prgA.morph", 0.0f);

    // Seeds: starts × 40503 + slot × 977 + 40503, with the slot as passed.
    struct Case { int slotArgument; int storedSlot; juce::int64 seed; };
    const Case cases[] = {
        { 3, 3, 0 * 40503 + 3 * 977 + 40503 },
        { 6, 6, 1 * 40503 + 6 * 977 + 40503 },
        { 12, 7, 2 * 40503 + 12 * 977 + 40503 },  // clamped to slot 7, seeded with 12
        { -2, 0, 3 * 40503 - 2 * 977 + 40503 },
    };

    for (const auto& c : cases)
    {
        const auto k = firstDraw (c.seed, kFactoryPatches);
        morpher().begin (c.slotArgument);
        EXPECT_EQ (processor.slotRef (c.storedSlot), "f:" + juce::String (k)) << c.slotArgument;
        EXPECT_EQ (processor.getCurrentProgram(), k) << c.slotArgument;
    }

    EXPECT_EQ (morpher().starts, 4);

    // Used again, a slot plays the same patch and draws nothing.
    processor.applyPreset (0);
    const auto kept = processor.slotRef (3);
    morpher().begin (3);
    EXPECT_EQ (processor.slotRef (3), kept);
    EXPECT_EQ ("f:" + juce::String (processor.getCurrentProgram()), kept);
    EXPECT_EQ (morpher().starts, 4);
}

// With three patch files under the root, draws run over 112 + 3 choices. A result of 112 or more
// picks library file (result − 112) in listing order: FX before Melodic, then Alpha before beta
// ignoring case. The text file is not counted.
TEST_F (MorpherTest, EmptySlotsDrawFromTheLibraryToo)
{
    test::TemporaryFolder root;
    const auto makeLibraryPatch = [] (const juce::String& name)
    {
        return [name] (TaviroProcessor& p)
        {
            p.parameters.state.setProperty ("patchName", name, nullptr);
            setPlain (p, "osc1.timbre", 7.25f);
        };
    };

    // Listed category by category (sorted ignoring case), each in its order.
    writePatch (root / "Melodic/Gamma.k700k", makeLibraryPatch ("Gamma"));
    writePatch (root / "FX/beta.k700k", makeLibraryPatch ("beta"));
    writePatch (root / "FX/Alpha.k700k", makeLibraryPatch ("Alpha"));
    ASSERT_TRUE ((root / "Melodic/notes.txt").replaceWithText ("not a patch"));
    const juce::File files[] = { root / "FX/Alpha.k700k", root / "FX/beta.k700k", root / "Melodic/Gamma.k700k" };
    const juce::String names[] = { "Alpha", "beta", "Gamma" };

    morpher().libraryRoot = root.get();
    setParameter ("prgA.morph", 0.0f);

    // A count of earlier choices whose draw lands in the library.
    const auto slot = 5;
    // Finds the smallest draw count whose seed for slot 5 lands in the library. Setting `starts`
    // to it makes begin use that exact seed.
    int starts = 0;

    while (firstDraw ((juce::int64) starts * 40503 + slot * 977 + 40503, kFactoryPatches + 3) < kFactoryPatches)
        ++starts;

    const auto k = firstDraw ((juce::int64) starts * 40503 + slot * 977 + 40503, kFactoryPatches + 3) - kFactoryPatches;

    morpher().starts = starts;
    morpher().begin (slot);

    EXPECT_EQ (morpher().starts, starts + 1);
    EXPECT_EQ (processor.slotRef (slot), "l:" + files[k].getFullPathName());
    EXPECT_EQ (processor.parameters.state.getProperty ("patchName").toString(), names[k]);
    EXPECT_NEAR (parameterValue ("osc1.timbre"), 7.25f, 1.0e-3f);

    // The listing made the standard folders, and only below the given root.
    EXPECT_TRUE ((root / "My Patches").isDirectory());
}

// The file carries its own name, a revA.size of 1.4, one osc1-to-out cable and references for
// slots 1 and 2. Loading takes the name, the knob and the cable, while slots 0, 1 and 2 keep the
// processor's own references.
TEST_F (MorpherTest, LibraryPatchesLoadWithTheirCablesAndKeepTheSlotReferences)
{
    test::TemporaryFolder root;
    const auto file = root / "FX/Wide.k700k";
    writePatch (file, [] (TaviroProcessor& p)
    {
        p.parameters.state.setProperty ("patchName", "Wide", nullptr);
        p.parameters.state.setProperty ("prgSlot1", "f:50", nullptr);
        p.parameters.state.setProperty ("prgSlot2", "f:60", nullptr);
        setPlain (p, "revA.size", 1.4f);
        {
            const juce::ScopedLock edit (p.getGraph().getEditLock());
            p.getGraph().commit ({});
        }
        p.getGraph().addCable ({ p.indexForKey ("osc1"), WaveformReactor::finalOut, p.indexForKey ("out"), Bridge::in1 });
    });

    setParameter ("prgA.morph", 0.0f);
    processor.setSlotRef (0, "l:" + file.getFullPathName());
    processor.setSlotRef (1, "f:7");

    morpher().begin (0);

    EXPECT_EQ (processor.parameters.state.getProperty ("patchName").toString(), "Wide");
    EXPECT_NEAR (parameterValue ("revA.size"), 1.4f, 1.0e-4f);
    ASSERT_EQ (processor.getGraph().copyCables().size(), 1u);
    EXPECT_EQ (processor.getGraph().copyCables()[0].sourceModule, processor.indexForKey ("osc1"));

    // The sequencer's slots are its own: the file's references do not replace them.
    EXPECT_EQ (processor.slotRef (0), "l:" + file.getFullPathName());
    EXPECT_EQ (processor.slotRef (1), "f:7");
    EXPECT_EQ (processor.slotRef (2), "");
}

// Both a factory and a library reference are checked. Every "prg"-prefixed parameter, including
// prgC's rate, keeps its value through the load. osc1.timbre, set to 9 beforehand, changes, which
// shows the rest of the patch did load.
TEST_F (MorpherTest, PatchSequencerSettingsSurviveTheLoad)
{
    test::TemporaryFolder root;
    const auto file = root / "FX/Plain.k700k";
    writePatch (file, [] (TaviroProcessor& p)
    {
        setPlain (p, "osc1.timbre", 1.5f);
        setPlain (p, "prgA.rate", 3.0f);  // the file's sequencer settings are not taken
    });

    for (const auto& ref : { juce::String ("f:5"), "l:" + file.getFullPathName() })
    {
        setParameter ("osc1.timbre", 9.0f);
        setParameter ("prgA.morph", 0.0f);
        setParameter ("prgA.rate", 2.0f);
        setParameter ("prgA.run", 1.0f);
        setParameter ("prgA.order", 2.0f);
        setParameter ("prgA.slots", 4.0f);
        setParameter ("prgC.rate", 0.5f);
        const auto before = valuesOf (processor);
        processor.setSlotRef (4, ref);

        morpher().begin (4);

        for (const auto& [id, value] : valuesOf (processor))
            if (id.startsWith ("prg"))
            {
                EXPECT_EQ (value, before.at (id)) << id << " with " << ref;
            }

        EXPECT_NE (normalised ("osc1.timbre"), before.at ("osc1.timbre")) << ref;  // the rest was loaded
    }
}

// Preset 50 is reapplied each time, so each expected program is a real change. Numbers above the
// table, including one too large for an int, give 111. Negative, non-numeric and empty numbers
// give 0. A prefix other than "l:" still yields program 9 here. The stored reference text is left
// as written.
TEST_F (MorpherTest, FactoryReferencesAreClampedToTheTable)
{
    setParameter ("prgA.morph", 0.0f);

    struct Case { const char* ref; int program; };
    const Case cases[] = {
        { "f:111", 111 }, { "f:112", 111 }, { "f:500", 111 }, { "f:99999999999999", 111 },
        { "f:-4", 0 }, { "f:abc", 0 }, { "f:", 0 }, { "x:9", 9 },
    };

    for (const auto& c : cases)
    {
        processor.applyPreset (50);
        processor.setSlotRef (1, c.ref);
        morpher().begin (1);
        EXPECT_EQ (processor.getCurrentProgram(), c.program) << c.ref;
        EXPECT_EQ (processor.slotRef (1), c.ref);
    }
}

// A library reference that does not lead to a patch file leaves everything
// as it was, erases the reference and keeps the state a patch: a foreign
// root element must never become the state tree, or the next session save
// writes a file the loader refuses.
TEST_F (MorpherTest, UnreadableLibraryFilesClearTheSlotAndChangeNothing)
{
    test::TemporaryFolder root;
    const auto fifo = root / "FX/Pipe.k700k";
    ASSERT_TRUE (fifo.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);  // reading it would block

    struct Case { const char* name; juce::String ref; const char* content; };
    const Case cases[] = {
        { "garbage", "l:" + (root / "garbage.k700k").getFullPathName(), "this is not a patch" },
        { "empty", "l:" + (root / "empty.k700k").getFullPathName(), "" },
        { "truncated", "l:" + (root / "cut.k700k").getFullPathName(), "<PARAMS patchName=\"Cut\"><PARAM id=\"osc1.timbre\" value=\"9\"" },
        { "foreign root", "l:" + (root / "other.k700k").getFullPathName(),
          "<OTHER patchName=\"Intruder\"><PARAM id=\"osc1.timbre\" value=\"9\"/><CABLES/></OTHER>" },
        { "missing", "l:" + (root / "gone.k700k").getFullPathName(), nullptr },
        { "folder", "l:" + (root / "FX").getFullPathName(), nullptr },
        { "fifo", "l:" + fifo.getFullPathName(), nullptr },
        { "relative path", "l:other.k700k", nullptr },
    };

    setParameter ("prgA.morph", 0.0f);
    setParameter ("osc1.timbre", 6.5f);
    processor.parameters.state.setProperty ("patchName", "Keep Me", nullptr);
    processor.addCableAndPersist (cable ("osc2", WaveformReactor::finalOut, "out", Bridge::in1 + 1));

    const auto values = valuesOf (processor);
    const auto cables = processor.getGraph().copyCables();
    const auto program = processor.getCurrentProgram();

    for (const auto& c : cases)
    {
        if (c.content != nullptr)
        {
            ASSERT_TRUE (juce::File (c.ref.substring (2)).replaceWithText (c.content)) << c.name;
        }

        processor.setSlotRef (3, c.ref);
        processor.setSlotRef (4, "f:9");

        morpher().begin (3);

        // Only the bad slot is erased, slot 4 keeps "f:9", and no draw is counted. Parameters,
        // name, cables, program and the state's PARAMS root are all unchanged.
        EXPECT_EQ (processor.slotRef (3), "") << c.name;
        EXPECT_EQ (processor.slotRef (4), "f:9") << c.name;
        EXPECT_FALSE (morpher().active) << c.name;
        EXPECT_EQ (morpher().starts, 0) << c.name;
        EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMS") << c.name;
        EXPECT_EQ (processor.parameters.state.getProperty ("patchName").toString(), "Keep Me") << c.name;
        EXPECT_EQ (valuesOf (processor), values) << c.name;
        EXPECT_EQ (processor.getGraph().copyCables(), cables) << c.name;
        EXPECT_EQ (processor.getCurrentProgram(), program) << c.name;
        EXPECT_TRUE (processor.createPatchXml()->hasTagName ("PARAMS")) << c.name;
    }

    // The emptied slot chooses afresh at its next use.
    morpher().begin (3);
    EXPECT_TRUE (processor.slotRef (3).startsWith ("f:"));
    EXPECT_EQ (morpher().starts, 1);
}

// prepareToPlay lets processBlock run. Each changeTo sends a channel-1 program change in a
// 64-sample block, which makes sequencer A publish that slot and bump its change counter. A tick
// loads the applied slot's reference only when the counter differs from the morpher's lastChange,
// and then records the counter.
TEST_F (MorpherTest, TheTimerFollowsTheFirstPatchSequencersSlotChanges)
{
    processor.prepareToPlay (48000.0, 64);
    setParameter ("prgA.morph", 0.0f);
    processor.setSlotRef (3, "f:9");
    processor.setSlotRef (5, "f:70");

    const auto changeTo = [this] (int program)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
        processor.processBlock (buffer, midi);
    };

    // Nothing counted yet: ticks change nothing.
    ticks (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    changeTo (3);
    const auto counter = sequencer().changeCounter.load();
    ASSERT_NE (counter, morpher().lastChange);

    ticks (1);
    EXPECT_EQ (morpher().lastChange, counter);
    EXPECT_EQ (sequencer().appliedSlot.load(), 3);
    EXPECT_EQ (processor.getCurrentProgram(), 9);

    // Only a new count starts another load.
    processor.applyPreset (1);
    ticks (2);
    EXPECT_EQ (processor.getCurrentProgram(), 1);

    changeTo (5);
    ticks (1);
    EXPECT_EQ (sequencer().appliedSlot.load(), 5);
    EXPECT_EQ (processor.getCurrentProgram(), 70);

    // Other patch sequencers drive nothing.
    auto* prgB = dynamic_cast<FlightComputer*> (processor.getGraph().getModule (processor.indexForKey ("prgB")));
    ASSERT_NE (prgB, nullptr);
    prgB->changeCounter += 1;
    prgB->publishedSlot = 3;
    ticks (1);
    EXPECT_EQ (processor.getCurrentProgram(), 70);
}

// A 2-second morph ticked 20 times is a third of the way through, far enough that the knob has
// moved more than 0.05. The stop clears both lists and takes the sequencer's current count as
// seen. The pending change to slot 0 therefore never loads, and later ticks leave the knob where
// it stopped.
TEST_F (MorpherTest, StoppingAMorphHoldsTheKnobsAndIgnoresCountedChanges)
{
    const auto target = factoryValues (30);
    const auto start = target.at ("osc1.timbre") > 0.5f ? 0.0f : 1.0f;
    param ("osc1.timbre").setValueNotifyingHost (start);
    setParameter ("prgA.morph", 2.0f);
    processor.setSlotRef (6, "f:30");
    processor.setSlotRef (0, "f:31");

    morpher().begin (6);
    ticks (20);
    ASSERT_TRUE (morpher().active);
    const auto midway = normalised ("osc1.timbre");
    EXPECT_GT (std::abs (midway - start), 0.05f);

    // A slot change the sequencer has counted, then the stop.
    sequencer().publishedSlot = 0;
    sequencer().changeCounter += 1;
    processor.stopPatchMorph();

    EXPECT_FALSE (morpher().active);
    EXPECT_TRUE (morpher().from.empty());
    EXPECT_TRUE (morpher().to.empty());
    EXPECT_EQ (morpher().lastChange, sequencer().changeCounter.load());

    ticks (30);
    EXPECT_EQ (normalised ("osc1.timbre"), midway);
    EXPECT_EQ (processor.getCurrentProgram(), 30);  // slot 0's patch never loaded

    // Every patch change stops a running morph as well.
    morpher().begin (6);
    ASSERT_TRUE (morpher().active);
    // performPatchChange ends an active morph, just as stopPatchMorph does.
    processor.performPatchChange ([] {});
    EXPECT_FALSE (morpher().active);
}
