#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "THE BRIDGE": four inputs with level and pan, the master and the two
    output meters. */
class BridgePanel : public ModulePanel
{
public:
    BridgePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BridgePanel)
};

} // namespace taviro
