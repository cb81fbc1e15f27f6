#include "engine/TaviroProcessor.h"
#include "modules/Bulkhead.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
constexpr int kBlocks = 64;

void setParameter (TaviroProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** Runs the module over precomputed input blocks: an audio sine and a gate
    on the inputs, slow sines on the modulation inputs. */
void run (benchmark::State& state, TaviroProcessor& processor, const juce::String& key)
{
    Bulkhead m (processor.parameters, key);
    m.prepare (kRate, kBlock);

    std::vector<std::vector<std::vector<float>>> blocks ((size_t) kBlocks);

    for (int b = 0; b < kBlocks; ++b)
    {
        for (int port = 0; port < (int) m.inputs.size(); ++port)
        {
            std::vector<float> buffer ((size_t) kBlock);

            for (int i = 0; i < kBlock; ++i)
            {
                const auto t = (double) (b * kBlock + i) / kRate;

                if (port % 2 == 1)
                    buffer[(size_t) i] = (float) (5.0 + 5.0 * std::sin (2.0 * M_PI * (0.2 + 0.1 * port) * t));
                else if (port == 2)
                    buffer[(size_t) i] = std::fmod (t, 0.25) < 0.1 ? 10.0f : 0.0f;
                else
                    buffer[(size_t) i] = (float) (4.0 * std::sin (2.0 * M_PI * 220.0 * t));
            }

            blocks[(size_t) b].push_back (std::move (buffer));
        }
    }

    long b = 0;
    for (auto _ : state)
    {
        const auto& ins = blocks[(size_t) (b++ % kBlocks)];
        for (size_t p = 0; p < ins.size(); ++p)
            std::copy (ins[p].begin(), ins[p].end(), m.inputs[p].buffer.begin());

        m.process (kBlock);
        benchmark::DoNotOptimize (m.outputs[0].buffer.data());
    }

    bench::reportRealTime (state, kBlock);
}
} // namespace

/** A typical mix: LFO, AR, VCA and Slew, every input patched. */
static void BulkheadProcessMixedBays (benchmark::State& state)
{
    TaviroProcessor processor;
    const int types[] = { Bulkhead::lfo, Bulkhead::ar, Bulkhead::vca, Bulkhead::slew };
    for (int j = 1; j <= 4; ++j)
        setParameter (processor, "mmA" + juce::String (j) + ".type", (float) types[j - 1]);

    run (state, processor, "mmA");
}
BENCHMARK (BulkheadProcessMixedBays);

/** The dearest case: four LFOs whose rate is modulated on every sample. */
static void BulkheadProcessFourModulatedLfos (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        setParameter (processor, "mmA" + juce::String (j) + ".type", (float) Bulkhead::lfo);

    run (state, processor, "mmA");
}
BENCHMARK (BulkheadProcessFourModulatedLfos);
