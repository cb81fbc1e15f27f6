#pragma once

#include "panels/PanelBase.h"

namespace taviro
{

/** The panel of an empty case space, and of any key whose type is not
    known: a plate without header, controls or jacks, marked with two
    hexagon outlines. */
class BlankPanel : public PanelBase
{
public:
    BlankPanel();

    void paintPanel (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlankPanel)
};

} // namespace taviro
