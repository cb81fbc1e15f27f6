/*
 * Declares the reverb's panel, a ModulePanel laid out wholly in its constructor, with no painting
 * or state of its own.
 */
#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "VOID CHAMBER": the reverb. */
class VoidChamberPanel : public ModulePanel
{
public:
    VoidChamberPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                      const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoidChamberPanel)
};

} // namespace taviro
