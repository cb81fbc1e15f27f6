#pragma once

#include "engine/TaviroProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace taviro::bench
{

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

/** Reports a benchmark that renders `blockSize` samples per iteration as
    nanoseconds per sample and as percent of one core at `sampleRate`. */
inline void reportRealTime (benchmark::State& state, int blockSize, double sampleRate = 48000.0)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pct_core"] = benchmark::Counter (samples / sampleRate * 1.0e-2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Sets a knob in its own units. */
inline void setParameter (TaviroProcessor& processor, const juce::String& id, float value)
{
    auto* p = processor.parameters.getParameter (id);
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

/** A cycle of precomputed kBlock-sample blocks for every input of a module,
    copied in one block per iteration the way the graph fills inputs from
    the cables, so that the signal generation is not timed. */
class InputCycle
{
public:
    /** `numBlocks` blocks; `sample (port, t)` gives input `port` at sample
        t (counted from the start of the cycle). */
    template <typename Sample>
    InputCycle (const Module& module, int numBlocks, Sample sample) : blocks ((size_t) numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            for (int port = 0; port < (int) module.inputs.size(); ++port)
            {
                std::vector<float> buffer ((size_t) kBlock);

                for (int i = 0; i < kBlock; ++i)
                    buffer[(size_t) i] = sample (port, (long) b * kBlock + i);

                blocks[(size_t) b].push_back (std::move (buffer));
            }
    }

    /** `numBlocks` blocks taken from the module's inputs after
        `fill (module, blockIndex)` has written each block into them. */
    template <typename ModuleType, typename Fill>
    static InputCycle capture (ModuleType& module, int numBlocks, Fill fill)
    {
        InputCycle cycle;

        for (long b = 0; b < numBlocks; ++b)
        {
            fill (module, b);
            std::vector<std::vector<float>> ins;

            for (auto& port : module.inputs)
                ins.push_back (port.buffer);

            cycle.blocks.push_back (std::move (ins));
        }

        return cycle;
    }

    /** Copies the block for `iteration` (the cycle repeats) into the inputs. */
    void feed (Module& module, long iteration) const
    {
        const auto& ins = blocks[(size_t) (iteration % (long) blocks.size())];

        for (size_t p = 0; p < ins.size(); ++p)
            std::copy (ins[p].begin(), ins[p].end(), module.inputs[p].buffer.begin());
    }

private:
    InputCycle() = default;

    std::vector<std::vector<std::vector<float>>> blocks;   // [block][input]
};

/** The inputs of an oscillator benchmark: a pitch CV of 0.7 V with a little
    vibrato on input 0, and a slow sweep of ±`sweep` V around 3 V on input 1
    (the twist or timbre input), over 64 blocks. */
inline InputCycle oscillatorInputs (const Module& osc, float sweep)
{
    return InputCycle (osc, 64, [sweep] (int port, long t)
    {
        return port == 0 ? 0.7f + 0.02f * (float) std::sin (0.0008 * (double) t)
                         : 3.0f + sweep * (float) std::sin (0.0004 * (double) t);
    });
}

/** Looped signals of a second each, one per input (an empty one leaves its
    input alone), copied in kBlock samples at a time from a position that
    moves on by a block per iteration. */
struct SignalLoop
{
    static constexpr int kLength = 48000;

    std::vector<std::vector<float>> signals;
    int position = 0;

    void feed (Module& module, long /*iteration*/)
    {
        for (size_t k = 0; k < signals.size() && k < module.inputs.size(); ++k)
            if (! signals[k].empty())
                std::copy_n (signals[k].begin() + position, kBlock, module.inputs[k].buffer.begin());

        position = (position + kBlock) % (kLength - kBlock);
    }
};

/** Times `module` rendering kBlock samples per iteration with its inputs
    fed by `inputs` (an InputCycle or a SignalLoop), and reports real time. */
template <typename Inputs>
void runModule (benchmark::State& state, Module& module, Inputs& inputs, size_t watchedOutput = 0)
{
    long b = 0;

    for (auto _ : state)
    {
        inputs.feed (module, b++);

        module.process (kBlock);
        benchmark::DoNotOptimize (module.outputs[watchedOutput].buffer.data());
        benchmark::ClobberMemory();
    }

    reportRealTime (state, kBlock);
}

} // namespace taviro::bench
