/*
 * Mixes four mono inputs into four speaker outputs. process finds the shortest port buffer, clears
 * the outputs and lets processChannel add each channel in turn, so the outputs carry the sum of
 * all four. Each channel's position is its angle plus an orbiting phase on a circle of its radius,
 * offset by 0.1 × the X and Y inputs and clamped to ±1. speakerGains turns that position into four
 * gains whose squares sum to one. Phases carry across blocks and reset only in prepare, and the
 * indicator and position atomics are written at the end of each channel for the panel.
 */
#include "modules/VectorField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float kTwoPi = 6.28318530717959f;

/** Limits to −1 … 1; NaN reads as +1 so that no NaN reaches the gains. */
inline float clampUnit (float v) noexcept
{
    return std::max (-1.0f, std::min (1.0f, v));
}

/** Moves the orbit phase by one step and wraps it into [0, 1). */
inline double advancePhase (double phase, double step) noexcept
{
    phase += step;

    // One add or subtract is enough while |step| stays under one turn per sample, which rates of a
    // few hertz keep by a wide margin.
    if (phase >= 1.0)
        phase -= 1.0;
    else if (phase < 0.0)
        phase += 1.0;

    // A step just below zero can round up to exactly 1.
    return phase < 1.0 ? phase : 0.0;
}

/** Speaker gains w × k for a position: w = 1 / (d² + 0.35) with d the
    distance to each corner, front left (−1, +1), front right (+1, +1), rear
    left (−1, −1) and rear right (+1, −1); k = 1 / √max(Σw², 1e-6), so the
    squared gains sum to one. */
inline void speakerGains (float x, float y, float& fl, float& fr, float& rl, float& rr) noexcept
{
    // At the centre (0, 0) every d² is 2, so each w is 1/2.35 and each gain is 0.5. At the
    // front-left corner wfl = 1/0.35 ≈ 2.86 and wrr = 1/8.35 ≈ 0.12, which gives a front-left gain
    // of about 0.99.
    const auto left = x + 1.0f, right = x - 1.0f, front = y - 1.0f, rear = y + 1.0f;
    const auto wfl = 1.0f / (left * left + front * front + 0.35f);
    const auto wfr = 1.0f / (right * right + front * front + 0.35f);
    const auto wrl = 1.0f / (left * left + rear * rear + 0.35f);
    const auto wrr = 1.0f / (right * right + rear * rear + 0.35f);
    const auto sum = wfl * wfl + wfr * wfr + wrl * wrl + wrr * wrr;
    // With positions clamped to ±1, each w is at least 1/8.35, so the 1e-6 floor does not bind
    // there.
    const auto k = 1.0f / std::sqrt (std::max (sum, 1.0e-6f));

    fl = wfl * k;
    fr = wfr * k;
    rl = wrl * k;
    rr = wrr * k;
}

inline void speakerGains (float x, float y, float* gains) noexcept
{
    speakerGains (x, y, gains[0], gains[1], gains[2], gains[3]);
}

inline bool isConstant (const float* x, int n) noexcept
{
    // True when every value equals the first; n of 0 or 1 counts as constant.
    for (int i = 1; i < n; ++i)
        if (x[i] != x[0])
            return false;
    return true;
}
} // namespace

PortLayout VectorField::portLayout()
{
    PortLayout layout;

    // Inputs are grouped by kind: audio at 0–3, X CVs at 4–7 and Y CVs at 8–11, matching
    // InputIndex.
    for (int j = 1; j <= kChannels; ++j)
        layout.input ("in" + juce::String (j), Port::audio);

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("xcv" + juce::String (j), Port::control);

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("ycv" + juce::String (j), Port::control);

    return layout.output ("frontL", Port::audio)
        .output ("frontR", Port::audio)
        .output ("rearL", Port::audio)
        .output ("rearR", Port::audio);
}

VectorField::VectorField (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    for (int j = 0; j < kChannels; ++j)
    {
        auto& c = channels[j];
        const auto stem = key + juce::String (j + 1);
        c.level = rawParameter (parameters, stem + ".level");
        c.angle = rawParameter (parameters, stem + ".angle");
        c.radius = rawParameter (parameters, stem + ".radius");
        c.rate = rawParameter (parameters, stem + ".rate");
        c.reverse = rawParameter (parameters, stem + ".dir");
    }
}

void VectorField::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Vector Field " + letter + " " + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 7.0f);
        // After the ×0.1 in processChannel, the default angles 0, 2.5, 5 and 7.5 place the four
        // channels at 0, a quarter, a half and three quarters of a turn.
        rows.continuous (".angle", "Angle", ranges::panelScale(), 2.5f * (float) (j - 1));
        rows.continuous (".radius", "Radius", ranges::panelScale(), 7.0f);
        rows.continuous (".rate", "Rate", centredRange (0.0f, 10.0f, 0.5f), 0.0f);
        rows.toggle (".dir", "Reverse", false);
    }
}

void VectorField::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (auto& c : channels)
        c.phase = 0.0;
}

void VectorField::process (int numSamples)
{
    // n becomes the shortest of numSamples and every port buffer, so no read or write runs past
    // any buffer.
    auto n = numSamples;
    for (const auto& port : inputs)
        n = std::min (n, (int) port.buffer.size());
    for (const auto& port : outputs)
        n = std::min (n, (int) port.buffer.size());

    // processChannel reads xcv[n − 1], so it needs at least one sample; an empty block only resets
    // the panel values.
    if (n < 1)
    {
        for (int j = 0; j < kChannels; ++j)
        {
            indicators[j].store (0.0f);
            xPositions[j].store (0.0f);
            yPositions[j].store (0.0f);
        }
        return;
    }

    // Cleared first because every channel adds into these outputs.
    for (auto& port : outputs)
        std::fill (port.buffer.begin(), port.buffer.begin() + n, 0.0f);

    for (int j = 0; j < kChannels; ++j)
        processChannel (j, n);
}

void VectorField::processChannel (int j, int n) noexcept
{
    auto& c = channels[j];

    // Panel values are scaled by 0.1: level 7 gives 0.7 and angle is in tenths of a turn. Rate in
    // hertz becomes turns per sample, so 0.5 Hz at 48 kHz steps about 1.04e-5 per sample.
    const auto level = c.level->load() * 0.1f;
    const auto base = c.angle->load() * 0.1f;
    const auto radius = c.radius->load() * 0.1f;
    const auto speed = sampleRate > 0.0 ? (double) c.rate->load() / sampleRate : 0.0;
    const auto step = c.reverse->load() > 0.5f ? -speed : speed;

    const float* in = inputs[(size_t) (in1 + j)].buffer.data();
    const float* xcv = inputs[(size_t) (xcv1 + j)].buffer.data();
    const float* ycv = inputs[(size_t) (ycv1 + j)].buffer.data();
    auto phase = c.phase;

    // Zero level or all-zero input adds nothing, so the gains are skipped. The phase is still
    // advanced one sample at a time with the same wrapping, so it ends where the full path would.
    if (level == 0.0f || allZero (in, n))
    {
        // Nothing to route: the orbit still turns, and only the last
        // sample's position is shown.
        for (int i = 0; i < n; ++i)
            phase = advancePhase (phase, step);

        const auto phi = kTwoPi * (float) (base + phase);
        xPositions[j].store (clampUnit (radius * std::cos (phi) + 0.1f * xcv[n - 1]));
        yPositions[j].store (clampUnit (radius * std::sin (phi) + 0.1f * ycv[n - 1]));
        indicators[j].store (0.0f);
        c.phase = phase;
        return;
    }

    float* out[4] = {
        outputs[frontL].buffer.data(), outputs[frontR].buffer.data(),
        outputs[rearL].buffer.data(), outputs[rearR].buffer.data(),
    };

    float peak = 0.0f;
    // The peak of the scaled input drives the indicator; a 4 V peak fills it.
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (level * in[i]));

    // At a rate of exactly zero the angle is fixed for the block, so its sine and cosine are
    // computed once.
    const auto still = step == 0.0;
    float cosPhi = 0.0f, sinPhi = 0.0f;

    if (still)
    {
        const auto phi = kTwoPi * (float) (base + phase);
        cosPhi = std::cos (phi);
        sinPhi = std::sin (phi);
    }

    if (still && isConstant (xcv, n) && isConstant (ycv, n))
    {
        // A still channel with steady X/Y inputs: one set of gains for the block.
        float gains[4];
        speakerGains (clampUnit (radius * cosPhi + 0.1f * xcv[0]), clampUnit (radius * sinPhi + 0.1f * ycv[0]), gains);

        for (int sp = 0; sp < 4; ++sp)
            for (int i = 0; i < n; ++i)
                out[sp][i] += level * in[i] * gains[sp];
    }
    else
    {
        // Chunks of the block in three passes: the orbit angle per sample
        // (one sine and cosine each time it moves), then position and gains,
        // then the four outputs. Separate passes keep each loop short and
        // free of branches.
        constexpr int kChunk = 64;
        float cosines[kChunk], sines[kChunk], gains[4][kChunk];
        // NaN compares unequal to everything, so the first moving sample always computes sine and
        // cosine. Afterwards they are recomputed only when the float angle changes, which at slow
        // rates can stay the same across several samples.
        auto lastPhi = std::numeric_limits<float>::quiet_NaN();

        for (int o = 0; o < n; o += kChunk)
        {
            // The last chunk may be shorter: 200 samples run as 64, 64, 64 and 8.
            const auto m = std::min (kChunk, n - o);

            if (still)
            {
                std::fill (cosines, cosines + m, cosPhi);
                std::fill (sines, sines + m, sinPhi);
            }
            else
            {
                for (int i = 0; i < m; ++i)
                {
                    phase = advancePhase (phase, step);
                    const auto phi = kTwoPi * (float) (base + phase);

                    if (phi != lastPhi)
                    {
                        lastPhi = phi;
                        cosPhi = std::cos (phi);
                        sinPhi = std::sin (phi);
                    }

                    cosines[i] = cosPhi;
                    sines[i] = sinPhi;
                }
            }

            const float* xv = xcv + o;
            const float* yv = ycv + o;

            for (int i = 0; i < m; ++i)
                speakerGains (clampUnit (radius * cosines[i] + 0.1f * xv[i]),
                              clampUnit (radius * sines[i] + 0.1f * yv[i]),
                              gains[0][i], gains[1][i], gains[2][i], gains[3][i]);

            for (int sp = 0; sp < 4; ++sp)
                for (int i = 0; i < m; ++i)
                    out[sp][o + i] += level * in[o + i] * gains[sp][i];
        }
    }

    // cosPhi and sinPhi now hold the last sample's angle.
    c.phase = phase;
    // A peak of 4 fills the indicator.
    indicators[j].store (std::min (0.25f * peak, 1.0f));
    // Uses the last sample's X and Y inputs, so the panel shows the position whose gains were
    // applied last.
    xPositions[j].store (clampUnit (radius * cosPhi + 0.1f * xcv[n - 1]));
    yPositions[j].store (clampUnit (radius * sinPhi + 0.1f * ycv[n - 1]));
}

} // namespace taviro
