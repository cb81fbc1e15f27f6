// A panel knob's slider with hold-by-right-click and reset-by-double-click.

#include "panels/RClickSlider.h"

#include "panels/KnobTouch.h"

namespace taviro
{

namespace
{
// This is passed as the value pop-up's hover timeout, in milliseconds.
constexpr int kPopupHoverTimeoutMs = 2000;
}

RClickSlider::RClickSlider()
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
}

RClickSlider::~RClickSlider()
{
    // A knob destroyed under the finger lets go of its parameter.
    releaseTouch();
}

void RClickSlider::setParameter (juce::RangedAudioParameter* p)
{
    // The hold on the old parameter is dropped first, so switching parameters mid-press never
    // leaves the old one stuck in knobTouch::active.
    releaseTouch();
    parameter = p;

    // The default is normalised, so it is converted to the parameter's plain range; Alt-click also
    // returns the knob to it.
    if (p != nullptr)
        setDoubleClickReturnValue (true, p->convertFrom0to1 (p->getDefaultValue()), juce::ModifierKeys::altModifier);
    else
        setDoubleClickReturnValue (false, 0.0);
}

void RClickSlider::releaseTouch()
{
    if (parameter != nullptr)
        knobTouch::active.erase (parameter);
}

void RClickSlider::mouseDown (const juce::MouseEvent& e)
{
    // A press with the pop-up trigger never turns the knob.
    if (e.mods.isPopupMenu())
    {
        // The flag is remembered so that the drag and release of this same press are swallowed
        // too.
        rightClick = true;

        if (onRightClick)
            onRightClick();

        return;
    }

    rightClick = false;

    if (parameter != nullptr)
        knobTouch::active.insert (parameter);

    // This is decided on every press, since the slider may have been shown or hidden since the
    // previous one.
    setPopupDisplayEnabled (wantsValuePopup && isShowing(), false, nullptr, kPopupHoverTimeoutMs);
    juce::Slider::mouseDown (e);
}

void RClickSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightClick)
        juce::Slider::mouseDrag (e);
}

void RClickSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! rightClick)
        juce::Slider::mouseUp (e);

    // This runs after every press, pop-up presses included, so no parameter stays held.
    releaseTouch();
    rightClick = false;
}

void RClickSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // A double press with the pop-up trigger does not reset the value.
    if (! e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick (e);
}

} // namespace taviro
