#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace taviro
{

/** A panel knob's slider. A press with the pop-up trigger calls the
    right-click callback instead of turning the knob; an ordinary press
    holds the parameter in knobTouch::active until release, so the knob
    animation leaves it alone; a double click (or an Alt-click) returns it
    to the parameter's default. */
class RClickSlider : public juce::Slider
{
public:
    RClickSlider();
    ~RClickSlider() override;

    /** Called on a press with the pop-up trigger. */
    std::function<void()> onRightClick;

    /** The parameter this slider edits (may be null): held while pressed,
        and its default is the double-click value. */
    void setParameter (juce::RangedAudioParameter* parameter);
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    /** Shows JUCE's value pop-up while dragging (only when on screen: a
        slider that is not has nowhere to show it). */
    void setShowsValuePopup (bool shouldShow) noexcept { wantsValuePopup = shouldShow; }

    bool isRightClickInProgress() const noexcept { return rightClick; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    juce::RangedAudioParameter* parameter = nullptr;
    bool rightClick = false;
    bool wantsValuePopup = false;

    void releaseTouch();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RClickSlider)
};

} // namespace taviro
