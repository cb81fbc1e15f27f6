#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace taviro
{

/** One socket of a module: a name, a signal kind and one block of signal. */
struct Port
{
    /** Audio connects only to audio; control and pulse connect freely. */
    enum Kind : std::int32_t
    {
        control = 0,
        audio = 1,
        pulse = 2
    };

    juce::String name;
    Kind kind = control;
    std::vector<float> buffer;

    /** True when a cable may join a port of kind a to a port of kind b. */
    static bool compatible (Kind a, Kind b) noexcept { return (a == audio) == (b == audio); }
};

/** A port as its module type declares it: its name, its kind and its index
    among the type's inputs or among its outputs. */
struct PortSpec
{
    juce::String name;
    Port::Kind kind = Port::control;
    int index = 0;
};

/** The ports of a module type, inputs and outputs each in index order. Each
    module type declares its own once; its instances are built from it and the
    module type table reads it. */
struct PortLayout
{
    std::vector<PortSpec> inputs, outputs;

    /** Appends an input (or an output) whose index is the next free one. */
    PortLayout& input (const juce::String& portName, Port::Kind kind);
    PortLayout& output (const juce::String& portName, Port::Kind kind);
};

/** True when none of the first `n` samples is non-zero; lets a module skip
    work for a silent input. */
inline bool allZero (const float* samples, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (samples[i] != 0.0f)
            return false;

    return true;
}

/** Base of every module type. Ports are created by the constructor and never
    change afterwards, so their indices are stable for stored cables. */
class Module
{
public:
    explicit Module (juce::String moduleName);
    virtual ~Module();

    /** Stores the sample rate and sizes every port buffer to blockSize zeros.
        Types with more state override this and call the base first. */
    virtual void prepare (double newSampleRate, int blockSize);

    /** Reads numSamples of each input buffer and writes numSamples of each output. */
    virtual void process (int numSamples) = 0;

    juce::String name;
    std::vector<Port> inputs;
    std::vector<Port> outputs;
    double sampleRate = 44100.0;

protected:
    /** numSamples limited to the shortest port buffer (never below 0), so a
        block larger than the prepared size touches nothing out of range. */
    int samplesAvailable (int numSamples) const noexcept;

    /** Creates every input and output a layout declares, in its order. */
    void addPorts (const PortLayout& layout);

    void addInput (const juce::String& portName, Port::Kind kind);
    void addOutput (const juce::String& portName, Port::Kind kind);

private:
    JUCE_DECLARE_NON_COPYABLE (Module)
};

} // namespace taviro
