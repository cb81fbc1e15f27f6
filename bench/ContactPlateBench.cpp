#include "engine/TaviroProcessor.h"
#include "modules/ContactPlate.h"

#include "BenchSupport.h"

using namespace taviro;

/** A finger playing a fast line: a new key every eight blocks (about 43 ms)
    with the slowest glide, and the pressure changing every block, so pitch
    and pressure are both smoothed on every sample and retriggers keep
    coming. The module has no inputs; the touch fields are what drives it. */
static void ContactPlateProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    bench::setParameter (processor, "kbd.glide", 0.5f);
    bench::setParameter (processor, "kbd.transpose", 5.0f);

    ContactPlate m (processor.parameters, "kbd");
    m.prepare (bench::kRate, bench::kBlock);

    int block = 0;
    for (auto _ : state)
    {
        if (block % 8 == 0)
        {
            m.touchKey.store ((block / 8 * 7) % 15);
            m.touchPressure.store (0.9f);
            m.touchGate.exchange (true);
            m.touchRetrigger.store (true);
        }
        else
        {
            m.touchPressure.store (0.1f + 0.1f * (float) (block % 8));
        }
        ++block;

        m.process (bench::kBlock);
        benchmark::DoNotOptimize (m.outputs[ContactPlate::pitchOut].buffer.data());
        benchmark::DoNotOptimize (m.outputs[ContactPlate::pressOut].buffer.data());
    }

    bench::reportRealTime (state, bench::kBlock);
}
BENCHMARK (ContactPlateProcess);
