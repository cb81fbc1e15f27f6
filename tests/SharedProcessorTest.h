#pragma once

#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace taviro::test
{

/** A fixture whose suite shares one processor, and so one set of all
    parameters, for module instances built on it. Every parameter a test
    sets goes back to its default when the test ends. */
class SharedProcessorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = new TaviroProcessor(); }

    static void TearDownTestSuite()
    {
        delete processor;
        processor = nullptr;
    }

    void TearDown() override
    {
        for (const auto& id : touched)
            if (auto* p = processor->parameters.getParameter (id))
                p->setValueNotifyingHost (p->getDefaultValue());

        touched.clear();
    }

    /** Sets a parameter to a value in its own units and returns the value a
        module reads back (the range's normalisation may round it). */
    float set (const juce::String& id, float value)
    {
        auto* p = parameter (id);

        if (p == nullptr)
            return 0.0f;

        p->setValueNotifyingHost (p->convertTo0to1 (value));
        touched.push_back (id);
        return raw (id);
    }

    /** Sets a parameter to a normalised position, 0 … 1 over its range. */
    void setNormalised (const juce::String& id, float normalised)
    {
        auto* p = parameter (id);

        if (p == nullptr)
            return;

        p->setValueNotifyingHost (normalised);
        touched.push_back (id);
    }

    /** Puts each parameter `key + suffix` at an end of its range: every one
        at the lowest in setting 0 and at the highest in setting 1; in any
        other setting each end is a coin toss drawn from `rng`, in order. */
    void setRangeEnds (const juce::String& key, const juce::StringArray& suffixes, int setting, std::mt19937& rng)
    {
        std::uniform_int_distribution<int> coin (0, 1);

        for (const auto& suffix : suffixes)
            setNormalised (key + suffix, (setting < 2 ? setting == 1 : coin (rng) == 1) ? 1.0f : 0.0f);
    }

    /** Puts each parameter `key + suffix` at an end of its range: every one
        at the lowest in setting 0 and at the highest in setting 1; in any
        other setting they alternate, the k-th at the highest when
        k + setting is odd. */
    void setAlternatingEnds (const juce::String& key, const juce::StringArray& suffixes, int setting)
    {
        for (int k = 0; k < suffixes.size(); ++k)
            setNormalised (key + suffixes[k], setting < 2 ? (float) setting : ((k + setting) % 2 == 0 ? 0.0f : 1.0f));
    }

    /** Writes a raw value past the parameter's own range, as a damaged patch could. */
    void storeRaw (const juce::String& id, float value)
    {
        processor->parameters.getRawParameterValue (id)->store (value);
        touched.push_back (id);
    }

    /** The value a module reads for a parameter. */
    static float raw (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    static juce::AudioProcessorValueTreeState& params() { return processor->parameters; }

    /** A module of type M on instance `key`, prepared for `rate` and `block`. */
    template <typename M>
    static std::unique_ptr<M> makeModule (const juce::String& key, double rate, int block)
    {
        auto module = std::make_unique<M> (processor->parameters, key);
        module->prepare (rate, block);
        return module;
    }

    static inline TaviroProcessor* processor = nullptr;
    std::vector<juce::String> touched;

private:
    /** A parameter by ID; the test fails when there is none. */
    static juce::RangedAudioParameter* parameter (const juce::String& id)
    {
        auto* p = processor->parameters.getParameter (id);
        [&] { ASSERT_NE (p, nullptr) << id; }();
        return p;
    }
};

/** A SharedProcessorTest on one instance of module type M: `set` takes a
    parameter suffix of the instance, and `make` builds the instance,
    prepared, with the parameters as they are now. */
template <typename M>
class InstanceTest : public SharedProcessorTest
{
protected:
    explicit InstanceTest (const char* instanceKey) : key (instanceKey) {}

    float set (const char* suffix, float value) { return SharedProcessorTest::set (key + suffix, value); }

    std::unique_ptr<M> make (double rate = 48000.0, int block = 256) { return makeModule<M> (key, rate, block); }

    const juce::String key;
};

} // namespace taviro::test
