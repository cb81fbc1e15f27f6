#include "MobileEditorFixture.h"
#include "TestModule.h"

#include "engine/CpuLoadMeter.h"
#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace taviro;

namespace
{
/** Feeds `seconds` of audio in blocks of `blockSize` at 48 kHz, each taking
    `share` of its budget. */
void feed (CpuLoadMeter& meter, double share, int blockSize, double seconds)
{
    constexpr double rate = 48000.0;
    const auto count = (int) std::lround (seconds * rate / blockSize);

    for (int i = 0; i < count; ++i)
        meter.addBlock (share * blockSize / rate, blockSize, rate);
}
} // namespace

TEST (CpuLoadMeter, SettlesOnTheShareOfTheBudgetAtAnyBlockSize)
{
    struct Case
    {
        double share;
        int blockSize;
    };

    for (const auto c : { Case { 0.25, 256 }, Case { 0.25, 32 }, Case { 0.25, 4096 },
                          Case { 0.03, 1 }, Case { 1.5, 512 }, Case { 0.0, 256 } })
    {
        CpuLoadMeter meter;
        feed (meter, c.share, c.blockSize, 10 * CpuLoadMeter::kSmoothingSeconds);
        EXPECT_NEAR (meter.getLoad(), c.share, 1.0e-3 + c.share * 1.0e-3) << c.blockSize;
    }
}

TEST (CpuLoadMeter, SmoothsOverTheSameAudioTimeWhateverTheBlockSize)
{
    // One time constant after a jump from idle to full load: 1 − 1/e.
    for (const auto blockSize : { 16, 256, 2400 })
    {
        CpuLoadMeter meter;
        feed (meter, 1.0, blockSize, CpuLoadMeter::kSmoothingSeconds);
        EXPECT_NEAR (meter.getLoad(), 1.0 - std::exp (-1.0), 0.01) << blockSize;
    }
}

TEST (CpuLoadMeter, IgnoresBlocksWithoutSamplesRateOrTime)
{
    CpuLoadMeter meter;
    meter.addBlock (0.001, 0, 48000.0);
    meter.addBlock (0.001, 256, 0.0);
    meter.addBlock (0.001, -5, 48000.0);
    meter.addBlock (std::nan (""), 256, 48000.0);
    meter.addBlock (0.001, 256, std::nan (""));
    EXPECT_EQ (meter.getBlocks(), 0u);
    EXPECT_EQ (meter.getLoad(), 0.0f);

    meter.addBlock (-1.0, 256, 48000.0);  // a clock that went back counts as idle
    EXPECT_EQ (meter.getBlocks(), 1u);
    EXPECT_EQ (meter.getLoad(), 0.0f);
}

TEST (CpuLoadMeter, WatchShowsTheLoadOnlyWhileBlocksArrive)
{
    CpuLoadMeter meter;
    feed (meter, 0.5, 256, 1.0);  // before the watch began: not audio it has seen

    CpuLoadMeter::Watch watch (meter);
    EXPECT_EQ (watch.poll(), std::nullopt);

    feed (meter, 0.5, 256, 2.0);
    EXPECT_EQ (watch.poll(), juce::roundToInt (meter.getLoad() * 100.0f));

    // Still shown for a while after the last block (a host's long blocks
    // arrive further apart than the polls), then gone.
    for (int i = 1; i < CpuLoadMeter::Watch::kQuietPolls; ++i)
        EXPECT_TRUE (watch.poll().has_value()) << i;

    EXPECT_EQ (watch.poll(), std::nullopt);
    EXPECT_EQ (watch.poll(), std::nullopt);

    meter.addBlock (0.0, 256, 48000.0);
    EXPECT_TRUE (watch.poll().has_value());
}

//==============================================================================
namespace
{
/** Spins for a given time in every block: a patch too heavy for its budget. */
class SlowModule : public test::TestModule
{
public:
    explicit SlowModule (double ms) : test::TestModule ("slow", {}, { Port::audio }), milliseconds (ms) {}

    void process (int numSamples) override
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < until)
        {
        }

        test::TestModule::process (numSamples);
    }

    double milliseconds;
};

void render (TaviroProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
        processor.processBlock (buffer, midi);
}
} // namespace

TEST (CpuLoadMeter, ProcessorMeasuresItsBlocksUnlessRenderingOffline)
{
    // A module spinning 3 ms of each 5.33 ms block: the load reads at least
    // that share (a busy machine only makes it higher).
    TaviroProcessor processor;
    auto& graph = processor.getGraph();
    const auto slow = graph.addModule (std::make_unique<SlowModule> (3.0));
    ASSERT_TRUE (graph.addCable ({ slow, 0, processor.indexForKey ("out"), 0 }));
    processor.prepareToPlay (48000.0, 256);

    render (processor, 375);  // 2 s, four time constants
    EXPECT_EQ (processor.getCpuLoad().getBlocks(), 375u);
    const auto spunShare = 3.0f / (256.0f / 48.0f);
    EXPECT_GE (processor.getCpuLoad().getLoad(), spunShare * (1.0f - std::exp (-4.0f)) * 0.99f);

    const auto measured = processor.getCpuLoad().getLoad();
    processor.setNonRealtime (true);
    render (processor, 10);
    EXPECT_EQ (processor.getCpuLoad().getBlocks(), 375u);
    EXPECT_EQ (processor.getCpuLoad().getLoad(), measured);
}

//==============================================================================
using CpuLoadHeaderTest = test::MobileEditorFixture;

TEST_F (CpuLoadHeaderTest, InfoLineShowsTheLoadOnlyWhileAudioRuns)
{
    makeEditor();
    tick();
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables");

    // Blocks taking 3 % of their budget for four seconds of audio.
    auto& meter = processor.getCpuLoad();

    for (int i = 0; i < 750; ++i)
        meter.addBlock (0.03 * 256.0 / 48000.0, 256, 48000.0);

    tick();
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables  /  CPU 3 %");

    // The device stops: the figure goes once a second passes without a block.
    tick (CpuLoadMeter::Watch::kQuietPolls - 1);
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables  /  CPU 3 %");
    tick();
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables");
}

TEST_F (CpuLoadHeaderTest, AnOfflineRenderShowsNoFigure)
{
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 256);
    makeEditor();
    render (processor, 20);
    tick();
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables");
}
