/*
 * Runs four independent utility bays, each set per block by a type selector to work as an
 * attenuator with offset, a slew limiter, an attack/release envelope, a VCA or a sine LFO. process
 * walks the bays in order and limits each one to the samples that its input, modulation and output
 * buffers all hold. processBay then does the work on raw buffer pointers and returns the peak that
 * process turns into an indicator. Each bay's follower, envelope and phase persist across blocks;
 * prepare zeroes them, and so does any change of that bay's type.
 */
#include "modules/Bulkhead.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
/** 1 − exp(−dt / τ): the share of the distance to its target that a one-pole
    follower covers per sample. */
inline float followCoefficient (float dt, float tau) noexcept
{
    // Example: at 48 kHz with τ = 0.25 s, dt/τ is 1/12000 and the coefficient is about 8.3e-5;
    // with dt = 0 the coefficient is 0, so the follower stands still.
    return 1.0f - std::exp (-dt / tau);
}

const float kLn1250 = std::log (1250.0f);
} // namespace

PortLayout Bulkhead::portLayout()
{
    PortLayout layout;

    // Each bay adds its input and then its modulation input, so bay j's pair sits at 2j and 2j +
    // 1, as bayIn and bayMod give; the outputs follow, one per bay at index j.
    for (int j = 1; j <= kBays; ++j)
    {
        layout.input ("in" + juce::String (j), j <= 2 ? Port::control : Port::audio);
        layout.input ("mod" + juce::String (j), Port::control);
    }

    for (int j = 1; j <= kBays; ++j)
        layout.output ("out" + juce::String (j), j <= 2 ? Port::control : Port::audio);

    return layout;
}

Bulkhead::Bulkhead (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    for (int j = 1; j <= kBays; ++j)
    {
        auto& bay = bays[j - 1];
        const auto stem = key + juce::String (j);
        bay.type = rawParameter (parameters, stem + ".type");
        bay.k1 = rawParameter (parameters, stem + ".k1");
        bay.k2 = rawParameter (parameters, stem + ".k2");
    }
}

void Bulkhead::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Bulkhead " + letter + juce::String (j) + " ");
        rows.selector (".type", "Type", { "Atten", "Slew", "AR", "VCA", "LFO" }, 0);
        rows.continuous (".k1", "K1", ranges::panelScale(), 5.0f);
        rows.continuous (".k2", "K2", ranges::panelScale(), 5.0f);
    }
}

void Bulkhead::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    for (auto& bay : bays)
    {
        bay.follower = 0.0f;
        bay.phase = 0.0f;
        bay.envelope = 0.0f;
    }
}

void Bulkhead::process (int numSamples)
{
    // Slew, AR and VCA followers decay towards zero; keep their tails out of
    // the denormal range even when the module runs outside the processor.
    const juce::ScopedNoDenormals noDenormals;

    for (int j = 0; j < kBays; ++j)
    {
        auto n = juce::jmin (numSamples, (int) outputs[(size_t) j].buffer.size());
        n = juce::jmin (n, (int) inputs[(size_t) (2 * j)].buffer.size(), (int) inputs[(size_t) (2 * j + 1)].buffer.size());

        const auto peak = processBay (j, juce::jmax (0, n));
        // A peak of 5 V reads 0.6, and a peak of 8.4 V or more reads 1; an empty run reads 0.
        indicators[j].store (n < 1 ? 0.0f : juce::jmin (0.12f * peak, 1.0f));
    }
}

float Bulkhead::processBay (int j, int n) noexcept
{
    auto& bay = bays[j];

    // The selector holds a choice index; anything beyond the first four is an LFO.
    const auto typeValue = bay.type->load();
    // The value is truncated, so 2.7 selects ar; a value of 4 or more, of −1 or less, or NaN
    // selects lfo.
    const auto t = (typeValue > -1.0f && typeValue < 4.0f) ? (int) typeValue : (int) lfo;

    // Slew and VCA share the follower, so zeroing every state on a type change keeps one type's
    // leftover value out of the next.
    if (t != bay.lastType)
    {
        bay.follower = 0.0f;
        bay.phase = 0.0f;
        bay.envelope = 0.0f;
        bay.lastType = t;
    }

    const auto a = bay.k1->load() * 0.1f;
    const auto b = bay.k2->load() * 0.1f;
    const auto dt = sampleRate > 0.0 ? (float) (1.0 / sampleRate) : 0.0f;

    const float* in = inputs[(size_t) (2 * j)].buffer.data();
    const float* mod = inputs[(size_t) (2 * j + 1)].buffer.data();
    float* out = outputs[(size_t) j].buffer.data();
    float peak = 0.0f;

    switch (t)
    {
        case atten:
        {
            // b = 0 gives −5 V, b = 0.5 gives no offset and b = 1 gives +5 V.
            const auto offset = (b - 0.5f) * 10.0f;

            for (int i = 0; i < n; ++i)
            {
                out[i] = in[i] * a + offset;
                peak = std::max (peak, std::abs (out[i]));
            }
            break;
        }

        case slew:
        {
            // Rising and falling use separate time constants of 0.25 × a and 0.25 × b seconds;
            // below 0.01 the coefficient is 1 and the output jumps to the input.
            const auto rise = a < 0.01f ? 1.0f : followCoefficient (dt, 0.25f * a);
            const auto fall = b < 0.01f ? 1.0f : followCoefficient (dt, 0.25f * b);
            auto f = bay.follower;

            for (int i = 0; i < n; ++i)
            {
                f += (in[i] - f) * (in[i] > f ? rise : fall);
                out[i] = f;
                peak = std::max (peak, std::abs (f));
            }

            bay.follower = f;
            break;
        }

        case ar:
        {
            const auto attack = followCoefficient (dt, std::max (0.5f * a, 0.001f));
            const auto release = followCoefficient (dt, std::max (b, 0.002f));
            auto e = bay.envelope;

            for (int i = 0; i < n; ++i)
            {
                // The input counts as high above 2.5 V; the attack τ is 0.5 × a seconds (at least
                // 1 ms), the release τ is b seconds (at least 2 ms), and the 0 … 1 level comes out
                // as 0 … 10 V.
                if (in[i] > 2.5f)
                    e += (1.0f - e) * attack;
                else
                    e -= e * release;

                out[i] = 10.0f * e;
                peak = std::max (peak, out[i]);
            }

            bay.envelope = e;
            break;
        }

        case vca:
        {
            const auto coefficient = followCoefficient (dt, std::max (0.1f * b, 0.0005f));
            // Gain runs from 0.2 at a = 0 to 1.5 at a = 1; the clamped control is smoothed with τ
            // = 0.1 × b seconds, at least 0.5 ms.
            const auto gain = 0.2f + 1.3f * a;
            auto f = bay.follower;

            for (int i = 0; i < n; ++i)
            {
                // NaN-safe limit of the control to 0 … 1 (a NaN reads as 0).
                const auto c = 0.1f * mod[i];
                const auto target = c > 1.0f ? 1.0f : (c > 0.0f ? c : 0.0f);
                f += (target - f) * coefficient;
                out[i] = gain * in[i] * f;
                peak = std::max (peak, std::abs (out[i]));
            }

            bay.follower = f;
            break;
        }

        default:
        {
            const auto amplitude = 5.0f * b;
            // Bays 1 and 2 lift the sine by its own amplitude, giving 0 … 10 V at b = 1; bays 3
            // and 4 swing ±5b around zero.
            const auto centre = j < 2 ? amplitude : 0.0f;
            auto phase = bay.phase;
            // NaN never equals anything, so the first sample always computes the rate.
            auto lastX = std::numeric_limits<float>::quiet_NaN();
            auto step = 0.0f;

            for (int i = 0; i < n; ++i)
            {
                // The rate only changes when the modulation does.
                const auto x = 0.02f * mod[i] + a;

                if (x != lastX)
                {
                    lastX = x;
                    // The rate is 0.02 × 1250^x Hz for x in 0 … 1: x = 0.5 gives about 0.71 Hz and
                    // x = 1 gives 25 Hz; x ≤ 0 or NaN gives 0.02 Hz, and each 10 V of modulation
                    // adds 0.2 to x.
                    const auto frequency = x > 0.0f ? 0.02f * std::exp (std::min (x, 1.0f) * kLn1250) : 0.02f;
                    step = frequency * dt;
                }

                phase += step;

                if (phase >= 1.0f)
                    phase -= std::floor (phase);

                out[i] = amplitude == 0.0f ? centre
                                           : amplitude * std::sin (juce::MathConstants<float>::twoPi * phase) + centre;
                peak = std::max (peak, std::abs (out[i]));
            }

            bay.phase = phase;
            break;
        }
    }

    return peak;
}

} // namespace taviro
