// Orbit as a module: its ports, its place in the pool and its behaviour
// under extremes. Its channel's clocking, stages, quantiser, glide and
// pulses are tested in SequencerChannelTest, instantiated for Orbit.

#include "ModuleLayout.h"
#include "SequencerChannelFixture.h"

using namespace taviro;
using namespace taviro::test;

using OrbitTest = SequencerTestBase;

TEST_F (OrbitTest, PortsInPanelOrder)
{
    Orbit m (processor->parameters, "rotB");
    EXPECT_EQ (m.name, "rotB");

    expectPorts (m, { { "clk", Port::pulse } }, { { "cv", Port::control }, { "pulse", Port::pulse } });
}

TEST_F (OrbitTest, PoolHoldsTwelveLetteredInstances)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<Orbit> (*processor, letteredKeys ("rot", 12), first, true));

    EXPECT_EQ (processor->indexForKey ("rotM"), -1);

    // Pool order: after the utility bays and patch sequencers, before the
    // filter banks and the output.
    expectPooledBefore (*processor, { "midi", "seq12", "mmX", "prgX" }, first);

    expectPooledAfter (*processor, { "spcA", "out" }, first + 11);
}

TEST_F (OrbitTest, StaysFiniteAndInRangeUnderExtremes)
{
    Orbit m (processor->parameters, "rotK");
    expectSaneUnderExtremes (m, { "rotK" }, 12, 1, [&m] (int) { return m.publishedStage.load(); });
}
