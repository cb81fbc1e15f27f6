#include "engine/TaviroProcessor.h"
#include "modules/FlightPath.h"

#include "SequencerBench.h"

using namespace taviro;

/** Both rows clocked from their inputs (about 8 and 5 Hz) and by their own
    running clocks, quantised to MINOR with a glide and varied stage knobs. */
static void FlightPathProcess (benchmark::State& state)
{
    TaviroProcessor processor;

    for (const auto* row : { "seqA", "seqB" })
    {
        const juce::String stem (row);
        bench::setParameter (processor, stem + ".run", 1.0f);
        bench::setParameter (processor, stem + ".rate", 6.0f);
        bench::setParameter (processor, stem + ".glide", 0.05f);
        bench::setParameter (processor, stem + ".steps", 16.0f);

        for (int j = 1; j <= 16; ++j)
            bench::setParameter (processor, stem + ".s" + juce::String (j), (float) ((j * 7) % 11));
    }

    FlightPath m (processor.parameters, "seq");
    m.prepare (48000.0, 256);
    bench::runSequencer (state, m, { 6000, 9600 });
}
BENCHMARK (FlightPathProcess);
