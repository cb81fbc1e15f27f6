#include "engine/TaviroProcessor.h"
#include "modules/Pulsar.h"

#include "BenchSupport.h"

using namespace taviro;

/** Both inputs patched (an 8 Hz clock and a 2 Hz ratchet trigger), the
    internal clock running with swing, so the swing sine is evaluated on
    every sample and ratchet bursts keep firing. */
static void PulsarProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    bench::setParameter (processor, "penA.run", 1.0f);
    bench::setParameter (processor, "penA.rate", 6.0f);
    bench::setParameter (processor, "penA.swing", 5.0f);
    bench::setParameter (processor, "penA.rule", 3.0f);
    bench::setParameter (processor, "penA.limit", 8.0f);
    bench::setParameter (processor, "penA.density", 6.0f);

    Pulsar m (processor.parameters, "penA");
    m.prepare (bench::kRate, bench::kBlock);

    // A clock every 6000 samples and a ratchet trigger every 24000, over two seconds.
    const bench::InputCycle inputs (m, 375, [] (int port, long t)
    {
        return (port == Pulsar::clkIn ? t % 6000 : (t + 1700) % 24000) < 240 ? 10.0f : 0.0f;
    });

    bench::runModule (state, m, inputs, Pulsar::ratchet);
}
BENCHMARK (PulsarProcess);
