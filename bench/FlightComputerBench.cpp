#include "engine/TaviroProcessor.h"
#include "modules/FlightComputer.h"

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

/** The advance input patched with a 4 Hz pulse and the own clock running at
    its fastest, in random order so every advance draws. */
static void FlightComputerProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    setParameter (processor, "prgA.run", 1.0f);
    setParameter (processor, "prgA.rate", 4.0f);
    setParameter (processor, "prgA.order", 2.0f);

    FlightComputer m (processor.parameters, "prgA");
    m.prepare (kRate, kBlock);

    constexpr int kBlocks = 375;   // two seconds
    std::vector<std::vector<float>> advance (kBlocks, std::vector<float> (kBlock));
    for (int b = 0; b < kBlocks; ++b)
        for (int i = 0; i < kBlock; ++i)
            advance[(size_t) b][(size_t) i] = (b * kBlock + i + 5000) % 12000 < 240 ? 10.0f : 0.0f;

    size_t b = 0;
    for (auto _ : state)
    {
        std::copy (advance[b].begin(), advance[b].end(), m.inputs[FlightComputer::advIn].buffer.begin());
        b = (b + 1) % kBlocks;

        m.process (kBlock);
        benchmark::DoNotOptimize (m.outputs[FlightComputer::chg].buffer.data());
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (FlightComputerProcess);
