#include "engine/TaviroProcessor.h"
#include "modules/FlightComputer.h"

#include "BenchSupport.h"

using namespace taviro;

/** The advance input patched with a 4 Hz pulse and the own clock running at
    its fastest, in random order so every advance draws. */
static void FlightComputerProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    bench::setParameter (processor, "prgA.run", 1.0f);
    bench::setParameter (processor, "prgA.rate", 4.0f);
    bench::setParameter (processor, "prgA.order", 2.0f);

    FlightComputer m (processor.parameters, "prgA");
    m.prepare (bench::kRate, bench::kBlock);

    // Two seconds of the advance pulse.
    const bench::InputCycle inputs (m, 375, [] (int, long t) { return (t + 5000) % 12000 < 240 ? 10.0f : 0.0f; });
    bench::runModule (state, m, inputs, FlightComputer::chg);
}
BENCHMARK (FlightComputerProcess);
