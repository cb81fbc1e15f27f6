#pragma once

#include "engine/Module.h"

#include <vector>

namespace taviro::test
{

/** A module with chosen ports. Each output carries the sum of all inputs
    plus a constant, so cable routing and block delays can be read off the
    outputs. Every call of process is recorded. */
class TestModule : public Module
{
public:
    TestModule (const juce::String& moduleName,
                std::vector<Port::Kind> inputKinds,
                std::vector<Port::Kind> outputKinds,
                float constant = 0.0f,
                std::vector<juce::String>* processLog = nullptr)
        : Module (moduleName), offset (constant), log (processLog)
    {
        for (size_t i = 0; i < inputKinds.size(); ++i)
            addInput ("in" + juce::String ((int) i), inputKinds[i]);

        for (size_t i = 0; i < outputKinds.size(); ++i)
            addOutput ("out" + juce::String ((int) i), outputKinds[i]);
    }

    void process (int numSamples) override
    {
        ++calls;
        lastNumSamples = numSamples;

        if (log != nullptr)
            log->push_back (name);

        for (auto& out : outputs)
        {
            for (int s = 0; s < numSamples && s < (int) out.buffer.size(); ++s)
            {
                float sum = offset;

                for (auto& in : inputs)
                    if (s < (int) in.buffer.size())
                        sum += in.buffer[(size_t) s];

                out.buffer[(size_t) s] = sum;
            }
        }
    }

    float offset;
    std::vector<juce::String>* log;
    int calls = 0;
    int lastNumSamples = -1;
};

} // namespace taviro::test
