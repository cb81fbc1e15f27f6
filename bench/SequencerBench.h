#pragma once

#include "engine/Module.h"

#include "BenchSupport.h"

#include <algorithm>
#include <vector>

namespace taviro::bench
{

/** Renders 256-sample blocks of a sequencer whose clock inputs are patched
    with a square clock (each input its own period), copying the precomputed
    clock blocks in per iteration like the graph's cable sums. */
inline void runSequencer (benchmark::State& state, Module& m, const std::vector<int>& clockPeriods)
{
    constexpr int kBlocks = 64;

    std::vector<std::vector<std::vector<float>>> blocks ((size_t) kBlocks);

    for (int b = 0; b < kBlocks; ++b)
    {
        for (size_t p = 0; p < m.inputs.size(); ++p)
        {
            std::vector<float> block ((size_t) kBlock);
            const auto period = clockPeriods[p % clockPeriods.size()];

            for (int i = 0; i < kBlock; ++i)
                block[(size_t) i] = (b * kBlock + i) % period < period / 2 ? 10.0f : 0.0f;

            blocks[(size_t) b].push_back (std::move (block));
        }
    }

    long b = 0;

    for (auto _ : state)
    {
        const auto& ins = blocks[(size_t) (b++ % kBlocks)];

        for (size_t p = 0; p < ins.size(); ++p)
            std::copy (ins[p].begin(), ins[p].end(), m.inputs[p].buffer.begin());

        m.process (kBlock);
        benchmark::DoNotOptimize (m.outputs[0].buffer.data());
    }

    reportRealTime (state, kBlock);
}

} // namespace taviro::bench
