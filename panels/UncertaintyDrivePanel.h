#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "UNCERTAINTY DRIVE": noise and three kinds of random voltage. */
class UncertaintyDrivePanel : public ModulePanel
{
public:
    UncertaintyDrivePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                           const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UncertaintyDrivePanel)
};

} // namespace taviro
