#include "mobile/MobileEditor.h"

#include "engine/TaviroProcessor.h"

namespace taviro::mobile
{

namespace
{
const juce::Colour kBackground (0xff10191e);
const juce::Colour kText (0xffe6eef2);
const juce::Colour kDim (0xff8fa3ad);
}

MobileEditor::MobileEditor (TaviroProcessor& p, const juce::File& folder)
    : juce::AudioProcessorEditor (p), processor (p), patchFolder (folder)
{
    title.setText ("TAVIRO Vuvur", juce::dontSendNotification);
    title.setFont (juce::Font (22.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, kText);
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);

    status.setFont (juce::Font (15.0f));
    status.setColour (juce::Label::textColourId, kDim);
    status.setJustificationType (juce::Justification::centred);
    status.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (status);

    soundSwitch.setToggleState (true, juce::dontSendNotification);
    soundSwitch.setColour (juce::ToggleButton::textColourId, kText);
    soundSwitch.onClick = [this]
    {
        if (onMuteChanged)
            onMuteChanged (! soundSwitch.getToggleState());
    };
    addAndMakeVisible (soundSwitch);

    setSize (420, 880);
}

MobileEditor::~MobileEditor() = default;

void MobileEditor::setAudioStatus (const juce::String& text)
{
    status.setText (text, juce::dontSendNotification);
}

juce::String MobileEditor::getAudioStatus() const
{
    return status.getText();
}

void MobileEditor::releaseTouches()
{
    // No touch surfaces on the status screen yet: nothing can be held.
}

void MobileEditor::refresh()
{
    repaint();
}

void MobileEditor::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);
}

void MobileEditor::resized()
{
    auto area = getLocalBounds().reduced (16);
    title.setBounds (area.removeFromTop (56));
    soundSwitch.setBounds (area.removeFromTop (44).withSizeKeepingCentre (120, 44));
    status.setBounds (area.removeFromBottom (44));
}

} // namespace taviro::mobile
