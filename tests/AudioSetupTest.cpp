/*
 * Opens the machine's audio devices and checks that the returned status line matches the outcome:
 * with no device, "Audio unavailable: " followed by a reason; with one, an empty line or an "Audio
 * setup: " note, two active outputs, no active inputs and every available MIDI input enabled.
 */
#include "app/AudioSetup.h"
#include "app/OutputPlayer.h"

#include <gtest/gtest.h>

// Runs against whatever audio hardware the machine has (CI has none).
TEST (AudioSetup, StatusLineMatchesTheDeviceThatOpened)
{
    juce::AudioDeviceManager deviceManager;
    taviro::OutputPlayer player;

    const auto status = taviro::openAudioDevices (deviceManager, player, player);
    auto* device = deviceManager.getCurrentAudioDevice();

    if (device == nullptr)
    {
        EXPECT_TRUE (status.startsWith ("Audio unavailable: ")) << status;
        // The prefix alone is not enough; a reason must follow it.
        EXPECT_GT (status.length(), juce::String ("Audio unavailable: ").length());
    }
    else
    {
        EXPECT_TRUE (status.isEmpty() || status.startsWith ("Audio setup: ")) << status;
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
    }

    for (const auto& input : juce::MidiInput::getAvailableDevices())
        EXPECT_TRUE (deviceManager.isMidiInputDeviceEnabled (input.identifier)) << input.name;

    taviro::closeAudioDevices (deviceManager, player, player);
}
