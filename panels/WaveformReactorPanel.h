#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "WAVEFORM REACTOR": the folding oscillator with its modulator. */
class WaveformReactorPanel : public ModulePanel
{
public:
    WaveformReactorPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                          const juce::String& key, const juce::String& unit);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformReactorPanel)
};

} // namespace taviro
