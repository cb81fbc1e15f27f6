#include "engine/TaviroProcessor.h"
#include "modules/VoidChamber.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

/** Renders blocks with the default settings from a pre-computed cycle of
    input blocks (two detuned ±5 V tones, or silence), so that the signal
    generation is not timed. */
void run (benchmark::State& state, const char* key, bool silent)
{
    TaviroProcessor processor;
    VoidChamber reverb (processor.parameters, key);
    reverb.prepare (kRate, kBlock);

    constexpr int cycle = 64;
    std::vector<std::vector<float>> blocks[2];

    for (long b = 0; b < cycle; ++b)
    {
        for (size_t k = 0; k < 2; ++k)
        {
            std::vector<float> block ((size_t) kBlock, 0.0f);

            for (int i = 0; i < kBlock && ! silent; ++i)
            {
                const auto t = (double) (b * kBlock + i) / kRate;
                block[(size_t) i] = (float) (5.0 * std::sin (2.0 * M_PI * (k == 0 ? 220.0 : 331.0) * t));
            }

            blocks[k].push_back (std::move (block));
        }
    }

    long b = 0;

    for (auto _ : state)
    {
        for (size_t k = 0; k < 2; ++k)
            std::copy (blocks[k][(size_t) (b % cycle)].begin(), blocks[k][(size_t) (b % cycle)].end(),
                       reverb.inputs[k].buffer.begin());

        reverb.process (kBlock);
        benchmark::DoNotOptimize (reverb.outputs[0].buffer.data());
        ++b;
    }

    bench::reportRealTime (state, kBlock);
}
} // namespace

static void VoidChamberProcess (benchmark::State& state) { run (state, "revA", false); }
BENCHMARK (VoidChamberProcess);

// Silent inputs into an empty network: the per-sample work is skipped.
static void VoidChamberProcessSilent (benchmark::State& state) { run (state, "revB", true); }
BENCHMARK (VoidChamberProcessSilent);
