#pragma once

#include "engine/Module.h"
#include "modules/DspHelpers.h"
#include "modules/ParameterRows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace taviro
{

/** Two-path allpass half-band decimator shared by the oscillators.

    The oscillators run their main waveform at twice the sample rate and feed
    each pair of oversampled values through this filter. Path A filters the
    earlier value through two first-order allpass stages, path B the later
    one; path B's result joins the output one sample later, which makes the
    pair a polyphase half-band low-pass at the oversampled rate. Both paths
    are allpass, so the gain at 0 Hz is exactly 1. */
struct HalfBandDecimator
{
    // Path A: two stages (coefficient, last input, last output).
    float a1 = 0.0f, a1In = 0.0f, a1Out = 0.0f;
    float a2 = 0.0f, a2In = 0.0f, a2Out = 0.0f;
    // Path B: two stages, then the one-sample delay of its result.
    float b1 = 0.0f, b1In = 0.0f, b1Out = 0.0f;
    float b2 = 0.0f, b2In = 0.0f, b2Out = 0.0f;
    float bDelay = 0.0f;

    /** Installs the coefficients and clears every stored value. */
    void reset() noexcept
    {
        *this = {};
        a1 = 0.07986643f;
        a2 = 0.54535365f;
        b1 = 0.28382933f;
        b2 = 0.83441192f;
    }

    /** One output sample from the earlier (x1) and later (x2) oversampled value. */
    float process (float x1, float x2) noexcept
    {
        const auto pathA = stage (a2, a2In, a2Out, stage (a1, a1In, a1Out, x1));
        const auto pathB = stage (b2, b2In, b2Out, stage (b1, b1In, b1Out, x2));
        const auto out = (pathA + bDelay) * 0.5f;
        bDelay = pathB;
        return out;
    }

private:
    static float stage (float c, float& lastIn, float& lastOut, float x) noexcept
    {
        const auto y = c * (x - lastOut) + lastIn;
        lastIn = x;
        lastOut = y;
        return y;
    }
};

namespace oscillator
{
    /** Brings a phase that has just been advanced by less than one cycle back
        into [0, 1); a larger step (a modulation rate above the sample rate)
        is folded back as a whole. */
    inline float wrapPhase (float phase) noexcept
    {
        if (phase >= 1.0f)
        {
            phase -= 1.0f;

            if (phase >= 1.0f)
                phase -= std::floor (phase);
        }

        return phase;
    }

    /** Holds a frequency inside [0.01 Hz, maxHz]. A non-finite value (from a
        pitch far outside any musical range) lands on the nearer end, and NaN
        on the lower one, so the phase can never become non-finite. */
    inline float clampFrequency (float hz, float maxHz) noexcept
    {
        if (! (hz <= maxHz))
            hz = hz > maxHz ? maxHz : 0.01f;

        return hz >= 0.01f ? hz : 0.01f;
    }

    /** The two oversampled phases that make up one output sample. */
    struct PhasePair
    {
        float early, late;
    };

    /** Advances a main-oscillator phase by one output sample's increment in
        two half steps, and returns the phase after each. */
    inline PhasePair advanceTwice (float& phase, float increment) noexcept
    {
        const auto halfStep = 0.5f * increment;
        const auto early = wrapPhase (phase + halfStep);
        const auto late = wrapPhase (early + halfStep);
        phase = late;
        return { early, late };
    }

    /** Phase increment per output sample of a main oscillator tuned to
        `baseHz` and played from a pitch input at 1.2 V per octave. */
    struct PitchIncrement
    {
        float baseHz = 0.0f, maxHz = 0.0f, sampleRate = 1.0f;

        /** The pitch input usually holds still for long stretches, so without
            modulation the increment is recomputed only when it changes. */
        float follow (float pitch) noexcept
        {
            if (! (pitch == lastPitch))
            {
                lastPitch = pitch;
                increment = clampFrequency (baseHz * std::exp2 (pitch / 1.2f), maxHz) / sampleRate;
            }

            return increment;
        }

        /** The increment with `octaves` of modulation added, worked out anew. */
        float modulated (float pitch, float octaves) noexcept
        {
            increment = clampFrequency (baseHz * std::exp2 (pitch / 1.2f + octaves), maxHz) / sampleRate;
            return increment;
        }

    private:
        float lastPitch = std::numeric_limits<float>::quiet_NaN();
        float increment = 0.0f;
    };
} // namespace oscillator

/** Base of the oscillator modules: a main oscillator tuned by the frequency,
    fine and transpose knobs and a pitch input, run at twice the sample rate
    and decimated by a half-band filter, and a modulation oscillator whose
    frequency, destination and index are knobs as well. The types add their
    own waveform, knobs and ports. */
class OscillatorModule : public Module
{
public:
    void prepare (double newSampleRate, int blockSize) override
    {
        Module::prepare (newSampleRate, blockSize);
        decimator.reset();
    }

    /** (last modulation value + 1) / 2 of the latest block, 0.5 after an
        empty block; read by the rack view. */
    std::atomic<float> indicator { 0.0f };

protected:
    OscillatorModule (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
        : Module (key),
          coarse (rawParameter (parameters, key + ".coarse")),
          fine (rawParameter (parameters, key + ".fine")),
          transpose (rawParameter (parameters, key + ".transpose")),
          modFreq (rawParameter (parameters, key + ".modfreq")),
          modDest (rawParameter (parameters, key + ".moddest")),
          modIndex (rawParameter (parameters, key + ".modindex"))
    {
        decimator.reset();
    }

    /** The frequency, fine and transpose rows that head every oscillator panel. */
    static void addTuningRows (ParameterRows& rows)
    {
        rows.continuous (".coarse", "Frequency", ranges::oscillatorFrequency(), 261.63f);
        rows.continuous (".fine", "Fine", ranges::bipolar(), 0.0f);
        rows.integer (".transpose", "Transpose", -24, 24, 0);
    }

    /** The shared knobs as one block uses them. */
    struct BlockKnobs
    {
        oscillator::PitchIncrement pitch;
        float sampleRate, modIncrement, index;
        int destination;
    };

    /** Reads the shared knobs; called once per block that renders. */
    BlockKnobs readKnobs() const noexcept
    {
        const auto sr = (float) sampleRate;
        const auto baseHz = coarse->load() * std::exp2 ((fine->load() + transpose->load()) / 12.0f);

        BlockKnobs knobs { {}, sr, modFreq->load() / sr, modIndex->load(), juce::roundToInt (modDest->load()) };
        knobs.pitch.baseHz = baseHz;
        knobs.pitch.maxHz = 0.45f * sr;
        knobs.pitch.sampleRate = sr;
        return knobs;
    }

    /** How many samples this block renders. When that is none (an empty
        block or an unusable sample rate) the outputs are silenced, the
        indicator is centred and 0 is returned. */
    int startBlock (int numSamples) noexcept
    {
        const auto n = samplesAvailable (numSamples);

        if (n > 0 && sampleRate > 0.0)
            return n;

        for (auto& port : outputs)
            std::fill_n (port.buffer.begin(), n, 0.0f);

        indicator.store (0.5f);
        return 0;
    }

    /** Shows the block's last modulation value on the indicator. */
    void finishBlock (float lastModulation) noexcept
    {
        indicator.store (juce::jlimit (0.0f, 1.0f, (lastModulation + 1.0f) * 0.5f));
    }

    float mainPhase = 0.0f;
    float modPhase = 0.0f;
    HalfBandDecimator decimator;

private:
    std::atomic<float>* coarse = nullptr;
    std::atomic<float>* fine = nullptr;
    std::atomic<float>* transpose = nullptr;
    std::atomic<float>* modFreq = nullptr;
    std::atomic<float>* modDest = nullptr;
    std::atomic<float>* modIndex = nullptr;
};

} // namespace taviro
