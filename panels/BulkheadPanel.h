#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "UTILITY BAY": four bays whose type is chosen per bay; bays 1 and 2 carry control signals, bays 3 and 4 audio. */
class BulkheadPanel : public ModulePanel
{
public:
    BulkheadPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                   const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BulkheadPanel)
};

} // namespace taviro
