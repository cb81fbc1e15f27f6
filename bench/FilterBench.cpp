#include "engine/TaviroProcessor.h"
#include "modules/Prism.h"
#include "modules/Spectra.h"

#include "BenchSupport.h"

#include <cmath>
#include <cstring>

using namespace taviro;

namespace
{
using bench::kBlock;
using bench::kRate;
constexpr int kSignalBlocks = 375;  // two seconds of input, replayed in a loop

TaviroProcessor& sharedProcessor()
{
    static TaviroProcessor processor;
    return processor;
}

void setParameter (const juce::String& id, float value)
{
    bench::setParameter (sharedProcessor(), id, value);
}

/** A pre-rendered signal that is copied into an input one block at a time,
    the way the patch graph fills inputs from cables. */
struct Signal
{
    template <typename Generator>
    explicit Signal (Generator generator) : samples ((size_t) (kSignalBlocks * kBlock))
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = generator ((double) i / kRate);
    }

    void feed (std::vector<float>& input, int block) const
    {
        std::memcpy (input.data(), samples.data() + (size_t) (block % kSignalBlocks) * kBlock, sizeof (float) * kBlock);
    }

    std::vector<float> samples;
};

constexpr double twoPi = 2.0 * 3.14159265358979323846;

/** A saw made of its first six harmonics, ±5 V. */
Signal saw (double frequency)
{
    return Signal ([=] (double t) {
        double sum = 0.0;

        for (int h = 1; h <= 6; ++h)
            sum += std::sin (twoPi * frequency * h * t) / h;

        return (float) (2.8 * sum);
    });
}

Signal lfo (double frequency, double volts)
{
    return Signal ([=] (double t) { return (float) (volts * std::sin (twoPi * frequency * t)); });
}

Signal noise (int seed)
{
    juce::Random random (seed);
    return Signal ([&] (double) { return random.nextFloat() * 6.0f - 3.0f; });
}
} // namespace

// Three filters on audio. With argument 1 each cutoff is swept by an LFO, so
// the coefficients change every sample (the costly case); with 0 the CV
// inputs are unpatched.
static void PrismProcess (benchmark::State& state)
{
    const bool cvPatched = state.range (0) != 0;

    for (int j = 1; j <= 3; ++j)
    {
        setParameter ("fltA" + juce::String (j) + ".q", 6.0f);
        setParameter ("fltA" + juce::String (j) + ".morph", 2.5f * (float) j);
    }

    Prism prism (sharedProcessor().parameters, "fltA");
    prism.prepare (kRate, kBlock);

    const Signal audio[] = { saw (110.0), saw (220.0), saw (330.0) };
    const Signal cv[] = { lfo (0.5, 2.4), lfo (1.5, 2.4), lfo (2.5, 2.4) };
    int block = 0;

    for (auto _ : state)
    {
        for (size_t j = 0; j < 3; ++j)
        {
            audio[j].feed (prism.inputs[j].buffer, block);

            if (cvPatched)
                cv[j].feed (prism.inputs[3 + j].buffer, block);
        }

        prism.process (kBlock);
        benchmark::DoNotOptimize (prism.outputs[Prism::out1].buffer.data());
        benchmark::ClobberMemory();
        ++block;
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (PrismProcess)->Arg (0)->Arg (1);

// Audio into "in", noise into "mod" with Response halfway (both paths run),
// tilt swept by an LFO.
static void SpectraProcess (benchmark::State& state)
{
    setParameter ("spcA.response", 5.0f);
    Spectra spectra (sharedProcessor().parameters, "spcA");
    spectra.prepare (kRate, kBlock);

    const auto in = saw (110.0);
    const auto mod = noise (7);
    const auto tilt = lfo (0.3, 5.0);
    int block = 0;

    for (auto _ : state)
    {
        in.feed (spectra.inputs[Spectra::audioIn].buffer, block);
        mod.feed (spectra.inputs[Spectra::modIn].buffer, block);
        tilt.feed (spectra.inputs[Spectra::tiltIn].buffer, block);

        spectra.process (kBlock);
        benchmark::DoNotOptimize (spectra.outputs[Spectra::allOut].buffer.data());
        benchmark::ClobberMemory();
        ++block;
    }

    bench::reportRealTime (state, kBlock);
}
BENCHMARK (SpectraProcess);
