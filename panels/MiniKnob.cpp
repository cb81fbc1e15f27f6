// A small panel knob.

#include "panels/MiniKnob.h"

namespace taviro
{

// The binding is declared after the slider, so the slider exists when the binding sets it up. A
// hold toggle repaints to show or hide the ring.
MiniKnob::MiniKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int role)
    : binding (state, parameterId, slider, role, [this] { repaint(); })
{
    addAndMakeVisible (slider);
}

void MiniKnob::resized()
{
    slider.setBounds (getLocalBounds());
}

void MiniKnob::paintOverChildren (juce::Graphics& g)
{
    // The ring is drawn over the slider, 1.5 pixels inside the edge.
    if (binding.showsAnimationRing())
        KnobBinding::drawAnimationRing (g, getLocalBounds().toFloat().reduced (1.5f));
}

} // namespace taviro
