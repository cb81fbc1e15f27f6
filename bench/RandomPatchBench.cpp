// Message-thread cost of RANDOM and REPATCH on a full 24-space case: the roll
// buttons run them inside one editor frame, so they should stay well under
// 50 ms.

#include "engine/TaviroProcessor.h"

#include <benchmark/benchmark.h>

static void RandomPatch24 (benchmark::State& state)
{
    TaviroProcessor processor;
    processor.setCaseSize (24);
    int seed = 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.randomizePatch (seed++, false));
}
BENCHMARK (RandomPatch24)->Unit (benchmark::kMillisecond);

static void Repatch24 (benchmark::State& state)
{
    TaviroProcessor processor;
    processor.setCaseSize (24);
    processor.randomizePatch (1, false);
    int seed = 2;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.randomizePatch (seed++, true));
}
BENCHMARK (Repatch24)->Unit (benchmark::kMillisecond);
