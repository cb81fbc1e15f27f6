/*
 * A module panel that only lays out its controls in its constructor; it adds no members and cannot
 * be copied.
 */
#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "PRISM": three morphing filters. */
class PrismPanel : public ModulePanel
{
public:
    PrismPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrismPanel)
};

} // namespace taviro
