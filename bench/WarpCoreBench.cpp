#include "engine/TaviroProcessor.h"
#include "modules/WarpCore.h"

#include "BenchSupport.h"

using namespace taviro;

// One oscillator with both inputs patched: a pitch CV with vibrato and a
// swept twist, for each modulation destination (0 Off … 3 Crush), with the
// crush knob off or on.
static void WarpCoreProcess (benchmark::State& state)
{
    static TaviroProcessor processor;
    const juce::String key = "twsT";
    bench::setParameter (processor, key + ".moddest", (float) state.range (0));
    bench::setParameter (processor, key + ".modindex", 4.0f);
    bench::setParameter (processor, key + ".crush", (float) state.range (1));

    WarpCore osc (processor.parameters, key);
    osc.prepare (bench::kRate, bench::kBlock);

    const auto inputs = bench::oscillatorInputs (osc, 4.0f);
    bench::runModule (state, osc, inputs);
}
BENCHMARK (WarpCoreProcess)->ArgNames ({ "dest", "crush" })->Args ({ 0, 0 })->Args ({ 0, 6 })->Args ({ 1, 0 })->Args ({ 2, 3 })->Args ({ 3, 3 });
