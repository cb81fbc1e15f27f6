#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace taviro
{

/** A transpose control: "-" and "+" step the parameter by one semitone
    within its range, one complete gesture per press; between them the
    value reads "+3 ST", "0 ST", "-2 ST". */
class SemitoneStepper : public juce::Component
{
public:
    SemitoneStepper (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);
    ~SemitoneStepper() override;

    /** Follows the parameter: current = v truncated, and the label text. */
    void updateLabel (float value);

    const juce::String& getLabelText() const noexcept { return labelText; }
    int getCurrent() const noexcept { return current; }

    juce::TextButton& getDownButton() noexcept { return down; }
    juce::TextButton& getUpButton() noexcept { return up; }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    juce::RangedAudioParameter* const parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int current = 0;
    juce::TextButton down { "-" }, up { "+" };
    juce::String labelText { "0 ST" };
    juce::Rectangle<int> labelArea;

    void step (int delta);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SemitoneStepper)
};

} // namespace taviro
