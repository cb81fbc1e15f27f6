#pragma once

#include "engine/Module.h"
#include "tests/SignalMeasure.h"

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace taviro::test
{

/** Drives a module block by block from per-input signal functions of the
    running sample index and collects every output. */
struct Rig
{
    using Source = std::function<float (long long sample)>;

    Rig (Module& m, double rate = 48000.0, int block = 256) : module (m), sampleRate (rate), blockSize (block)
    {
        module.prepare (sampleRate, blockSize);
        sources.resize (module.inputs.size());
    }

    /** Renders `samples` samples; returns one vector per output. */
    std::vector<std::vector<float>> run (long long samples)
    {
        std::vector<std::vector<float>> result (module.outputs.size());

        for (long long done = 0; done < samples;)
        {
            const auto n = (int) std::min<long long> (blockSize, samples - done);

            for (size_t i = 0; i < module.inputs.size(); ++i)
                for (int s = 0; s < n; ++s)
                    module.inputs[i].buffer[(size_t) s] = sources[i] ? sources[i] (now + s) : 0.0f;

            module.process (n);

            for (size_t o = 0; o < module.outputs.size(); ++o)
                result[o].insert (result[o].end(), module.outputs[o].buffer.begin(), module.outputs[o].buffer.begin() + n);

            now += n;
            done += n;
        }

        return result;
    }

    Source sine (double frequency, double amplitude) const
    {
        const auto rate = sampleRate;
        return [=] (long long t) { return (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) t / rate)); };
    }

    static Source constant (float value)
    {
        return [=] (long long) { return value; };
    }

    Module& module;
    double sampleRate;
    int blockSize;
    long long now = 0;
    std::vector<Source> sources;
};

/** Undoes an output stage out = 5 × tanh (drive × y). */
inline std::vector<double> undoSaturation (const std::vector<float>& out, double drive)
{
    std::vector<double> y;
    y.reserve (out.size());

    for (auto v : out)
        y.push_back (std::atanh ((double) v / 5.0) / drive);

    return y;
}

/** Response of the analogue state-variable prototype at f, mapped through the
    bilinear transform with the cutoff prewarped: low, band and high mixed by
    the given weights, damping k. */
inline double svfGain (double f, double fc, double k, double sampleRate, double low, double band, double high)
{
    const auto pi = juce::MathConstants<double>::pi;
    const std::complex<double> s (0.0, std::tan (pi * f / sampleRate) / std::tan (pi * fc / sampleRate));
    return std::abs ((low + band * s + high * s * s) / (s * s + k * s + 1.0));
}

inline float peakOf (const std::vector<float>& v, size_t from = 0)
{
    float peak = 0.0f;

    for (size_t i = from; i < v.size(); ++i)
        peak = std::max (peak, std::abs (v[i]));

    return peak;
}

inline bool allZero (const std::vector<float>& v, size_t from = 0)
{
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return false;

    return true;
}

} // namespace taviro::test
