#include "engine/TaviroProcessor.h"
#include "modules/Bulkhead.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
/** Runs the module over precomputed input blocks: an audio sine and a gate
    on the inputs, slow sines on the modulation inputs. */
void run (benchmark::State& state, TaviroProcessor& processor, const juce::String& key)
{
    Bulkhead m (processor.parameters, key);
    m.prepare (bench::kRate, bench::kBlock);

    const bench::InputCycle inputs (m, 64, [] (int port, long sample)
    {
        const auto t = (double) sample / bench::kRate;

        if (port % 2 == 1)
            return (float) (5.0 + 5.0 * std::sin (2.0 * M_PI * (0.2 + 0.1 * port) * t));

        if (port == 2)
            return std::fmod (t, 0.25) < 0.1 ? 10.0f : 0.0f;

        return (float) (4.0 * std::sin (2.0 * M_PI * 220.0 * t));
    });

    bench::runModule (state, m, inputs);
}
} // namespace

/** A typical mix: LFO, AR, VCA and Slew, every input patched. */
static void BulkheadProcessMixedBays (benchmark::State& state)
{
    TaviroProcessor processor;
    const int types[] = { Bulkhead::lfo, Bulkhead::ar, Bulkhead::vca, Bulkhead::slew };
    for (int j = 1; j <= 4; ++j)
        bench::setParameter (processor, "mmA" + juce::String (j) + ".type", (float) types[j - 1]);

    run (state, processor, "mmA");
}
BENCHMARK (BulkheadProcessMixedBays);

/** The dearest case: four LFOs whose rate is modulated on every sample. */
static void BulkheadProcessFourModulatedLfos (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        bench::setParameter (processor, "mmA" + juce::String (j) + ".type", (float) Bulkhead::lfo);

    run (state, processor, "mmA");
}
BENCHMARK (BulkheadProcessFourModulatedLfos);
