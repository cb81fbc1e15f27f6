#pragma once

#include "engine/Module.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace taviro::test
{

using Signal = std::vector<float>;

/** Renders `total` samples through a prepared module in blocks of `block`.
    inputs[k], when present and non-empty, feeds input port k (shorter
    signals are padded with zeros); the result holds every output in full. */
inline std::vector<Signal> render (Module& module, const std::vector<Signal>& inputs, int total, int block)
{
    std::vector<Signal> result (module.outputs.size(), Signal ((size_t) total, 0.0f));

    for (int start = 0; start < total; start += block)
    {
        const auto n = std::min (block, total - start);

        for (size_t k = 0; k < module.inputs.size(); ++k)
        {
            auto& buffer = module.inputs[k].buffer;
            std::fill (buffer.begin(), buffer.end(), 0.0f);

            if (k < inputs.size())
                for (int i = 0; i < n && start + i < (int) inputs[k].size(); ++i)
                    buffer[(size_t) i] = inputs[k][(size_t) (start + i)];
        }

        module.process (n);

        for (size_t k = 0; k < module.outputs.size(); ++k)
            std::copy_n (module.outputs[k].buffer.begin(), n, result[k].begin() + start);
    }

    return result;
}

/** Input value for (input port, sample index since the start of a render). */
using InputFn = std::function<float (int port, long t)>;

/** Renders `total` samples in blocks of the size the module was prepared
    for. Input port p reads input (p, start + i) at sample i of the render
    (0 without a function); each output is appended to its signal in `into`,
    which grows to one signal per output. */
inline void render (Module& module, long total, const InputFn& input, std::vector<Signal>& into, long start = 0)
{
    const auto blockSize = (long) module.outputs[0].buffer.size();

    if (into.size() < module.outputs.size())
        into.resize (module.outputs.size());

    for (long done = 0; done < total;)
    {
        const auto n = (int) std::min (blockSize, total - done);

        for (int port = 0; port < (int) module.inputs.size(); ++port)
            for (int i = 0; i < n; ++i)
                module.inputs[(size_t) port].buffer[(size_t) i] = input ? input (port, start + done + i) : 0.0f;

        module.process (n);

        for (size_t o = 0; o < module.outputs.size(); ++o)
            into[o].insert (into[o].end(), module.outputs[o].buffer.begin(), module.outputs[o].buffer.begin() + n);

        done += n;
    }
}

/** The outputs of `total` samples rendered as above. */
inline std::vector<Signal> render (Module& module, long total, const InputFn& input = {}, long start = 0)
{
    std::vector<Signal> outputs;
    render (module, total, input, outputs, start);
    return outputs;
}

/** An input that steps through `values`: port p holds each for `hold + p`
    samples and starts p values along, so the ports jump at different times. */
inline InputFn steppingThrough (std::vector<float> values, int hold)
{
    return [values = std::move (values), hold] (int port, long t)
    {
        return values[(size_t) ((t / (hold + port) + port) % (long) values.size())];
    };
}

/** Fills a block with the hostile pattern `pattern` % 5: ±10⁶ V alternating
    every sample, 10⁶ V over the first half and 0 after, random values within
    ±10⁶ V drawn from `random`, NaN, or a steady −10⁶ V. */
inline void fillHostile (std::vector<float>& block, int pattern, juce::Random& random)
{
    const auto size = (int) block.size();

    for (int i = 0; i < size; ++i)
    {
        switch (pattern % 5)
        {
            case 0:  block[(size_t) i] = (i & 1) ? 1.0e6f : -1.0e6f; break;
            case 1:  block[(size_t) i] = i < size / 2 ? 1.0e6f : 0.0f; break;
            case 2:  block[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * 1.0e6f; break;
            case 3:  block[(size_t) i] = std::numeric_limits<float>::quiet_NaN(); break;
            default: block[(size_t) i] = -1.0e6f; break;
        }
    }
}

/** A signal of `length` zeros with `value` at each of `positions`. */
inline Signal impulses (int length, const std::vector<int>& positions, float value = 1.0f)
{
    Signal s ((size_t) length, 0.0f);

    for (auto p : positions)
        s[(size_t) p] = value;

    return s;
}

/** Positions of `before` pulses every `spacing` samples from `first`, then,
    `gap` samples after the last of them, `after` more at the same spacing. */
inline std::vector<int> pulsesAroundAGap (int first, int spacing, int before, int gap, int after)
{
    std::vector<int> at;

    for (int k = 0; k < before; ++k)
        at.push_back (first + k * spacing);

    for (int k = 0; k < after; ++k)
        at.push_back (first + (before - 1) * spacing + gap + k * spacing);

    return at;
}

/** The phase of a slow oscillator at each of `total` samples, counted in
    single precision from the first one as the modules count it: it grows
    by hz / rate a sample and wraps at 1. */
inline std::vector<float> wrappedPhases (int total, double hz, double rate)
{
    std::vector<float> phases ((size_t) total);
    const auto step = (float) (hz / rate);
    auto phase = 0.0f;

    for (auto& p : phases)
    {
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
        p = phase;
    }

    return phases;
}

/** Samples at which a 0/10 V pulse signal rises above 5 V. */
inline std::vector<int> risingEdges (const Signal& pulse)
{
    std::vector<int> edges;

    for (size_t i = 0; i < pulse.size(); ++i)
        if (pulse[i] > 5.0f && (i == 0 || pulse[i - 1] <= 5.0f))
            edges.push_back ((int) i);

    return edges;
}

/** Index of the largest |y| in [from, to). */
inline int peakIndex (const Signal& y, int from, int to)
{
    from = std::max (from, 0);
    to = std::min (to, (int) y.size());
    auto best = from;

    for (int i = from; i < to; ++i)
        if (std::abs (y[(size_t) i]) > std::abs (y[(size_t) best]))
            best = i;

    return best;
}

/** Position of an interpolated pulse: the first moment Σ n·y / Σ y over the
    peak ± 3 samples. Cubic interpolation reproduces straight lines, so for a
    single delayed impulse this is its exact fractional arrival time. */
inline double pulseCentre (const Signal& y, int from, int to)
{
    const auto peak = peakIndex (y, from, to);
    double sum = 0.0, moment = 0.0;

    for (int i = std::max (peak - 3, 0); i <= std::min (peak + 3, (int) y.size() - 1); ++i)
    {
        sum += y[(size_t) i];
        moment += (double) (i - peak) * y[(size_t) i];
    }

    return peak + moment / sum;
}

/** Position of the first pulse in [from, to): pulseCentre around the first
    sample whose magnitude exceeds `threshold`. */
inline double firstPulseCentre (const Signal& y, int from, int to, float threshold)
{
    for (int i = std::max (from, 0); i < std::min (to, (int) y.size()); ++i)
        if (std::abs (y[(size_t) i]) > threshold)
            return pulseCentre (y, i, i + 4);

    return -1.0;
}

/** Σ y over the peak ± 3 samples: the height of an interpolated pulse. */
inline double pulseArea (const Signal& y, int from, int to)
{
    const auto peak = peakIndex (y, from, to);
    double sum = 0.0;

    for (int i = std::max (peak - 3, 0); i <= std::min (peak + 3, (int) y.size() - 1); ++i)
        sum += y[(size_t) i];

    return sum;
}

/** Σ y² over [from, to). */
inline double energy (const Signal& y, int from, int to)
{
    double e = 0.0;

    for (int i = std::max (from, 0); i < std::min (to, (int) y.size()); ++i)
        e += (double) y[(size_t) i] * y[(size_t) i];

    return e;
}

/** Frequency from the rising zero crossings of x[from, to) (to 0: the end),
    each located by linear interpolation between the samples around it; 0
    with fewer than two crossings. */
inline double zeroCrossingFrequency (const Signal& x, double rate, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();

    double first = -1.0, last = -1.0;
    int count = 0;

    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const auto at = (double) (i - 1) + (double) -x[i - 1] / ((double) x[i] - (double) x[i - 1]);

            if (count == 0)
                first = at;

            last = at;
            ++count;
        }
    }

    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

/** Amplitude of the sine component at `hz` in x[from, from + count) (count 0:
    to the end). Exact for a window that holds whole periods. */
template <typename Sample>
double sineAmplitude (const std::vector<Sample>& x, double hz, double rate, size_t from = 0, size_t count = 0)
{
    if (count == 0 || from + count > x.size())
        count = x.size() > from ? x.size() - from : 0;

    if (count == 0)
        return 0.0;

    std::complex<double> sum;
    const auto w = 2.0 * 3.14159265358979323846 * hz / rate;

    for (size_t i = 0; i < count; ++i)
        sum += (double) x[from + i] * std::polar (1.0, -w * (double) i);

    return 2.0 * std::abs (sum) / (double) count;
}

inline bool allFinite (const Signal& y)
{
    return std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); });
}

/** `count` signals of `total` samples that jump between +10⁶ and −10⁶ V,
    each value held for a random 1 … 3000 samples, drawn from `rng` one
    signal after another. */
inline std::vector<Signal> heldExtremes (int count, int total, std::mt19937& rng)
{
    std::uniform_int_distribution<int> coin (0, 1);
    std::uniform_int_distribution<int> holdFor (1, 3000);
    std::vector<Signal> signals ((size_t) count, Signal ((size_t) total));

    for (auto& signal : signals)
        for (int i = 0; i < total;)
        {
            const auto value = coin (rng) == 1 ? 1.0e6f : -1.0e6f;
            for (int k = holdFor (rng); k > 0 && i < total; --k, ++i)
                signal[(size_t) i] = value;
        }

    return signals;
}

} // namespace taviro::test
