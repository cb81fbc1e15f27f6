/*
 * Declares the IRIS GATE panel, a ModulePanel built from the parameter state, the cable host, a
 * module index, its key and unit; copying is disabled.
 */
#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "IRIS GATE": four low-pass gates. */
class IrisGatePanel : public ModulePanel
{
public:
    IrisGatePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                   const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IrisGatePanel)
};

} // namespace taviro
