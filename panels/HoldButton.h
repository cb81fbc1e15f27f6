#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace taviro
{

/** A button that reports being held down and let go (a manual gate).

    Only a press counts: the short flash JUCE shows after a click too quick
    to have been painted down is not a second gate. */
class HoldButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~HoldButton() override;

    /** Called with true when the button goes down and false when it comes up. */
    std::function<void (bool)> onHoldChanged;

    void buttonStateChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool pressed = false, reportedDown = false;
};

} // namespace taviro
