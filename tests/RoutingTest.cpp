/*
 * Tests for repatch::Routing, which reads a TaviroProcessor's rack and cables and then extends the
 * patch: it adds cables, wakes sources, adds modulation, branches audio through modules and,
 * through expand, runs all of these steps in turn. Each test lays out a rack with writeRack and
 * wires cables by module key. It then builds a Routing through makeRouting from the stored
 * placements, the knob locks and a freshly seeded juce::Random, and checks both the Routing's own
 * lists and the processor's graph. Many tests build a second juce::Random with the same seed, an
 * oracle, and replay the draws they expect. This predicts the exact choice and also checks that no
 * draw is added or lost. The shared busy patch and the Options defaults give the larger expand
 * tests a common starting point.
 */
#include "ProcessorFixture.h"

#include "generation/KnobVariation.h"
#include "generation/RandomDraws.h"
#include "generation/Routing.h"
#include "modules/Bridge.h"
#include "modules/Conflux.h"
#include "modules/Doppler.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/MemoryCore.h"
#include "modules/Prism.h"
#include "modules/Pulsar.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "modules/WarpCore.h"
#include "modules/WaveformReactor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

using namespace taviro;
using repatch::Routing;
using PortRef = Routing::PortRef;
using Placements = std::vector<std::pair<juce::String, int>>;

namespace
{
/** Removes every cable of a processor's graph. */
void clearCables (TaviroProcessor& p)
{
    auto& graph = p.getGraph();
    // The graph's edit lock is held for the whole commit, just as in commitEnvelopeCables.
    // Committing an empty list leaves the graph with no cable, which several tests rely on when
    // they expect an empty cable list.
    const juce::ScopedLock edit (graph.getEditLock());
    graph.commit ({});
}

/** Writes a rack of the listed keys, side by side, and returns its placements. */
Placements writeRack (TaviroProcessor& p, const juce::StringArray& keys)
{
    // Keys are placed in list order, each starting where the previous one ended. Unknown, excluded
    // and repeated keys are written too, so that Routing itself must skip them.
    Placements placements;
    int slot = 0;

    // Each slot advances by the key's module width. For example, widths 4 and 6 give slots 0 and
    // 4, and slot ends at 10.
    for (const auto& key : keys)
    {
        placements.emplace_back (key, slot);
        slot += TaviroProcessor::moduleWidth (key);
    }

    // The case is at least 24 wide, so a short rack such as the one in the example above, ending
    // at 10, still gets a case size of 24.
    p.setCaseSize (juce::jmax (24, slot));
    p.writePlacements (placements);
    return placements;
}

// A cable described by module keys and port indices, so the tables of cables below read by name.
// toCable resolves the keys against the processor it is given.
struct Wire
{
    const char* sourceKey;
    int sourcePort;
    const char* destKey;
    int destPort;
};

Cable toCable (TaviroProcessor& p, const Wire& w)
{
    // Module indices come from the processor passed in. The same Wire therefore maps onto a second
    // TaviroProcessor, as the tests that compare two processors need.
    return { p.indexForKey (w.sourceKey), w.sourcePort, p.indexForKey (w.destKey), w.destPort };
}

/** A rack as the fixed wiring plan leaves it: two voices through a gate, a
    filter and a reverb, with many modules still unconnected. */
const char* const kBusyRack[] = { "midi", "seq",  "osc1", "osc2", "twsA", "envA", "envB",
                                  "lpgA", "fltA", "dlyA", "revA", "souA", "penA", "mixA",
                                  "shfA", "spcA", "loopA", "prgA", "kbd", "rtrA", "out" };

// Cables are added in this order, so addedSince can split them from anything expand appends later.
// Two of them, fltA out1 and lpgA out2, share the output module's first input, and fltA out1 also
// feeds the reverb. souA fluct1 already modulates fltA cv1.
const Wire kBusyCables[] = {
    { "seq", FlightPath::cvA, "osc1", WaveformReactor::pitchIn },   // cvA → pitch
    { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 },   // pulseA → trig1
    { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
    { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },
    { "lpgA", IrisGate::out1, "fltA", Prism::in1 },
    { "fltA", Prism::out1, "out", Bridge::in1 },
    { "fltA", Prism::out1, "revA", VoidChamber::inL },
    { "revA", VoidChamber::outL, "out", Bridge::in1 + 1 },
    { "midi", Translator::pitchOut, "osc2", WaveformReactor::pitchIn },
    { "midi", Translator::pulseOut, "envB", ThrusterArray::trig1 },
    { "osc2", WaveformReactor::finalOut, "lpgA", IrisGate::in1 + 1 },
    { "envB", ThrusterArray::env1, "lpgA", IrisGate::cv1 + 1 },
    { "lpgA", IrisGate::out1 + 1, "out", Bridge::in1 },
    { "souA", UncertaintyDrive::fluct1, "fltA", Prism::cv1 },
};

// Starts from an empty graph every time, so a loop over seeds rebuilds the same patch before each
// run. The placements it returns must be stored before the next makeRouting.
Placements buildBusyPatch (TaviroProcessor& p)
{
    clearCables (p);
    juce::StringArray keys;

    for (auto* key : kBusyRack)
        keys.add (key);

    auto placements = writeRack (p, keys);

    // The result of addCable is not checked here. These cables are meant to be the first 14 of the
    // graph.
    for (const auto& w : kBusyCables)
        p.getGraph().addCable (toCable (p, w));

    return placements;
}

// Field order matches the Routing constructor arguments that makeRouting passes in. The defaults
// are mid density and stacking, mostly melodic, with every optional module kind allowed.
struct Options
{
    float density = 0.5f;
    float stack = 0.45f;
    float melodic = 0.7f;
    bool allModules = false;
    bool midi = true;
    bool reverb = true;
    bool delay = true;

    /** Everything wired that can be: full density and stacking, every module. */
    static Options everything()
    {
        Options o;
        o.density = 1.0f;
        o.stack = 1.0f;
        o.allModules = true;
        return o;
    }
};

/** Cables of `after` past the first `before.size()` (the graph only appends). */
std::vector<Cable> addedSince (const std::vector<Cable>& before, const std::vector<Cable>& after)
{
    // Relies on the graph only ever appending cables. jmin keeps the start inside `after` when it
    // is shorter than `before`, which gives an empty result. For example, before with 14 cables
    // and after with 16 returns the last two.
    return { after.begin() + (std::ptrdiff_t) juce::jmin (before.size(), after.size()), after.end() };
}

// Values come from getValue in the processor's parameter order. The result can be compared whole
// between runs, or indexed by getParameterIndex as HeldKnobsAreNotTouched does.
std::vector<float> parameterValues (TaviroProcessor& p)
{
    std::vector<float> values;

    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

class RoutingTest : public test::ProcessorFixture
{
protected:
    // Every test starts from a graph with no cables. Racks and parameters are set by each test.
    void SetUp() override { clearCables (processor); }

    // Fails the test, but does not stop it, on an unknown key, and names the key in the message.
    int idx (const juce::String& key)
    {
        const auto index = processor.indexForKey (key);
        EXPECT_GE (index, 0) << key;
        return index;
    }

    // A PortRef is a pair of module index and port index. The tests read it through .first and
    // .second.
    PortRef at (const juce::String& key, int port) { return { idx (key), port }; }

    // Stores the placements so that the next makeRouting sees this rack. A rack written after a
    // Routing is built does not change that Routing.
    void rack (const juce::StringArray& keys) { placements = writeRack (processor, keys); }

    // An ASSERT inside this helper only ends the helper when it fails. The test that called it
    // carries on.
    void connect (const Wire& w) { ASSERT_TRUE (processor.getGraph().addCable (toCable (processor, w))); }

    void connectAll (std::initializer_list<Wire> wires)
    {
        for (const auto& w : wires)
            connect (w);
    }

    // The old Routing is destroyed before rng is replaced, because it refers to rng. The returned
    // reference is only valid until the next makeRouting, which is why loops take a fresh `auto&
    // r` in every iteration.
    Routing& makeRouting (Options o = {}, int seed = 1)
    {
        routing.reset();
        // The seed fixes every draw the Routing makes. Tests seed an oracle with the same number
        // to predict choices and to count draws.
        rng = std::make_unique<juce::Random> (seed);
        routing = std::make_unique<Routing> (processor, *rng, placements, o.density, o.stack, o.melodic,
                                             o.allModules, o.midi, o.reverb, o.delay, locks);
        return *routing;
    }

    // A copy, so it can be compared after later graph changes.
    std::vector<Cable> graphCables() { return processor.getGraph().copyCables(); }

    /** Tops `cables` up to `count` with distinct cables from envA's outputs
        into the gate modulation inputs of the pool's gates from `firstLetter`
        on, and makes them the graph's cables. */
    void commitEnvelopeCables (std::vector<Cable> cables, char firstLetter, size_t count)
    {
        // Walks gate keys from firstLetter up to 'X', then inputs 4 to 7, then envA outputs 0 to
        // 3. That gives 16 distinct cables per gate and stops as soon as count is reached. From
        // 'A' with count 191, gates A to K give 176 cables and lpgL gives the last 15. The gates
        // need not be in the rack.
        for (char letter = firstLetter; letter <= 'X' && cables.size() < count; ++letter)
            for (int input = 4; input < 8 && cables.size() < count; ++input)
                for (int output = 0; output < 4 && cables.size() < count; ++output)
                    cables.push_back ({ idx ("envA"), output, idx ("lpg" + juce::String::charToString (letter)), input });

        auto& graph = processor.getGraph();
        const juce::ScopedLock edit (graph.getEditLock());
        graph.commit (cables);
    }

    // Looks the module up from the cable and indexes its port list without a range check. It is
    // only used on cables that come from the graph.
    juce::String portName (const Cable& c, bool input)
    {
        auto* m = processor.getGraph().getModule (input ? c.destModule : c.sourceModule);
        return input ? m->inputs[(size_t) c.destPort].name : m->outputs[(size_t) c.sourcePort].name;
    }

    Placements placements;
    // The parameter ids in locks.held are the knobs Routing must leave alone. Selectors such as a
    // mode are still changed, as the set and wake tests show.
    KnobLocks locks;
    std::unique_ptr<juce::Random> rng;
    std::unique_ptr<Routing> routing;  // last, so it goes before what it refers to
};
} // namespace

//==============================================================================
TEST_F (RoutingTest, RackSkipsExcludedUnknownAndRepeatedKeys)
{
    // prgA is never routed, "nonsense" is unknown and the second osc1 is a repeat. None of them
    // may appear in r.modules.
    rack ({ "midi", "osc1", "prgA", "kbd", "kbd2", "revA", "dlyA", "nonsense", "osc1", "out" });

    // Each case gives the three flags and the module list expected in rack order. Without midi,
    // midi, kbd and kbd2 all drop out.
    const struct
    {
        const char* what;
        bool midi, reverb, delay;
        std::vector<const char*> expected;
    } cases[] = {
        { "everything allowed", true, true, true, { "midi", "osc1", "kbd", "kbd2", "revA", "dlyA", "out" } },
        { "no midi", false, true, true, { "osc1", "revA", "dlyA", "out" } },
        { "no reverb", true, false, true, { "midi", "osc1", "kbd", "kbd2", "dlyA", "out" } },
        { "no delay", true, true, false, { "midi", "osc1", "kbd", "kbd2", "revA", "out" } },
    };

    for (const auto& c : cases)
    {
        Options o;
        o.midi = c.midi;
        o.reverb = c.reverb;
        o.delay = c.delay;
        // Every case builds a new Routing over the same placements, so the cases do not affect
        // each other.
        auto& r = makeRouting (o);

        std::vector<int> expected;

        for (auto* key : c.expected)
            expected.push_back (idx (key));

        // r.modules holds pool indices in rack order, after the skipped keys are removed.
        EXPECT_EQ (r.modules, expected) << c.what;
    }
}

TEST_F (RoutingTest, SnapshotHoldsTheGraphCables)
{
    rack ({ "osc1", "lpgA", "out" });
    connectAll ({ { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 }, { "lpgA", IrisGate::out1, "out", Bridge::in1 } });

    // A new Routing copies the graph's cables. It has no branches, and its source and input lists
    // stay empty until expand fills them.
    auto& r = makeRouting();
    EXPECT_EQ (r.cables, graphCables());
    EXPECT_EQ (r.branches, 0);
    EXPECT_TRUE (r.sources.empty());
    EXPECT_TRUE (r.inputs.empty());
}

TEST_F (RoutingTest, TypeTestsReadTheModuleTypeTable)
{
    // Only osc12 is in the rack, yet seq2 and out are still typed. is<> therefore reads the whole
    // module pool, not just the rack.
    rack ({ "osc12" });
    auto& r = makeRouting();

    EXPECT_TRUE (r.is<taviro::WaveformReactor> (idx ("osc12")));
    EXPECT_FALSE (r.is<taviro::WarpCore> (idx ("osc12")));
    EXPECT_TRUE (r.is<taviro::FlightPath> (idx ("seq2")));
    EXPECT_TRUE (r.is<taviro::Bridge> (idx ("out")));
    // A negative index or one past the pool gives false rather than a type.
    EXPECT_FALSE (r.is<taviro::WaveformReactor> (-1));
    EXPECT_FALSE (r.is<taviro::WaveformReactor> (99999));
}

// The cases are a normal knob, a held float knob, a held selector, NaN, infinity, an unknown id
// and an out-of-range value.
TEST_F (RoutingTest, SetSkipsMissingHeldAndNonFiniteValues)
{
    rack ({ "envA", "lpgA" });
    setParameter ("envA1.attack", 1.0f);
    setParameter ("envA2.attack", 1.0f);
    setParameter ("envA1.mode", 1.0f);
    locks.held = { "envA2.attack", "envA1.mode" };

    auto& r = makeRouting();
    r.set ("envA1.attack", 0.25f);
    r.set ("envA2.attack", 0.25f);                                 // held knob
    r.set ("envA1.mode", 2.0f);                                    // held, but a selector
    // A NaN or infinite value is ignored, so envA3 and envA4 keep their default attack of 0.003.
    r.set ("envA3.attack", std::numeric_limits<float>::quiet_NaN());
    r.set ("envA4.attack", std::numeric_limits<float>::infinity());
    r.set ("noSuch.parameter", 1.0f);
    // 25 lies past the level range, so the value is clamped to its top end of 10.
    r.set ("lpgA1.level", 25.0f);                                  // clamped to the range

    EXPECT_NEAR (parameterValue ("envA1.attack"), 0.25f, 1.0e-4f);
    // Checked loosely because the value was written through the parameter's normalised range.
    EXPECT_NEAR (parameterValue ("envA2.attack"), 1.0f, 1.0e-3f);
    EXPECT_EQ (parameterValue ("envA1.mode"), 2.0f);
    EXPECT_NEAR (parameterValue ("envA3.attack"), 0.003f, 1.0e-5f) << "default kept";
    EXPECT_NEAR (parameterValue ("envA4.attack"), 0.003f, 1.0e-5f) << "default kept";
    EXPECT_EQ (parameterValue ("lpgA1.level"), 10.0f);
}

//==============================================================================
TEST_F (RoutingTest, AddRefusesInvalidCablesAndChangesNothing)
{
    // lpgA cv1 is input 4 and already holds envA env1. That makes the "already listed" case a
    // duplicate of this cable.
    rack ({ "osc1", "envA", "lpgA", "seq", "out" });
    connect ({ "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 });

    // The gate's index, used for destination ports that at() would not build well: -1 and 12,
    // which lies past its inputs.
    const auto lpg = idx ("lpgA");

    const struct
    {
        const char* what;
        PortRef source, input;
    } cases[] = {
        { "same module", at ("lpgA", 0), at ("lpgA", 1) },
        { "negative source module", { -1, 0 }, at ("lpgA", 0) },
        { "source module past the pool", { 100000, 0 }, at ("lpgA", 0) },
        { "negative destination module", at ("osc1", 0), { -1, 0 } },
        { "destination module past the pool", at ("osc1", 0), { 100000, 0 } },
        { "negative source port", at ("osc1", -1), at ("lpgA", 0) },
        { "source port past the end", at ("osc1", 3), at ("lpgA", 0) },
        { "negative destination port", at ("osc1", 0), { lpg, -1 } },
        { "destination port past the end", at ("osc1", 0), { lpg, 12 } },
        { "audio into control", at ("osc1", 0), at ("lpgA", 5) },
        { "control into audio", at ("envA", 1), at ("lpgA", 0) },
        { "pulse into audio", at ("seq", 1), at ("lpgA", 0) },
        { "already listed", at ("envA", 0), at ("lpgA", 4) },
    };

    for (const auto& c : cases)
    {
        // A fresh Routing per case. Both the graph and r.cables must stay unchanged after a
        // refused add.
        auto& r = makeRouting();
        const auto before = graphCables();

        // The refused cases cover self cables, module or port indices out of range, audio meeting
        // a non-audio kind, and an exact repeat of an existing cable.
        EXPECT_FALSE (r.add (c.source, c.input)) << c.what;
        EXPECT_EQ (graphCables(), before) << c.what;
        EXPECT_EQ (r.cables, before) << c.what;
    }
}

TEST_F (RoutingTest, AddAcceptsCompatibleCablesIntoGraphAndList)
{
    rack ({ "osc1", "envA", "lpgA", "seq", "out" });

    const struct
    {
        const char* what;
        PortRef source, input;
    } cases[] = {
        { "audio into audio", at ("osc1", 0), at ("lpgA", 0) },
        { "control into control", at ("envA", 0), at ("lpgA", 4) },
        { "pulse into control", at ("seq", 1), at ("osc1", 1) },
        { "control into pulse", at ("envA", 1), at ("seq", 0) },
        { "a second cable into the same input", at ("envA", 2), at ("lpgA", 4) },
    };

    // A single Routing serves all cases, so the cables build up. The last case adds a second cable
    // to lpgA input 4, after the control case already fed it.
    auto& r = makeRouting();

    for (const auto& c : cases)
    {
        const auto before = r.cables.size();
        ASSERT_TRUE (r.add (c.source, c.input)) << c.what;

        // An accepted add appends the same Cable to the end of r.cables and to the end of the
        // graph.
        const Cable expected { c.source.first, c.source.second, c.input.first, c.input.second };
        ASSERT_EQ (r.cables.size(), before + 1) << c.what;
        EXPECT_EQ (r.cables.back(), expected) << c.what;
        EXPECT_EQ (graphCables().back(), expected) << c.what;
    }
}

TEST_F (RoutingTest, AddStopsAt192Cables)
{
    rack ({ "envA", "envB", "lpgB" });

    // Starting at 'A' with a count of 191 fills gates A to K and most of L, all from envA.
    commitEnvelopeCables ({}, 'A', 191);

    ASSERT_EQ (graphCables().size(), 191u);

    auto& r = makeRouting();
    // seq is not in this rack, but the add still succeeds, so add checks pool indices and port
    // kinds, not rack membership.
    EXPECT_TRUE (r.add (at ("envB", 0), at ("seq", 0)));   // the 192nd
    // The limit is 192 cables in total. The next add is refused and neither list grows.
    EXPECT_FALSE (r.add (at ("envB", 1), at ("seq", 1)));  // the 193rd
    EXPECT_EQ (graphCables().size(), 192u);
    EXPECT_EQ (r.cables.size(), 192u);
}

//==============================================================================
TEST_F (RoutingTest, ReachesFollowsCablesAndSurvivesCycles)
{
    rack ({ "osc1", "lpgA", "fltA", "dlyA", "revA", "envA", "out" });
    // fltA and dlyA feed each other, so reaches must visit each module only once to finish.
    connectAll ({ { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
                  { "lpgA", IrisGate::out1, "fltA", Prism::in1 },
                  { "fltA", Prism::out1, "dlyA", TimeRift::inA },
                  { "dlyA", TimeRift::outA, "fltA", Prism::in1 + 1 },  // feedback loop between filter and delay
                  { "dlyA", TimeRift::outB, "out", Bridge::in1 },
                  { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 } });

    auto& r = makeRouting();

    const struct
    {
        const char* from;
        const char* to;
        bool expected;
    } cases[] = {
        { "osc1", "osc1", true },   // a module reaches itself
        { "osc1", "lpgA", true },
        { "osc1", "out", true },    // through the loop
        { "envA", "out", true },    // a control cable carries signal too
        { "fltA", "dlyA", true },
        { "dlyA", "fltA", true },   // both ways round the cycle
        { "dlyA", "out", true },
        { "out", "osc1", false },   // against the flow
        { "fltA", "osc1", false },  // the cycle does not lead back upstream
        { "fltA", "revA", false },  // the cycle does not lead to an unconnected module
        { "osc1", "envA", false },
    };

    // reaches follows cables forward whatever their kind. A module counts as reaching itself.
    for (const auto& c : cases)
        EXPECT_EQ (r.reaches (idx (c.from), idx (c.to)), c.expected) << c.from << " → " << c.to;
}

//==============================================================================
TEST_F (RoutingTest, CompatibleGuardsPitchAndGateInputs)
{
    // penA pulse output into envA trig1 means penA reaches envA. A gate cable from envA back into
    // penA would close a gate loop.
    rack ({ "midi", "seq", "rotA", "loopA", "osc1", "twsA", "souA", "envA", "envB", "penA", "mixA", "out" });
    connect ({ "penA", Pulsar::tick, "envA", ThrusterArray::trig1 });  // the clock triggers envA

    auto& r = makeRouting();

    const struct
    {
        const char* what;
        PortRef source, input;
        bool expected;
    } cases[] = {
        // Pitch inputs only from pitch outputs.
        { "seq cvA to pitch", at ("seq", 0), at ("osc1", 0), true },
        { "seq cvB to pitch", at ("seq", 2), at ("osc1", 0), true },
        { "orbit cv to pitch", at ("rotA", 0), at ("twsA", 0), true },
        { "midi pitch to pitch", at ("midi", 0), at ("osc1", 0), true },
        { "cvA to the loop's pitchIn", at ("seq", 0), at ("loopA", 0), true },
        { "srv1 to pitch", at ("souA", 6), at ("osc1", 0), false },
        { "envelope to pitch", at ("envB", 0), at ("osc1", 0), false },
        { "gate to pitch", at ("seq", 1), at ("osc1", 0), false },
        { "midi velocity to pitch", at ("midi", 2), at ("osc1", 0), false },
        // Other control inputs take anything.
        { "random voltage to timbre", at ("souA", 3), at ("osc1", 1), true },
        { "gate to timbre", at ("seq", 1), at ("osc1", 1), true },
        { "mixer follower to twist", at ("mixA", 2), at ("twsA", 1), true },
        // Gate inputs only from pulses and envelopes.
        { "pulse to trigger", at ("seq", 1), at ("envB", 0), true },
        { "envelope to trigger", at ("envA", 0), at ("envB", 1), true },
        { "envelope to sample clock", at ("envA", 0), at ("souA", 3), true },
        { "random voltage to trigger", at ("souA", 3), at ("envB", 0), false },
        { "sequencer cv to clock", at ("seq", 0), at ("penA", 0), false },
        { "midi velocity to trigger", at ("midi", 2), at ("envB", 0), false },
        // No gate loop: penA feeds envA, so envA may not clock penA.
        { "gate feedback loop", at ("envA", 0), at ("penA", 0), false },
        { "envelope outside the loop clocks penA", at ("envB", 0), at ("penA", 0), true },
        { "same module", at ("envA", 0), at ("envA", 1), false },
        { "missing port", at ("envA", 9), at ("envB", 0), false },
    };

    // Pitch inputs accept only pitch-like outputs: seq cvA and cvB, the orbit cv, midi pitch and
    // the loop's pitch. Gate inputs, including souA input 3, the sample clock, accept only pulses
    // and envelopes. Other control inputs accept any control or pulse output.
    for (const auto& c : cases)
        EXPECT_EQ (r.compatible (c.source, c.input), c.expected) << c.what;
}

//==============================================================================
TEST_F (RoutingTest, MixerIsASourceOnlyWhenAudioEntersIt)
{
    // mixA output 2 is the follower that reads the mixer's audio. It only counts as a source once
    // audio enters the mixer.
    rack ({ "mixA", "osc1", "souA", "out" });
    const auto mix = idx ("mixA");

    EXPECT_FALSE (makeRouting().controlSourceReady (mix, 2)) << "no cable";

    // A pan cv into the mixer carries control, not audio, so the follower stays unready.
    connect ({ "souA", UncertaintyDrive::fluct1, "mixA", Conflux::panCv1 });  // a pan cv only
    EXPECT_FALSE (makeRouting().controlSourceReady (mix, 2)) << "control cable only";

    // Audio into in2 alone is enough. No cable is needed into in1.
    connect ({ "osc1", WaveformReactor::finalOut, "mixA", Conflux::in1 + 1 });
    EXPECT_TRUE (makeRouting().controlSourceReady (mix, 2)) << "audio into in2";
}

TEST_F (RoutingTest, LoopRecorderIsASourceWhenRunningAndHolding)
{
    rack ({ "loopA", "osc1" });
    const auto loop = idx ("loopA");
    // The recorder is reached through the graph so the test can load or clear a take directly.
    auto* recorder = dynamic_cast<MemoryCore*> (processor.getGraph().getModule (loop));
    ASSERT_NE (recorder, nullptr);

    // Outputs 0, 1 and 2 are read as pitch, gate and bar. bar needs play or rec on. Pitch and gate
    // also need recorded events.
    const struct
    {
        bool play, rec, events;
        bool pitch, gate, bar;
    } cases[] = {
        { false, false, false, false, false, false },
        { false, false, true, false, false, false },  // a take that does not run
        { true, false, false, false, false, true },
        { true, false, true, true, true, true },
        { false, true, false, false, false, true },
        { false, true, true, true, true, true },
    };

    for (const auto& c : cases)
    {
        setParameter ("loopA.play", c.play ? 1.0f : 0.0f);
        setParameter ("loopA.rec", c.rec ? 1.0f : 0.0f);

        if (c.events)
            recorder->decode ("0:0.5:1,1000:0.5:0,");
        else
            recorder->clearRecording();

        // Built after the parameters and the take are set, so each Routing sees that case's state.
        auto& r = makeRouting();
        const auto label = juce::String ("play ") + (c.play ? "on" : "off") + ", rec " + (c.rec ? "on" : "off")
                         + (c.events ? ", with take" : ", empty");

        EXPECT_EQ (r.controlSourceReady (loop, 0), c.pitch) << label;
        EXPECT_EQ (r.controlSourceReady (loop, 1), c.gate) << label;
        EXPECT_EQ (r.controlSourceReady (loop, 2), c.bar) << label;
    }
}

TEST_F (RoutingTest, OtherModulesAreAlwaysSources)
{
    rack ({ "envA", "seq", "souA" });
    auto& r = makeRouting();

    // Modules other than the mixer and the loop recorder count as sources with no cable at all.
    EXPECT_TRUE (r.controlSourceReady (idx ("envA"), 0));
    EXPECT_TRUE (r.controlSourceReady (idx ("seq"), 1));
    EXPECT_TRUE (r.controlSourceReady (idx ("souA"), 6));
}

//==============================================================================
TEST_F (RoutingTest, ModulationInputIsUsefulWhenItsPartCarriesSignal)
{
    // Each case names a module, one of its control inputs, and a single cable that may or may not
    // make that input worth modulating.
    const struct
    {
        const char* key;
        int input;
        Wire feed;
        bool expected;
    } cases[] = {
        { "lpgA", 5, { "osc2", WaveformReactor::finalOut, "lpgA", IrisGate::in1 + 1 }, true },    // cv2 ← in2
        { "lpgA", 5, { "osc2", WaveformReactor::finalOut, "lpgA", IrisGate::in1 }, false },   // another channel is fed
        { "lpgA", 4, { "osc2", WaveformReactor::finalOut, "lpgA", IrisGate::in1 }, true },
        { "fltA", 4, { "osc2", WaveformReactor::finalOut, "fltA", Prism::in1 + 1 }, true },    // cv2 ← in2
        { "fltA", 5, { "osc2", WaveformReactor::finalOut, "fltA", Prism::in1 + 1 }, false },
        { "dlyA", 3, { "osc2", WaveformReactor::finalOut, "dlyA", TimeRift::inB }, true },    // tcvB ← inB
        { "dlyA", 2, { "osc2", WaveformReactor::finalOut, "dlyA", TimeRift::inB }, false },
        { "rtrA", 5, { "osc2", WaveformReactor::finalOut, "rtrA", VectorField::in1 + 1 }, true },    // xcv2 ← in2
        { "rtrA", 9, { "osc2", WaveformReactor::finalOut, "rtrA", VectorField::in1 + 1 }, true },    // ycv2 ← in2
        { "rtrA", 8, { "osc2", WaveformReactor::finalOut, "rtrA", VectorField::in1 + 1 }, false },   // ycv1
        { "mixA", 7, { "osc2", WaveformReactor::finalOut, "mixA", Conflux::in1 + 1 }, true },    // panCv2 ← in2
        { "mixA", 6, { "osc2", WaveformReactor::finalOut, "mixA", Conflux::in1 + 1 }, false },
        { "osc1", 1, { "osc1", WaveformReactor::finalOut, "out", Bridge::in1 }, true },     // any cable at all
        { "osc1", 1, { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 }, false },
        { "twsA", 1, { "seq", FlightPath::cvA, "twsA", WarpCore::pitchIn }, true },
        { "shfA", 1, { "shfA", Doppler::ringOut, "out", Bridge::in1 + 3 }, true },
        { "spcA", 2, { "osc2", WaveformReactor::finalOut, "spcA", Spectra::modIn }, true },
        { "envA", 0, { "osc2", WaveformReactor::finalOut, "out", Bridge::in1 }, true },     // anything else: always
        { "penA", 1, { "osc2", WaveformReactor::finalOut, "out", Bridge::in1 }, true },
    };

    for (const auto& c : cases)
    {
        clearCables (processor);
        // The rack is rebuilt for each key, with osc2, seq, envA and out added so that every feed
        // cable has both ends in the rack.
        rack ({ c.key, "osc2", "seq", "envA", "out" });
        const auto module = idx (c.key);

        // Envelopes and clocks are always worth modulating. Every other module's input starts out
        // not useful while it has no cable.
        const bool always = juce::String (c.key).startsWith ("env") || juce::String (c.key).startsWith ("pen");
        EXPECT_EQ (makeRouting().usefulControlInput (module, c.input), always) << c.key << " " << c.input << " unfed";

        connect (c.feed);
        // For the gate, filter, delay, router and mixer, an input counts only when the audio input
        // of its own channel is fed. For example, lpgA cv2 (input 5) needs in2. osc1 counts with
        // any cable touching it, even its own output.
        EXPECT_EQ (makeRouting().usefulControlInput (module, c.input), c.expected) << c.key << " " << c.input;
    }
}

//==============================================================================
TEST_F (RoutingTest, WakingAnEnvelopeWithAFreeTriggerMakesItCycle)
{
    // envB channel 2 has no cable into its trigger, which makes it a free trigger. lpgA is only
    // filler in this rack.
    rack ({ "envB", "seq", "lpgA" });

    const struct
    {
        float attack, decay;
        float expectedAttack, expectedDecay;
    } cases[] = {
        { 5.0f, 0.01f, 1.5f, 0.08f },
        { 0.001f, 9.0f, 0.02f, 3.0f },
        { 0.4f, 1.0f, 0.4f, 1.0f },
    };

    for (const auto& c : cases)
    {
        setParameter ("envB2.mode", 0.0f);
        setParameter ("envB2.attack", c.attack);
        setParameter ("envB2.decay", c.decay);

        auto& r = makeRouting();
        r.wakeSource (at ("envB", 1));

        // Mode 2 is the cycling mode, so the envelope keeps moving with no trigger.
        EXPECT_EQ (parameterValue ("envB2.mode"), 2.0f);
        EXPECT_NEAR (parameterValue ("envB2.attack"), c.expectedAttack, 1.0e-3f * c.expectedAttack);
        EXPECT_NEAR (parameterValue ("envB2.decay"), c.expectedDecay, 1.0e-3f * c.expectedDecay);
        // The woken set records the source, and that set is what makes a second wake do nothing.
        EXPECT_EQ (r.woken.count (at ("envB", 1)), 1u);

        // A second wake of the same source does nothing.
        setParameter ("envB2.mode", 1.0f);
        // Mode was just set to 1 by hand. It stays 1, which shows this wake changed nothing.
        r.wakeSource (at ("envB", 1));
        EXPECT_EQ (parameterValue ("envB2.mode"), 1.0f);
    }

    // Other channels are untouched.
    EXPECT_EQ (parameterValue ("envB1.mode"), 1.0f);
}

TEST_F (RoutingTest, WakingATriggeredEnvelopeLeavesIt)
{
    rack ({ "envB", "seq" });
    // Channel 2's trigger is fed by seq, so the envelope already moves and a wake must not change
    // it.
    connect ({ "seq", FlightPath::pulseA, "envB", ThrusterArray::trig1 + 1 });
    setParameter ("envB2.mode", 0.0f);
    setParameter ("envB2.attack", 5.0f);

    auto& r = makeRouting();
    r.wakeSource (at ("envB", 1));

    EXPECT_EQ (parameterValue ("envB2.mode"), 0.0f);
    EXPECT_NEAR (parameterValue ("envB2.attack"), 5.0f, 1.0e-3f);
    // A wake of a triggered envelope adds no cable either.
    EXPECT_EQ (r.cables, graphCables());
}

TEST_F (RoutingTest, WakingRespectsHeldFloatKnobsButNotSelectors)
{
    rack ({ "envB" });
    setParameter ("envB2.mode", 0.0f);
    setParameter ("envB2.attack", 5.0f);
    setParameter ("envB2.decay", 0.01f);
    // The mode is held too, but a selector is not protected by holding.
    locks.held = { "envB2.attack", "envB2.mode" };

    makeRouting().wakeSource (at ("envB", 1));

    EXPECT_NEAR (parameterValue ("envB2.attack"), 5.0f, 1.0e-3f) << "held";
    // The decay is not held, so 0.01 is raised to the lower bound of 0.08.
    EXPECT_NEAR (parameterValue ("envB2.decay"), 0.08f, 1.0e-4f) << "not held";
    EXPECT_EQ (parameterValue ("envB2.mode"), 2.0f) << "a selector is no float knob";
}

TEST_F (RoutingTest, WakingASampledOutputClocksItsSampler)
{
    const struct
    {
        int output;
        // Sampled outputs 5, 6 and 7 are clocked by inputs 2, 3 and 4, which is the output index
        // minus 3. Outputs 3 and 4 need no clock.
        int expectedInput;  // −1: no cable
    } cases[] = { { 5, 2 }, { 6, 3 }, { 7, 4 }, { 3, -1 }, { 4, -1 } };

    for (const auto& c : cases)
    {
        clearCables (processor);
        rack ({ "souA", "seq", "osc1" });
        auto& r = makeRouting();
        // souA 3 is not a pulse or an envelope, so it cannot drive a clock input. seq pulse 1 is
        // the only candidate.
        r.sources = { at ("souA", 3), at ("seq", 1) };  // only the pulse may clock

        r.wakeSource (at ("souA", c.output));

        const auto cables = graphCables();

        if (c.expectedInput < 0)
        {
            EXPECT_TRUE (cables.empty()) << "output " << c.output;
        }
        else
        {
            const std::vector<Cable> expected { { idx ("seq"), 1, idx ("souA"), c.expectedInput } };
            EXPECT_EQ (cables, expected) << "output " << c.output;
            // The clock source is woken too, as well as the sampled output.
            EXPECT_EQ (r.woken.count (at ("seq", 1)), 1u);
        }

        EXPECT_EQ (r.woken.count (at ("souA", c.output)), 1u);
    }
}

//==============================================================================
TEST_F (RoutingTest, ModulateRefusesFullInputsAndMissingSources)
{
    rack ({ "osc1", "souA", "souB", "seq", "fltA" });
    // fltA cv1 (input 3) holds one cable and cv2 (input 4) holds two. cv3 (input 5) is free.
    connectAll ({ { "souA", UncertaintyDrive::fluct1, "fltA", Prism::cv1 }, { "souA", UncertaintyDrive::fluct2, "fltA", Prism::cv1 + 1 }, { "souB", UncertaintyDrive::fluct1, "fltA", Prism::cv1 + 1 } });

    const struct
    {
        const char* what;
        PortRef input;
        bool stacking;
        float stack;
        int expected;
    } cases[] = {
        { "taken input, no stacking", at ("fltA", 3), false, 0.45f, 0 },
        { "free input", at ("fltA", 5), false, 0.45f, 1 },
        { "one cable, stacking", at ("fltA", 3), true, 0.45f, 1 },
        { "two cables, stacking", at ("fltA", 4), true, 0.45f, 0 },
        { "two cables, heavy stacking", at ("fltA", 4), true, 0.8f, 1 },
        { "missing port", at ("fltA", 40), false, 0.45f, 0 },
    };

    for (const auto& c : cases)
    {
        Options o;
        o.stack = c.stack;
        auto& r = makeRouting (o);
        // Each case offers the same three sources. modulate returns the number of cables it added,
        // which is 0 or 1.
        r.sources = { at ("souA", 3), at ("souA", 5), at ("souB", 4) };

        const auto before = graphCables().size();
        EXPECT_EQ (r.modulate (c.input, c.stacking), c.expected) << c.what;
        EXPECT_EQ (graphCables().size(), before + (size_t) c.expected) << c.what;

        // Undo so each case starts from the same patch.
        if (c.expected == 1)
            processor.getGraph().removeCable (graphCables().back());
    }

    // Three cables are the most even heavy stacking allows.
    connect ({ "souB", UncertaintyDrive::fluct2, "fltA", Prism::cv1 + 1 });
    Options heavy;
    heavy.stack = 1.0f;
    // fltA input 4 now holds three cables, so even stack 1 refuses a fourth. This is the same
    // bound as the limit of 3 in StackingAddsSharedModulationLast.
    auto& r = makeRouting (heavy);
    r.sources = { at ("souA", 5), at ("souB", 5) };
    EXPECT_EQ (r.modulate (at ("fltA", 4), true), 0);

    // Without sources, or with only incompatible ones, nothing is cabled.
    auto& empty = makeRouting();
    // The sources list starts empty, so there is nothing to choose from.
    EXPECT_EQ (empty.modulate (at ("fltA", 5), false), 0);
    empty.sources = { at ("souA", 6) };  // srv1 may not drive a pitch input
    EXPECT_EQ (empty.modulate (at ("osc1", 0), false), 0);

    connect ({ "seq", FlightPath::cvA, "osc1", WaveformReactor::pitchIn });
    auto& taken = makeRouting();
    taken.sources = { at ("seq", 0) };   // already cabled into the input
    // seq cvA already feeds osc1 pitch, so the only candidate would duplicate that cable, even
    // with stacking.
    EXPECT_EQ (taken.modulate (at ("osc1", 0), true), 0);
}

namespace
{
/** The patch of the scoring tests: fltA cv1 (input 3) already holds a
    control signal; four candidate sources, two of them in use elsewhere. */
class ModulateScoringTest : public RoutingTest
{
protected:
    // Rebuilds the rack and four cables before each scoring test.
    void SetUp() override
    {
        RoutingTest::SetUp();
        rack ({ "seq", "osc1", "envA", "souA", "souB", "fltA" });
        connectAll ({ { "osc1", WaveformReactor::finalOut, "fltA", Prism::in1 },
                      { "souA", UncertaintyDrive::fluct1, "fltA", Prism::cv1 },      // what the stacked input already holds
                      { "souB", UncertaintyDrive::fluct1, "osc1", WaveformReactor::timbreIn },      // souB fluct1 is in use
                      { "seq", FlightPath::pulseA, "envA", ThrusterArray::trig1 } });   // seq pulseA is in use
    }

    // A candidate together with the facts its score depends on, listed in the same order as the
    // sources in pick.
    struct Candidate
    {
        PortRef source;
        int used;              // cables already leaving it
        bool otherKind;        // another kind than what the stacked input holds
        bool sameKindAsInput;  // control, like the filter's cv inputs
    };

    std::vector<Candidate> candidates()
    {
        return {
            { at ("souA", 4), 0, false, true },  // fresh control
            { at ("souB", 3), 1, false, true },  // used control
            { at ("seq", 1), 1, true, false },   // used pulse
            { at ("seq", 3), 0, true, false },   // fresh pulse
        };
    }

    /** The source a seed must pick, from the scoring rule with the same draws.
        souA fluct1 already feeds the stacked input (cv1), so there it is
        skipped without a draw; for any other input it is one more used source. */
    PortRef expectedPick (int seed, bool stacking)
    {
        // Seeded the same as the Routing in pick, so the n-th draw here matches the n-th draw
        // there.
        juce::Random oracle (seed);
        PortRef best { -1, -1 };
        // best.first < 0 takes the first candidate whatever its score. A used pulse without
        // stacking can score below zero, at most 0.9 and as low as -0.1.
        float bestScore = 0.0f;

        auto list = candidates();

        // The extra candidate goes in front, because pick lists souA 3 first in r.sources, so each
        // draw lines up with the same source.
        if (! stacking)
            list.insert (list.begin(), { at ("souA", 3), 1, false, true });

        for (const auto& c : list)
        {
            // With stacking, the used pulse scores its draw plus 3.4, giving 3.4 to 4.4. The fresh
            // control scores 2.25 to 3.25, so it never wins. Without stacking, the fresh sources
            // score at least 2.25 and 1.5, while the used ones reach at most 1.65, so a fresh
            // source always wins.
            auto score = oracle.nextFloat() - 0.1f * (float) c.used;
            score += c.used == 0 ? 1.5f : 0.0f;
            score += stacking && c.used > 0 ? 2.0f : 0.0f;
            score += stacking && c.otherKind ? 1.5f : 0.0f;
            score += c.sameKindAsInput ? 0.75f : 0.0f;

            // A strict comparison, so on equal scores the earlier candidate keeps the win.
            if (best.first < 0 || score > bestScore)
            {
                best = c.source;
                bestScore = score;
            }
        }

        return best;
    }

    PortRef pick (int seed, PortRef input, bool stacking)
    {
        // {} keeps the default Options. Only the seed changes between calls.
        auto& r = makeRouting ({}, seed);

        r.sources = { at ("souA", 3) };

        for (const auto& c : candidates())
            r.sources.push_back (c.source);

        // modulate must add exactly one cable, and its input must be the one asked for.
        EXPECT_EQ (r.modulate (input, stacking), 1);
        const auto added = graphCables().back();
        EXPECT_EQ (added.destModule, input.first);
        EXPECT_EQ (added.destPort, input.second);

        const PortRef chosen { added.sourceModule, added.sourcePort };
        // Removed so that every seed starts from the patch SetUp built.
        processor.getGraph().removeCable (added);
        return chosen;
    }
};
} // namespace

TEST_F (ModulateScoringTest, FreeInputsTakeFreshSources)
{
    const std::set<PortRef> fresh { at ("souA", 4), at ("seq", 3) };

    for (int seed = 1; seed <= 40; ++seed)
    {
        const auto chosen = pick (seed, at ("fltA", 4), false);
        // Both checks are made: the pick is one of the fresh sources, and it is the exact one the
        // scoring replay predicts.
        EXPECT_EQ (fresh.count (chosen), 1u) << "seed " << seed;
        EXPECT_EQ (chosen, expectedPick (seed, false)) << "seed " << seed;
    }
}

TEST_F (ModulateScoringTest, StackedInputsTakeUsedSourcesOfAnotherKind)
{
    int usedPulse = 0;

    for (int seed = 1; seed <= 40; ++seed)
    {
        const auto chosen = pick (seed, at ("fltA", 3), true);
        EXPECT_EQ (chosen, expectedPick (seed, true)) << "seed " << seed;
        EXPECT_NE (chosen, at ("souA", 4)) << "a fresh source of the same kind never wins, seed " << seed;

        if (chosen == at ("seq", 1))
            ++usedPulse;
    }

    // The used pulse has the best score range; it wins most of the time.
    EXPECT_GT (usedPulse, 20);
}

TEST_F (RoutingTest, TriggeringAnEnvelopeMakesItStrikeUnlessItCycles)
{
    // envA input 2 is the trigger of its channel 3, so modulate into it changes the envA3 knobs.
    rack ({ "seq", "envA" });

    const struct
    {
        float mode, attack;
        float expectedMode, expectedAttack;
    } cases[] = {
        { 1.0f, 0.5f, 0.0f, 0.2f },    // sustained, slow: strikes with a short attack
        { 0.0f, 0.05f, 0.0f, 0.05f },  // already short
        { 2.0f, 0.5f, 2.0f, 0.5f },    // cyclic stays as it is
    };

    for (const auto& c : cases)
    {
        clearCables (processor);
        setParameter ("envA3.mode", c.mode);
        setParameter ("envA3.attack", c.attack);

        auto& r = makeRouting();
        r.sources = { at ("seq", 1) };

        // seq pulse 1 is the only source, so it must be the one that gets cabled.
        ASSERT_EQ (r.modulate (at ("envA", 2), false), 1);
        EXPECT_EQ (parameterValue ("envA3.mode"), c.expectedMode);
        EXPECT_NEAR (parameterValue ("envA3.attack"), c.expectedAttack, 1.0e-3f * c.expectedAttack);
    }
}

TEST_F (RoutingTest, ModulateWakesTheSourceItUses)
{
    rack ({ "envB", "osc1", "fltA" });
    // Audio into fltA in1 makes cv1 (input 3) worth modulating.
    connect ({ "osc1", WaveformReactor::finalOut, "fltA", Prism::in1 });
    setParameter ("envB1.mode", 0.0f);

    auto& r = makeRouting();
    r.sources = { at ("envB", 0) };

    // The source used by the new cable is woken as well. envB channel 1 has no trigger cable, so
    // its mode becomes 2.
    ASSERT_EQ (r.modulate (at ("fltA", 3), false), 1);
    EXPECT_EQ (r.woken.count (at ("envB", 0)), 1u);
    EXPECT_EQ (parameterValue ("envB1.mode"), 2.0f) << "its trigger is free, so it cycles";
}

//==============================================================================
TEST_F (RoutingTest, BranchIntoRefusesWhatCannotBeInserted)
{
    // Each case gives the module to branch into, its rack and the cables that are set up first.
    const struct
    {
        const char* what;
        const char* module;
        juce::StringArray rack;
        std::vector<Wire> wires;
    } cases[] = {
        { "the output module", "out", { "osc1", "out" }, { { "osc1", WaveformReactor::finalOut, "out", Bridge::in1 + 1 } } },
        { "no audio inputs", "envA", { "osc1", "envA", "out" }, { { "osc1", WaveformReactor::finalOut, "out", Bridge::in1 + 1 } } },
        { "all audio inputs taken", "dlyA", { "osc1", "dlyA", "out" },
          { { "osc1", WaveformReactor::finalOut, "dlyA", TimeRift::inA }, { "osc1", WaveformReactor::sineOut, "dlyA", TimeRift::inB } } },
        { "filter bank main input taken", "spcA", { "osc1", "spcA", "out" },
          { { "osc1", WaveformReactor::finalOut, "spcA", Spectra::audioIn }, { "osc1", WaveformReactor::sineOut, "out", Bridge::in1 } } },
        { "no module carries a cable", "fltA", { "osc1", "fltA", "out" }, {} },
        { "only an unfed gate channel", "fltA", { "fltA", "envA", "lpgA", "out" }, { { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 } } },
        { "only its own downstream", "fltA", { "fltA", "lpgA", "out" },
          { { "fltA", Prism::out1, "lpgA", IrisGate::in1 }, { "lpgA", IrisGate::out1, "out", Bridge::in1 } } },
        { "a processor without audio input", "fltA", { "fltA", "shfA", "envA", "out" }, { { "envA", ThrusterArray::env1, "shfA", Doppler::cvIn } } },
        { "the tap is outside the rack", "fltA", { "fltA", "out" }, { { "osc1", WaveformReactor::finalOut, "out", Bridge::in1 } } },
    };

    for (const auto& c : cases)
    {
        clearCables (processor);
        rack (c.rack);

        for (const auto& w : c.wires)
            connect (w);

        auto& r = makeRouting();
        const auto before = graphCables();

        // A refused branch adds no cable and leaves the count at zero.
        EXPECT_FALSE (r.branchInto (idx (c.module))) << c.what;
        EXPECT_EQ (graphCables(), before) << c.what;
        EXPECT_EQ (r.branches, 0) << c.what;
    }
}

TEST_F (RoutingTest, BranchIntoFeedsAFreeInputFromATapAndCablesTheOutput)
{
    // The taps are all three osc1 outputs, lpgA out1, which carries its fed channel, and dlyA
    // outB, which carries its fed channel B. Unfed gate channels and dlyA outA do not count.
    const std::set<PortRef> taps { at ("osc1", 0), at ("osc1", 1), at ("osc1", 2), at ("lpgA", 0), at ("dlyA", 1) };
    std::set<PortRef> seen;

    for (int seed = 1; seed <= 60; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "lpgA", "dlyA", "fltA", "shfA", "out" });
        connectAll ({ { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },   // lpgA channel 1 is fed, the others are not
                      { "lpgA", IrisGate::out1, "out", Bridge::in1 },
                      { "lpgA", IrisGate::out1, "dlyA", TimeRift::inB },   // dlyA channel B is fed
                      { "dlyA", TimeRift::outB, "out", Bridge::in1 + 1 } });

        auto& r = makeRouting ({}, seed);
        const auto before = graphCables();
        ASSERT_TRUE (r.branchInto (idx ("fltA"))) << "seed " << seed;
        EXPECT_EQ (r.branches, 1);

        const auto added = addedSince (before, graphCables());
        ASSERT_EQ (added.size(), 2u) << "seed " << seed;
        // The cables the branch added to the graph must be the same two cables appended to
        // r.cables.
        EXPECT_EQ (added, addedSince (before, r.cables));

        // The tap cable comes first and the output cable second.
        const auto& in = added[0];
        const auto& out = added[1];
        const PortRef tap { in.sourceModule, in.sourcePort };
        EXPECT_EQ (taps.count (tap), 1u) << "seed " << seed << " tapped " << in.sourceModule << ":" << in.sourcePort;
        seen.insert (tap);

        EXPECT_EQ (in.destModule, idx ("fltA"));
        EXPECT_GE (in.destPort, 0);
        // fltA's audio inputs are 0 to 2.
        EXPECT_LT (in.destPort, 3);

        // Same channel out as in, into one of the output module's inputs.
        EXPECT_EQ (out.sourceModule, idx ("fltA"));
        EXPECT_EQ (out.sourcePort, in.destPort);
        EXPECT_EQ (out.destModule, idx ("out"));
        EXPECT_GE (out.destPort, 0);
        // The output module takes audio on inputs 0 to 3.
        EXPECT_LT (out.destPort, 4);
    }

    // Over 60 seeds every tap is drawn at least once, so no tap is left out of the draw.
    EXPECT_EQ (seen, taps) << "every tap is drawn sometimes";
}

TEST_F (RoutingTest, BranchIntoDrawsInputsThenTapsThenTheOutputs)
{
    // A mixer has six free audio inputs and two audio outputs; osc1's three
    // audio outputs are the taps. The draws: shuffle the free inputs, shuffle
    // the taps, pick the mixer output, pick the output module's input — and
    // nothing else.
    for (int seed = 1; seed <= 30; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "mixA", "out" });
        connect ({ "osc1", WaveformReactor::finalOut, "out", Bridge::in1 });

        juce::Random oracle (seed);
        std::vector<int> freeInputs { 0, 1, 2, 3, 4, 5 };
        std::vector<int> taps { 0, 1, 2 };
        // shuffleFromEnd is the same helper Routing uses, so the oracle reorders these lists the
        // same way. The first element of each list is the one that gets used.
        taviro::shuffleFromEnd (freeInputs, oracle);
        taviro::shuffleFromEnd (taps, oracle);
        const auto mixerOutput = oracle.nextInt (2);
        const auto outputInput = oracle.nextInt (4);

        auto& r = makeRouting ({}, seed);
        const auto before = graphCables();
        ASSERT_TRUE (r.branchInto (idx ("mixA"))) << "seed " << seed;

        const std::vector<Cable> expected { toCable (processor, { "osc1", taps.front(), "mixA", freeInputs.front() }),
                                            toCable (processor, { "mixA", mixerOutput, "out", outputInput }) };
        EXPECT_EQ (addedSince (before, graphCables()), expected) << "seed " << seed;
        // The next draw of both generators must match, so branchInto made these four draws and no
        // others.
        EXPECT_EQ (rng->nextInt(), oracle.nextInt()) << "no further draw, seed " << seed;
    }
}

TEST_F (RoutingTest, BranchIntoNeverClosesALoop)
{
    for (int seed = 1; seed <= 40; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "fltA", "lpgA", "revA", "out" });
        // A straight chain runs from osc1 through fltA, lpgA and revA to the output. Everything
        // after fltA would close a loop.
        connectAll ({ { "osc1", WaveformReactor::finalOut, "fltA", Prism::in1 }, { "fltA", Prism::out1, "lpgA", IrisGate::in1 }, { "lpgA", IrisGate::out1, "revA", VoidChamber::inL }, { "revA", VoidChamber::outL, "out", Bridge::in1 } });

        auto& r = makeRouting ({}, seed);
        ASSERT_TRUE (r.branchInto (idx ("fltA")));

        // The tap cable is second to last, because the output cable is appended after it.
        const auto tapped = r.cables[r.cables.size() - 2];
        EXPECT_EQ (tapped.sourceModule, idx ("osc1")) << "lpgA and revA lie downstream of fltA, seed " << seed;
    }
}

TEST_F (RoutingTest, BranchingIntoAGateOpensItsChannel)
{
    for (int seed = 1; seed <= 12; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "lpgB", "out" });
        connect ({ "osc1", WaveformReactor::finalOut, "out", Bridge::in1 });

        // All four channels start closed, so any level that opens shows which channel the branch
        // took.
        for (int ch = 1; ch <= 4; ++ch)
            setParameter ("lpgB" + juce::String (ch) + ".level", 0.0f);

        auto& r = makeRouting ({}, seed);
        ASSERT_TRUE (r.branchInto (idx ("lpgB")));

        const auto into = r.cables[r.cables.size() - 2];
        const auto outOf = r.cables.back();
        EXPECT_EQ (outOf.sourcePort, into.destPort) << "same channel";

        // Channel number equals destPort + 1. Only the branched channel is opened, and it is set
        // to a level of 5.5.
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ (parameterValue ("lpgB" + juce::String (ch) + ".level"), ch == into.destPort + 1 ? 5.5f : 0.0f)
                << "seed " << seed << " channel " << ch;
    }
}

TEST_F (RoutingTest, BranchCountsEvenWhenTheOutputCableExists)
{
    // A shifter has one audio input; its output cable may already exist.
    for (int seed = 1; seed <= 10; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "shfA", "out" });
        // Every one of shfA's three outputs already feeds all four inputs of the output module, so
        // whatever output cable the branch picks already exists.
        connectAll ({ { "osc1", WaveformReactor::finalOut, "out", Bridge::in1 },
                      { "shfA", Doppler::upOut, "out", Bridge::in1 }, { "shfA", Doppler::upOut, "out", Bridge::in1 + 1 }, { "shfA", Doppler::upOut, "out", Bridge::in1 + 2 }, { "shfA", Doppler::upOut, "out", Bridge::in1 + 3 },
                      { "shfA", Doppler::downOut, "out", Bridge::in1 }, { "shfA", Doppler::downOut, "out", Bridge::in1 + 1 }, { "shfA", Doppler::downOut, "out", Bridge::in1 + 2 }, { "shfA", Doppler::downOut, "out", Bridge::in1 + 3 },
                      { "shfA", Doppler::ringOut, "out", Bridge::in1 }, { "shfA", Doppler::ringOut, "out", Bridge::in1 + 1 }, { "shfA", Doppler::ringOut, "out", Bridge::in1 + 2 }, { "shfA", Doppler::ringOut, "out", Bridge::in1 + 3 } });

        auto& r = makeRouting ({}, seed);
        const auto before = graphCables().size();
        EXPECT_TRUE (r.branchInto (idx ("shfA")));
        EXPECT_EQ (r.branches, 1);
        // Only the tap is new, but branches still counts 1.
        EXPECT_EQ (graphCables().size(), before + 1) << "only the tap cable is new";
    }
}

//==============================================================================
TEST_F (RoutingTest, ZeroDensityOnlyWakesSources)
{
    rack ({ "osc1", "envA", "lpgA", "fltA", "souA", "seq", "out" });
    // envA channel 1 is used but has no trigger, and souA srv1 is used, so its sampler needs a
    // clock. Both are wake jobs that expand still performs at density 0.
    connectAll ({ { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 },
                  { "envA", ThrusterArray::env1, "lpgA", IrisGate::cv1 },   // envA channel 1 has no trigger
                  { "lpgA", IrisGate::out1, "out", Bridge::in1 },
                  { "souA", UncertaintyDrive::srv1, "osc1", WaveformReactor::timbreIn } });  // srv1 is used: its sampler needs a clock
    // Mode 0 is struck. A wake must turn it to 2, which is cycling.
    setParameter ("envA1.mode", 0.0f);

    Options o;
    o.density = 0.0f;
    o.stack = 1.0f;
    auto& r = makeRouting (o);
    const auto before = graphCables();

    // expand returns the number of branches it made.
    EXPECT_EQ (r.expand(), 0);

    const auto added = addedSince (before, graphCables());
    ASSERT_EQ (added.size(), 1u);
    EXPECT_EQ (added[0].destModule, idx ("souA"));
    // srv1 is sampled output 6, so its clock goes into input 3.
    EXPECT_EQ (added[0].destPort, 3) << "srvPulse1";
    EXPECT_EQ (parameterValue ("envA1.mode"), 2.0f) << "a used envelope without trigger cycles";
    EXPECT_FALSE (r.reaches (idx ("osc1"), idx ("fltA"))) << "nothing was branched";
}

TEST_F (RoutingTest, ZeroDensityStillMakesItsDraws)
{
    // Even with nothing to add, expand shuffles the rack, draws once for each
    // unconnected module, once for the pitch input of a cabled oscillator
    // (melodic) and shuffles the inputs; stacking at density 0 draws nothing.
    for (int seed = 1; seed <= 20; ++seed)
    {
        clearCables (processor);
        rack ({ "osc1", "fltA", "penA", "out" });
        connect ({ "osc1", WaveformReactor::finalOut, "out", Bridge::in1 });

        Options o;
        o.density = 0.0f;
        o.stack = 1.0f;
        o.melodic = 0.5f;
        auto& r = makeRouting (o, seed);
        ASSERT_EQ (r.expand(), 0);

        // osc1's timbre and every control input of the clock are always
        // worth modulating; the filter carries no signal.
        std::set<PortRef> expectedInputs { at ("osc1", 1) };
        // The clock's inputs are read from the module itself, so the test does not depend on their
        // count.
        const auto* clock = processor.getGraph().getModule (idx ("penA"));

        for (int j = 0; j < (int) clock->inputs.size(); ++j)
            if (clock->inputs[(size_t) j].kind != Port::audio)
                expectedInputs.insert (at ("penA", j));

        juce::Random oracle (seed);
        // One shuffle of the four rack modules, then one draw for each unconnected module, in the
        // order the comments below give.
        std::vector<int> order { 0, 1, 2, 3 };
        taviro::shuffleFromEnd (order, oracle);
        oracle.nextFloat();  // fltA, unconnected
        oracle.nextFloat();  // penA, unconnected

        // With melodic 0.5, this draw decides whether osc1's pitch input joins the inputs list.
        if (oracle.nextFloat() < o.melodic)
            expectedInputs.insert (at ("osc1", 0));

        std::vector<PortRef> shuffled (expectedInputs.begin(), expectedInputs.end());
        // Shuffled only to use the same draws as Routing. The order is not compared.
        taviro::shuffleFromEnd (shuffled, oracle);

        EXPECT_EQ (std::set<PortRef> (r.inputs.begin(), r.inputs.end()), expectedInputs) << "seed " << seed;
        EXPECT_EQ (rng->nextInt(), oracle.nextInt()) << "seed " << seed;
        // Only the first cable remains. Density 0 added nothing.
        EXPECT_EQ (graphCables().size(), 1u);
    }
}

TEST_F (RoutingTest, DensityClampsToOne)
{
    rack ({ "osc1", "envA", "lpgA", "fltA", "souA", "seq", "out" });
    connectAll ({ { "osc1", WaveformReactor::finalOut, "lpgA", IrisGate::in1 }, { "lpgA", IrisGate::out1, "out", Bridge::in1 } });

    Options over;
    over.density = 7.0f;
    // The starting cables are saved, so the second run can start from the same patch.
    const auto state = processor.getGraph().copyCables();
    makeRouting (over, 3).expand();
    const auto overCables = graphCables();

    clearCables (processor);
    // The cables are added again in their original order, so both runs start from an identical
    // graph.
    for (const auto& c : state)
        processor.getGraph().addCable (c);

    Options one;
    one.density = 1.0f;
    makeRouting (one, 3).expand();
    // Same seed and same patch, so any difference would come from density above 1 being used
    // unclamped.
    EXPECT_EQ (graphCables(), overCables);
}

TEST_F (RoutingTest, FullPatchGetsNoCableAndNoBranch)
{
    placements = buildBusyPatch (processor);

    // Gates from 'B' onward are used. Starting at 'A' would repeat the busy cable from envA env1
    // into lpgA cv1 and add nothing. The 14 busy cables plus the envelope cables make exactly 192.
    commitEnvelopeCables (graphCables(), 'B', 192);
    const auto many = graphCables();
    ASSERT_EQ (many.size(), 192u);

    const auto o = Options::everything();

    for (int seed = 1; seed <= 5; ++seed)
    {
        // At the cable limit expand adds no cable and no branch for any seed.
        EXPECT_EQ (makeRouting (o, seed).expand(), 0);
        EXPECT_EQ (graphCables(), many);
    }
}

TEST_F (RoutingTest, ExcludedModulesGetNoCable)
{
    const struct
    {
        const char* what;
        bool midi, reverb, delay;
        std::vector<const char*> excluded;
    } cases[] = {
        { "patch sequencers always", true, true, true, { "prgA" } },
        { "no midi", false, true, true, { "prgA", "midi", "kbd" } },
        { "no reverb", true, false, true, { "prgA", "revA" } },
        { "no delay", true, true, false, { "prgA", "dlyA" } },
    };

    // Which of the watched modules got a cable with every flag on.
    std::set<juce::String> reachedWhenAllowed;

    for (const auto& c : cases)
    {
        for (int seed = 1; seed <= 8; ++seed)
        {
            // The patch is rebuilt for every seed, so each run starts from the same 14 cables.
            placements = buildBusyPatch (processor);
            const auto before = graphCables();

            auto o = Options::everything();
            o.midi = c.midi;
            o.reverb = c.reverb;
            o.delay = c.delay;
            makeRouting (o, seed).expand();

            const auto added = addedSince (before, graphCables());

            // Only the new cables are checked. Busy cables that already touch midi or revA are
            // allowed.
            for (auto* key : c.excluded)
                for (const auto& cable : added)
                    EXPECT_TRUE (cable.sourceModule != idx (key) && cable.destModule != idx (key))
                        << c.what << ": " << key << " cabled, seed " << seed;

            // With every flag on, the test also collects which watched modules did get cables, so
            // the exclusion checks are not passing only because nothing was added.
            if (c.midi && c.reverb && c.delay)
                for (auto* key : { "midi", "kbd", "revA", "dlyA" })
                    for (const auto& cable : added)
                        if (cable.sourceModule == idx (key) || cable.destModule == idx (key))
                            reachedWhenAllowed.insert (key);
        }
    }

    EXPECT_EQ (reachedWhenAllowed, (std::set<juce::String> { "midi", "kbd", "revA", "dlyA" }))
        << "with the flags on these modules do get cables";
}

TEST_F (RoutingTest, AddedCablesKeepPitchAndGateRules)
{
    int added = 0;

    for (int seed = 1; seed <= 12; ++seed)
    {
        placements = buildBusyPatch (processor);
        const auto before = graphCables();

        Options o;
        o.density = 1.0f;
        o.stack = 1.0f;
        o.melodic = 1.0f;
        // allModules alternates with the seed, so both modes go through the rule checks.
        o.allModules = (seed % 2) == 0;
        const auto branches = makeRouting (o, seed).expand();
        // expand's return value and r.branches must agree.
        EXPECT_EQ (branches, routing->branches);

        const auto cables = graphCables();
        EXPECT_EQ (cables, routing->cables);
        // The cable limit holds after a full expand at top density and stacking.
        EXPECT_LE (cables.size(), 192u);

        for (const auto& c : addedSince (before, cables))
        {
            ++added;
            const auto inName = portName (c, true);
            const auto outName = portName (c, false);
            const auto inKind = processor.getGraph().getModule (c.destModule)->inputs[(size_t) c.destPort].kind;
            const auto outKind = processor.getGraph().getModule (c.sourceModule)->outputs[(size_t) c.sourcePort].kind;

            EXPECT_NE (c.sourceModule, c.destModule);
            // Audio only joins audio. Control and pulse may meet each other.
            EXPECT_EQ (inKind == Port::audio, outKind == Port::audio);

            // A pitch input takes a pitch output or a cv output. A pulse input takes a pulse or an
            // envelope module's output.
            if (inName.startsWith ("pitch"))
                EXPECT_TRUE (outName.startsWith ("pitch") || outName == "cvA" || outName == "cvB" || outName == "cv")
                    << outName << " → " << inName << ", seed " << seed;
            else if (inKind == Port::pulse)
            {
                EXPECT_TRUE (outKind == Port::pulse || processor.keyForIndex (c.sourceModule).startsWith ("env"))
                    << outName << " → " << inName << ", seed " << seed;
            }
        }
    }

    // More than 50 added cables over 12 seeds, so the checks above ran on a real number of cables.
    EXPECT_GT (added, 50) << "the rule checks saw real cables";
}

TEST_F (RoutingTest, AllModulesConnectsEveryUsableModule)
{
    for (int seed = 1; seed <= 6; ++seed)
    {
        placements = buildBusyPatch (processor);

        Options o;
        o.density = 0.2f;
        o.allModules = true;
        auto& r = makeRouting (o, seed);
        // Even at density 0.2, allModules must give every listed module a cable.
        r.expand();

        // Modules with an audio input, and every source module, end up cabled.
        for (auto* key : { "dlyA", "shfA", "spcA", "mixA", "rtrA", "penA", "kbd" })
        {
            const auto m = idx (key);
            // The busy cables count too, so this checks that the module has some cable, old or
            // new.
            EXPECT_TRUE (std::any_of (r.cables.begin(), r.cables.end(), [m] (const Cable& c)
                                      { return c.sourceModule == m || c.destModule == m; }))
                << key << " unconnected, seed " << seed;
        }
    }
}

TEST_F (RoutingTest, StackingAddsSharedModulationLast)
{
    // Stacking is the last step: the same seed with stack 0 makes every cable
    // before it, so what a stacked run adds beyond that is the stacking alone.
    int joined = 0, third = 0;

    for (const auto stack : { 0.5f, 0.9f })
    {
        for (int seed = 1; seed <= 6; ++seed)
        {
            TaviroProcessor plain;
            const auto plainPlacements = buildBusyPatch (plain);
            juce::Random plainRng (seed);
            // A separate processor with stack 0 and the same seed gives the cables expand makes
            // before stacking.
            Routing unstacked (plain, plainRng, plainPlacements, 1.0f, 0.0f, 0.7f, false, true, true, true, locks);
            unstacked.expand();
            const auto base = plain.getGraph().copyCables();

            placements = buildBusyPatch (processor);
            Options o;
            o.density = 1.0f;
            o.stack = stack;
            auto& r = makeRouting (o, seed);
            r.expand();

            const auto all = graphCables();
            ASSERT_GE (all.size(), base.size());
            // The stacked run must start with exactly those cables, so the steps before stacking
            // do not depend on the stack value.
            ASSERT_TRUE (std::equal (base.begin(), base.end(), all.begin())) << "seed " << seed;

            const auto stacked = addedSince (base, all);
            const auto pool = juce::jmin ((int) (r.sources.size() + r.inputs.size()), 20);
            // For example, at stack 0.5 with 12 sources and 14 inputs, the pool is capped at 20
            // and the budget is round(10) = 10 cables.
            const auto budget = (int) std::round (stack * pool);
            // This matches the modulate limits: stack 0.5 lets an input hold 2 cables and stack
            // 0.9 lets it hold 3.
            const auto limit = stack > 0.7f ? 3 : 2;
            int counted = 0;

            for (size_t i = 0; i < stacked.size(); ++i)
            {
                // A clock cable comes right after the cable from the sampled output it serves. For
                // example, output 6 is followed by a cable into input 3 of the same sampler, and 6
                // equals 3 + 3.
                const auto& c = stacked[i];

                // A newly used sampled output wakes its sampler with a clock
                // cable of its own; that one is no stacked modulation.
                if (i > 0 && processor.keyForIndex (c.destModule).startsWith ("sou")
                    && stacked[i - 1].sourceModule == c.destModule && stacked[i - 1].sourcePort == c.destPort + 3)
                    continue;

                ++counted;
                // Stacked modulation never goes into a pulse input or a pitch input.
                EXPECT_NE (processor.getGraph().getModule (c.destModule)->inputs[(size_t) c.destPort].kind, Port::pulse);
                EXPECT_FALSE (portName (c, true).startsWith ("pitch"));

                auto into = [&c] (const Cable& other) { return other.destModule == c.destModule && other.destPort == c.destPort; };
                // Counts the cables into the same input that come before this one: all base cables
                // plus the stacked ones before index i.
                const auto before = std::count_if (all.begin(), all.begin() + (std::ptrdiff_t) (base.size() + i), into);
                EXPECT_LT (before, limit) << "seed " << seed;

                if (before > 0)
                    ++joined;

                if (before == 2)
                    ++third;  // only the second pass, with heavy stacking, goes there
            }

            EXPECT_GT (counted, 0) << "seed " << seed;
            // The number of stacked cables stays within round(stack × pool).
            EXPECT_LE (counted, budget) << "seed " << seed;
        }
    }

    EXPECT_GT (joined, 0) << "some stacked cables share an input with another signal";
    // Both counts add up over all stack values and seeds, so each kind of sharing is seen at least
    // once somewhere.
    EXPECT_GT (third, 0) << "heavy stacking gives some inputs a third signal";
}

TEST_F (RoutingTest, HeldKnobsAreNotTouched)
{
    juce::StringArray watched;

    for (auto* env : { "envA", "envB" })
        for (int ch = 1; ch <= 4; ++ch)
            for (auto* suffix : { ".attack", ".decay" })
                watched.add (env + juce::String (ch) + suffix);

    // The gate levels are watched too, because branching into a gate opens its channel.
    for (auto* key : { "lpgA", "lpgB" })
        for (int ch = 1; ch <= 4; ++ch)
            watched.add (key + juce::String (ch) + ".level");

    auto run = [&] (int seed, bool hold)
    {
        placements = buildBusyPatch (processor);

        // Values that a wake-up or a trigger would move.
        for (const auto& id : watched)
            setParameter (id, id.endsWith (".level") ? 0.0f : (id.endsWith (".decay") ? 9.0f : 4.0f));

        for (int ch = 1; ch <= 4; ++ch)
        {
            // Sustained modes, so a trigger would also shorten the attack.
            setParameter ("envA" + juce::String (ch) + ".mode", 1.0f);
            setParameter ("envB" + juce::String (ch) + ".mode", 1.0f);
        }

        locks.held.clear();

        if (hold)
            for (const auto& id : watched)
                locks.held.insert (id);

        const auto before = parameterValues (processor);
        Options o;
        o.density = 1.0f;
        o.stack = 1.0f;
        o.allModules = true;
        makeRouting (o, seed).expand();

        int moved = 0;

        // Each watched knob is compared with its value before expand, found by its parameter index
        // in the vector of values.
        for (const auto& id : watched)
            if (processor.parameters.getParameter (id)->getValue()
                != before[(size_t) processor.parameters.getParameter (id)->getParameterIndex()])
                ++moved;

        return moved;
    };

    int movedUnheld = 0;

    for (int seed = 1; seed <= 6; ++seed)
    {
        // With every watched knob held, none of them moves for any seed.
        EXPECT_EQ (run (seed, true), 0) << "seed " << seed;
        movedUnheld += run (seed, false);
    }

    // The same patches and seeds without holds do move the knobs, so the held runs prove the locks
    // work and not merely that nothing happened.
    EXPECT_GT (movedUnheld, 0) << "the same runs without holds do move these knobs";
}

TEST_F (RoutingTest, SameSeedAndPatchGiveTheSameResult)
{
    TaviroProcessor other;

    Options o;
    o.density = 0.8f;
    o.stack = 0.9f;

    std::vector<std::vector<Cable>> distinct;

    for (int seed : { 11, 12, 13 })
    {
        placements = buildBusyPatch (processor);
        const auto otherPlacements = buildBusyPatch (other);

        juce::Random otherRng (seed);
        // A second Routing over an equal patch and an equally seeded generator, built outside the
        // fixture.
        Routing second (other, otherRng, otherPlacements, o.density, o.stack, o.melodic, o.allModules, o.midi,
                        o.reverb, o.delay, locks);

        // The branch counts, cables, parameter values and number of draws must all be the same.
        EXPECT_EQ (makeRouting (o, seed).expand(), second.expand());
        EXPECT_EQ (graphCables(), other.getGraph().copyCables()) << "seed " << seed;
        EXPECT_EQ (parameterValues (processor), parameterValues (other)) << "seed " << seed;
        EXPECT_EQ (rng->nextInt(), otherRng.nextInt()) << "the same number of draws, seed " << seed;

        // Keeps each distinct cable list once. At least two of the three seeds must differ.
        if (std::find (distinct.begin(), distinct.end(), graphCables()) == distinct.end())
            distinct.push_back (graphCables());
    }

    EXPECT_GT (distinct.size(), 1u) << "different seeds route differently";
}
