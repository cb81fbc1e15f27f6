#include "engine/TaviroProcessor.h"
#include "modules/TimeRift.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;

/** Fills block `b` of the delay's inputs: two detuned ±5 V tones on the
    audio inputs (or silence) and slow ±1 V sweeps on the time inputs. */
void feed (TimeRift& delay, long b, bool silent)
{
    for (int i = 0; i < kBlock; ++i)
    {
        const auto t = (double) (b * kBlock + i) / kRate;
        delay.inputs[TimeRift::inA].buffer[(size_t) i] = silent ? 0.0f : (float) (5.0 * std::sin (2.0 * M_PI * 220.0 * t));
        delay.inputs[TimeRift::inB].buffer[(size_t) i] = silent ? 0.0f : (float) (5.0 * std::sin (2.0 * M_PI * 331.0 * t));
        delay.inputs[TimeRift::timeCvA].buffer[(size_t) i] = (float) std::sin (2.0 * M_PI * 0.3 * t);
        delay.inputs[TimeRift::timeCvB].buffer[(size_t) i] = (float) std::cos (2.0 * M_PI * 0.2 * t);
    }
}

/** Renders blocks with the default settings; the inputs are refilled from a
    pre-computed cycle of blocks so that the signal generation is not timed. */
void run (benchmark::State& state, const char* key, bool silent)
{
    TaviroProcessor processor;
    TimeRift delay (processor.parameters, key);
    delay.prepare (kRate, kBlock);

    const auto inputs = bench::InputCycle::capture (delay, 64, [silent] (TimeRift& d, long b) { feed (d, b, silent); });
    bench::runModule (state, delay, inputs);
}
} // namespace

static void TimeRiftProcess (benchmark::State& state) { run (state, "dlyA", false); }
BENCHMARK (TimeRiftProcess);

// Silent inputs into empty lines: the per-sample work is skipped.
static void TimeRiftProcessSilent (benchmark::State& state) { run (state, "dlyB", true); }
BENCHMARK (TimeRiftProcessSilent);
