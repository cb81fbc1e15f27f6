#include "engine/TaviroProcessor.h"
#include "modules/IrisGate.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;
constexpr int kSignalLength = bench::SignalLoop::kLength;

/** An envelope-like cv: a 10 V jump decaying over `decay` seconds, every `period` samples. */
std::vector<float> envelopeCv (int period, double decay, int offset)
{
    std::vector<float> v (kSignalLength);
    for (int i = 0; i < kSignalLength; ++i)
        v[(size_t) i] = 10.0f * (float) std::exp (-5.0 * ((i + offset) % period) / (kRate * decay));
    return v;
}

/** A saw-like oscillator at `hz`: its first eight harmonics. */
std::vector<float> oscillator (double hz)
{
    std::vector<float> v (kSignalLength);
    for (int i = 0; i < kSignalLength; ++i)
    {
        double x = 0.0;
        for (int h = 1; h <= 8; ++h)
            x += std::sin (2.0 * juce::MathConstants<double>::pi * hz * h * i / kRate) / h;
        v[(size_t) i] = (float) (3.0 * x);
    }
    return v;
}
} // namespace

// Four gates with oscillators at the inputs and decaying envelopes at the
// cv inputs, all channels in one mode (argument: 0 Gate, 1 Combo, 2 Filter).
static void IrisGateProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    const auto mode = (int) state.range (0);

    for (int c = 0; c < 4; ++c)
    {
        bench::setParameter (processor, "lpgA" + juce::String (c + 1) + ".level", 1.0f);
        bench::setParameter (processor, "lpgA" + juce::String (c + 1) + ".mode", (float) mode);
    }

    IrisGate lpg (processor.parameters, "lpgA");
    lpg.prepare (kRate, kBlock);

    bench::SignalLoop inputs { {
        oscillator (110.0), oscillator (220.0), oscillator (330.0), oscillator (440.0),
        envelopeCv (12000, 0.35, 0), envelopeCv (6000, 0.2, 1000), envelopeCv (24000, 0.8, 0), envelopeCv (8000, 0.1, 0),
    } };

    bench::runModule (state, lpg, inputs);
}
BENCHMARK (IrisGateProcess)->Arg (IrisGate::gate)->Arg (IrisGate::combo)->Arg (IrisGate::filter);

// Four gates with nothing patched: the silent path.
static void IrisGateProcessUnpatched (benchmark::State& state)
{
    TaviroProcessor processor;
    IrisGate lpg (processor.parameters, "lpgB");
    lpg.prepare (kRate, kBlock);

    for (auto _ : state)
    {
        for (auto& input : lpg.inputs)
            std::fill (input.buffer.begin(), input.buffer.end(), 0.0f);

        lpg.process (kBlock);
        benchmark::DoNotOptimize (lpg.outputs[IrisGate::out1].buffer.data());
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (IrisGateProcessUnpatched);
