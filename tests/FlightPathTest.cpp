// FlightPath as a module: its ports, its place in the pool, its two rows
// running side by side, and its behaviour under extremes. What each row does
// on its own is tested in SequencerChannelTest.

#include "ModuleLayout.h"
#include "SequencerChannelFixture.h"

using namespace taviro;
using namespace taviro::test;

using FlightPathTest = SequencerTestBase;

TEST_F (FlightPathTest, PortsInPanelOrder)
{
    FlightPath m (processor->parameters, "seq3");
    EXPECT_EQ (m.name, "seq3");

    expectPorts (m,
                 { { "clkA", Port::pulse }, { "clkB", Port::pulse } },
                 {
                     { "cvA", Port::control }, { "pulseA", Port::pulse }, { "cvB", Port::control },
                     { "pulseB", Port::pulse },
                 });
}

TEST_F (FlightPathTest, PoolHoldsTwelveInstancesFromTheBareKey)
{
    int first = -1;
    ASSERT_NO_FATAL_FAILURE (expectPoolRun<FlightPath> (*processor, numberedKeys ("seq", 12), first, true));

    EXPECT_EQ (processor->indexForKey ("seq1"), -1);
    EXPECT_EQ (processor->indexForKey ("seq13"), -1);

    // Pool order: after the noise modules, before the touch keys and everything later.
    expectPooledBefore (*processor, { "midi", "souX" }, first);

    expectPooledAfter (*processor, { "kbd", "mixA", "mmA", "rotA", "out" }, first + 11);
}

TEST_F (FlightPathTest, RowsRunIndependently)
{
    FlightPath m (processor->parameters, "seq7");

    for (const auto* row : { "seq7A", "seq7B" })
    {
        set (juce::String (row) + ".steps", 16.0f);
        set (juce::String (row) + ".quant", 0.0f);
    }

    // Row A clocks itself at 30 Hz and takes one edge on clkA; row B has
    // only its own edges. The rows' stage values differ.
    set ("seq7A.run", 1.0f);
    set ("seq7A.rate", 30.0f);

    for (int j = 1; j <= 16; ++j)
    {
        set ("seq7A.s" + juce::String (j), 0.5f * (float) j);
        set ("seq7B.s" + juce::String (j), 10.0f - 0.5f * (float) j);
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
