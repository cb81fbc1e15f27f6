#include "engine/TaviroProcessor.h"
#include "modules/Doppler.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;

/** Inputs patched: a two-partial tone and, when `movingCv`, a slow sine on cv. */
void fillInputs (Doppler& m, long blockIndex, bool movingCv)
{
    for (int i = 0; i < kBlock; ++i)
    {
        const auto seconds = (double) (blockIndex * kBlock + i) / kRate;
        m.inputs[Doppler::audioIn].buffer[(size_t) i] = (float) (3.0 * std::sin (2.0 * M_PI * 220.0 * seconds)
                                                                 + 1.5 * std::sin (2.0 * M_PI * 661.0 * seconds));
        m.inputs[Doppler::cvIn].buffer[(size_t) i] = movingCv ? (float) (1.2 * std::sin (2.0 * M_PI * 0.5 * seconds)) : 0.4f;
    }
}

void runShifter (benchmark::State& state, bool movingCv)
{
    TaviroProcessor processor;
    Doppler m (processor.parameters, "shfA");
    m.prepare (kRate, kBlock);

    const auto inputs = bench::InputCycle::capture (m, 64, [movingCv] (Doppler& d, long b) { fillInputs (d, b, movingCv); });
    bench::runModule (state, m, inputs);
}
} // namespace

/** Audio in and a moving cv: the shift frequency is worked out per sample. */
static void DopplerProcess (benchmark::State& state) { runShifter (state, true); }
BENCHMARK (DopplerProcess);

/** Audio in and a steady cv. */
static void DopplerProcessSteadyCv (benchmark::State& state) { runShifter (state, false); }
BENCHMARK (DopplerProcessSteadyCv);
