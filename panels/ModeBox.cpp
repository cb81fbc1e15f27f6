// A choice selector.

#include "panels/ModeBox.h"

namespace taviro
{

ModeBox::ModeBox (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                  const juce::StringArray& choices)
{
    // Item IDs start at 1, since the combo box attachment maps choice index i to item ID i + 1.
    box.addItemList (choices, 1);
    addAndMakeVisible (box);

    // Without a parameter the box shows the choices but is not attached.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, parameterId, box);
}

ModeBox::~ModeBox() = default;

void ModeBox::resized()
{
    box.setBounds (getLocalBounds());
}

} // namespace taviro
