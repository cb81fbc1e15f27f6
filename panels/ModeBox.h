#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace taviro
{

/** A selector for a choice parameter: the choice texts with item IDs 1, 2,
    3 … in order, attached to the parameter when it exists. */
class ModeBox : public juce::Component
{
public:
    ModeBox (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
             const juce::StringArray& choices);
    ~ModeBox() override;

    juce::ComboBox& getComboBox() noexcept { return box; }

    void resized() override;

private:
    juce::ComboBox box;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeBox)
};

} // namespace taviro
