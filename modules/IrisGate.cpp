#include "modules/IrisGate.h"
#include "modules/IrisGateMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
// Cell and filter states below this are flushed to zero after every chunk.
// It lies hundreds of decibels below any signal, so the output does not
// change, but decaying tails end in exact zeros instead of running on in
// the slow denormal range: within one chunk a state falls by at most a
// factor of about 10^-9, so it cannot get there from above the threshold.
constexpr float kFlushBelow = 1.0e-20f;

/** x, or 0 when it is below the flush threshold or not finite (an infinite
    or NaN input would otherwise stay in a filter for good). */
inline float flushed (float x) noexcept
{
    const auto magnitude = std::abs (x);
    return magnitude >= kFlushBelow && magnitude <= std::numeric_limits<float>::max() ? x : 0.0f;
}

/** The light the cells are driven towards: cv / 10 plus the Level knob,
    held to 0 … 1 (a NaN reads as dark). */
inline float cellTarget (float cv, float level) noexcept
{
    const auto t = cv * 0.1f + level;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

/** One step of a light cell towards its target. The release slows as the
    cell darkens. */
inline float follow (float cell, float target, float attack, float release) noexcept
{
    const auto k = cell < target ? attack : release * (1.7f * cell + 0.3f);
    return cell + (target - cell) * k;
}

/** The gate's soft limit to ±6. */
inline float softLimit (float x) noexcept
{
    return 6.0f * irismath::tanh (x / 6.0f);
}

bool anyPositive (const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (data[i] > 0.0f)
            return true;

    return false;
}
} // namespace

PortLayout IrisGate::portLayout()
{
    PortLayout layout;

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("in" + juce::String (j), Port::audio);

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("cv" + juce::String (j), Port::control);

    for (int j = 1; j <= kChannels; ++j)
        layout.output ("out" + juce::String (j), Port::audio);

    return layout;
}

IrisGate::IrisGate (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    for (int c = 0; c < kChannels; ++c)
    {
        const auto stem = key + juce::String (c + 1);
        levels[c] = rawParameter (parameters, stem + ".level");
        modes[c] = rawParameter (parameters, stem + ".mode");

        indicators[c].store (0.0f);
    }
}

void IrisGate::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Iris Gate " + letter + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 0.0f);
        rows.selector (".mode", "Mode", { "Gate", "Combo", "Filter" }, 1);
    }
}

void IrisGate::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    const auto rate = juce::jmax (1.0, sampleRate);
    const auto coefficient = [rate] (double tau) { return (float) (1.0 - std::exp (-1.0 / (rate * tau))); };

    // A release coefficient is scaled by up to 2 (a fully lit cell); holding
    // it to 0.5 keeps the step from overshooting the target. That bound only
    // bites below about 32 Hz sample rate.
    coefficients.fastAttack = coefficient (0.0015);
    coefficients.fastRelease = juce::jmin (0.5f, coefficient (0.045));
    coefficients.slowAttack = coefficient (0.005);
    coefficients.slowRelease = juce::jmin (0.5f, coefficient (0.18));

    for (int c = 0; c < kChannels; ++c)
    {
        channels[c] = {};
        indicators[c].store (0.0f);
    }
}

void IrisGate::runCells (const float* const* cv, const float* level, int start, int m, float (*response)[kChunk]) noexcept
{
    const auto k = coefficients;
    float f[kChannels], s[kChannels];

    for (int c = 0; c < kChannels; ++c)
    {
        f[c] = channels[c].fast;
        s[c] = channels[c].slow;
    }

    // The four channels side by side: their recurrences are independent and
    // so overlap in the processor.
    for (int i = 0; i < m; ++i)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            f[c] = follow (f[c], cellTarget (cv[c][start + i], level[c]), k.fastAttack, k.fastRelease);
            s[c] = follow (s[c], f[c], k.slowAttack, k.slowRelease);
            response[c][i] = 0.65f * f[c] + 0.35f * s[c];
        }
    }

    for (int c = 0; c < kChannels; ++c)
    {
        channels[c].fast = flushed (f[c]);
        channels[c].slow = flushed (s[c]);
    }
}

void IrisGate::runFilter (Channel& ch, const float* in, const float* response, float* out, bool scaleByResponse, int m) const noexcept
{
    const auto rate = (float) juce::jmax (1.0, sampleRate);
    const auto maxCutoff = 0.45f * rate;
    const auto radiansPerHz = juce::MathConstants<float>::pi / rate;

    // Per-sample gains from the response, in loops the compiler vectorises.
    float G[kChunk], shaped[kChunk];

    for (int i = 0; i < m; ++i)
    {
        const auto cutoff = 18.0f * irismath::exp2 (9.3f * response[i]);
        const auto held = irismath::select (irismath::maskOf (cutoff < maxCutoff), cutoff, maxCutoff);
        G[i] = irismath::tanRatio (held * radiansPerHz);  // g / (1 + g), g = tan (π fc / sr)
    }

    // Two trapezoidal one-pole low-pass stages in series.
    auto z1 = ch.stage1, z2 = ch.stage2;

    for (int i = 0; i < m; ++i)
    {
        auto v = G[i] * (in[i] - z1);
        const auto y1 = v + z1;
        z1 = y1 + v;

        v = G[i] * (y1 - z2);
        const auto y2 = v + z2;
        z2 = y2 + v;

        shaped[i] = y2;
    }

    ch.stage1 = flushed (z1);
    ch.stage2 = flushed (z2);

    if (scaleByResponse)  // Combo: the filtered signal is also scaled by r^1.6
        for (int i = 0; i < m; ++i)
            shaped[i] *= irismath::power16 (response[i]);

    for (int i = 0; i < m; ++i)
        out[i] = softLimit (shaped[i]);
}

void IrisGate::process (int numSamples)
{
    // Ports are sized together by prepare; the bound over all of them only
    // keeps a mismatched buffer from being read past its end.
    const auto n = samplesAvailable (numSamples);

    const float* in[kChannels];
    const float* cv[kChannels];
    float* out[kChannels];
    float level[kChannels];
    int mode[kChannels];
    bool silent[kChannels];
    bool anyLight = false;

    for (int c = 0; c < kChannels; ++c)
    {
        in[c] = inputs[(size_t) c].buffer.data();
        cv[c] = inputs[(size_t) (c + kChannels)].buffer.data();
        out[c] = outputs[(size_t) c].buffer.data();

        level[c] = levels[c]->load() * 0.1f;
        const auto modeValue = modes[c]->load();
        mode[c] = modeValue >= 1.5f ? filter : (modeValue >= 0.5f ? combo : gate);

        const auto& ch = channels[c];

        // Silence in and (where the filter runs) silent filter states give
        // exact zeros whatever the cells do: only the cells are advanced.
        silent[c] = allZero (in[c], n) && (mode[c] == gate || (ch.stage1 == 0.0f && ch.stage2 == 0.0f));

        // Dark cells with no light arriving stay exactly dark.
        anyLight = anyLight || ch.fast != 0.0f || ch.slow != 0.0f || level[c] > 0.0f || anyPositive (cv[c], n);
    }

    for (int start = 0; start < n; start += kChunk)
    {
        const auto m = juce::jmin (kChunk, n - start);
        float response[kChannels][kChunk];

        if (anyLight)
            runCells (cv, level, start, m, response);
        else
            std::fill (&response[0][0], &response[0][0] + kChannels * kChunk, 0.0f);

        for (int c = 0; c < kChannels; ++c)
        {
            auto* o = out[c] + start;

            if (silent[c])
            {
                std::fill_n (o, m, 0.0f);
            }
            else if (mode[c] == gate)
            {
                const auto* x = in[c] + start;
                const auto* r = response[c];

                for (int i = 0; i < m; ++i)
                    o[i] = softLimit (x[i] * (r[i] * r[i]));
            }
            else
            {
                runFilter (channels[c], in[c] + start, response[c], o, mode[c] == combo, m);
            }
        }
    }

    for (int c = 0; c < kChannels; ++c)
        indicators[c].store (0.65f * channels[c].fast + 0.35f * channels[c].slow);
}

} // namespace taviro
