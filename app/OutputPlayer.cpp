/*
 * Lets the base player render each device block, then scales every output sample by a gain that
 * eases towards 0.7, or towards 0 while muted; the gain carries over between blocks, so fades run
 * on without jumps.
 */
#include "app/OutputPlayer.h"

namespace taviro
{

void OutputPlayer::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs, int numSamples,
                                                     const juce::AudioIODeviceCallbackContext& context)
{
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs,
                                                                  numSamples, context);
    applyFade (outputs, numOutputs, numSamples);
}

void OutputPlayer::applyFade (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    const auto target = muted.load() ? 0.0f : kSteadyGain;

    for (int j = 0; j < numSamples; ++j)
    {
        // Each sample closes 0.3% of the gap: from 0 towards 0.7 the first step gives 0.0021, so
        // output fades in after start.
        gain += (target - gain) * kFadeCoefficient;

        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs != nullptr && outputs[ch] != nullptr)
                outputs[ch][j] *= gain;
    }
}

} // namespace taviro
