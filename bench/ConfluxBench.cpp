#include "engine/TaviroProcessor.h"
#include "modules/Conflux.h"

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

/** Runs the mixer over precomputed input blocks: six audio sines of
    different pitches and, when `panCvs` is set, slow sines on both pan inputs. */
void run (benchmark::State& state, TaviroProcessor& processor, bool panCvs)
{
    Conflux m (processor.parameters, "mixA");
    m.prepare (kRate, kBlock);

    std::vector<std::vector<std::vector<float>>> blocks ((size_t) kBlocks);

    for (int b = 0; b < kBlocks; ++b)
    {
        for (int port = 0; port < (int) m.inputs.size(); ++port)
        {
            std::vector<float> buffer ((size_t) kBlock, 0.0f);

            for (int i = 0; i < kBlock; ++i)
            {
                const auto t = (double) (b * kBlock + i) / kRate;

                if (port < Conflux::kChannels)
                    buffer[(size_t) i] = (float) (4.0 * std::sin (2.0 * M_PI * (110.0 * (port + 1)) * t));
                else if (panCvs)
                    buffer[(size_t) i] = (float) (5.0 * std::sin (2.0 * M_PI * (0.3 + port - Conflux::panCv1) * t));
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

/** Six channels patched, both pan inputs swept by LFOs (a pan angle per sample). */
static void ConfluxProcessSixChannelsWithPanCv (benchmark::State& state)
{
    TaviroProcessor processor;
    setParameter (processor, "mixA.gain", 3.0f);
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
