#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

namespace taviro
{

/** Runs the processor from the audio device and fades the output: towards a
    steady gain of 0.7, or towards silence while the sound switch is off. The
    processor keeps running while muted. */
class OutputPlayer : public juce::AudioProcessorPlayer
{
public:
    static constexpr float kSteadyGain = 0.7f;
    static constexpr float kFadeCoefficient = 0.003f;

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                           float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

    /** Written by the message thread, read by the audio thread. */
    std::atomic<bool> muted { false };

    /** Current output gain; audio thread only. */
    float getGain() const noexcept { return gain; }

    /** Applies the fade to a block already rendered into `outputs`. */
    void applyFade (float* const* outputs, int numOutputs, int numSamples) noexcept;

private:
    float gain = 0.0f;
};

} // namespace taviro
