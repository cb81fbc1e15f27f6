#pragma once

// Checks of where a module type stands: the ports its panel shows, and the
// run of instances it has in the processor's pool.

#include "engine/Module.h"
#include "engine/TaviroProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace taviro::test
{

/** A port as a module should declare it. */
struct PortSpec
{
    const char* name;
    Port::Kind kind;
};

/** Expects the module's inputs and outputs to be exactly these, in this order. */
inline void expectPorts (const Module& module, std::initializer_list<PortSpec> inputs, std::initializer_list<PortSpec> outputs)
{
    ASSERT_EQ (module.inputs.size(), inputs.size());
    ASSERT_EQ (module.outputs.size(), outputs.size());

    const auto expectList = [] (const std::vector<Port>& ports, std::initializer_list<PortSpec> expected)
    {
        auto port = ports.begin();

        for (const auto& e : expected)
        {
            EXPECT_EQ (port->name, juce::String (e.name));
            EXPECT_EQ (port->kind, e.kind) << e.name;
            ++port;
        }
    };

    expectList (module.inputs, inputs);
    expectList (module.outputs, outputs);
}

/** Keys of a lettered family: stem + "A", stem + "B", … */
inline juce::StringArray letteredKeys (const juce::String& stem, int count)
{
    juce::StringArray keys;

    for (int i = 0; i < count; ++i)
        keys.add (stem + juce::String::charToString ((juce::juce_wchar) ('A' + i)));

    return keys;
}

/** Keys of a numbered family that starts with the bare stem: stem, stem + "2", … */
inline juce::StringArray numberedKeys (const juce::String& stem, int count)
{
    juce::StringArray keys;

    for (int i = 0; i < count; ++i)
        keys.add (i == 0 ? stem : stem + juce::String (i + 1));

    return keys;
}

/** Expects `keys` at consecutive pool indices from the first one's, each
    holding a module of type M, and sets `first` to that first index. With
    `named`, each module must also carry its key as its name. */
template <typename M>
void expectPoolRun (TaviroProcessor& processor, const juce::StringArray& keys, int& first, bool named = false)
{
    first = processor.indexForKey (keys[0]);
    ASSERT_GE (first, 0);

    for (int i = 0; i < keys.size(); ++i)
    {
        const auto index = processor.indexForKey (keys[i]);
        ASSERT_EQ (index, first + i) << keys[i];
        auto* module = processor.getGraph().getModule (index);

        if (named)
        {
            ASSERT_NE (dynamic_cast<M*> (module), nullptr) << keys[i];
            EXPECT_EQ (module->name, keys[i]);
        }
        else
        {
            EXPECT_NE (dynamic_cast<M*> (module), nullptr) << keys[i];
        }
    }
}

/** Expects each of these keys that the pool holds at all to stand before `index`. */
inline void expectPooledBefore (const TaviroProcessor& processor, std::initializer_list<const char*> keys, int index)
{
    for (const auto* key : keys)
    {
        if (const auto other = processor.indexForKey (key); other >= 0)
        {
            EXPECT_LT (other, index) << key;
        }
    }
}

/** Expects each of these keys that the pool holds at all to stand after `index`. */
inline void expectPooledAfter (const TaviroProcessor& processor, std::initializer_list<const char*> keys, int index)
{
    for (const auto* key : keys)
    {
        if (const auto other = processor.indexForKey (key); other >= 0)
        {
            EXPECT_GT (other, index) << key;
        }
    }
}

} // namespace taviro::test
