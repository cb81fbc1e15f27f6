/*
 * Declares the panel for the Doppler frequency shifter, whose knobs, jacks and boxes are all laid
 * out by its constructor.
 */
#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "DOPPLER": the frequency shifter. */
class DopplerPanel : public ModulePanel
{
public:
    DopplerPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                  const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DopplerPanel)
};

} // namespace taviro
