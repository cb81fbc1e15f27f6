#pragma once

#include "panels/TaviroLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace taviro::mobile
{

/** A finger-sized knob of the knobs page for one continuous parameter: a
    drawn plate with the rotary, the parameter's name (without the module's
    own name in front) and its value.

    A vertical drag of 160 pixels sweeps the whole range; the drag is one
    change gesture of the parameter, and while a finger holds the knob the
    parameter is in knobTouch::active, so the knob animation leaves it
    alone. In choosing mode a tap does not move the knob but hands the tap
    to `onChooseTap`, and a badge tells whether the knob animates or is
    held. */
class Knob : public juce::Slider
{
public:
    Knob (juce::RangedAudioParameter& parameter, const juce::String& caption);
    ~Knob() override;

    juce::RangedAudioParameter& param;
    juce::String caption;
    TaviroLookAndFeel knobLook;

    /** True while the page is in choosing mode. */
    std::function<bool()> isChoosing;

    /** A tap in choosing mode: flips this knob's animation selection. */
    std::function<void()> onChooseTap;

    /** A change made by a finger or the wheel ended: the session should be saved. */
    std::function<void()> onChangeEnded;

    bool choosingAtPress = false;

    static constexpr float kStartAngle = 3.8615928f, kEndAngle = 8.703186f;
    static constexpr int kDragPixels = 160;

    //==========================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    void startedDragging() override;
    void valueChanged() override;
    void stoppedDragging() override;

private:
    bool gestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

/** A parameter's value text as a knob shows it: a plain number is given 1
    decimal from 100 up, 2 from 10 up, else 3, without trailing zeros and
    never as "-0" ("261.6299438" gives "261.6", "0.9999999" gives "1");
    any other text ("4 bars") is left as it is. */
juce::String tidyValueText (const juce::String& text);

/** A parameter name without the module name in front ("Waveform Reactor A
    Frequency" with the caption "Waveform Reactor" gives "A Frequency");
    other names are left whole. */
juce::String stripCaption (const juce::String& name, const juce::String& caption);

/** The next value of a stepped parameter (a choice, switch or whole
    number) on a tap: one step up, from the last back to the first. Fewer
    than 3 steps count as 2, more than 128 as 128. Values are normalised. */
float nextStepValue (float normalised, int numSteps);

} // namespace taviro::mobile
