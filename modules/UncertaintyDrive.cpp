/*
 * Generates noise and random voltages from one xorshift state. process copies that state into a
 * local, draws from it once per sample for white noise and again at each smooth-random wrap and
 * each rising pulse, then stores it back. White noise feeds a three-pole pink filter and a
 * one-pole red filter. Two smooth randoms glide linearly between successive random targets, and
 * three held outputs draw new values on rising edges above 2.5 V. prepare restarts the generator
 * and the filter states but keeps the held values, which only a reset request clears at the start
 * of a block.
 */
#include "modules/UncertaintyDrive.h"

#include "modules/DspHelpers.h"

#include <algorithm>
#include <cmath>

namespace taviro
{

namespace
{
/** Limits a smooth-random rate to 0.01 … 50 Hz; a NaN rate (from a NaN on a
    rate input) becomes the minimum rather than poisoning the phase. */
inline float limitRate (float rate) noexcept
{
    // Negative rates also fail the second test and become 0.01 Hz.
    return rate > 50.0f ? 50.0f : (rate >= 0.01f ? rate : 0.01f);
}

inline float limitAudio (float v) noexcept
{
    // Keeps the pink and red outputs within ±5 V after their make-up gains.
    return std::clamp (v, -5.0f, 5.0f);
}
} // namespace

PortLayout UncertaintyDrive::portLayout()
{
    return PortLayout()
        .input ("rateCv1", Port::control)
        .input ("rateCv2", Port::control)
        .input ("qrvPulse", Port::pulse)
        .input ("srvPulse1", Port::pulse)
        .input ("srvPulse2", Port::pulse)
        .output ("white", Port::audio)
        .output ("pink", Port::audio)
        .output ("red", Port::audio)
        .output ("fluct1", Port::control)
        .output ("fluct2", Port::control)
        .output ("qrv", Port::control)
        .output ("srv1", Port::control)
        .output ("srv2", Port::control);
}

UncertaintyDrive::UncertaintyDrive (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    rate1 = rawParameter (parameters, key + ".rate1");
    rate2 = rawParameter (parameters, key + ".rate2");
    quantizedN = rawParameter (parameters, key + ".n");
    storedSkew = rawParameter (parameters, key + ".skew");
}

void UncertaintyDrive::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Uncertainty Drive " + letter + " ");
    rows.continuous (".rate1", "Fluct Rate 1", centredRange (0.05f, 25.0f, 1.5f), 1.0f);
    rows.continuous (".rate2", "Fluct Rate 2", centredRange (0.05f, 25.0f, 1.5f), 3.0f);
    rows.stepped (".n", "Quantized N", 1, 6, 3);
    rows.continuous (".skew", "Stored Skew", ranges::panelScale(), 5.0f);
}

void UncertaintyDrive::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (auto& indicator : indicators)
        indicator.store (0.0f);

    std::fill (std::begin (pinkStates), std::end (pinkStates), 0.0f);
    redState = 0.0f;
    randomState = kSeed;

    for (auto& s : smooth)
        s = SmoothRandom {};

    std::fill (std::begin (previousPulse), std::end (previousPulse), false);
    // The held values deliberately survive: only a reset request clears them.
}

void UncertaintyDrive::process (int numSamples)
{
    const auto n = samplesAvailable (numSamples);

    // The relaxed load skips the atomic exchange when no reset is pending; the exchange clears the
    // flag, so one request acts on exactly one block.
    if (resetRequest.load (std::memory_order_relaxed) && resetRequest.exchange (false))
    {
        std::fill (std::begin (held), std::end (held), 0.0f);
        std::fill (std::begin (previousPulse), std::end (previousPulse), false);
    }

    // With N = 3 there are 8 levels and lastLevel is 7, so the steps lie 10/7 ≈ 1.43 V apart
    // between 0 and 10 V.
    const auto bits = juce::jlimit (1, 6, (int) std::lround (quantizedN->load()));
    const auto levels = 1 << bits;
    const auto lastLevel = (float) (levels - 1);
    // Skew 5 gives power 1, a plain draw; 7.5 gives 2 and 2.5 gives 0.5. A power above one pushes
    // values between 0 and 1 towards 0 V, and a power below one pushes them towards 10 V.
    const auto skewPower = std::exp2 ((storedSkew->load() - 5.0f) / 2.5f);
    // A zero sample rate freezes both smooth-random phases instead of dividing by zero.
    const auto secondsPerSample = sampleRate > 0.0 ? (float) (1.0 / sampleRate) : 0.0f;
    const float baseRates[2] = { rate1->load(), rate2->load() };

    const float* rateCv[2] = { inputs[rateCv1].buffer.data(), inputs[rateCv2].buffer.data() };
    const float* pulses[3] = { inputs[qrvPulse].buffer.data(), inputs[srvPulse1].buffer.data(),
                               inputs[srvPulse2].buffer.data() };

    float* whiteOut = outputs[white].buffer.data();
    float* pinkOut = outputs[pink].buffer.data();
    float* redOut = outputs[red].buffer.data();
    float* fluctOut[2] = { outputs[fluct1].buffer.data(), outputs[fluct2].buffer.data() };
    float* heldOut[3] = { outputs[qrv].buffer.data(), outputs[srv1].buffer.data(), outputs[srv2].buffer.data() };

    auto x = randomState;
    auto p1 = pinkStates[0], p2 = pinkStates[1], p3 = pinkStates[2];
    auto s = redState;

    for (int i = 0; i < n; ++i)
    {
        const auto w = 2.0f * dsp::nextXorShiftStar (x) - 1.0f;
        whiteOut[i] = 5.0f * w;

        // Three leaky one-pole low-passes with different poles, summed with a direct white term,
        // tilt the spectrum downwards; the ×5.5 gain and the ±5 V clamp set the output level.
        p1 = 0.99886f * p1 + 0.0555179f * w;
        p2 = 0.99332f * p2 + 0.0750759f * w;
        p3 = 0.969f * p3 + 0.153852f * w;
        pinkOut[i] = limitAudio (5.5f * (p1 + p2 + p3 + 0.1848f * w));

        // A coefficient of 0.004 smooths heavily, so the ×40 gain restores a usable level.
        s += (w - s) * 0.004f;
        redOut[i] = limitAudio (40.0f * s);

        for (int k = 0; k < 2; ++k)
        {
            auto& sr = smooth[k];
            // Rate CV scales the base rate by 10 % per volt: 1 Hz with +5 V gives 1.5 Hz, and −10
            // V gives 0, which is raised to 0.01 Hz.
            const auto rate = limitRate (baseRates[k] * (1.0f + 0.1f * rateCv[k][i]));
            sr.phase += rate * secondsPerSample;

            if (sr.phase >= 1.0f)
            {
                // Only the fractional part is kept. The old target becomes the new start, so the
                // ramp stays continuous while a fresh target is drawn.
                sr.phase -= std::floor (sr.phase);
                sr.previous = sr.target;
                sr.target = dsp::nextXorShiftStar (x);
            }

            fluctOut[k][i] = 10.0f * sr.value();
        }

        const auto stepHigh = pulses[0][i] > 2.5f;

        if (stepHigh && ! previousPulse[0])
        {
            // With 8 levels a draw of 0.6 gives 4.8, which becomes level 4 and 4/7 × 10 ≈ 5.71 V.
            // The modulo maps a draw that reaches levels back to level 0.
            const auto level = (int) (dsp::nextXorShiftStar (x) * (float) levels) % levels;
            held[0] = (float) level / lastLevel * 10.0f;
        }

        // Updated on every sample, so only a low-to-high transition draws a new value.
        previousPulse[0] = stepHigh;

        for (int k = 1; k < 3; ++k)
        {
            const auto high = pulses[k][i] > 2.5f;

            if (high && ! previousPulse[k])
                held[k] = 10.0f * std::pow (dsp::nextXorShiftStar (x), skewPower);

            previousPulse[k] = high;
        }

        heldOut[0][i] = held[0];
        heldOut[1][i] = held[1];
        heldOut[2][i] = held[2];
    }

    // Written back so the next block continues the same sequence.
    randomState = x;
    pinkStates[0] = p1;
    pinkStates[1] = p2;
    pinkStates[2] = p3;
    redState = s;

    indicators[0].store (smooth[0].value());
    indicators[1].store (smooth[1].value());
}

} // namespace taviro
