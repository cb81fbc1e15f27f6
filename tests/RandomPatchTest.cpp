// Random and Repatch: the rack, the wiring plan, the settings keys they read
// and what the generated patches sound like.

#include "generation/Animator.h"
#include "generation/KnobOptOut.h"
#include "generation/ModulePresets.h"
#include "generation/Morpher.h"
#include "generation/RandomPatch.h"
#include "tests/ProcessorFixture.h"
#include "tests/ProcessorRender.h"

#include "modules/Bridge.h"
#include "modules/Conflux.h"
#include "modules/FlightComputer.h"
#include "modules/TimeRift.h"
#include "modules/VoidChamber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace taviro;
using taviro::test::ProcessorFixture;

namespace
{
#if defined(TAVIRO_SANITIZED_BUILD)
// Each seed runs one Random and one Repatch, and each is followed by a render, so this count sets
// most of the stress test's time.
constexpr int kStressSeeds = 150;  // the sanitizers make every render many times slower
#else
constexpr int kStressSeeds = 2000;
#endif

// Helpers that read the processor's placements and cables back in terms of module types.
class RandomPatchTest : public ProcessorFixture
{
protected:
    // Writes straight into the parameters state tree, with no undo manager, where randomizePatch
    // reads its settings.
    void setSetting (const juce::Identifier& key, const juce::var& value)
    {
        processor.parameters.state.setProperty (key, value, nullptr);
    }

    // Types follow placement order, so the result can be compared as a joined string.
    juce::StringArray placedTypes()
    {
        juce::StringArray types;

        for (const auto& placement : processor.getPlacements())
            types.add (typeOf (placement.first));

        return types;
    }

    // Adds the widths in spaces, for comparison with the case size.
    int occupiedSpaces()
    {
        int spaces = 0;

        for (const auto& placement : processor.getPlacements())
            spaces += TaviroProcessor::moduleWidth (placement.first);

        return spaces;
    }

    /** Cables whose source module is of one of the types. */
    int cablesFrom (std::initializer_list<const char*> types, std::initializer_list<int> ports = {})
    {
        // An empty port list matches any source port. A cable counts once for each listed type it
        // matches, so a type listed twice counts twice.
        int count = 0;

        for (const auto& c : processor.getGraph().copyCables())
        {
            const auto type = typeOf (processor.keyForIndex (c.sourceModule));
            const auto portMatches = ports.size() == 0 || std::find (ports.begin(), ports.end(), c.sourcePort) != ports.end();

            for (auto t : types)
                if (type == t && portMatches)
                    ++count;
        }

        return count;
    }

    // True when either end of any cable is a module of the type.
    bool touchesType (const juce::String& type)
    {
        for (const auto& c : processor.getGraph().copyCables())
            if (typeOf (processor.keyForIndex (c.sourceModule)) == type || typeOf (processor.keyForIndex (c.destModule)) == type)
                return true;

        return false;
    }
};
} // namespace

//==============================================================================
TEST (RandomPatchNames, TypesKeysAndFlowRanks)
{
    // The pairs show that a trailing number or a single capital letter is dropped from a key, and
    // that an empty key stays empty.
    const std::vector<std::pair<const char*, const char*>> types {
        { "osc12", "osc" }, { "envB", "env" }, { "seq2", "seq" }, { "lpgA", "lpg" }, { "seq", "seq" },
        { "midi", "midi" }, { "mmC", "mm" }, { "prgX", "prg" }, { "loopL", "loop" }, { "", "" },
    };

    for (const auto& [key, type] : types)
        EXPECT_EQ (typeOf (key), type) << key;

    // An empty result means there is no instance n of that type. osc runs 1 to 24, kbd 1 to 12,
    // env, rtr and loop use letters (rtr stops at L). seq's first instance has no suffix, midi and
    // out have one instance each, and mm and prg have none.
    const std::vector<std::tuple<const char*, int, const char*>> keys {
        { "osc", 0, "osc1" },   { "osc", 23, "osc24" }, { "osc", 24, "" },      { "env", 1, "envB" },
        { "seq", 0, "seq" },    { "seq", 1, "seq2" },   { "kbd", 11, "kbd12" }, { "kbd", 12, "" },
        { "rtr", 11, "rtrL" },  { "rtr", 12, "" },      { "midi", 0, "midi" },  { "midi", 1, "" },
        { "out", 0, "out" },    { "mm", 0, "" },        { "prg", 0, "" },       { "loop", 0, "loopA" },
    };

    for (const auto& [type, n, key] : keys)
        EXPECT_EQ (instanceKey (type, n), key) << type << " " << n;

    // Each type's rank is its index in this signal-flow list, from midi at 0 to out at 19.
    const juce::StringArray flow { "midi", "kbd", "seq", "rot", "pen", "sou", "osc", "tws", "flt", "spc",
                                   "shf", "env", "lpg", "mm", "dly", "rev", "loop", "mix", "rtr", "out" };

    for (int i = 0; i < flow.size(); ++i)
        EXPECT_EQ (flowRank (flow[i]), i) << flow[i];

    // A type outside the list, such as prg, gets 99 and sorts last.
    EXPECT_EQ (flowRank ("prg"), 99);
}

TEST (RandomPatchRecipes, TenRecipesInOrder)
{
    const juce::StringArray names { "Sequenced Voice", "West Coast Bloom", "Generative Drone", "Pendulum Rhythm", "Rotary Melody",
                                    "Spectral Study", "Twisted Machine", "Quad Spatial", "Noise Laboratory", "Mixed Ensemble" };
    ASSERT_EQ (recipes().size(), 10u);

    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ (recipes()[(size_t) i].name, names[i]);
        EXPECT_TRUE (recipes()[(size_t) i].required.contains ("out"));
    }

    // A required list may name a type twice, as osc here.
    EXPECT_EQ (recipes()[7].required.joinIntoString (","), "seq,osc,osc,env,lpg,rtr,out");
    EXPECT_EQ (recipes()[8].optional.joinIntoString (","), "rev,dly,shf,osc,spc");
}

//==============================================================================
TEST (RandomPatchDeterminism, SameSeedSettingsAndStartGiveTheSamePatch)
{
    // Joins both names and the patch XML, so any difference in rack, cables or knobs between runs
    // shows up in the string.
    auto build = [] (TaviroProcessor& p, int seed)
    {
        p.setCaseSize (12);
        const auto randomName = p.randomizePatch (seed, false);
        const auto repatchName = p.randomizePatch (seed + 1, true);
        return randomName + "/" + repatchName + "/" + p.createPatchXml()->toString();
    };

    // Three fresh processors, so no state carries from one build to the next.
    TaviroProcessor a, b, c;
    const auto first = build (a, 1234);
    EXPECT_EQ (first, build (b, 1234));
    EXPECT_NE (first, build (c, 1235));
}

TEST_F (RandomPatchTest, RandomLabelsThePatchAndTurnsEveryRunFlagOn)
{
    const auto name = processor.randomizePatch (99, false);
    const auto& state = processor.parameters.state;

    EXPECT_EQ (state.getProperty ("patchName").toString(), name);
    EXPECT_TRUE (name.containsChar (' '));

    const auto idea = state.getProperty ("patchIdea").toString();
    bool fromRecipe = false;

    // The idea must be "<recipe name>  -  <density label>" for one of the recipes.
    for (const auto& recipe : recipes())
        fromRecipe = fromRecipe || idea.startsWith (recipe.name + "  -  ");

    EXPECT_TRUE (fromRecipe) << idea;
    EXPECT_TRUE (idea.endsWith ("lightly patched") || idea.endsWith ("moderately patched") || idea.endsWith ("densely patched"));

    // seq, rot and pen are checked over their 12, 12 and 24 instance keys; a sequencer has two run
    // flags, A and B.
    for (int n = 0; n < 12; ++n)
    {
        EXPECT_EQ (parameterValue (instanceKey ("seq", n) + "A.run"), 1.0f);
        EXPECT_EQ (parameterValue (instanceKey ("seq", n) + "B.run"), 1.0f);
        EXPECT_EQ (parameterValue (instanceKey ("rot", n) + ".run"), 1.0f);
    }

    for (int n = 0; n < 24; ++n)
        EXPECT_EQ (parameterValue (instanceKey ("pen", n) + ".run"), 1.0f);
}

TEST_F (RandomPatchTest, RandomStopsAMorphAndRepatchLetsItRun)
{
    auto* morpher = processor.getMorpher();
    auto* sequencer = processor.getPatchSequencerA();
    ASSERT_NE (morpher, nullptr);
    ASSERT_NE (sequencer, nullptr);

    // Each round starts with the morpher active and the sequencer's counter bumped. Random must
    // stop the morpher with lastChange equal to the counter, while Repatch must leave it running
    // with lastChange unequal. stopPatchMorph resets it between rounds.
    for (const bool repatch : { false, true })
    {
        morpher->active = true;
        sequencer->changeCounter.fetch_add (1);

        processor.randomizePatch (31, repatch);

        EXPECT_EQ (morpher->active, repatch);
        EXPECT_EQ (morpher->lastChange == sequencer->changeCounter.load(), ! repatch);
        processor.stopPatchMorph();
    }
}

TEST_F (RandomPatchTest, GeneratedPatchesReanchorARunningAnimation)
{
    processor.setAnimating (true);
    ASSERT_TRUE (processor.isAnimating());

    for (const bool repatch : { false, true })
    {
        processor.randomizePatch (41, repatch);
        auto* animator = processor.getAnimator();
        ASSERT_NE (animator, nullptr);
        ASSERT_FALSE (animator->knobs.empty());

        // Every animated knob's anchor must equal the value the new patch set, so the animation
        // moves around the generated settings.
        for (const auto& knob : animator->knobs)
            EXPECT_EQ (knob.anchor, knob.parameter->getValue()) << knob.parameter->paramID;
    }

    processor.setAnimating (false);
}

TEST_F (RandomPatchTest, ASmallCaseGetsAVoiceFirstAndOnlyWhatFits)
{
    // A 4-space case must open with the same voice, osc1, lpgA, envA and out, for every seed, keep
    // within 4 spaces and keep the case size.
    processor.setCaseSize (4);

    for (int seed = 0; seed < 20; ++seed)
    {
        processor.randomizePatch (seed, false);
        const auto placements = processor.getPlacements();

        ASSERT_GE (placements.size(), 4u);
        EXPECT_EQ (placements[0].first, "osc1");
        EXPECT_EQ (placements[1].first, "lpgA");
        EXPECT_EQ (placements[2].first, "envA");
        EXPECT_EQ (placements[3].first, "out");
        EXPECT_LE (occupiedSpaces(), 4);
        EXPECT_EQ (processor.getCaseSize(), 4);
    }
}

TEST_F (RandomPatchTest, ASmallRandomDrawsInItsFixedOrder)
{
    // A case of 4 spaces holds osc1, lpgA, envA and out and nothing else, and
    // without knob variation every draw of the roll can be replayed here:
    // recipe, shuffle and chances of the optional modules, density, presets,
    // transposition, the free-running envelope, the gate mode and the name.
    processor.setCaseSize (4);
    setSetting ("randKnobVar", 0.0);
    // Eight equally likely transpositions: -12 appears twice and 0 three times, so they come up
    // more often than -24, 7 or 12.
    const std::array<int, 8> steps { -24, -12, -12, 0, 0, 0, 7, 12 };

    for (const int seed : { 5, 321, 90001 })
    {
        const auto name = processor.randomizePatch (seed, false);

        // Replays the processor's draws with a generator of the same seed, in the same order; the
        // first draw picks one of the 10 recipes.
        juce::Random rng (seed);
        const auto& recipe = recipes()[(size_t) rng.nextInt (10)];

        // One draw per shuffle step of the optional list, from its size down to 2. Five optionals
        // draw nextInt (5), (4), (3) and (2).
        for (auto i = recipe.optional.size(); i >= 2; --i)
            rng.nextInt (i);

        // One chance draw per optional module, even though none of them fits in 4 spaces.
        for (int i = 0; i < recipe.optional.size(); ++i)
            rng.nextFloat();

        const auto density = rng.nextFloat();
        // 0.3 reads as lightly patched, 0.5 as moderately and 0.8 as densely patched.
        const auto label = density < 0.36f ? "lightly patched" : density < 0.72f ? "moderately patched" : "densely patched";

        // Preset draws are consumed only to keep the sequence aligned; of these, only the
        // transposition is checked.
        rng.nextInt ((int) zorv::modulePresetsFor ("osc").size());
        const auto transpose = steps[(size_t) rng.nextInt (8)];
        rng.nextInt ((int) zorv::modulePresetsFor ("lpg").size());
        rng.nextInt ((int) zorv::modulePresetsFor ("env").size());

        // Attack lies in [0.2, 2.5) and decay in [0.08, 2.2); both are checked to within 0.1 % of
        // themselves.
        const auto attack = 0.2f + 2.3f * rng.nextFloat();
        const auto decay = 0.08f + 2.12f * rng.nextFloat();
        const auto gateMode = rng.nextInt (3);
        // The name is drawn last, from the same generator, after every other draw.
        const auto expectedName = TaviroProcessor::generatePatchName (rng);

        ASSERT_EQ (placedTypes().joinIntoString (","), "osc,lpg,env,out") << seed;
        EXPECT_EQ (processor.parameters.state.getProperty ("patchIdea").toString(), recipe.name + "  -  " + label) << seed;
        EXPECT_EQ (parameterValue ("osc1.transpose"), (float) transpose) << seed;
        EXPECT_EQ (parameterValue ("envA1.mode"), 2.0f) << seed;
        EXPECT_NEAR (parameterValue ("envA1.attack"), attack, attack * 1.0e-3f) << seed;
        EXPECT_NEAR (parameterValue ("envA1.decay"), decay, decay * 1.0e-3f) << seed;
        EXPECT_EQ (parameterValue ("lpgA1.mode"), (float) gateMode) << seed;
        EXPECT_EQ (parameterValue ("lpgA1.level"), 0.0f) << seed;
        EXPECT_EQ (name, expectedName) << seed;
    }
}

TEST_F (RandomPatchTest, SwitchedOffTypesAreNeverPlaced)
{
    // Each setting key and the types that must stay out of the rack while it is off. Turning MIDI
    // off keeps out both midi and kbd.
    struct Case
    {
        const char* key;
        juce::StringArray excluded;
    };

    const std::vector<Case> cases {
        { "randomMidi", { "midi", "kbd" } },
        { "randReverb", { "rev" } },
        { "randDelay", { "dly" } },
    };

    // 24 spaces leaves room for the excluded types, so their absence is down to the switch.
    processor.setCaseSize (24);

    for (const auto& c : cases)
    {
        setSetting (c.key, false);

        for (int seed = 0; seed < 30; ++seed)
        {
            processor.randomizePatch (seed, false);

            for (const auto& type : c.excluded)
                EXPECT_FALSE (placedTypes().contains (type)) << c.key << " seed " << seed;
        }

        // Switched back on before the next case, so only one switch is off at a time.
        setSetting (c.key, true);
    }

    // With the switches on, the same seeds do place them.
    juce::StringArray seen;

    // Running the same seeds with every switch on must place each type at least once, so the
    // checks above are not empty passes.
    for (int seed = 0; seed < 30; ++seed)
    {
        processor.randomizePatch (seed, false);
        seen.addArray (placedTypes());
    }

    for (auto type : { "midi", "rev", "dly" })
        EXPECT_TRUE (seen.contains (type)) << type;
}

TEST_F (RandomPatchTest, CaseSizeAndFillSettings)
{
    // With the case size randomized, 40 seeds must produce exactly the five sizes 4, 6, 12, 18 and
    // 24, and every rack must fit its case.
    setSetting ("randCaseSize", true);
    std::set<int> sizes;

    for (int seed = 0; seed < 40; ++seed)
    {
        processor.randomizePatch (seed, false);
        sizes.insert (processor.getCaseSize());
        EXPECT_LE (occupiedSpaces(), processor.getCaseSize());
    }

    EXPECT_EQ (sizes, (std::set<int> { 4, 6, 12, 18, 24 }));

    setSetting ("randCaseSize", false);
    processor.setCaseSize (24);
    // With fill variation on, a 24-space case is filled to between 13 and 24 spaces, with more
    // than three distinct fills and at least one below full.
    setSetting ("randCaseVary", true);
    std::set<int> fills;

    for (int seed = 0; seed < 40; ++seed)
    {
        processor.randomizePatch (seed, false);
        const auto filled = occupiedSpaces();
        fills.insert (filled);
        EXPECT_GE (filled, 13) << seed;  // 55 % of 24, to the nearest space
        EXPECT_LE (filled, 24) << seed;
    }

    EXPECT_GT (fills.size(), 3u);
    EXPECT_LT (*fills.begin(), 24);

    setSetting ("randCaseVary", false);

    for (int seed = 0; seed < 10; ++seed)
    {
        processor.randomizePatch (seed, false);
        EXPECT_GE (occupiedSpaces(), 23) << seed;  // a full case may leave one space a double module cannot use
    }
}

TEST_F (RandomPatchTest, DensityDecidesEffectsAndExtraModulation)
{
    processor.setCaseSize (24);
    setSetting ("randStack", 0.0);

    // Equal minimum and maximum pin the density to one value.
    auto setDensity = [this] (double d)
    {
        setSetting ("randPatchMin", d);
        setSetting ("randPatchMax", d);
    };

    // 0.1 is below the 0.36 light threshold, so every idea ends in lightly patched. Effects may be
    // placed, but no cable may touch them.
    setDensity (0.1);
    int effectRacks = 0;

    for (int seed = 0; seed < 30; ++seed)
    {
        processor.randomizePatch (seed, false);
        EXPECT_TRUE (processor.parameters.state.getProperty ("patchIdea").toString().endsWith ("lightly patched"));
        effectRacks += placedTypes().contains ("dly") || placedTypes().contains ("rev") ? 1 : 0;
        EXPECT_FALSE (touchesType ("dly")) << seed;
        EXPECT_FALSE (touchesType ("rev")) << seed;
    }

    EXPECT_GT (effectRacks, 10);  // they were placed, only not wired

    // Totals the cables leaving sou output ports 3, 4 and 5 over 40 seeds. At density 0.95 the
    // total must beat the total at 0.54 by more than 40.
    auto modulationCables = [&] (double d)
    {
        setDensity (d);
        int total = 0;

        for (int seed = 0; seed < 40; ++seed)
        {
            processor.randomizePatch (seed, false);
            total += cablesFrom ({ "sou" }, { 3, 4, 5 });
        }

        return total;
    };

    const auto moderate = modulationCables (0.54);
    const auto dense = modulationCables (0.95);
    EXPECT_GT (dense, moderate + 40);
}

TEST_F (RandomPatchTest, OutputLevelFollowsTheNumberOfChains)
{
    struct Case
    {
        const char* rack;
        bool allOsc;
        float master;
    };

    // Rack strings list "key@slot" placements. One voice must leave the master at 7; two
    // oscillators with rpAllOsc on must leave it at 4.95.
    const std::vector<Case> cases {
        { "osc1@0,lpgA@1,envA@2,out@3", false, 7.0f },
        { "osc1@0,osc2@1,lpgA@2,envA@3,out@4", true, 4.95f },
    };

    for (const auto& c : cases)
    {
        setCabinet (6, c.rack);
        setSetting ("rpDensity", 0.0);
        setSetting ("rpAllOsc", c.allOsc);
        processor.randomizePatch (5, true);
        EXPECT_NEAR (parameterValue ("out.master"), c.master, 0.01f) << c.rack;
    }

    // Random 24-space racks must keep the master between 2.5 and 7.
    for (int seed = 0; seed < 20; ++seed)
    {
        processor.setCaseSize (24);
        processor.randomizePatch (seed, false);
        EXPECT_GE (parameterValue ("out.master"), 2.5f);
        EXPECT_LE (parameterValue ("out.master"), 7.0f);
    }
}

//==============================================================================
TEST_F (RandomPatchTest, RepatchKeepsTheRackAndTheName)
{
    processor.setCaseSize (18);
    processor.randomizePatch (3, false);
    const auto rack = processor.getPlacements();
    // The name is replaced after the Random, so the checks below show that Repatch keeps whatever
    // name is stored.
    processor.parameters.state.setProperty ("patchName", "Kept Name", nullptr);

    const auto name = processor.randomizePatch (4, true);

    EXPECT_EQ (name, "Kept Name");
    EXPECT_EQ (processor.getPlacements(), rack);
    EXPECT_EQ (processor.parameters.state.getProperty ("patchName").toString(), "Kept Name");
    EXPECT_TRUE (processor.parameters.state.getProperty ("patchIdea").toString().startsWith ("repatched  -  "));
    // Repatch records the cable count it produced and the density it used, 0.6 with the settings
    // left as they were.
    EXPECT_EQ ((int) processor.parameters.state.getProperty ("rpLastCableCount"), (int) processor.getGraph().copyCables().size());
    EXPECT_NEAR ((double) processor.parameters.state.getProperty ("rpLastDensity"), 0.6, 1e-6);

    // With an empty stored name, Repatch generates a name, returns it and stores it.
    processor.parameters.state.setProperty ("patchName", "", nullptr);
    const auto fresh = processor.randomizePatch (4, true);
    EXPECT_TRUE (fresh.isNotEmpty());
    EXPECT_EQ (processor.parameters.state.getProperty ("patchName").toString(), fresh);
}

TEST_F (RandomPatchTest, RepatchInFlowOrderRepacksWholeModulesPerRow)
{
    // The cabinet is placed out of flow order on purpose, with double-width modules at odd slots.
    setCabinet (24, "out@0,lpgA@1,seq@2,osc1@4,envA@5,revA@6,osc2@7,midi@8,seq2@10,fltA@12,souA@13");
    setSetting ("rpReorder", true);
    setSetting ("rpFlowOrder", true);

    processor.randomizePatch (11, true);
    const auto placements = processor.getPlacements();

    juce::StringArray order;

    for (const auto& p : placements)
        order.add (p.first);

    // Modules sort by flow rank, and modules of one type keep their key order.
    EXPECT_EQ (order.joinIntoString (","), "midi,seq,seq2,souA,osc1,osc2,fltA,envA,lpgA,revA,out");

    int expected = 0;

    // Replays the packing into rows of 6 spaces: a module that does not fit in what is left of the
    // row moves to the next row's start. A width-2 module due at slot 5 has 5 + 2 > 6, so it goes
    // to slot 6.
    for (const auto& [key, slot] : placements)
    {
        const auto width = TaviroProcessor::moduleWidth (key);

        if (expected % 6 + width > 6)
            expected += 6 - expected % 6;

        EXPECT_EQ (slot, expected) << key;
        EXPECT_LE (slot % 6 + width, 6) << key;
        expected += width;
    }
}

TEST_F (RandomPatchTest, RepatchLeavesHeldKnobsAlone)
{
    processor.setCaseSize (12);
    processor.randomizePatch (21, false);

    juce::StringArray held;

    // Collects up to 40 float parameters whose IDs start with a placed module's key; more than 10
    // are needed for a meaningful check.
    for (auto* parameter : processor.getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            for (const auto& p : processor.getPlacements())
                if (f->paramID.startsWith (p.first) && held.size() < 40)
                    held.add (f->paramID);

    ASSERT_GT (held.size(), 10);
    setSetting ("knobHeld", held.joinIntoString (","));
    // knobHeld is a comma-joined ID list, and rpUseAnimLocks makes Repatch leave those knobs
    // exactly as they were.
    setSetting ("rpUseAnimLocks", true);

    std::map<juce::String, float> before;

    for (const auto& id : held)
        before[id] = processor.parameters.getParameter (id)->getValue();

    processor.randomizePatch (22, true);

    for (const auto& id : held)
        EXPECT_EQ (processor.parameters.getParameter (id)->getValue(), before[id]) << id;

    // Without the setting the same knobs move.
    setSetting ("rpUseAnimLocks", false);
    // The same seed with the locks off must move at least one of the knobs.
    processor.randomizePatch (22, true);
    int moved = 0;

    for (const auto& id : held)
        moved += processor.parameters.getParameter (id)->getValue() != before[id] ? 1 : 0;

    EXPECT_GT (moved, 0);
}

TEST_F (RandomPatchTest, PinkNoiseIsTheVoiceOfARackWithoutOscillators)
{
    // There is no oscillator, so the check looks for a cable from souA output port 1 into one of
    // lpgA's input ports 0 to 3.
    setCabinet (6, "souA@0,lpgA@1,envA@2,out@3");
    processor.randomizePatch (8, true);

    const auto sou = processor.indexForKey ("souA");
    const auto lpg = processor.indexForKey ("lpgA");
    bool pinkIntoGate = false;

    for (const auto& c : processor.getGraph().copyCables())
        pinkIntoGate = pinkIntoGate || (c.sourceModule == sou && c.sourcePort == 1 && c.destModule == lpg && c.destPort < 4);

    EXPECT_TRUE (pinkIntoGate);
}

TEST_F (RandomPatchTest, EffectsOfARackWithoutVoicesStillReachTheOutputStage)
{
    // No oscillator, twist or noise module: there is no voice end to feed the
    // effects, yet their outputs are still cabled into the output stage.
    using Link = std::tuple<const char*, int, const char*, int>;

    struct Case
    {
        const char* rack;
        std::vector<Link> expected;
    };

    const std::vector<Case> cases {
        // Output module only: of its returns in2, in3 and in4 the delay takes
        // the second, the reverb the last for both sides.
        { "dlyA@0,revA@1,out@2", { { "dlyA", TimeRift::outA, "out", Bridge::in1 + 2 }, { "revA", VoidChamber::outL, "out", Bridge::in1 + 3 }, { "revA", VoidChamber::outR, "out", Bridge::in1 + 3 } } },
        // A mixer has two returns: delay into reverb, reverb into the returns.
        { "mixA@0,dlyA@1,revA@2,out@3",
          { { "dlyA", TimeRift::outA, "revA", VoidChamber::inL }, { "dlyA", TimeRift::outB, "revA", VoidChamber::inR }, { "revA", VoidChamber::outL, "mixA", Conflux::in1 + 4 }, { "revA", VoidChamber::outR, "mixA", Conflux::in1 + 5 } } },
    };

    setSetting ("rpDensity", 0.5);

    for (const auto& c : cases)
    {
        setCabinet (6, c.rack);
        processor.randomizePatch (17, true);
        const auto cables = processor.getGraph().copyCables();

        // Each expected link must appear among the cables; other cables may exist as well.
        for (const auto& [from, fromPort, to, toPort] : c.expected)
            EXPECT_TRUE (std::find (cables.begin(), cables.end(), cable (from, fromPort, to, toPort)) != cables.end())
                << c.rack << ": " << from << ":" << fromPort << " -> " << to << ":" << toPort;
    }
}

TEST_F (RandomPatchTest, RepatchWithMidiOffLeavesTheKeysUnwired)
{
    // midi and kbd are both placed, so over 20 seeds the only thing keeping them unwired is the
    // rpMidi switch.
    setCabinet (12, "midi@0,kbd@1,osc1@3,lpgA@4,envA@5,out@6,souA@7");
    setSetting ("rpMidi", false);

    for (int seed = 0; seed < 20; ++seed)
    {
        processor.randomizePatch (seed, true);
        EXPECT_FALSE (touchesType ("midi")) << seed;
        EXPECT_FALSE (touchesType ("kbd")) << seed;
    }
}

TEST_F (RandomPatchTest, EveryCableJoinsPortsOfOneFamily)
{
    processor.setCaseSize (24);

    for (int seed = 0; seed < 30; ++seed)
    {
        // Every third seed runs a Repatch over the previous Random's rack; the rest run a Random.
        processor.randomizePatch (seed, (seed % 3) == 2);

        for (const auto& c : processor.getGraph().copyCables())
        {
            auto* from = processor.getGraph().getModule (c.sourceModule);
            auto* to = processor.getGraph().getModule (c.destModule);
            ASSERT_NE (from, nullptr);
            ASSERT_NE (to, nullptr);
            // Both ends must be audio ports or both non-audio. No cable may start or end on a prg
            // module.
            EXPECT_EQ (from->outputs[(size_t) c.sourcePort].kind == Port::audio, to->inputs[(size_t) c.destPort].kind == Port::audio);
            EXPECT_FALSE (processor.keyForIndex (c.sourceModule).startsWith ("prg"));
            EXPECT_FALSE (processor.keyForIndex (c.destModule).startsWith ("prg"));
        }
    }
}

TEST (RandomPatchLocks, RandomLeavesKnobsHeldInTheSelectionUnvaried)
{
    // In a case of 6 spaces osc1 is always placed first. Its knobs get a
    // preset and a transposition before the variation step and are not set
    // again after it, so holding them must leave them where a Random without
    // variation puts them, while an unheld Random moves some of them.
    auto roll = [] (TaviroProcessor& p, double variation)
    {
        p.setCaseSize (6);
        p.parameters.state.setProperty ("randKnobVar", variation, nullptr);
        p.randomizePatch (77, false);
    };

    juce::StringArray oscKnobs;
    TaviroProcessor unvaried, held, varied;

    for (auto* parameter : unvaried.getParameters())
        if (auto* f = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            if (f->paramID.startsWith ("osc1."))
                oscKnobs.add (f->paramID);

    ASSERT_FALSE (oscKnobs.isEmpty());
    roll (unvaried, 0.0);
    roll (varied, 0.3);

    // The opt-out table is process-wide. It is reset before marking osc1's knobs with false and
    // reset again after the held roll, so the other processors and tests see it cleared.
    knobOptOut::setAll (true, {});

    for (const auto& id : oscKnobs)
        knobOptOut::set (id, false);

    roll (held, 0.3);
    knobOptOut::setAll (true, {});

    int moved = 0;

    // Held knobs must match the unvaried roll exactly, while the unheld varied roll must move at
    // least one of them.
    for (const auto& id : oscKnobs)
    {
        const auto reference = unvaried.parameters.getParameter (id)->getValue();
        EXPECT_EQ (held.parameters.getParameter (id)->getValue(), reference) << id;
        moved += varied.parameters.getParameter (id)->getValue() != reference ? 1 : 0;
    }

    EXPECT_GT (moved, 0);
}

//==============================================================================
TEST (RandomPatchSound, EightSelfAuditSeedsSound)
{
    // Seeds 7391, 7432 and so on in steps of 41, each rendered in an 8-space case. The output must
    // be finite, peak at most 1.01 and have an RMS above 0.0001, so none is silent.
    for (int i = 0; i < 8; ++i)
    {
        TaviroProcessor processor;
        taviro::test::prepareProcessor (processor);
        processor.setCaseSize (8);
        const auto seed = 7391 + 41 * i;
        processor.randomizePatch (seed, false);

        const auto stats = taviro::test::renderProcessor (processor, 375);
        std::cout << "seed " << seed << ": rms " << stats.rms << ", peak " << stats.peak << "\n";

        EXPECT_TRUE (stats.finite) << seed;
        EXPECT_LE (stats.peak, 1.01f) << seed;
        EXPECT_GT (stats.rms, 0.0001) << seed;
    }
}

TEST (RandomPatchStress, ManySeedsOfRandomAndRepatchRenderSafely)
{
    // One processor serves every seed, so each Random starts from the previous Repatch's state.
    TaviroProcessor processor;
    taviro::test::prepareProcessor (processor);
    processor.setCaseSize (8);
    constexpr int blocksPerSecond = 188;

    for (int seed = 0; seed < kStressSeeds; ++seed)
    {
        // Every fourth seed randomizes the case size. The Repatch switches below cycle on periods
        // of 2, 5 and 3, so their combinations keep changing across seeds.
        processor.parameters.state.setProperty ("randCaseSize", seed % 4 == 0, nullptr);
        processor.randomizePatch (seed * 7919, false);
        auto stats = taviro::test::renderProcessor (processor, blocksPerSecond);
        ASSERT_TRUE (stats.finite) << "random " << seed;
        ASSERT_LE (stats.peak, 1.01f) << "random " << seed;

        processor.parameters.state.setProperty ("rpDensityRandom", seed % 2 == 0, nullptr);
        processor.parameters.state.setProperty ("rpAllModules", seed % 5 == 0, nullptr);
        processor.parameters.state.setProperty ("rpReorder", seed % 3 == 0, nullptr);
        processor.randomizePatch (seed * 7919 + 1, true);
        stats = taviro::test::renderProcessor (processor, blocksPerSecond);
        ASSERT_TRUE (stats.finite) << "repatch " << seed;
        ASSERT_LE (stats.peak, 1.01f) << "repatch " << seed;

        const auto cables = processor.getGraph().copyCables();
        // Each Repatch must leave at most 192 cables, all of them accepted by the graph's isValid
        // check.
        ASSERT_LE (cables.size(), 192u) << seed;

        for (const auto& c : cables)
            ASSERT_TRUE (processor.getGraph().isValid (c)) << seed;
    }
}
