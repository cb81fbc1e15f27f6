#pragma once

#include <benchmark/benchmark.h>

namespace taviro::bench
{

/** Reports a benchmark that renders `blockSize` samples per iteration as
    nanoseconds per sample and as percent of one core at `sampleRate`. */
inline void reportRealTime (benchmark::State& state, int blockSize, double sampleRate = 48000.0)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pct_core"] = benchmark::Counter (samples / sampleRate * 1.0e-2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace taviro::bench
