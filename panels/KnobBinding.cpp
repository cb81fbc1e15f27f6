// The parameter side of a panel knob.

#include "panels/KnobBinding.h"

#include "engine/StateSettings.h"
#include "generation/KnobOptOut.h"
#include "panels/TaviroLookAndFeel.h"

namespace taviro
{

namespace
{
// Property names read and written on the root of the parameter state tree.
const juce::Identifier kAnimOn ("animOn"), kKnobHeld ("knobHeld"), kAnimKnobMode ("animKnobMode");
const juce::Colour kRingColour (0xffb43a32);
} // namespace

KnobBinding::KnobBinding (juce::AudioProcessorValueTreeState& s, const juce::String& id,
                          RClickSlider& slider, int capRole, std::function<void()> onHoldToggled)
    : state (s), parameterId (id), parameter (s.getParameter (id))
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setShowsValuePopup (true);
    // The cap role is stored as a component property on the slider, where drawing code can read it
    // without access to this binding.
    slider.getProperties().set (kCapRoleProperty, capRole);
    slider.setParameter (parameter);

    // Without a parameter no attachment is made, so the slider stays unbound.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (s, id, slider);

    // The lambda captures this, so the slider's callback is valid only while this binding lives.
    slider.onRightClick = [this, onHoldToggled]
    {
        toggleHold();

        if (onHoldToggled)
            onHoldToggled();
    };
}

void KnobBinding::toggleHold()
{
    // A missing parameter never enters the held set.
    if (parameter == nullptr)
        return;

    // Flips the knob's membership in the held set, then writes the whole set back to the patch.
    knobOptOut::set (parameterId, ! knobOptOut::isOn (parameterId));
    state.state.setProperty (kKnobHeld, knobOptOut::toStorage(), nullptr);
    state.state.setProperty (kAnimKnobMode, "custom", nullptr);
}

bool KnobBinding::showsAnimationRing() const
{
    // All three must hold; a patch without "animOn" counts as not animating.
    return parameter != nullptr
        && readFlagSetting (state.state, kAnimOn, false)
        && knobOptOut::isOn (parameterId);
}

void KnobBinding::drawAnimationRing (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (kRingColour.withAlpha (0.85f));
    g.drawEllipse (bounds, 1.6f);
}

} // namespace taviro
