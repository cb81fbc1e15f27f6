#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace taviro
{

/** Opens the default output device (0 inputs, 2 outputs, 256-sample blocks)
    and enables every MIDI input, registering `callback` and `midiCallback`.
    Returns the status line to show: empty when all went well, else
    "Audio unavailable: …" (no device; the audio callback is not registered)
    or "Audio setup: …" (the block size was refused; audio runs anyway). */
juce::String openAudioDevices (juce::AudioDeviceManager& deviceManager,
                               juce::AudioIODeviceCallback& callback,
                               juce::MidiInputCallback& midiCallback);

/** Undoes openAudioDevices. */
void closeAudioDevices (juce::AudioDeviceManager& deviceManager,
                        juce::AudioIODeviceCallback& callback,
                        juce::MidiInputCallback& midiCallback);

} // namespace taviro
