// Message-thread costs of the patch state: history snapshots run around
// every editor gesture, so they must stay far below one 20 Hz frame (50 ms).

#include "engine/TaviroProcessor.h"

#include <benchmark/benchmark.h>

static void HistorySnapshot (benchmark::State& state)
{
    TaviroProcessor processor;

    for (auto _ : state)
    {
        // Each snapshot serialises the whole state afresh and then packs it, as a history entry
        // around a gesture would.
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (taviro::PatchHistory::pack (block).getSize());
    }
}
BENCHMARK (HistorySnapshot)->Unit (benchmark::kMillisecond);

static void HistoryStep (benchmark::State& state)
{
    TaviroProcessor processor;
    // One recorded patch change gives the history an entry to move to.
    processor.performPatchChange ([&] { processor.setCaseSize (12); });
    int step = -1;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (processor.stepPatchHistory (step));
        // Alternating -1 and +1 undoes and redoes the same change, so the steps never run off
        // either end of the history.
        step = -step;
    }
}
BENCHMARK (HistoryStep)->Unit (benchmark::kMillisecond);

static void CreatePatchXml (benchmark::State& state)
{
    TaviroProcessor processor;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.createPatchXml());
}
BENCHMARK (CreatePatchXml)->Unit (benchmark::kMillisecond);

static void LoadStateFromXml (benchmark::State& state)
{
    TaviroProcessor processor;
    // Built once outside the loop; each iteration reloads the same patch.
    const auto xml = processor.createPatchXml();

    for (auto _ : state)
        processor.loadStateFromXml (*xml);
}
BENCHMARK (LoadStateFromXml)->Unit (benchmark::kMillisecond);
