#pragma once

#include "engine/Module.h"
#include "modules/ParameterRows.h"

#include <atomic>

namespace taviro
{

/** "DOPPLER": single-sideband frequency shifter.

    Two chains of four second-order allpass sections (a Hilbert transformer)
    turn the input into two signals I and Q 90 degrees apart; multiplied by a
    quadrature oscillator (c, s) at the shift frequency, they move every
    partial by that many hertz: "up" = I·c + Q·s upwards and "down" =
    I·c − Q·s downwards. (The I chain runs on the previous input sample, so Q
    leads I; the sum is therefore the upper sideband.) "ring" is the input
    times the oscillator's
    sine. The shift frequency follows "cv" at 1.2 V per octave and stays
    within 0 … 5000 Hz. */
class Doppler : public Module
{
public:
    Doppler (juce::AudioProcessorValueTreeState& parameters, const juce::String& key);

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);

    /** The ports every instance has, in index order. */
    static PortLayout portLayout();

    void prepare (double newSampleRate, int blockSize) override;
    void process (int numSamples) override;

    enum Inputs { audioIn, cvIn };
    enum Outputs { upOut, downOut, ringOut };

    static constexpr float kMaxShift = 5000.0f;

    /** min(1.4 × the last block's peak of the wet up-shifted signal, 1). */
    std::atomic<float> indicator { 0.0f };

private:
    /** y = c (x + y₂) − x₂, with x₂ and y₂ the input and output two samples back. */
    struct AllpassSection
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

        float run (float x, float c) noexcept
        {
            const auto y = c * (x + y2) - x2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        bool isSilent() const noexcept { return x1 == 0.0f && x2 == 0.0f && y1 == 0.0f && y2 == 0.0f; }
    };

    static constexpr float kPathI[4] = { 0.47940087f, 0.8762185f, 0.976603f, 0.9974992f };
    static constexpr float kPathQ[4] = { 0.1617585f, 0.73302895f, 0.9453497f, 0.99059916f };

    /** Shift frequency for a cv value, limited to 0 … 5000 Hz (NaN gives 0). */
    static float shiftFrequency (float baseShift, float cv) noexcept;

    bool isSilent() const noexcept;

    AllpassSection pathI[4];
    AllpassSection pathQ[4];
    float previousInput = 0.0f;
    float phase = 0.0f;   // 0 ≤ phase < 1

    std::atomic<float>* shift = nullptr;
    std::atomic<float>* mix = nullptr;
};

} // namespace taviro
