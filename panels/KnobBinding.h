#pragma once

#include "panels/RClickSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace taviro
{

/** What a panel knob (labelled or mini) shares: its parameter, the slider
    attachment, the hold toggle on right-click and the animation ring.

    A parameter identifier without a parameter leaves the knob inert: no
    attachment, no default value, no ring, no scale values. */
class KnobBinding
{
public:
    /** Sets the slider up as a panel knob (rotary, no text box, cap role)
        and attaches it to `parameterId` when that parameter exists. The
        right-click callback toggles the knob's hold and calls `onHoldToggled`. */
    KnobBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 RClickSlider& slider, int capRole, std::function<void()> onHoldToggled);

    juce::AudioProcessorValueTreeState& state;
    const juce::String parameterId;
    juce::RangedAudioParameter* const parameter;

    /** Flips the knob between animating and held (knobOptOut) and records the
        held set in the patch ("knobHeld", "animKnobMode" = "custom"), so the
        next rebuild of the editor keeps it. */
    void toggleHold();

    /** True when the patch animates ("animOn") and this knob is not held. */
    bool showsAnimationRing() const;

    /** The ring marking a knob the animation moves. */
    static void drawAnimationRing (juce::Graphics&, juce::Rectangle<float> bounds);

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (KnobBinding)
};

} // namespace taviro
