#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

/** "TRANSLATOR": the MIDI input's three outputs and its gate lamp. */
class TranslatorPanel : public ModulePanel
{
public:
    TranslatorPanel (CableHost& host, int moduleIndex);

    void paintPanel (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranslatorPanel)
};

} // namespace taviro
