// FlightPath as a module: its ports, its place in the pool, its two rows
// running side by side, and its behaviour under extremes. What each row does
// on its own is tested in SequencerChannelTest.

#include "SequencerChannelFixture.h"

using namespace taviro;

namespace
{
class FlightPathTest : public taviro::test::SequencerTestBase
{
};
} // namespace

TEST_F (FlightPathTest, PortsInPanelOrder)
{
    FlightPath m (processor->parameters, "seq3");
    EXPECT_EQ (m.name, "seq3");

    const std::pair<const char*, Port::Kind> ins[] = { { "clkA", Port::pulse }, { "clkB", Port::pulse } };
    const std::pair<const char*, Port::Kind> outs[] = {
        { "cvA", Port::control }, { "pulseA", Port::pulse }, { "cvB", Port::control }, { "pulseB", Port::pulse },
    };

    ASSERT_EQ (m.inputs.size(), std::size (ins));
    ASSERT_EQ (m.outputs.size(), std::size (outs));

    for (size_t i = 0; i < std::size (ins); ++i)
    {
        EXPECT_EQ (m.inputs[i].name, ins[i].first);
        EXPECT_EQ (m.inputs[i].kind, ins[i].second) << ins[i].first;
    }

    for (size_t i = 0; i < std::size (outs); ++i)
    {
        EXPECT_EQ (m.outputs[i].name, outs[i].first);
        EXPECT_EQ (m.outputs[i].kind, outs[i].second) << outs[i].first;
    }
}

TEST_F (FlightPathTest, PoolHoldsTwelveInstancesFromTheBareKey)
{
    const auto first = processor->indexForKey ("seq");
    ASSERT_GE (first, 0);

    for (int i = 0; i < 12; ++i)
    {
        const auto key = i == 0 ? juce::String ("seq") : "seq" + juce::String (i + 1);
        const auto index = processor->indexForKey (key);
        ASSERT_EQ (index, first + i) << key;
        auto* m = processor->getGraph().getModule (index);
        ASSERT_NE (dynamic_cast<FlightPath*> (m), nullptr) << key;
        EXPECT_EQ (m->name, key);
    }

    EXPECT_EQ (processor->indexForKey ("seq1"), -1);
    EXPECT_EQ (processor->indexForKey ("seq13"), -1);

    // Pool order: after the noise modules, before the touch keys and everything later.
    for (const auto* before : { "midi", "souX" })
        if (const auto index = processor->indexForKey (before); index >= 0)
            EXPECT_LT (index, first) << before;

    for (const auto* after : { "kbd", "mixA", "mmA", "rotA", "out" })
        if (const auto index = processor->indexForKey (after); index >= 0)
            EXPECT_GT (index, first + 11) << after;
}

TEST_F (FlightPathTest, RowsRunIndependently)
{
    FlightPath m (processor->parameters, "seq7");

    for (const auto* row : { "seq7A", "seq7B" })
    {
        setParameter (juce::String (row) + ".steps", 16.0f);
        setParameter (juce::String (row) + ".quant", 0.0f);
    }

    // Row A clocks itself at 30 Hz and takes one edge on clkA; row B has
    // only its own edges. The rows' stage values differ.
    setParameter ("seq7A.run", 1.0f);
    setParameter ("seq7A.rate", 30.0f);

    for (int j = 1; j <= 16; ++j)
    {
        setParameter ("seq7A.s" + juce::String (j), 0.5f * (float) j);
        setParameter ("seq7B.s" + juce::String (j), 10.0f - 0.5f * (float) j);
    }

    m.prepare (taviro::test::kSequencerRate, taviro::test::kSequencerBlock);

    std::vector<float> pulseA, pulseB, cvA, cvB;
    const auto total = 5120;

    for (int done = 0; done < total; done += 256)
    {
        for (int i = 0; i < 256; ++i)
        {
            const auto t = done + i;
            m.inputs[FlightPath::clkA].buffer[(size_t) i] = t == 1000 ? 10.0f : 0.0f;
            m.inputs[FlightPath::clkB].buffer[(size_t) i] = (t == 200 || t == 2200 || t == 4200) ? 10.0f : 0.0f;
        }

        m.process (256);

        const auto append = [&] (std::vector<float>& v, int port)
        {
            const auto& b = m.outputs[(size_t) port].buffer;
            v.insert (v.end(), b.begin(), b.end());
        };

        append (cvA, FlightPath::cvA);
        append (pulseA, FlightPath::pulseA);
        append (cvB, FlightPath::cvB);
        append (pulseB, FlightPath::pulseB);
    }

    const auto edgesA = risingEdges (pulseA);
    ASSERT_EQ (edgesA.size(), 4u);  // the clkA edge and three ticks
    EXPECT_EQ (edgesA[0], 1000);
    EXPECT_NEAR (edgesA[1], 1599, 2);
    EXPECT_NEAR (edgesA[3] - edgesA[2], 1600, 2);

    EXPECT_EQ (risingEdges (pulseB), (std::vector<int> { 200, 2200, 4200 }));

    EXPECT_EQ (m.publishedStages[0].load(), 4);
    EXPECT_EQ (m.publishedStages[1].load(), 3);
    EXPECT_FLOAT_EQ (cvA.back(), 2.5f);  // stage 5
    EXPECT_FLOAT_EQ (cvB.back(), 8.0f);  // stage 4 of row B
}

TEST_F (FlightPathTest, StaysFiniteAndInRangeUnderExtremes)
{
    FlightPath m (processor->parameters, "seq11");
    expectSaneUnderExtremes (m, { "seq11A", "seq11B" }, 16, 2,
                             [&m] (int row) { return m.publishedStages[row].load(); });
}
