// The blank panel.

#include "panels/BlankPanel.h"

#include "panels/Colours.h"

namespace taviro
{

BlankPanel::BlankPanel() : PanelBase ({}, {}, {})
{
    setSize (300, 432);
}

void BlankPanel::paintPanel (juce::Graphics& g)
{
    g.setColour (colours::accent.withAlpha (0.85f));

    // Two hexagons of radius 44 are centred horizontally at 30% and 62% of the height, about y 130
    // and 268 at 432 pixels.
    for (float height : { 0.3f, 0.62f })
    {
        juce::Path hexagon;
        hexagon.addPolygon ({ (float) getWidth() * 0.5f, (float) getHeight() * height }, 6, 44.0f, 0.0f);
        g.strokePath (hexagon, juce::PathStrokeType (2.2f));
    }
}

} // namespace taviro
