#include "engine/TaviroProcessor.h"
#include "modules/VectorField.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
/** Runs the router over precomputed input blocks: four audio sines and,
    when `xyCvs` is set, slow sines of a few volts on every X and Y input. */
void run (benchmark::State& state, TaviroProcessor& processor, const juce::String& key, bool xyCvs)
{
    VectorField m (processor.parameters, key);
    m.prepare (bench::kRate, bench::kBlock);

    const bench::InputCycle inputs (m, 64, [xyCvs] (int port, long sample)
    {
        const auto t = (double) sample / bench::kRate;

        if (port < VectorField::xcv1)
            return (float) (4.0 * std::sin (2.0 * M_PI * (110.0 * (port + 1)) * t));

        return xyCvs ? (float) (3.0 * std::sin (2.0 * M_PI * (0.2 + 0.1 * port) * t)) : 0.0f;
    });

    bench::runModule (state, m, inputs);
}
} // namespace

/** The dearest case: four channels orbiting, every input patched. */
static void VectorFieldProcessOrbitingWithXyCv (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        bench::setParameter (processor, "rtrA" + juce::String (j) + ".rate", 0.25f * (float) j);

    run (state, processor, "rtrA", true);
}
BENCHMARK (VectorFieldProcessOrbitingWithXyCv);

/** Four channels orbiting, X and Y inputs free. */
static void VectorFieldProcessOrbiting (benchmark::State& state)
{
    TaviroProcessor processor;
    for (int j = 1; j <= 4; ++j)
        bench::setParameter (processor, "rtrA" + juce::String (j) + ".rate", 0.25f * (float) j);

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
