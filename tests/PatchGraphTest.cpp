/*
 * Exercises PatchGraph with TestModule stubs: which cables it accepts and in what list order it
 * keeps them, the run order computeOrder builds, which modules run, the one-block delay on cables
 * that run backwards, cable metering and commit. Each test builds its modules through the
 * fixture's add and reads back the stubs' inputs, outputs, calls and lastNumSamples. Tests that
 * call process run prepare first, which gives every port a buffer of the block size. Several
 * checks depend on the graph keeping cables in insertion order, and on replaceCable putting the
 * new cable in the old one's slot.
 */
#include "engine/PatchGraph.h"
#include "TestModule.h"

#include <gtest/gtest.h>

using namespace taviro;
using test::TestModule;

namespace
{
// Short names for the three port kinds, so each module's port list fits on one line.
constexpr auto C = Port::control;
constexpr auto A = Port::audio;
constexpr auto P = Port::pulse;

class PatchGraphTest : public ::testing::Test
{
protected:
    // The name is "m" plus the module count before the add, so it matches the module's index. The
    // graph takes ownership and the caller gets a reference into it. In these tests an output is
    // its summed first input plus constant: a sink with constant 0 passes its input through, and
    // in the cycle test 1 + 10 gives 11.
    TestModule& add (std::vector<Port::Kind> ins, std::vector<Port::Kind> outs, float constant = 0.0f)
    {
        auto module = std::make_unique<TestModule> ("m" + juce::String (graph.getNumModules()),
                                                    std::move (ins), std::move (outs), constant, &log);
        // The pointer is taken before the move, because the unique_ptr is empty once the graph
        // owns the module.
        auto* raw = module.get();
        graph.addModule (std::move (module));
        return *raw;
    }

    TestModule& at (int index) { return *dynamic_cast<TestModule*> (graph.getModule (index)); }

    // Default of 8 matches the process (8) calls in most tests; tests pass 4 or 16 where a
    // different block length is checked.
    void prepare (int blockSize = 8) { graph.prepareModules (48000.0, blockSize); }

    PatchGraph graph;
    // Every module gets a pointer to this one log.
    std::vector<juce::String> log;
};

// Modules: 0 has control/audio/pulse outputs, 1 has control/audio/pulse inputs.
class ValidationTest : public PatchGraphTest
{
protected:
    void SetUp() override
    {
        add ({}, { C, A, P });
        add ({ C, A, P }, {});
    }
};
} // namespace

TEST_F (ValidationTest, MalformedCablesAreRefusedAndChangeNothing)
{
    // Fields are listed in order: source module, source port, destination module, destination
    // port. With two modules of three ports each, any module index above 1 or port index above 2
    // is out of range. The last four cases are in range but pair an audio port with a control or
    // pulse port.
    const struct { Cable cable; const char* why; } cases[] = {
        { { -1, 0, 1, 0 }, "negative source module" },
        { { 2, 0, 1, 0 },  "source module past the end" },
        { { 0, 0, -1, 0 }, "negative destination module" },
        { { 0, 0, 2, 0 },  "destination module past the end" },
        { { 0, -1, 1, 0 }, "negative source port" },
        { { 0, 3, 1, 0 },  "source port past the end" },
        { { 0, 0, 1, -1 }, "negative destination port" },
        { { 0, 0, 1, 3 },  "destination port past the end" },
        { { 0, 1, 1, 0 },  "audio into control" },
        { { 0, 1, 1, 2 },  "audio into pulse" },
        { { 0, 0, 1, 1 },  "control into audio" },
        { { 0, 2, 1, 1 },  "pulse into audio" },
    };

    // One valid cable goes in first, so replaceCable has a listed cable to swap out and the
    // snapshot is not empty.
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    const auto before = graph.copyCables();

    for (const auto& c : cases)
    {
        // Each bad cable has to be refused twice, as a new cable and as a replacement. After both
        // calls the list must equal the snapshot, so a refusal leaves nothing half applied.
        EXPECT_FALSE (graph.addCable (c.cable)) << c.why;
        EXPECT_FALSE (graph.replaceCable ({ 0, 0, 1, 0 }, c.cable)) << c.why;
        EXPECT_EQ (graph.copyCables(), before) << c.why;
    }
}

TEST_F (ValidationTest, CompatibleKindsAreAccepted)
{
    // Together with the refused cases: control and pulse connect to each other either way, while
    // audio connects only to audio.
    EXPECT_TRUE (graph.addCable ({ 0, 2, 1, 0 }));  // pulse into control
    EXPECT_TRUE (graph.addCable ({ 0, 0, 1, 2 }));  // control into pulse
    EXPECT_TRUE (graph.addCable ({ 0, 1, 1, 1 }));  // audio into audio
    EXPECT_EQ (graph.copyCables().size(), 3u);
}

TEST_F (ValidationTest, DuplicatesAreRefusedButAnotherPortIsNew)
{
    // A duplicate matches all four fields. The same source into destination port 2 counts as a new
    // cable and is appended after the first one.
    EXPECT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    EXPECT_FALSE (graph.addCable ({ 0, 0, 1, 0 }));
    EXPECT_TRUE (graph.addCable ({ 0, 0, 1, 2 }));
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 1, 0 }, { 0, 0, 1, 2 } }));
}

TEST_F (PatchGraphTest, StackedCablesSumAndTheLaterOneIsRemovedFirst)
{
    add ({}, { C }, 1.0f);   // 0
    add ({}, { C }, 10.0f);  // 1
    // Module 2 copies its input to its output, so its input buffer shows the sum of every cable
    // into it.
    auto& sink = add ({ C }, { C });  // 2: output = input
    prepare();

    ASSERT_TRUE (graph.addCable ({ 0, 0, 2, 0 }));
    ASSERT_TRUE (graph.addCable ({ 1, 0, 2, 0 }));
    // Two cables into one input add up: 1 + 10 = 11, checked at the last sample of the 8-sample
    // block.
    graph.process (8);
    EXPECT_FLOAT_EQ (sink.inputs[0].buffer[7], 11.0f);

    // The cable from module 1 was added later, so it is the one removed. The input then hears only
    // module 0's 1.0.
    graph.removeLastCableInto (2, 0);
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 2, 0 } }));
    graph.process (8);
    EXPECT_FLOAT_EQ (sink.inputs[0].buffer[0], 1.0f);
}

TEST_F (PatchGraphTest, RemoveLastCableFromTakesTheMostRecentlyListed)
{
    add ({}, { C });
    add ({ C, C }, {});
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 1 }));

    // Both listed cables leave module 0 port 0, and the one into port 1 is listed later, so it
    // goes.
    graph.removeLastCableFrom (0, 0);
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 1, 0 } }));

    graph.removeLastCableFrom (0, 5);  // nothing leaves there
    EXPECT_EQ (graph.copyCables().size(), 1u);

    // removeCable returns whether it found the cable. A second removal of the same cable returns
    // false and changes nothing.
    EXPECT_TRUE (graph.removeCable ({ 0, 0, 1, 0 }));
    EXPECT_FALSE (graph.removeCable ({ 0, 0, 1, 0 }));
    EXPECT_TRUE (graph.copyCables().empty());
}

TEST_F (PatchGraphTest, ReplaceCableKeepsThePositionInOneStep)
{
    add ({}, { C, C });
    add ({ C, C }, {});

    // Nothing is listed yet, so there is no source cable to replace.
    EXPECT_FALSE (graph.replaceCable ({ 0, 0, 1, 0 }, { 0, 1, 1, 0 }));  // empty list

    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    ASSERT_TRUE (graph.addCable ({ 0, 1, 1, 1 }));
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 1 }));

    // The new cable takes index 1, the old cable's slot, instead of going to the end of the list.
    EXPECT_TRUE (graph.replaceCable ({ 0, 1, 1, 1 }, { 0, 1, 1, 0 }));
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 0, 0, 1, 1 } }));

    // Replacing a cable with itself reports success and leaves the list unchanged. A target that
    // is already listed elsewhere is refused, even though the source is listed.
    EXPECT_TRUE (graph.replaceCable ({ 0, 0, 1, 0 }, { 0, 0, 1, 0 }));   // same cable: nothing to do
    EXPECT_FALSE (graph.replaceCable ({ 0, 0, 1, 0 }, { 0, 0, 1, 1 }));  // target already listed
    EXPECT_FALSE (graph.replaceCable ({ 0, 1, 1, 1 }, { 0, 1, 1, 1 }));  // source not listed
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 0, 0, 1, 1 } }));
}

TEST_F (PatchGraphTest, ComputeOrderSortsTiesToTheLowerIndex)
{
    for (int i = 0; i < 4; ++i)
        add ({ C, C }, { C });

    // The cables to order by are passed in; none are added to the graph. Each sweep goes through
    // the modules in ascending index and places every module whose cabled sources are already
    // placed, including sources placed earlier in the same sweep. Example with 3→0: the first
    // sweep places 1, 2 and 3, and 0 waits until the next sweep. In the chain 1→2→3 each source
    // comes first within the one sweep, so index order stands.
    EXPECT_EQ (graph.computeOrder ({}), (std::vector<int> { 0, 1, 2, 3 }));

    // 3 feeds 0 twice: 0 waits for a later sweep.
    EXPECT_EQ (graph.computeOrder ({ { 3, 0, 0, 0 }, { 3, 0, 0, 1 } }), (std::vector<int> { 1, 2, 3, 0 }));

    // A chain made ready within one sweep: 1 → 2 → 3.
    EXPECT_EQ (graph.computeOrder ({ { 1, 0, 2, 0 }, { 2, 0, 3, 0 } }), (std::vector<int> { 0, 1, 2, 3 }));

    // A self-cable does not move a module.
    EXPECT_EQ (graph.computeOrder ({ { 2, 0, 2, 0 } }), (std::vector<int> { 0, 1, 2, 3 }));
}

TEST_F (PatchGraphTest, CyclesAndTheirDependantsGoLastInAscendingOrder)
{
    for (int i = 0; i < 4; ++i)
        add ({ C }, { C });

    // 1 → 2 → 1 is a cycle, 0 is fed by 2, 3 is free.
    const std::vector<Cable> cycle { { 1, 0, 2, 0 }, { 2, 0, 1, 0 }, { 2, 0, 0, 0 } };
    // The first sweep places only 3. Modules 1 and 2 wait on each other and 0 waits on 2, so no
    // later sweep can place anything. The unplaced modules are then appended in ascending order:
    // 0, 1, 2.
    EXPECT_EQ (graph.computeOrder (cycle), (std::vector<int> { 3, 0, 1, 2 }));
}

// A module runs if it is always-on, hinted as placed, or at either end of a cable. Module 1 is
// none of these, so its calls counter stays 0.
TEST_F (PatchGraphTest, OnlyAlwaysOnPlacedAndCabledModulesRun)
{
    auto& alwaysOn = add ({}, { C }, 1.0f);
    auto& idle = add ({}, { C }, 2.0f);
    auto& placedOne = add ({}, { C }, 3.0f);
    auto& source = add ({}, { C }, 4.0f);
    auto& sink = add ({ C }, {});
    prepare();

    graph.setAlwaysOn (0);
    // Only index 2 is a valid module here; -1 and 99 are dropped without effect.
    graph.setPlacedHints ({ 2, -1, 99 });  // out-of-range entries are ignored
    ASSERT_TRUE (graph.addCable ({ 3, 0, 4, 0 }));
    graph.process (8);

    EXPECT_EQ (alwaysOn.calls, 1);
    EXPECT_EQ (idle.calls, 0);
    EXPECT_EQ (placedOne.calls, 1);
    EXPECT_EQ (source.calls, 1);
    EXPECT_EQ (sink.calls, 1);
    EXPECT_TRUE (graph.isPlaced (2));
    EXPECT_FALSE (graph.isActive (1));
}

TEST_F (PatchGraphTest, RemovingTheLastCableDeactivatesAndZeroesOutputs)
{
    auto& source = add ({}, { C }, 4.0f);
    add ({ C }, {});
    prepare();

    // The first process runs the source once, so calls is 1 and its output holds its constant.
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    graph.process (8);
    ASSERT_FLOAT_EQ (source.outputs[0].buffer[0], 4.0f);

    // Removing a module's only cable deactivates both ends and zeroes the source's output buffer
    // at once, before any further process. The later process then leaves calls at 1.
    ASSERT_TRUE (graph.removeCable ({ 0, 0, 1, 0 }));
    EXPECT_FALSE (graph.isActive (0));
    EXPECT_FALSE (graph.isActive (1));

    for (auto sample : source.outputs[0].buffer)
        EXPECT_EQ (sample, 0.0f);

    graph.process (8);
    EXPECT_EQ (source.calls, 1);
}

TEST_F (PatchGraphTest, CablesFromLaterModulesDeliverThePreviousBlock)
{
    auto& looped = add ({ C }, { C }, 1.0f);  // 0: cabled to itself
    prepare (4);
    // A self-cable makes the module active, but in the run order it stays in its own place.
    ASSERT_TRUE (graph.addCable ({ 0, 0, 0, 0 }));
    EXPECT_TRUE (graph.isActive (0));
    EXPECT_EQ (graph.copyOrder(), (std::vector<int> { 0 }));

    // Block one: the input has nothing yet, so it reads 0 and the output is 0 + 1 = 1. Block two:
    // the input holds the previous output 1, and the output becomes 2.
    graph.process (4);
    EXPECT_FLOAT_EQ (looped.inputs[0].buffer[0], 0.0f);
    EXPECT_FLOAT_EQ (looped.outputs[0].buffer[0], 1.0f);

    graph.process (4);
    EXPECT_FLOAT_EQ (looped.inputs[0].buffer[0], 1.0f);  // its own previous block
    EXPECT_FLOAT_EQ (looped.outputs[0].buffer[0], 2.0f);
}

TEST_F (PatchGraphTest, CycleMembersHearEachOtherOneBlockLate)
{
    auto& a = add ({ C }, { C }, 1.0f);   // 0
    auto& b = add ({ C }, { C }, 10.0f);  // 1
    prepare (4);
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));
    ASSERT_TRUE (graph.addCable ({ 1, 0, 0, 0 }));
    // In a cycle, the members keep index order. Module 0's input comes from module 1, which runs
    // later, so it gets module 1's previous block, while module 1 reads module 0's current block.
    EXPECT_EQ (graph.copyOrder(), (std::vector<int> { 0, 1 }));

    // Block one: a = 0 + 1 = 1, b = 1 + 10 = 11. Block two: a reads b's previous 11, so 11 + 1 =
    // 12.
    graph.process (4);
    EXPECT_FLOAT_EQ (a.outputs[0].buffer[0], 1.0f);   // b has produced nothing yet
    EXPECT_FLOAT_EQ (b.outputs[0].buffer[0], 11.0f);  // a's current block

    graph.process (4);
    EXPECT_FLOAT_EQ (a.outputs[0].buffer[0], 12.0f);  // b's previous block + 1
}

TEST_F (PatchGraphTest, OnlyTheFirst192CablesAreMetered)
{
    // Source i outputs -(i + 1); the meter reports the magnitude, so a cable from source module s
    // reads s + 1.
    for (int i = 0; i < 20; ++i)
        add ({}, { C }, -(float) (i + 1));  // negative: the meter takes the magnitude

    for (int i = 0; i < 10; ++i)
        add ({ C }, {});

    prepare (16);

    // Destination is the outer loop, so the 200 cables are listed in runs of 20 sources per
    // destination. cableLevel is indexed by list position, not by module.
    for (int dest = 0; dest < 10; ++dest)
        for (int source = 0; source < 20; ++source)
            ASSERT_TRUE (graph.addCable ({ source, 0, 20 + dest, 0 }));

    graph.process (16);

    const auto cables = graph.copyCables();
    ASSERT_EQ (cables.size(), 200u);

    for (int i = 0; i < PatchGraph::kMaxMeteredCables; ++i)
        EXPECT_FLOAT_EQ (graph.cableLevel[(size_t) i].load(), (float) (cables[(size_t) i].sourceModule + 1)) << i;
}

TEST_F (PatchGraphTest, ProcessWithZeroSamplesRunsModulesButMetersNothing)
{
    auto& source = add ({}, { C }, 5.0f);
    add ({ C }, {});
    prepare (8);
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));

    // With zero samples the module is still called once, with a count of 0. The meter has no
    // samples to measure and stays at 0. The 8-sample block after it then reports the source's 5.
    graph.process (0);
    EXPECT_EQ (source.calls, 1);
    EXPECT_EQ (source.lastNumSamples, 0);
    EXPECT_EQ (graph.cableLevel[0].load(), 0.0f);

    graph.process (8);
    EXPECT_FLOAT_EQ (graph.cableLevel[0].load(), 5.0f);
}

TEST_F (PatchGraphTest, MismatchedBufferLengthsTakeTheShortest)
{
    auto& source = add ({}, { C }, 3.0f);
    auto& sink = add ({ C }, {});
    prepare (16);
    // Only the sink is prepared again, with 4 samples, after the graph-wide prepare for 16, so its
    // input buffer is shorter than the source's output.
    sink.prepare (48000.0, 4);  // a shorter destination buffer
    ASSERT_TRUE (graph.addCable ({ 0, 0, 1, 0 }));

    // The copy stops at the shorter length, 4, so the sink's last sample is filled and nothing is
    // written past it. The source still fills all 16 samples.
    graph.process (16);
    ASSERT_EQ (sink.inputs[0].buffer.size(), 4u);
    EXPECT_FLOAT_EQ (sink.inputs[0].buffer[3], 3.0f);
    EXPECT_FLOAT_EQ (source.outputs[0].buffer[15], 3.0f);
}

TEST_F (PatchGraphTest, CommitDropsCablesThatCannotRun)
{
    add ({}, { C, A });
    add ({ C }, {});
    prepare();

    // commit keeps only cables that pass the same checks as addCable. Listed in order, the dropped
    // ones are audio into control, module 7, which does not exist, and destination port 4, which
    // is out of range.
    graph.commit ({ { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 7, 0, 1, 0 }, { 0, 0, 1, 4 } });
    EXPECT_EQ (graph.copyCables(), (std::vector<Cable> { { 0, 0, 1, 0 } }));
    graph.process (8);  // and renders without touching anything out of range
}

TEST_F (PatchGraphTest, EachModuleHearsOnlyItsOwnCablesInListOrder)
{
    add ({}, { C }, 1.0f);    // 0
    add ({}, { C }, 100.0f);  // 1
    auto& first = add ({ C, C }, {});   // 2
    auto& second = add ({ C }, {});     // 3
    prepare (4);

    // The cables into module 3 are listed first and last, with module 2's between them. Module 3
    // still sums only its own two (100 + 1 = 101), and module 2's ports each get only the cable
    // aimed at them.
    ASSERT_TRUE (graph.addCable ({ 1, 0, 3, 0 }));
    ASSERT_TRUE (graph.addCable ({ 0, 0, 2, 1 }));
    ASSERT_TRUE (graph.addCable ({ 1, 0, 2, 0 }));
    ASSERT_TRUE (graph.addCable ({ 0, 0, 3, 0 }));
    graph.process (4);

    EXPECT_FLOAT_EQ (first.inputs[0].buffer[0], 100.0f);
    EXPECT_FLOAT_EQ (first.inputs[1].buffer[0], 1.0f);
    EXPECT_FLOAT_EQ (second.inputs[0].buffer[0], 101.0f);
}
