#pragma once

#include "panels/KnobBinding.h"
#include "panels/RClickSlider.h"
#include "panels/TaviroLookAndFeel.h"

namespace taviro
{

/** A small panel knob without caption or scale: the slider fills it. Same
    double-click default, right-click hold and animation ring as LabeledKnob. */
class MiniKnob : public juce::Component
{
public:
    MiniKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, int capRole = capRole::blue);

    RClickSlider& getSlider() noexcept { return slider; }
    const KnobBinding& getBinding() const noexcept { return binding; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    RClickSlider slider;
    KnobBinding binding;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniKnob)
};

} // namespace taviro
