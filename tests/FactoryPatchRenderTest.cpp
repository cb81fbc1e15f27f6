// Every factory patch rendered through the processor: finite, within full
// scale, and audible unless it is one of the few that wait for a player.

#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"
#include "tests/ProcessorRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Patches whose voice is played from the keys: a note is held for them. */
bool needsHeldNote (const presets::Def& def)
{
    return def.layout == presets::melodicLayout || def.layout == presets::spectralLayout;
}

taviro::test::RenderStats renderProgram (int program, double seconds)
{
    TaviroProcessor processor;
    processor.applyPreset (program);
    taviro::test::prepareProcessor (processor);

    const auto blocks = (int) std::ceil (seconds * 48000.0 / 256);
    return taviro::test::renderProcessor (processor, blocks, 256, needsHeldNote (presets::factory()[(size_t) program]) ? 60 : -1);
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
    RecordProperty ("rmsDb", juce::String (result.rmsDb(), 1).toStdString());

    EXPECT_TRUE (result.finite);
    EXPECT_LE (result.peak, 1.0f);
    EXPECT_GT (result.rmsDb(), -60.0) << def.name;
}

INSTANTIATE_TEST_SUITE_P (AllPrograms, FactoryPatchRender, ::testing::Range (0, 112));
