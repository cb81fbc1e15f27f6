/*
 * Smooths each block's processing time as a share of its real-time budget, published atomically; a
 * Watch polls the block counter and reports whole percent only while blocks keep arriving.
 */
#include "engine/CpuLoadMeter.h"

#include <cmath>

namespace taviro
{

void CpuLoadMeter::addBlock (double seconds, int numSamples, double sampleRate) noexcept
{
    if (numSamples < 1 || ! (sampleRate > 0.0) || ! std::isfinite (seconds))
        return;

    const auto budget = numSamples / sampleRate;
    const auto share = juce::jmax (0.0, seconds) / budget;
    // Weighting by budget makes smoothing follow elapsed time, not block count: a 480-sample block
    // at 48000 Hz (10 ms budget) moves the share 1 − exp(−0.01 / kSmoothingSeconds) of the way.
    const auto weight = 1.0 - std::exp (-budget / kSmoothingSeconds);

    smoothed += (float) ((share - smoothed) * weight);
    load.store (smoothed, std::memory_order_relaxed);
    blocks.fetch_add (1, std::memory_order_relaxed);
}

CpuLoadMeter::Watch::Watch (const CpuLoadMeter& meterToWatch) noexcept
    : meter (meterToWatch), lastBlocks (meterToWatch.getBlocks())
{
}

std::optional<int> CpuLoadMeter::Watch::poll() noexcept
{
    const auto now = meter.getBlocks();

    if (now != lastBlocks)
    {
        lastBlocks = now;
        quietPolls = 0;
    }
    else if (quietPolls < kQuietPolls)
    {
        ++quietPolls;
    }

    if (quietPolls >= kQuietPolls)
        return std::nullopt;

    return juce::roundToInt (meter.getLoad() * 100.0f);
}

} // namespace taviro
