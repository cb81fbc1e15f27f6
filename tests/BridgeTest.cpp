/*
 * Tests Bridge, the output mixer, which sums four audio inputs, each with its own level and pan,
 * applies a master drive through tanh saturation and writes RMS meters for left and right. The
 * fixture builds a minimal AudioProcessor only so that an AudioProcessorValueTreeState can hold
 * Bridge's own parameters. set writes plain values through convertTo0to1, feed fills an input
 * buffer, and SetUp prepares 64-sample blocks at 48 kHz and zeroes all four levels, so each test
 * opens only the channels it uses. state is declared before bridge because members are built in
 * that order and bridge takes state when it is constructed.
 */
#include "engine/TaviroProcessor.h"
#include "modules/Bridge.h"

#include <gtest/gtest.h>

#include <cmath>

using taviro::Bridge;

namespace
{
/** A bridge on a parameter tree that holds just its own parameters. */
class BridgeTest : public ::testing::Test
{
protected:
    // A do-nothing processor, needed because the value tree state must be attached to one.
    struct Host : juce::AudioProcessor
    {
        const juce::String getName() const override { return "host"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };

    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        taviro::ParameterList list;
        Bridge::addParameters (list);
        // Moves the parameters out of the list into the layout.
        return { std::make_move_iterator (list.begin()), std::make_move_iterator (list.end()) };
    }

    void set (const juce::String& id, float value)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    void feed (int channel, float value, int n)
    {
        // Channel indices start at 0, so channel 0 feeds "in1"; only the first n samples are
        // written.
        std::fill_n (bridge.inputs[(size_t) channel].buffer.begin(), n, value);
    }

    void SetUp() override
    {
        bridge.prepare (48000.0, 64);
        for (int j = 1; j <= 4; ++j)
            set ("out.lev" + juce::String (j), 0.0f);
    }

    Host host;
    juce::AudioProcessorValueTreeState state { host, nullptr, "PARAMS", layout() };
    Bridge bridge { state };
};
} // namespace

TEST_F (BridgeTest, EqualPowerPanLaw)
{
    // Equal-power pan with θ = (pan + 1) × π/4, left cos θ and right sin θ: pan 0.5 gives θ =
    // 0.375π.
    const struct { float pan; float left; float right; } cases[] = {
        { -1.0f, 1.0f, 0.0f },
        { 0.0f, 0.70710678f, 0.70710678f },
        { 1.0f, 0.0f, 1.0f },
        { 0.5f, std::cos (0.375f * juce::MathConstants<float>::pi), std::sin (0.375f * juce::MathConstants<float>::pi) },
    };

    set ("out.lev1", 10.0f);
    // Master is left at its default here; drive is 1.4 × (master / 10)², so this value, 0.686,
    // matches master 7 in the next test.
    const auto drive = 0.7f * 0.7f * 1.4f;

    for (const auto& c : cases)
    {
        set ("out.pan1", c.pan);
        feed (0, 5.0f, 64);
        bridge.process (64);
        // Level 10 gives a channel gain of 0.2, so an input of 5 becomes 1 before pan and drive.
        EXPECT_NEAR (bridge.getLeft()[7], std::tanh (drive * 5.0f * 0.2f * c.left), 1.0e-5f) << c.pan;
        EXPECT_NEAR (bridge.getRight()[7], std::tanh (drive * 5.0f * 0.2f * c.right), 1.0e-5f) << c.pan;
    }
}

TEST_F (BridgeTest, MasterDriveAndSilentChannels)
{
    set ("out.lev1", 10.0f);
    set ("out.pan1", 0.0f);
    feed (0, 5.0f, 64);
    feed (1, 5.0f, 64);  // level 0: adds nothing however loud

    // Drive follows 1.4 × (master / 10)²: 7 gives 0.686, 10 gives 1.4, 5 gives 0.35.
    const struct { float master; float drive; } cases[] = { { 7.0f, 0.686f }, { 10.0f, 1.4f }, { 5.0f, 0.35f } };

    for (const auto& c : cases)
    {
        set ("out.master", c.master);
        bridge.process (64);
        EXPECT_NEAR (bridge.getLeft()[0], std::tanh (c.drive * 0.70710678f), 1.0e-5f) << c.master;
        EXPECT_NEAR (bridge.getRight()[63], std::tanh (c.drive * 0.70710678f), 1.0e-5f) << c.master;
    }

    // Master 0 silences the output and leaves both meters at zero.
    set ("out.master", 0.0f);
    bridge.process (64);
    EXPECT_EQ (bridge.getLeft()[5], 0.0f);
    EXPECT_EQ (bridge.leftMeter.load(), 0.0f);
    EXPECT_EQ (bridge.rightMeter.load(), 0.0f);
}

TEST_F (BridgeTest, MetersAreThreeTimesTheRmsCappedAtOne)
{
    set ("out.lev1", 1.0f);
    set ("out.pan1", -1.0f);
    set ("out.master", 10.0f);

    // Alternating ±1 makes the RMS of the saturated output equal to the size of a single sample.
    for (int i = 0; i < 64; ++i)
        bridge.inputs[Bridge::in1].buffer[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f;

    bridge.process (64);
    // Level 1 gives gain 0.02, so each sample is tanh(1.4 × 0.02), and the meter reads three times
    // that RMS.
    const auto sample = std::tanh (1.4f * 0.2f * 0.1f);
    EXPECT_NEAR (bridge.leftMeter.load(), 3.0f * sample, 1.0e-5f);
    EXPECT_EQ (bridge.rightMeter.load(), 0.0f);

    set ("out.lev1", 10.0f);
    feed (0, 5.0f, 64);
    bridge.process (64);
    // An input of 5 at level 10 drives three times the RMS past 1, so the meter reads exactly 1.
    EXPECT_EQ (bridge.leftMeter.load(), 1.0f);

    // No samples: nothing is written.
    bridge.process (0);
    // An empty block leaves the meter at its last value.
    EXPECT_EQ (bridge.leftMeter.load(), 1.0f);
}

TEST_F (BridgeTest, FourAudioInputsAndNoOutputs)
{
    ASSERT_EQ (bridge.inputs.size(), 4u);
    EXPECT_TRUE (bridge.outputs.empty());
    EXPECT_EQ (bridge.name, "bridge");

    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ (bridge.inputs[(size_t) j].name, "in" + juce::String (j + 1));
        EXPECT_EQ (bridge.inputs[(size_t) j].kind, taviro::Port::audio);
    }
}
