/*
 * Checks how TaviroProcessor saves and loads its patch XML, covering parameters, cables, loop
 * recorders, the preset and host state. Each test edits the fixture's processor and reads results
 * back with patchText, copyCables, parameterValue or a MemoryCore module. The cable tests load a
 * hand-written CABLES element in place of the saved one. They pin the rebuild rules: duplicates
 * collapse, bad entries drop, and default cables come back when nothing loads.
 * CabledPatchStateTest starts every test from a known set of five cables, which the edit and undo
 * tests compare against.
 */
#include "ProcessorFixture.h"

#include "modules/Bridge.h"
#include "modules/Bulkhead.h"
#include "modules/MemoryCore.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"

using namespace taviro;

namespace
{
// Tests that feed cable XML go through loadWithCables. defaultCables gives the list that the
// fallback cases must reproduce.
class PatchStateTest : public test::ProcessorFixture
{
protected:
    /** Loads a patch whose "CABLES" holds the given children (no "CABLES" when null). */
    void loadWithCables (const char* cablesXml)
    {
        // The load starts from the current patch, so only the cables differ. Deleting every CABLES
        // child first means no earlier cable list survives alongside the new one.
        auto xml = processor.createPatchXml();
        xml->deleteAllChildElementsWithTagName ("CABLES");

        if (cablesXml != nullptr)
            xml->addChildElement (juce::parseXML (cablesXml).release());

        processor.loadStateFromXml (*xml);
    }

    std::vector<Cable> defaultCables()
    {
        // A newly built processor's cables serve as the reference for "the default cables".
        TaviroProcessor fresh;
        return fresh.getGraph().copyCables();
    }
};
} // namespace

TEST_F (PatchStateTest, RoundTripGivesAnIdenticalPatch)
{
    setParameter ("osc2.coarse", 440.0f);
    setParameter ("envB3.mode", 2.0f);
    setParameter ("seq5B.s9", 6.5f);
    setParameter ("out.pan2", -0.25f);
    processor.setCaseSize (12);
    processor.writePlacements ({ { "midi", 0 }, { "osc2", 3 }, { "out", 5 } });
    processor.parameters.state.setProperty ("patchName", "Velvet Anchor", nullptr);
    processor.parameters.state.setProperty ("theme", 4, nullptr);

    // The saved text is the reference, so the comparison below covers every attribute and its
    // order, not just the values set here.
    const auto saved = patchText();

    TaviroProcessor other;
    other.loadStateFromXml (*juce::parseXML (saved));
    EXPECT_EQ (other.createPatchXml()->toString(), saved);
    EXPECT_EQ (other.getCaseSize(), 12);
    EXPECT_FLOAT_EQ (other.parameters.getRawParameterValue ("osc2.coarse")->load(), 440.0f);
    EXPECT_EQ (other.getGraph().copyCables(), processor.getGraph().copyCables());
}

TEST_F (PatchStateTest, SavingTwiceGivesTheSameBytes)
{
    setParameter ("revA.decay", 5.0f);
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.getStateInformation (second);
    // The byte block and the XML text are each compared across two saves, so neither may depend on
    // anything that changes between calls.
    EXPECT_EQ (first, second);
    EXPECT_EQ (patchText(), patchText());
}

TEST_F (PatchStateTest, TheTreeHoldsCablesLoopsCabinetAndPreset)
{
    const auto xml = processor.createPatchXml();
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_NE (xml->getChildByName ("CABLES"), nullptr);
    EXPECT_NE (xml->getChildByName ("LOOPS"), nullptr);
    EXPECT_NE (xml->getChildByName ("CABINET"), nullptr);
    EXPECT_EQ (xml->getIntAttribute ("preset", -1), 0);
    // Beside the three named children the tree holds a fixed number of other children. Adding or
    // dropping any child element changes this total.
    EXPECT_EQ (xml->getNumChildElements(), 4149 + 3);

    const auto cables = processor.getGraph().copyCables();
    const auto* cablesXml = xml->getChildByName ("CABLES");
    ASSERT_EQ (cablesXml->getNumChildElements(), (int) cables.size());

    for (int i = 0; i < (int) cables.size(); ++i)
    {
        const auto* c = cablesXml->getChildElement (i);
        // Cables are written in graph order with module keys rather than indices. sk comes first
        // and dp fourth, keeping the saved text stable.
        EXPECT_EQ (c->getStringAttribute ("sk"), processor.keyForIndex (cables[(size_t) i].sourceModule));
        EXPECT_EQ (c->getIntAttribute ("sp"), cables[(size_t) i].sourcePort);
        EXPECT_EQ (c->getStringAttribute ("dk"), processor.keyForIndex (cables[(size_t) i].destModule));
        EXPECT_EQ (c->getIntAttribute ("dp"), cables[(size_t) i].destPort);
        EXPECT_EQ (c->getAttributeName (0), "sk");
        EXPECT_EQ (c->getAttributeName (3), "dp");
    }
}

TEST_F (PatchStateTest, PresetIsClampedToTheFactoryTable)
{
    // With no programs, jmax keeps the last index at 0 instead of -1.
    const auto last = juce::jmax (0, processor.getNumPrograms() - 1);

    // "999" clamps to the last program, "-4" to 0, and "nan" also lands on 0.
    for (const auto& [stored, expected] : std::vector<std::pair<juce::String, int>> { { "999", last }, { "-4", 0 }, { "nan", 0 } })
    {
        auto xml = processor.createPatchXml();
        xml->setAttribute ("preset", stored);
        processor.loadStateFromXml (*xml);
        EXPECT_EQ (processor.getCurrentProgram(), expected) << stored;
    }
}

TEST_F (PatchStateTest, ParameterValuesFromAFileAreNumbersInRange)
{
    // Non-finite, overflowing or non-numeric text for out.master reads back as 7.0. The finite
    // extremes 1e30 and -1e30 clamp to 10 and 0. osc1.coarse stored as 1 reads back as 27.5, while
    // pan -0.5 passes through.
    const struct { const char* id; const char* stored; float expected; } cases[] = {
        { "out.master", "nan", 7.0f },
        { "out.master", "inf", 7.0f },
        { "out.master", "-inf", 7.0f },
        { "out.master", "1e999", 7.0f },
        { "out.master", "1e99999999999", 7.0f },
        { "out.master", "loud", 7.0f },
        { "out.master", "1e30", 10.0f },
        { "out.master", "-1e30", 0.0f },
        { "osc1.coarse", "1", 27.5f },
        { "out.pan1", "-0.5", -0.5f },
    };

    for (const auto& c : cases)
    {
        auto xml = processor.createPatchXml();

        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == c.id)
                param->setAttribute ("value", c.stored);

        processor.loadStateFromXml (*xml);
        EXPECT_FLOAT_EQ (parameterValue (c.id), c.expected) << c.id << " = " << c.stored;
    }
}

TEST_F (PatchStateTest, ForeignStateFromAHostIsRefused)
{
    setParameter ("out.master", 3.0f);
    const auto before = patchText();

    juce::MemoryBlock foreign;
    juce::XmlElement other ("SOMETHING");
    other.setAttribute ("preset", 0);
    // The foreign tree goes through the same binary wrapper the host uses. Any refusal therefore
    // comes from the root tag, not the framing, even though a preset attribute is present.
    TaviroProcessor::copyXmlToBinary (other, foreign);
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_EQ (patchText(), before);

    // Seven bytes that are not a wrapped tree are also refused. The state tree keeps its PARAMS
    // type rather than being replaced.
    processor.setStateInformation ("garbage", 7);
    EXPECT_EQ (patchText(), before);
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMS");
}

TEST_F (PatchStateTest, EmptyCablesLoadsNoCable)
{
    loadWithCables ("<CABLES/>");
    // A present but empty CABLES element is honoured as "no cables", unlike a missing one.
    EXPECT_TRUE (processor.getGraph().copyCables().empty());
}

TEST_F (PatchStateTest, MissingCablesInstallsTheDefaultCables)
{
    // Emptying the cables first makes the restore visible. Afterwards the defaults are both in the
    // graph and written back as a CABLES child of the state.
    loadWithCables ("<CABLES/>");
    loadWithCables (nullptr);
    EXPECT_EQ (processor.getGraph().copyCables(), defaultCables());
    EXPECT_TRUE (processor.parameters.state.getChildWithName ("CABLES").isValid());
}

TEST_F (PatchStateTest, CablesThatCannotLoadFallBackToTheDefaultCables)
{
    // Neither entry can load, so after a first load with no cables the graph must return to the
    // defaults, not stay empty.
    loadWithCables ("<CABLES/>");
    loadWithCables ("<CABLES><CABLE sk=\"nosuch\" sp=\"0\" dk=\"out\" dp=\"0\"/>"
                    "<CABLE sk=\"midi\" sp=\"7\" dk=\"out\" dp=\"0\"/></CABLES>");
    EXPECT_EQ (processor.getGraph().copyCables(), defaultCables());
}

namespace
{
/** A patch with cables between the noise source, a utility bay and the bridge. */
class CabledPatchStateTest : public PatchStateTest
{
protected:
    void SetUp() override
    {
        // Committing an empty list clears whatever cables the processor started with, so the graph
        // holds exactly wanted() in that order.
        processor.getGraph().commit ({});
        for (const auto& c : wanted())
            ASSERT_TRUE (processor.getGraph().addCable (c));
    }

    std::vector<Cable> wanted()
    {
        // Order matters because CablesRoundTripInOrder and the edit tests compare against this
        // exact sequence.
        return { cable ("souA", UncertaintyDrive::white, "out", Bridge::in1),   // white → in1
                 cable ("midi", Translator::pitchOut, "mmA", Bulkhead::bayIn (0)),   // pitch → bay 1 in
                 cable ("souA", UncertaintyDrive::fluct1, "mmA", Bulkhead::bayMod (0)),   // fluct1 → bay 1 mod
                 cable ("mmA", Bulkhead::bayOut (2), "out", Bridge::in1 + 1),    // bay 3 out → in2
                 cable ("souA", UncertaintyDrive::pink, "mmA", Bulkhead::bayIn (2)) }; // pink → bay 3 in
    }
};
} // namespace

TEST_F (CabledPatchStateTest, CablesRoundTripInOrder)
{
    const auto saved = patchText();
    TaviroProcessor other;
    other.loadStateFromXml (*juce::parseXML (saved));

    EXPECT_EQ (other.getGraph().copyCables(), wanted());
    EXPECT_EQ (other.createPatchXml()->toString(), saved);
}

TEST_F (CabledPatchStateTest, RebuildRules)
{
    // sp 2 and dp 3 map to red and in1 + 3, so stored port numbers index the ports directly. In
    // the mixed case, the first entry is the same connection the last case shows is refused. The
    // midi pulse still loads into bayMod(1), and the WIRE child loads too.
    const struct { const char* cables; std::vector<Cable> expected; const char* why; } cases[] = {
        { "<CABLES><CABLE sk=\"souA\" sp=\"0\" dk=\"out\" dp=\"0\"/><CABLE sk=\"souA\" sp=\"0\" dk=\"out\" dp=\"0\"/></CABLES>",
          { cable ("souA", UncertaintyDrive::white, "out", Bridge::in1) }, "a duplicate entry loads once" },
        { "<CABLES><CABLE sk=\"souA\" sp=\"2\" dk=\"out\" dp=\"3\"/></CABLES>",
          { cable ("souA", UncertaintyDrive::red, "out", Bridge::in1 + 3) }, "ports written as text" },
        { "<CABLES><CABLE sk=\"souA\" dk=\"out\"/></CABLES>",
          { cable ("souA", UncertaintyDrive::white, "out", Bridge::in1) }, "missing ports read as 0" },
        { "<CABLES><CABLE sk=\"souA\" sp=\"0\" dk=\"mmA\" dp=\"0\"/><CABLE sk=\"midi\" sp=\"1\" dk=\"mmA\" dp=\"3\"/><WIRE sk=\"souA\" sp=\"1\" dk=\"out\" dp=\"2\"/></CABLES>",
          { cable ("midi", Translator::pulseOut, "mmA", Bulkhead::bayMod (1)), cable ("souA", UncertaintyDrive::pink, "out", Bridge::in1 + 2) }, "an invalid entry is dropped, children of any type count" },
        { "<CABLES><CABLE sk=\"souA\" sp=\"0\" dk=\"mmA\" dp=\"0\"/></CABLES>",
          defaultCables(), "only an audio output into a control input: the default cables" },
    };

    for (const auto& c : cases)
    {
        // Each case replaces the previous case's cables through a fresh CABLES element, so every
        // expectation depends on that case's text alone.
        loadWithCables (c.cables);
        EXPECT_EQ (processor.getGraph().copyCables(), c.expected) << c.why;
    }
}

TEST_F (CabledPatchStateTest, RemovingAModuleFromTheCaseTakesItsCables)
{
    processor.writePlacements ({ { "midi", 0 }, { "souA", 1 }, { "mmA", 2 }, { "out", 3 } });
    // souA feeds three of the five cables, the first, third and fifth, and all go with it. The
    // other two keep their order, and the persisted CABLES element shrinks to match.
    processor.removeFromCase ("souA");

    EXPECT_EQ (processor.getGraph().copyCables(), (std::vector<Cable> { cable ("midi", Translator::pitchOut, "mmA", Bulkhead::bayIn (0)), cable ("mmA", Bulkhead::bayOut (2), "out", Bridge::in1 + 1) }));
    EXPECT_EQ (cabinetModules(), "midi@0,mmA@2,out@3");
    EXPECT_EQ (processor.parameters.state.getChildWithName ("CABLES").getNumChildren(), 2);
    EXPECT_FALSE (processor.getGraph().isActive (processor.indexForKey ("souA")));
}

TEST_F (CabledPatchStateTest, CableEditsPersistAndUndo)
{
    int notified = 0;
    processor.onPatchChanged = [&] { ++notified; };
    const auto extra = cable ("souA", UncertaintyDrive::red, "out", Bridge::in1 + 3);

    // Wrapping the add in performPatchChange gives exactly one onPatchChanged call. The persisted
    // list grows from five cables to six.
    processor.performPatchChange ([&] { processor.addCableAndPersist (extra); });
    EXPECT_EQ (processor.parameters.state.getChildWithName ("CABLES").getNumChildren(), 6);
    EXPECT_EQ (notified, 1);

    processor.addCableAndPersist (extra);  // refused: already there, nothing written or notified
    EXPECT_EQ (notified, 1);

    // Moving a cable onto itself succeeds and leaves it in its place at the end.
    EXPECT_TRUE (processor.moveCableAndPersist (extra, extra));
    EXPECT_EQ (processor.getGraph().copyCables().back(), extra);

    const auto moved = cable ("souA", UncertaintyDrive::red, "out", Bridge::in1 + 2);
    // The move replaces the cable in place at index 5. Repeating it fails because extra is no
    // longer in the graph.
    EXPECT_TRUE (processor.moveCableAndPersist (extra, moved));
    EXPECT_FALSE (processor.moveCableAndPersist (extra, moved));
    EXPECT_EQ (processor.getGraph().copyCables()[5], moved);

    processor.removeCableAndPersist (moved);
    EXPECT_EQ (processor.getGraph().copyCables(), wanted());

    // Undo and redo of the first change go through the whole patch.
    processor.addCableAndPersist (extra);
    // stepPatchHistory returns true when a step in that direction was taken. -1 goes back before
    // the last add and 1 forward again.
    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_EQ (processor.getGraph().copyCables(), wanted());
    ASSERT_TRUE (processor.stepPatchHistory (1));
    EXPECT_EQ (processor.getGraph().copyCables().size(), 6u);
}

namespace
{
MemoryCore& recorder (TaviroProcessor& p, const char* key)
{
    // The key's module is looked up by index and cast to MemoryCore. Every key the tests pass is
    // expected to name a recorder.
    return *dynamic_cast<MemoryCore*> (p.getGraph().getModule (p.indexForKey (key)));
}
} // namespace

TEST_F (PatchStateTest, LoopsTravelWithThePatch)
{
    recorder (processor, "loopA").decode ("0:1.0000:1,300:1.0000:0,");
    recorder (processor, "loopL").decode ("96000:0.5000:1,");
    const auto saved = processor.createPatchXml();

    const auto* loops = saved->getChildByName ("LOOPS");
    ASSERT_NE (loops, nullptr);
    // Only recorders holding events are written, loopA before loopL. Empty recorders add no LOOP
    // child.
    ASSERT_EQ (loops->getNumChildElements(), 2);
    EXPECT_EQ (loops->getChildElement (0)->getStringAttribute ("key"), "loopA");
    EXPECT_EQ (loops->getChildElement (0)->getStringAttribute ("ev"), "0:1.0000:1,300:1.0000:0,");
    EXPECT_EQ (loops->getChildElement (1)->getStringAttribute ("key"), "loopL");

    TaviroProcessor other;
    // Loading resets recorders the file does not name, so loopC loses the event set here.
    recorder (other, "loopC").decode ("5:2.0000:1,");  // not in the file: emptied by the load
    other.loadStateFromXml (*saved);
    EXPECT_EQ (recorder (other, "loopA").encode(), "0:1.0000:1,300:1.0000:0,");
    EXPECT_EQ (recorder (other, "loopL").encode(), "96000:0.5000:1,");
    EXPECT_EQ (recorder (other, "loopC").getNumEvents(), 0);
}

TEST_F (PatchStateTest, LoopEntriesForNoRecorderAreIgnored)
{
    auto xml = processor.createPatchXml();
    auto* loops = xml->getChildByName ("LOOPS");
    auto add = [&] (const char* key, const char* events)
    {
        auto* loop = loops->createNewChildElement ("LOOP");
        loop->setAttribute ("key", key);
        loop->setAttribute ("ev", events);
    };
    // loopM and osc1 name no recorder and are skipped without affecting loopB.
    add ("loopM", "0:1.0000:1,");
    add ("osc1", "0:1.0000:1,");
    add ("loopB", "0:3.0000:1,");

    processor.loadStateFromXml (*xml);
    EXPECT_EQ (recorder (processor, "loopB").encode(), "0:3.0000:1,");

    // The recorders not named in the file stay empty after the load.
    for (auto key : { "loopA", "loopC", "loopL" })
        EXPECT_EQ (recorder (processor, key).getNumEvents(), 0) << key;
}

TEST_F (PatchStateTest, ClearSystemEmptiesTheLoops)
{
    recorder (processor, "loopD").decode ("0:1.0000:1,");
    // clearSystem empties the recorder, so the next save writes an empty LOOPS element.
    processor.clearSystem();
    EXPECT_EQ (recorder (processor, "loopD").getNumEvents(), 0);
    EXPECT_EQ (processor.createPatchXml()->getChildByName ("LOOPS")->getNumChildElements(), 0);
}
