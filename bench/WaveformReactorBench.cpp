#include "engine/TaviroProcessor.h"
#include "modules/WaveformReactor.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
constexpr int kBlock = 256;

TaviroProcessor& sharedProcessor()
{
    static TaviroProcessor processor;
    return processor;
}

void setParameter (const juce::String& id, float value)
{
    auto* p = sharedProcessor().parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

// One oscillator with both inputs patched: a pitch CV with vibrato and a
// slowly swept timbre, for each modulation destination (0 Off … 3 Amp).
static void WaveformReactorProcess (benchmark::State& state)
{
    const juce::String key = "osc20";
    setParameter (key + ".moddest", (float) state.range (0));
    setParameter (key + ".modindex", 4.0f);
    setParameter (key + ".modwave", (float) state.range (1));
    setParameter (key + ".order", 1.0f);

    WaveformReactor osc (sharedProcessor().parameters, key);
    osc.prepare (48000.0, kBlock);

    // The inputs cycle through 64 precomputed blocks; copying one in per
    // block stands for the graph filling the inputs from the cables.
    constexpr int blocks = 64;
    std::vector<float> pitch ((size_t) (blocks * kBlock)), timbre (pitch.size());

    for (size_t t = 0; t < pitch.size(); ++t)
    {
        pitch[t] = 0.7f + 0.02f * (float) std::sin (0.0008 * (double) t);
        timbre[t] = 3.0f + 2.0f * (float) std::sin (0.0004 * (double) t);
    }

    int block = 0;

    for (auto _ : state)
    {
        const auto offset = (size_t) (block * kBlock);
        std::copy_n (pitch.begin() + (long) offset, kBlock, osc.inputs[0].buffer.begin());
        std::copy_n (timbre.begin() + (long) offset, kBlock, osc.inputs[1].buffer.begin());
        block = (block + 1) % blocks;

        osc.process (kBlock);
        benchmark::DoNotOptimize (osc.outputs[0].buffer.data());
        benchmark::ClobberMemory();
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (WaveformReactorProcess)->ArgNames ({ "dest", "wave" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 2 })->Args ({ 3, 3 });
