#include "engine/TaviroProcessor.h"
#include "modules/Conflux.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
/** Runs the mixer over precomputed input blocks: six audio sines of
    different pitches and, when `panCvs` is set, slow sines on both pan inputs. */
void run (benchmark::State& state, TaviroProcessor& processor, bool panCvs)
{
    Conflux m (processor.parameters, "mixA");
    m.prepare (bench::kRate, bench::kBlock);

    const bench::InputCycle inputs (m, 64, [panCvs] (int port, long sample)
    {
        const auto t = (double) sample / bench::kRate;

        if (port < Conflux::kChannels)
            return (float) (4.0 * std::sin (2.0 * M_PI * (110.0 * (port + 1)) * t));

        return panCvs ? (float) (5.0 * std::sin (2.0 * M_PI * (0.3 + port - Conflux::panCv1) * t)) : 0.0f;
    });

    bench::runModule (state, m, inputs);
}
} // namespace

/** Six channels patched, both pan inputs swept by LFOs (a pan angle per sample). */
static void ConfluxProcessSixChannelsWithPanCv (benchmark::State& state)
{
    TaviroProcessor processor;
    bench::setParameter (processor, "mixA.gain", 3.0f);
    run (state, processor, true);
}
BENCHMARK (ConfluxProcessSixChannelsWithPanCv);

/** Six channels patched, pan inputs free. */
static void ConfluxProcessSixChannels (benchmark::State& state)
{
    TaviroProcessor processor;
    run (state, processor, false);
}
BENCHMARK (ConfluxProcessSixChannels);
