// Every factory patch rendered through the processor: finite, within full
// scale, and audible unless it is one of the few that wait for a player.

#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct RenderResult
{
    bool finite = true;
    float peak = 0.0f;
    double rmsDb = -300.0;
};

/** Patches whose voice is played from the keys: a note is held for them. */
bool needsHeldNote (const presets::Def& def)
{
    return def.layout == presets::melodicLayout || def.layout == presets::spectralLayout;
}

RenderResult renderProgram (int program, double seconds)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    TaviroProcessor processor;
    processor.applyPreset (program);
    processor.setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    RenderResult result;
    double sumOfSquares = 0.0;
    const auto blocks = (int) std::ceil (seconds * sampleRate / blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();

        if (b == 0 && needsHeldNote (presets::factory()[(size_t) program]))
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (ch, i);
                result.finite = result.finite && std::isfinite (x);
                result.peak = std::max (result.peak, std::abs (x));
                sumOfSquares += (double) x * x;
            }
        }
    }

    const auto rms = std::sqrt (sumOfSquares / (2.0 * blocks * blockSize));
    result.rmsDb = rms > 0.0 ? 20.0 * std::log10 (rms) : -300.0;
    return result;
}

class FactoryPatchRender : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (FactoryPatchRender, IsFiniteWithinFullScaleAndAudible)
{
    const auto program = GetParam();
    const auto& def = presets::factory()[(size_t) program];
    const auto result = renderProgram (program, 3.0);

    RecordProperty ("peak", juce::String (result.peak, 4).toStdString());
    RecordProperty ("rmsDb", juce::String (result.rmsDb, 1).toStdString());

    EXPECT_TRUE (result.finite);
    EXPECT_LE (result.peak, 1.0f);
    EXPECT_GT (result.rmsDb, -60.0) << def.name;
}

INSTANTIATE_TEST_SUITE_P (AllPrograms, FactoryPatchRender, ::testing::Range (0, 112));
