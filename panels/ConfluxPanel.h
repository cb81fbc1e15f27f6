#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "CONFLUX": six input channels with level and pan, the preamp on channel 1 and the main output. */
class ConfluxPanel : public ModulePanel
{
public:
    ConfluxPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                  const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfluxPanel)
};

} // namespace taviro
