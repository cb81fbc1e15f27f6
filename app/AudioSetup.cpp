/*
 * Opens audio and MIDI on a shared juce::AudioDeviceManager and builds one status line from any
 * errors. closeAudioDevices detaches the same two callbacks, so both functions must be given the
 * same manager and callback objects.
 */
#include "app/AudioSetup.h"

namespace taviro
{

juce::String openAudioDevices (juce::AudioDeviceManager& deviceManager,
                               juce::AudioIODeviceCallback& callback,
                               juce::MidiInputCallback& midiCallback)
{
    juce::String status;
    // No saved state and the default device, with zero inputs and two outputs.
    const auto error = deviceManager.initialise (0, 2, nullptr, true, {}, nullptr);

    if (error.isNotEmpty() || deviceManager.getCurrentAudioDevice() == nullptr)
    {
        // Without a device the manager may still report success; say so
        // rather than showing a clean status for a silent instrument.
        status = "Audio unavailable: " + (error.isNotEmpty() ? error : juce::String ("no audio output device found"));
    }
    else
    {
        // Only the buffer size is changed, so the device and sample rate that were just picked
        // stay as they are.
        auto setup = deviceManager.getAudioDeviceSetup();
        setup.bufferSize = 256;
        const auto setupError = deviceManager.setAudioDeviceSetup (setup, true);

        if (setupError.isNotEmpty())
            status = "Audio setup: " + setupError;

        // Reached only when a device is open, even if the block size was refused.
        deviceManager.addAudioCallback (&callback);
    }

    // MIDI is set up whatever happened to audio.
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

    // An empty identifier attaches the callback to every enabled input.
    deviceManager.addMidiInputDeviceCallback ({}, &midiCallback);
    return status;
}

void closeAudioDevices (juce::AudioDeviceManager& deviceManager,
                        juce::AudioIODeviceCallback& callback,
                        juce::MidiInputCallback& midiCallback)
{
    deviceManager.removeMidiInputDeviceCallback ({}, &midiCallback);
    deviceManager.removeAudioCallback (&callback);
}

} // namespace taviro
