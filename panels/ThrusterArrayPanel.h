#pragma once

#include "panels/ModulePanel.h"

#include <array>

namespace taviro
{

class ThrusterArray;

/** "THRUSTER ARRAY": four envelopes, each with a "PULSE" button that holds
    the channel's manual gate open while pressed. Without a module (a key
    outside the pool) the buttons do nothing. */
class ThrusterArrayPanel : public ModulePanel
{
public:
    ThrusterArrayPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                        const juce::String& key, ThrusterArray* module, const juce::String& unit);

    /** The "PULSE" button of channel `channel` (0 … 3). */
    HoldButton& getPulseButton (int channel) noexcept { return *pulses[(size_t) channel]; }

private:
    std::array<HoldButton*, 4> pulses {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThrusterArrayPanel)
};

} // namespace taviro
