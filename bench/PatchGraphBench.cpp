/*
 * Times one block of graph processing on the default patch and on patches extended with cabled
 * test voices, and the cost of constructing a processor. The helper adds a source and a stage per
 * voice, wires the processor's midi module into the source, the source into the stage, and the
 * stage into both its own second input and the "out" module, then prepares the processor for
 * playback once all cables are in place. Both graph benchmarks report real-time use for a
 * kBlock-sized block.
 */
#include "engine/TaviroProcessor.h"
#include "../tests/TestModule.h"

#include "BenchSupport.h"

using namespace taviro;

namespace
{
using bench::kBlock;

/** A processor whose pool is extended with `voices` audio sources, each
    cabled through a processing stage into the bridge. */
std::unique_ptr<TaviroProcessor> makeCabledProcessor (int voices)
{
    auto processor = std::make_unique<TaviroProcessor>();
    auto& graph = processor->getGraph();
    const auto out = processor->indexForKey ("out");
    const auto midi = processor->indexForKey ("midi");

    for (int v = 0; v < voices; ++v)
    {
        const auto source = graph.addModule (std::make_unique<test::TestModule> (
            "source", std::vector<Port::Kind> { Port::control }, std::vector<Port::Kind> { Port::audio }, 0.1f));
        const auto stage = graph.addModule (std::make_unique<test::TestModule> (
            "stage", std::vector<Port::Kind> { Port::audio, Port::audio }, std::vector<Port::Kind> { Port::audio }, 0.0f));
        graph.addCable ({ midi, 0, source, 0 });
        graph.addCable ({ source, 0, stage, 0 });
        // The stage's output feeds its own second input, so every voice contains a feedback loop
        // the graph must handle.
        graph.addCable ({ stage, 0, stage, 1 });
        // Voices are spread over four inputs of the bridge; with 8 voices each input receives 2
        // cables, with 48 each receives 12.
        graph.addCable ({ stage, 0, out, v % 4 });
    }

    processor->prepareToPlay (48000.0, kBlock);
    return processor;
}

} // namespace

static void GraphProcessEmptyPatch (benchmark::State& state)
{
    TaviroProcessor processor;
    processor.prepareToPlay (48000.0, kBlock);

    for (auto _ : state)
        processor.getGraph().process (kBlock);

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (GraphProcessEmptyPatch);

static void GraphProcessCabledPatch (benchmark::State& state)
{
    auto processor = makeCabledProcessor ((int) state.range (0));

    for (auto _ : state)
        processor->getGraph().process (kBlock);

    // Reads the cable list the graph actually holds after the run, including any cables of the
    // default patch.
    state.counters["cables"] = (double) processor->getGraph().copyCables().size();
    bench::reportRealTime (state, kBlock);
}
BENCHMARK (GraphProcessCabledPatch)->Arg (8)->Arg (48);

static void ProcessorConstruction (benchmark::State& state)
{
    for (auto _ : state)
    {
        TaviroProcessor processor;
        // Using the module count keeps the construction from being optimised away.
        benchmark::DoNotOptimize (processor.getGraph().getNumModules());
    }
}
BENCHMARK (ProcessorConstruction)->Unit (benchmark::kMillisecond);
