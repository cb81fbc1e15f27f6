// The transpose stepper.

#include "panels/SemitoneStepper.h"

#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

namespace
{
// This is the width of each of the "-" and "+" buttons; the label gets whatever width is left.
constexpr int kButtonWidth = 22;
}

SemitoneStepper::SemitoneStepper (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
    : parameter (state.getParameter (parameterId))
{
    addAndMakeVisible (down);
    addAndMakeVisible (up);
    down.onClick = [this] { step (-1); };
    up.onClick = [this] { step (1); };

    // Without a matching parameter there is no attachment, so presses do nothing and the label
    // stays "0 ST".
    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float v) { updateLabel (v); });
        // This pushes the current value through updateLabel at once, so the label is right before
        // any change arrives.
        attachment->sendInitialUpdate();
    }
}

SemitoneStepper::~SemitoneStepper() = default;

void SemitoneStepper::step (int delta)
{
    if (attachment == nullptr)
        return;

    // One complete gesture; JUCE skips it when the value would not change
    // (a press at an end of the range).
    const auto& range = parameter->getNormalisableRange();
    // The step counts from the last shown value: at 3, "+" asks for 4, while at the top of the
    // range the value stays put.
    attachment->setValueAsCompleteGesture (juce::jlimit (range.start, range.end, (float) (current + delta)));
}

void SemitoneStepper::updateLabel (float value)
{
    // The cast truncates toward zero, so 2.7 shows 2 and -2.7 shows -2; NaN or infinity shows 0.
    current = std::isfinite (value) ? (int) value : 0;
    labelText = (current >= 1 ? "+" : "") + juce::String (current) + " ST";
    repaint();
}

void SemitoneStepper::resized()
{
    auto area = getLocalBounds();
    // In a box narrower than 22 px, the down button takes all of it and the up button gets zero
    // width.
    down.setBounds (area.removeFromLeft (juce::jmin (area.getWidth(), kButtonWidth)));
    up.setBounds (area.removeFromRight (juce::jmin (area.getWidth(), kButtonWidth)));
    labelArea = area;
}

void SemitoneStepper::paint (juce::Graphics& g)
{
    g.setColour (colours::text);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (labelText, labelArea, juce::Justification::centred, false);
}

} // namespace taviro
