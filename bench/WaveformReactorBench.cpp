#include "engine/TaviroProcessor.h"
#include "modules/WaveformReactor.h"

#include "BenchSupport.h"

using namespace taviro;

// One oscillator with both inputs patched: a pitch CV with vibrato and a
// slowly swept timbre, for each modulation destination (0 Off … 3 Amp).
static void WaveformReactorProcess (benchmark::State& state)
{
    static TaviroProcessor processor;
    const juce::String key = "osc20";
    bench::setParameter (processor, key + ".moddest", (float) state.range (0));
    bench::setParameter (processor, key + ".modindex", 4.0f);
    bench::setParameter (processor, key + ".modwave", (float) state.range (1));
    bench::setParameter (processor, key + ".order", 1.0f);

    WaveformReactor osc (processor.parameters, key);
    osc.prepare (bench::kRate, bench::kBlock);

    const auto inputs = bench::oscillatorInputs (osc, 2.0f);
    bench::runModule (state, osc, inputs);
}
BENCHMARK (WaveformReactorProcess)->ArgNames ({ "dest", "wave" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 2 })->Args ({ 3, 3 });
