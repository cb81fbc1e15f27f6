#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "PULSAR": the clock, its two dividers and the ratchet. */
class PulsarPanel : public ModulePanel
{
public:
    PulsarPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                 const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PulsarPanel)
};

} // namespace taviro
