/*
 * Drives one sequencer channel with twelve stage knobs from a clock input, writing a CV and a
 * pulse output. After each block it copies the channel's current stage into an atomic for other
 * readers. The parameter rows and port layout are built by static functions, so the parameter
 * layout and each instance use the same order.
 */
#include "modules/Orbit.h"

namespace taviro
{

void Orbit::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Orbit " + letter + " ");
    FlightPath::addChannelHeadRows (rows, 12, 8);

    for (int j = 1; j <= 12; ++j)
        rows.continuous (".s" + juce::String (j), "Stage " + juce::String (j), ranges::panelScale(), 0.0f);
}

PortLayout Orbit::portLayout()
{
    return PortLayout()
        .input ("clk", Port::pulse)
        .output ("cv", Port::control)
        .output ("pulse", Port::pulse);
}

Orbit::Orbit (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    channel.bind (parameters, key, 12);
}

void Orbit::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    channel.reset();
    publishedStage.store (0);
    // Five milliseconds in samples, for example 240 at 48 kHz; jmax keeps it at 0 if the rate is
    // zero or negative.
    pulseLength = juce::jmax (0, (int) (0.005 * sampleRate));
}

void Orbit::process (int numSamples)
{
    // Bounding by the shortest buffer means the channel never reads or writes past an undersized
    // port.
    const auto n = juce::jmax (0, juce::jmin (numSamples, (int) outputs[cv].buffer.size(),
                                              (int) outputs[pulse].buffer.size(), (int) inputs[clk].buffer.size()));

    channel.process (inputs[clk].buffer.data(), outputs[cv].buffer.data(), outputs[pulse].buffer.data(),
                     n, sampleRate, pulseLength);

    publishedStage.store (channel.stage, std::memory_order_relaxed);
}

} // namespace taviro
