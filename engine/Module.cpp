/*
 * Builds a module's ports from a declared layout and sizes their buffers. A PortLayout numbers
 * ports as they are appended, and addPorts turns it into Port objects in the same order. prepare
 * then fills every buffer with blockSize zeros, and samplesAvailable clamps a block to the
 * shortest buffer.
 */
#include "engine/Module.h"

namespace taviro
{

PortLayout& PortLayout::input (const juce::String& portName, Port::Kind kind)
{
    // The index is the count before the push, so the first input gets 0 and the third gets 2.
    inputs.push_back ({ portName, kind, (int) inputs.size() });
    return *this;
}

PortLayout& PortLayout::output (const juce::String& portName, Port::Kind kind)
{
    outputs.push_back ({ portName, kind, (int) outputs.size() });
    return *this;
}

//==============================================================================
Module::Module (juce::String moduleName) : name (std::move (moduleName)) {}

Module::~Module() = default;

void Module::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    // A negative block size becomes 0, which leaves every buffer empty and makes samplesAvailable
    // return 0.
    const auto size = (size_t) juce::jmax (0, blockSize);

    for (auto* ports : { &inputs, &outputs })
        for (auto& port : *ports)
            port.buffer.assign (size, 0.0f);
}

int Module::samplesAvailable (int numSamples) const noexcept
{
    auto n = numSamples;

    for (auto* ports : { &inputs, &outputs })
        for (const auto& port : *ports)
            n = juce::jmin (n, (int) port.buffer.size());

    return juce::jmax (0, n);
}

void Module::addPorts (const PortLayout& layout)
{
    for (const auto& port : layout.inputs)
        addInput (port.name, port.kind);

    for (const auto& port : layout.outputs)
        addOutput (port.name, port.kind);
}

void Module::addInput (const juce::String& portName, Port::Kind kind)
{
    inputs.push_back ({ portName, kind, {} });
}

void Module::addOutput (const juce::String& portName, Port::Kind kind)
{
    outputs.push_back ({ portName, kind, {} });
}

} // namespace taviro
