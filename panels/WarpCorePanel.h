#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "WARP CORE": the phase-distortion oscillator with crush and its modulator. */
class WarpCorePanel : public ModulePanel
{
public:
    WarpCorePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                   const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarpCorePanel)
};

} // namespace taviro
