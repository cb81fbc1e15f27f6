#include "engine/TaviroProcessor.h"
#include "modules/ThrusterArray.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;
constexpr int kSignalLength = bench::SignalLoop::kLength;

/** A clock of 10 V pulses, `length` samples long every `period` samples. */
std::vector<float> clock (int period, int length, int offset)
{
    std::vector<float> v (kSignalLength, 0.0f);
    for (int i = 0; i < kSignalLength; ++i)
        v[(size_t) i] = (i + offset) % period < length ? 10.0f : 0.0f;
    return v;
}
} // namespace

// Four envelopes clocked at different rates, one in each mode and one more
// in Sustained, with typical times.
static void ThrusterArrayProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    const float attacks[] = { 0.003f, 0.01f, 0.05f, 0.002f };
    const float decays[] = { 0.35f, 0.2f, 0.1f, 1.0f };
    const int modes[] = { ThrusterArray::sustained, ThrusterArray::transient, ThrusterArray::cyclic, ThrusterArray::sustained };

    for (int c = 0; c < 4; ++c)
    {
        const auto stem = "envA" + juce::String (c + 1);
        bench::setParameter (processor, stem + ".attack", attacks[c]);
        bench::setParameter (processor, stem + ".decay", decays[c]);
        bench::setParameter (processor, stem + ".mode", (float) modes[c]);
    }

    ThrusterArray env (processor.parameters, "envA");
    env.prepare (kRate, kBlock);

    bench::SignalLoop inputs { { clock (12000, 6000, 0), clock (6000, 240, 100), clock (24000, 48, 0), clock (3000, 1500, 7) } };
    bench::runModule (state, env, inputs);
}
BENCHMARK (ThrusterArrayProcess);
