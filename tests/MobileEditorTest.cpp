#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"

#include <gtest/gtest.h>

TEST (MobileEditor, ShowsTheStatusLineAndReportsTheSoundSwitch)
{
    TaviroProcessor processor;
    taviro::mobile::MobileEditor editor (processor, juce::File());

    EXPECT_EQ (editor.getWidth(), 420);
    EXPECT_EQ (editor.getHeight(), 880);

    editor.setAudioStatus ("Audio unavailable: no device");
    EXPECT_EQ (editor.getAudioStatus(), "Audio unavailable: no device");

    std::vector<bool> reports;
    editor.onMuteChanged = [&] (bool muted) { reports.push_back (muted); };
    editor.getSoundSwitch().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    editor.getSoundSwitch().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    // It paints without a display.
    juce::Image image (juce::Image::ARGB, 420, 880, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff10191eu);
}

TEST (MobileEditor, ProcessorCreatesIt)
{
    TaviroProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_NE (dynamic_cast<taviro::mobile::MobileEditor*> (editor.get()), nullptr);
}
