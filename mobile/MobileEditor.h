#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TaviroProcessor;

namespace taviro::mobile
{

/** The window's content: for now a status screen with the audio status line
    and the sound switch. It offers the members the application relies on,
    so the touch editor can take its place without touching the shell. */
class MobileEditor : public juce::AudioProcessorEditor
{
public:
    MobileEditor (TaviroProcessor& processor, const juce::File& patchFolder);
    ~MobileEditor() override;

    /** Shows a one-line status message. */
    void setAudioStatus (const juce::String& text);
    juce::String getAudioStatus() const;

    /** Lets go of every held touch (the application is being suspended). */
    void releaseTouches();

    /** Rebuilds the visible page. */
    void refresh();

    /** The sound switch changed: true = muted. */
    std::function<void (bool)> onMuteChanged;

    /** An editor action changed the patch. */
    std::function<void()> onSessionChanged;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ToggleButton& getSoundSwitch() noexcept { return soundSwitch; }

private:
    TaviroProcessor& processor;
    juce::File patchFolder;
    juce::Label title, status;
    juce::ToggleButton soundSwitch { "SOUND" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileEditor)
};

} // namespace taviro::mobile
