#pragma once

#include "engine/TaviroProcessor.h"

#include <algorithm>
#include <cmath>

namespace taviro::test
{

/** What a stretch of the processor's stereo output measured. */
struct RenderStats
{
    bool finite = true;
    float peak = 0.0f;
    double rms = 0.0;

    double rmsDb() const { return rms > 0.0 ? 20.0 * std::log10 (rms) : -300.0; }
};

/** Prepares the processor for 48 kHz in blocks of `blockSize`. */
inline void prepareProcessor (TaviroProcessor& processor, int blockSize = 256)
{
    processor.setPlayConfigDetails (0, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
}

/** Runs `blocks` calls of processBlock on a prepared processor, holding
    `heldNote` (when 0–127) from the first block, and measures the output. */
inline RenderStats renderProcessor (TaviroProcessor& processor, int blocks, int blockSize = 256, int heldNote = -1)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    RenderStats stats;
    double sumOfSquares = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        midi.clear();

        if (b == 0 && heldNote >= 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, heldNote, (juce::uint8) 100), 0);

        buffer.clear();
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (ch, i);
                stats.finite = stats.finite && std::isfinite (x);
                stats.peak = std::max (stats.peak, std::abs (x));
                sumOfSquares += (double) x * x;
            }
        }
    }

    stats.rms = blocks > 0 ? std::sqrt (sumOfSquares / (2.0 * blocks * blockSize)) : 0.0;
    return stats;
}

} // namespace taviro::test
