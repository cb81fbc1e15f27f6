// Message-thread look-ups the editor makes on every page build and patch
// change: the owner of every parameter, and one patch change as a tap makes
// it (both history snapshots) on a full 24-space rack.

#include "engine/TaviroProcessor.h"

#include <benchmark/benchmark.h>

static void OwnerOfEveryParameter (benchmark::State& state)
{
    TaviroProcessor processor;
    juce::StringArray ids;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());

    for (auto _ : state)
        for (const auto& id : ids)
            benchmark::DoNotOptimize (processor.ownerKeyForParam (id));

    state.counters["parameters"] = (double) ids.size();
}
BENCHMARK (OwnerOfEveryParameter)->Unit (benchmark::kMillisecond);

static void PatchChangeOnFullRack (benchmark::State& state)
{
    TaviroProcessor processor;
    processor.setCaseSize (24);
    processor.randomizePatch (7, false);
    auto* knob = processor.parameters.getParameter ("osc1.timbre");
    float value = 0.25f;

    for (auto _ : state)
    {
        processor.performPatchChange ([&] { knob->setValueNotifyingHost (value); });
        value = 1.0f - value;
    }
}
BENCHMARK (PatchChangeOnFullRack)->Unit (benchmark::kMillisecond);
