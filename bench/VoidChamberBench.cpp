#include "engine/TaviroProcessor.h"
#include "modules/VoidChamber.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;

/** Renders blocks with the default settings from a pre-computed cycle of
    input blocks (two detuned ±5 V tones, or silence), so that the signal
    generation is not timed. */
void run (benchmark::State& state, const char* key, bool silent)
{
    TaviroProcessor processor;
    VoidChamber reverb (processor.parameters, key);
    reverb.prepare (kRate, kBlock);

    const bench::InputCycle inputs (reverb, 64, [silent] (int port, long sample)
    {
        const auto t = (double) sample / kRate;
        return silent ? 0.0f : (float) (5.0 * std::sin (2.0 * M_PI * (port == 0 ? 220.0 : 331.0) * t));
    });

    bench::runModule (state, reverb, inputs);
}
} // namespace

static void VoidChamberProcess (benchmark::State& state) { run (state, "revA", false); }
BENCHMARK (VoidChamberProcess);

// Silent inputs into an empty network: the per-sample work is skipped.
static void VoidChamberProcessSilent (benchmark::State& state) { run (state, "revB", true); }
BENCHMARK (VoidChamberProcessSilent);
