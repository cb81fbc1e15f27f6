#include "engine/TaviroProcessor.h"
#include "modules/VectorField.h"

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

/** Runs the router over precomputed input blocks: four audio sines and,
    when `xyCvs` is set, slow sines of a few volts on every X and Y input. */
void run (benchmark::State& state, TaviroProcessor& processor, const juce::String& key, bool xyCvs)
{
    VectorField m (processor.parameters, key);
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

                if (port < VectorField::xcv1)
                    buffer[(size_t) i] = (float) (4.0 * std::sin (2.0 * M_PI * (110.0 * (port + 1)) * t));
                else if (xyCvs)
                    buffer[(size_t) i] = (float) (3.0 * std::sin (2.0 * M_PI * (0.2 + 0.1 * port) * t));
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

/** The dearest case: four channels orbiting, every input patched. */
static void VectorFieldProcessOrbitingWithXyCv (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        setParameter (processor, "rtrA" + juce::String (j) + ".rate", 0.25f * (float) j);

    run (state, processor, "rtrA", true);
}
BENCHMARK (VectorFieldProcessOrbitingWithXyCv);

/** Four channels orbiting, X and Y inputs free. */
static void VectorFieldProcessOrbiting (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        setParameter (processor, "rtrA" + juce::String (j) + ".rate", 0.25f * (float) j);

    run (state, processor, "rtrA", false);
}
BENCHMARK (VectorFieldProcessOrbiting);

/** Still channels moved by their X and Y inputs alone. */
static void VectorFieldProcessStillWithXyCv (benchmark::State& state)
{
    TaviroProcessor processor;
    run (state, processor, "rtrA", true);
}
BENCHMARK (VectorFieldProcessStillWithXyCv);
