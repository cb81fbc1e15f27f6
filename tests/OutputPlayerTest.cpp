/*
 * Tests the output fade. Each sample moves the gain 0.3 % of the way toward 0.7, or toward 0 while
 * muted. Every non-null channel is then scaled by the new gain.
 */
#include "app/OutputPlayer.h"

#include <gtest/gtest.h>

#include <cmath>

using taviro::OutputPlayer;

namespace
{
void runSilent (OutputPlayer& player, int numSamples)
{
    player.applyFade (nullptr, 0, numSamples);  // no channels: the gain still advances
}
} // namespace

TEST (OutputPlayer, FadesInFromSilenceTowardsTheSteadyGain)
{
    OutputPlayer player;
    EXPECT_EQ (player.getGain(), 0.0f);

    std::vector<float> left (4, 1.0f), right (4, 2.0f);
    float* channels[] = { left.data(), nullptr, right.data() };
    player.applyFade (channels, 3, 4);

    // Each sample is scaled by the gain after that sample's step.
    float gain = 0.0f;
    for (int j = 0; j < 4; ++j)
    {
        // This is the same one-pole step the player applies, so the first sample gets 0.7 × 0.003
        // = 0.0021.
        gain += (0.7f - gain) * 0.003f;
        EXPECT_FLOAT_EQ (left[(size_t) j], gain);
        EXPECT_FLOAT_EQ (right[(size_t) j], 2.0f * gain);
    }

    runSilent (player, 20000);
    EXPECT_NEAR (player.getGain(), 0.7f, 1.0e-5f);
}

TEST (OutputPlayer, MuteFallsBelowOnePercentAfter1533Samples)
{
    OutputPlayer player;
    runSilent (player, 20000);

    player.muted.store (true);
    runSilent (player, 1532);
    // From about 0.7, n muted steps leave 0.7 × 0.997^n. Since 0.997^1532 is just over 0.01 and
    // 0.997^1533 just under, the gain crosses 0.007 on sample 1533.
    EXPECT_GT (player.getGain(), 0.007f);
    runSilent (player, 1);
    EXPECT_LT (player.getGain(), 0.007f);

    player.muted.store (false);
    runSilent (player, 1533);
    EXPECT_NEAR (player.getGain(), 0.7f * (1.0f - 0.01f), 0.001f);  // rises along the same curve
}
