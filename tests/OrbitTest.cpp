// Orbit as a module: its ports, its place in the pool and its behaviour
// under extremes. Its channel's clocking, stages, quantiser, glide and
// pulses are tested in SequencerChannelTest, instantiated for Orbit.

#include "SequencerChannelFixture.h"

using namespace taviro;

namespace
{
class OrbitTest : public taviro::test::SequencerTestBase
{
};
} // namespace

TEST_F (OrbitTest, PortsInPanelOrder)
{
    Orbit m (processor->parameters, "rotB");
    EXPECT_EQ (m.name, "rotB");

    ASSERT_EQ (m.inputs.size(), 1u);
    EXPECT_EQ (m.inputs[0].name, "clk");
    EXPECT_EQ (m.inputs[0].kind, Port::pulse);

    ASSERT_EQ (m.outputs.size(), 2u);
    EXPECT_EQ (m.outputs[0].name, "cv");
    EXPECT_EQ (m.outputs[0].kind, Port::control);
    EXPECT_EQ (m.outputs[1].name, "pulse");
    EXPECT_EQ (m.outputs[1].kind, Port::pulse);
}

TEST_F (OrbitTest, PoolHoldsTwelveLetteredInstances)
{
    const auto first = processor->indexForKey ("rotA");
    ASSERT_GE (first, 0);

    for (int i = 0; i < 12; ++i)
    {
        const auto key = "rot" + juce::String::charToString ((juce::juce_wchar) ('A' + i));
        const auto index = processor->indexForKey (key);
        ASSERT_EQ (index, first + i) << key;
        auto* m = processor->getGraph().getModule (index);
        ASSERT_NE (dynamic_cast<Orbit*> (m), nullptr) << key;
        EXPECT_EQ (m->name, key);
    }

    EXPECT_EQ (processor->indexForKey ("rotM"), -1);

    // Pool order: after the utility bays and patch sequencers, before the
    // filter banks and the output.
    for (const auto* before : { "midi", "seq12", "mmX", "prgX" })
        if (const auto index = processor->indexForKey (before); index >= 0)
            EXPECT_LT (index, first) << before;

    for (const auto* after : { "spcA", "out" })
        if (const auto index = processor->indexForKey (after); index >= 0)
            EXPECT_GT (index, first + 11) << after;
}

TEST_F (OrbitTest, StaysFiniteAndInRangeUnderExtremes)
{
    Orbit m (processor->parameters, "rotK");
    expectSaneUnderExtremes (m, { "rotK" }, 12, 1, [&m] (int) { return m.publishedStage.load(); });
}
