/*
 * Times UncertaintyDrive's block processing with every input patched. fillInputs writes one block
 * of signal from an absolute sample count, InputCycle::capture is given 64 and fillInputs, and
 * runModule times the module against the result.
 */
#include "engine/TaviroProcessor.h"
#include "modules/UncertaintyDrive.h"

#include "BenchSupport.h"

#include <cmath>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;

/** Every input patched: slow sines on the rate inputs and 8 Hz, 12 Hz and
    5 Hz gates on the three sample inputs. */
void fillInputs (UncertaintyDrive& m, long blockIndex)
{
    // The sample count runs on across blocks, so block 2 starts at t = 2 × kBlock and every signal
    // continues without a jump from one block to the next.
    const auto t0 = blockIndex * kBlock;

    for (int i = 0; i < kBlock; ++i)
    {
        const auto t = t0 + i;
        const auto seconds = (double) t / kRate;
        m.inputs[UncertaintyDrive::rateCv1].buffer[(size_t) i] = (float) (4.0 * std::sin (2.0 * M_PI * 0.3 * seconds));
        m.inputs[UncertaintyDrive::rateCv2].buffer[(size_t) i] = (float) (3.0 * std::sin (2.0 * M_PI * 0.7 * seconds));
        // Each gate is high for the first 240 samples of its period: qrvPulse is 10 V at t =
        // 0…239, 6000…6239 and so on.
        m.inputs[UncertaintyDrive::qrvPulse].buffer[(size_t) i] = t % 6000 < 240 ? 10.0f : 0.0f;
        m.inputs[UncertaintyDrive::srvPulse1].buffer[(size_t) i] = t % 4000 < 240 ? 10.0f : 0.0f;
        m.inputs[UncertaintyDrive::srvPulse2].buffer[(size_t) i] = t % 9600 < 240 ? 10.0f : 0.0f;
    }
}
} // namespace

static void UncertaintyDriveProcess (benchmark::State& state)
{
    TaviroProcessor processor;
    UncertaintyDrive m (processor.parameters, "souA");
    m.prepare (kRate, kBlock);

    const auto inputs = bench::InputCycle::capture (m, 64, fillInputs);
    bench::runModule (state, m, inputs);
}
BENCHMARK (UncertaintyDriveProcess);
