#include "engine/TaviroProcessor.h"
#include "modules/Orbit.h"

#include "SequencerBench.h"

using namespace taviro;

/** Clocked from its input at 8 Hz and by its own running clock, quantised
    to MINOR with a glide and varied stage knobs. */
static void OrbitProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    bench::setParameter (processor, "rotA.run", 1.0f);
    bench::setParameter (processor, "rotA.rate", 6.0f);
    bench::setParameter (processor, "rotA.glide", 0.05f);
    bench::setParameter (processor, "rotA.steps", 12.0f);

    for (int j = 1; j <= 12; ++j)
        bench::setParameter (processor, "rotA.s" + juce::String (j), (float) ((j * 7) % 11));

    Orbit m (processor.parameters, "rotA");
    m.prepare (48000.0, 256);
    bench::runSequencer (state, m, { 6000 });
}
BENCHMARK (OrbitProcess);
