// Reknob runs on the message thread from an editor button, so it must stay
// far below one 20 Hz editor frame (50 ms).

#include "engine/TaviroProcessor.h"
#include "generation/KnobVariation.h"

#include <benchmark/benchmark.h>

static void ReknobDefaultRack (benchmark::State& state)
{
    TaviroProcessor processor;
    int seed = 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.reknobPatch (seed++));
}
BENCHMARK (ReknobDefaultRack)->Unit (benchmark::kMillisecond);

static void ReknobFullCaseWithHeldKnobs (benchmark::State& state)
{
    // A case of 24 single-space modules, 40 held knobs, the locks in use.
    TaviroProcessor processor;
    auto cabinet = processor.parameters.state.getOrCreateChildWithName ("CABINET", nullptr);
    cabinet.setProperty ("modules", "osc1,osc2,osc3,osc4,envA,envB,envC,lpgA,lpgB,lpgC,fltA,fltB,dlyA,revA,"
                                    "souA,penA,mixA,twsA,shfA,mmA,prgA,out,midi,osc5", nullptr);

    juce::StringArray held;

    for (int i = 1; i <= 10; ++i)
        for (auto suffix : { ".timbre", ".sym", ".coarse", ".fine" })
            held.add ("osc" + juce::String (i) + suffix);

    processor.parameters.state.setProperty ("knobHeld", held.joinIntoString (","), nullptr);
    processor.parameters.state.setProperty ("rkUseAnimLocks", true, nullptr);
    int seed = 1;

    for (auto _ : state)
        benchmark::DoNotOptimize (processor.reknobPatch (seed++));
}
BENCHMARK (ReknobFullCaseWithHeldKnobs)->Unit (benchmark::kMillisecond);
