// Message-thread cost of applying a factory patch: a reset of every
// parameter, the entry's settings, its cables and its cabinet list. A host
// program change or a library tap runs it once; it should stay well inside
// one 20 Hz editor frame.

#include "engine/TaviroProcessor.h"
#include "generation/Presets.h"

#include <benchmark/benchmark.h>

static void ApplyPreset (benchmark::State& state)
{
    TaviroProcessor processor;
    presets::factory();  // the table is built once, outside the timing
    int program = 0;

    for (auto _ : state)
    {
        processor.applyPreset (program);
        program = (program + 37) % 112;  // walks every layout and category
    }
}
BENCHMARK (ApplyPreset)->Unit (benchmark::kMillisecond);
