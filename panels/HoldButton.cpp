// The hold-to-gate button.

#include "panels/HoldButton.h"

namespace taviro
{

HoldButton::~HoldButton()
{
    // A button destroyed under the finger lets its gate go.
    if (reportedDown && onHoldChanged)
        onHoldChanged (false);
}

void HoldButton::mouseDown (const juce::MouseEvent& e)
{
    pressed = true;
    juce::TextButton::mouseDown (e);
}

void HoldButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    juce::TextButton::mouseUp (e);
}

void HoldButton::buttonStateChanged()
{
    juce::TextButton::buttonStateChanged();
    const bool down = pressed && isDown();

    if (onHoldChanged && down != reportedDown)
    {
        reportedDown = down;
        onHoldChanged (down);
    }
}

} // namespace taviro
