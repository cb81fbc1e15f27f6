#include "engine/TaviroProcessor.h"
#include "modules/MemoryCore.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;

/** A take of `events` alternating gate-ons and gate-offs spread over the
    4-bar loop at 120 BPM (384000 samples). */
juce::String spreadTake (int events)
{
    juce::MemoryOutputStream text;
    const auto spacing = juce::jmax (1, 384000 / events);

    for (int i = 0; i < events; ++i)
        text << juce::String ((i * spacing) % 384000) << ":" << juce::String (0.1 * (i % 24), 4) << ":"
             << (i % 2 == 0 ? "1" : "0") << ",";

    return text.toString();
}

/** Inputs patched: a stepping pitch, a gate change every 3000 samples and a
    clock every 4 bars. */
void fillInputs (MemoryCore& m, long blockIndex)
{
    for (int i = 0; i < kBlock; ++i)
    {
        const auto t = blockIndex * kBlock + i;
        m.inputs[MemoryCore::pitchIn].buffer[(size_t) i] = 0.1f * (float) ((t / 6000) % 24);
        m.inputs[MemoryCore::gateIn].buffer[(size_t) i] = t % 6000 < 3000 ? 10.0f : 0.0f;
        m.inputs[MemoryCore::clkIn].buffer[(size_t) i] = t % 384000 < 240 ? 10.0f : 0.0f;
    }
}

void runLooper (benchmark::State& state, const char* key, int takeEvents, bool record)
{
    TaviroProcessor processor;
    const juce::String k (key);

    bench::setParameter (processor, k + ".play", 1.0f);
    bench::setParameter (processor, k + ".quant", 3.0f);
    bench::setParameter (processor, k + ".overdub", 1.0f);
    bench::setParameter (processor, k + ".rec", record ? 1.0f : 0.0f);

    MemoryCore m (processor.parameters, k);
    m.prepare (kRate, kBlock);
    const auto take = spreadTake (takeEvents);
    const auto growing = record && takeEvents < 4000;
    m.decode (take);

    const auto inputs = bench::InputCycle::capture (m, 1500, fillInputs);

    long b = 0;
    for (auto _ : state)
    {
        inputs.feed (m, b++);
        m.process (kBlock);
        benchmark::DoNotOptimize (m.outputs[MemoryCore::pitchOut].buffer.data());

        // A growing take is started again before it reaches the limit.
        if (growing && m.getNumEvents() >= 4000)
        {
            state.PauseTiming();
            m.decode (take);
            state.ResumeTiming();
        }
    }

    state.counters["events"] = (double) m.getNumEvents();
    bench::reportRealTime (state, kBlock);
}
} // namespace

/** Playing a full 4096-event take. */
static void MemoryCorePlayFullTake (benchmark::State& state) { runLooper (state, "loopA", 4096, false); }
BENCHMARK (MemoryCorePlayFullTake);

/** Playing and overdubbing on a full take (gate changes are dropped). */
static void MemoryCoreOverdubFullTake (benchmark::State& state) { runLooper (state, "loopB", 4096, true); }
BENCHMARK (MemoryCoreOverdubFullTake);

/** Playing and overdubbing on a take with room left, so gate changes are stored. */
static void MemoryCoreOverdubGrowingTake (benchmark::State& state) { runLooper (state, "loopC", 1000, true); }
BENCHMARK (MemoryCoreOverdubGrowingTake);

/** Playing a decoded 100,000-event take. */
static void MemoryCorePlayHundredThousandEvents (benchmark::State& state) { runLooper (state, "loopD", 100'000, false); }
BENCHMARK (MemoryCorePlayHundredThousandEvents);
