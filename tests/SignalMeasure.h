#pragma once

#include "engine/Module.h"
#include "engine/TaviroProcessor.h"

#include <algorithm>
#include <cmath>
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

/** A signal of `length` zeros with `value` at each of `positions`. */
inline Signal impulses (int length, std::initializer_list<int> positions, float value = 1.0f)
{
    Signal s ((size_t) length, 0.0f);

    for (auto p : positions)
        s[(size_t) p] = value;

    return s;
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

inline bool allFinite (const Signal& y)
{
    return std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); });
}

/** One processor for a whole test suite (it creates every parameter), with
    parameter changes that are undone after each test. */
class SharedParameters
{
public:
    static void create() { processor() = std::make_unique<TaviroProcessor>(); }
    static void destroy() { processor().reset(); }

    static juce::AudioProcessorValueTreeState& tree() { return processor()->parameters; }

    /** Sets a parameter to `value` in its own units and returns the value a
        module reads back (the range's normalisation may round it). */
    float set (const juce::String& id, float value)
    {
        auto* p = tree().getParameter (id);
        jassert (p != nullptr);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
        touched.addIfNotAlreadyThere (id);
        return tree().getRawParameterValue (id)->load();
    }

    /** Every parameter touched since the last reset returns to its default. */
    void resetAll()
    {
        for (const auto& id : touched)
            if (auto* p = tree().getParameter (id))
                p->setValueNotifyingHost (p->getDefaultValue());

        touched.clear();
    }

    /** Sets each parameter of an instance to its lowest (false) or highest
        (true) value. */
    void setAllToEnd (const juce::String& key, const juce::StringArray& suffixes, bool highest)
    {
        for (const auto& suffix : suffixes)
        {
            auto* p = tree().getParameter (key + suffix);
            jassert (p != nullptr);
            p->setValueNotifyingHost (highest ? 1.0f : 0.0f);
            touched.addIfNotAlreadyThere (key + suffix);
        }
    }

private:
    static std::unique_ptr<TaviroProcessor>& processor()
    {
        static std::unique_ptr<TaviroProcessor> instance;
        return instance;
    }

    juce::StringArray touched;
};

} // namespace taviro::test
