#include "engine/TaviroProcessor.h"
#include "modules/Pulsar.h"

#include "BenchSupport.h"

using namespace taviro;

namespace
{
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

void setParameter (TaviroProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}
} // namespace

/** Both inputs patched (an 8 Hz clock and a 2 Hz ratchet trigger), the
    internal clock running with swing, so the swing sine is evaluated on
    every sample and ratchet bursts keep firing. */
static void PulsarProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    setParameter (processor, "penA.run", 1.0f);
    setParameter (processor, "penA.rate", 6.0f);
    setParameter (processor, "penA.swing", 5.0f);
    setParameter (processor, "penA.rule", 3.0f);
    setParameter (processor, "penA.limit", 8.0f);
    setParameter (processor, "penA.density", 6.0f);

    Pulsar m (processor.parameters, "penA");
    m.prepare (kRate, kBlock);

    // Precomputed input blocks, copied in per iteration like the graph's cable sums.
    constexpr int kBlocks = 375;   // two seconds
    std::vector<std::vector<float>> clock (kBlocks, std::vector<float> (kBlock)), ratchet (kBlocks, std::vector<float> (kBlock));
    for (int b = 0; b < kBlocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const auto t = b * kBlock + i;
            clock[(size_t) b][(size_t) i] = t % 6000 < 240 ? 10.0f : 0.0f;
            ratchet[(size_t) b][(size_t) i] = (t + 1700) % 24000 < 240 ? 10.0f : 0.0f;
        }
    }

    size_t b = 0;
    for (auto _ : state)
    {
        std::copy (clock[b].begin(), clock[b].end(), m.inputs[Pulsar::clkIn].buffer.begin());
        std::copy (ratchet[b].begin(), ratchet[b].end(), m.inputs[Pulsar::ratIn].buffer.begin());
        b = (b + 1) % kBlocks;

        m.process (kBlock);
        benchmark::DoNotOptimize (m.outputs[Pulsar::ratchet].buffer.data());
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (PulsarProcess);
