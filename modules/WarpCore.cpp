/*
 * Renders the phase-distortion oscillator block by block. For each sample, a sine modulation
 * oscillator advances and may bend pitch, twist or crush. The main phase then advances twice, and
 * each half-step is bent by Warp, turned into an inverted cosine and quantised by Crush. The pair
 * is decimated to one output sample. Warp and Crush are helpers local to each block, rebuilt
 * whenever their inputs change.
 */
#include "modules/WarpCore.h"

#include <cmath>
#include <limits>

namespace taviro
{

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// The values are the indices of the Mod Dest selector entries added in addParameters, so the two
// orders must stay the same.
enum ModDestination { destOff = 0, destPitch = 1, destTwist = 2, destCrush = 3 };

/** The phase bend for one break point: phases below the break point run
    through the first half cycle, the rest through the second. */
struct Warp
{
    float breakPoint = 0.5f, rise = 1.0f, fall = 1.0f;

    // Twist 3 gives a break point of 0.365, rise 1.37 and fall 0.79. Twist 10 or more gives 0.05,
    // rise 10 and fall 0.53, so the break point stays within [0.05, 0.5].
    void set (float twistAmount) noexcept
    {
        // A negative twist leaves the cosine straight; NaN counts as full twist.
        breakPoint = twistAmount < 0.0f ? 0.5f : 0.5f - 0.045f * (twistAmount < 10.0f ? twistAmount : 10.0f);
        rise = 0.5f / juce::jmax (breakPoint, 0.01f);
        fall = 0.5f / juce::jmax (1.0f - breakPoint, 0.01f);
    }

    float apply (float p) const noexcept
    {
        // Both pieces reach 0.5 when p equals the break point, and p = 1 maps to 1, so the bent
        // phase stays continuous over [0, 1).
        return p < breakPoint ? rise * p : 0.5f + (p - breakPoint) * fall;
    }
};

/** Output quantisation: `levels` steps per unit, or none at all. */
struct Crush
{
    bool active = false;
    float levels = 1.0f;

    // An amount of 0.05 or below bypasses quantising. Above it, the steps per unit fall from about
    // 2^10 to 2^2.2 ≈ 4.6 at amount 10, so larger amounts give coarser steps.
    void set (float amount) noexcept
    {
        active = amount > 0.05f;

        if (active)
            levels = std::exp2 (10.0f - 0.78f * amount);
    }

    float apply (float y) const noexcept
    {
        return active ? std::round (y * levels) / levels : y;
    }
};
} // namespace

PortLayout WarpCore::portLayout()
{
    return PortLayout()
        .input ("pitch", Port::control)
        .input ("twist", Port::control)
        .output ("final", Port::audio)
        .output ("modosc", Port::audio);
}

WarpCore::WarpCore (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : OscillatorModule (parameters, key),
      twist (rawParameter (parameters, key + ".twist")),
      crush (rawParameter (parameters, key + ".crush"))
{
    addPorts (portLayout());
}

void WarpCore::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Warp Core " + letter + " ");
    addTuningRows (rows);
    rows.continuous (".twist", "Twist", ranges::panelScale(), 3.0f);
    rows.continuous (".crush", "Crush", ranges::panelScale(), 0.0f);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Twist", "Crush" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

void WarpCore::process (int numSamples)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto n = startBlock (numSamples);

    if (n == 0)
        return;

    const auto* pitch = inputs[pitchIn].buffer.data();
    const auto* twistCv = inputs[twistIn].buffer.data();
    auto* finalSamples = outputs[finalOut].buffer.data();
    auto* modSamples = outputs[modOut].buffer.data();

    // Knobs are taken once per block.
    auto knobs = readKnobs();
    const auto twistKnob = twist->load();
    const auto crushKnob = crush->load();

    // Warp and crush are recomputed only when what they depend on changes
    // from one sample to the next.
    float lastTwist = std::numeric_limits<float>::quiet_NaN();
    Warp warp;
    Crush quantiser;

    // Without crush modulation the quantiser is fixed for the whole block; with it, the quantiser
    // is set again per sample in the loop.
    if (knobs.destination != destCrush)
        quantiser.set (dsp::clampOrLow<float> (crushKnob, 0.0f, 10.0f));

    float m = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        modPhase = oscillator::wrapPhase (modPhase + knobs.modIncrement);
        m = std::sin (twoPi * modPhase);
        modSamples[i] = 5.0f * m;
        // The sine scaled by Mod Index is the modulation amount for every destination; pitch takes
        // a fifth of it.
        const auto depth = m * knobs.index;

        const auto increment = knobs.destination == destPitch ? knobs.pitch.modulated (pitch[i], 0.2f * depth)
                                                              : knobs.pitch.follow (pitch[i]);

        if (knobs.destination == destCrush)
            quantiser.set (dsp::clampOrLow<float> (crushKnob + depth, 0.0f, 10.0f));

        // advanceTwice yields two phases per output sample, so the main oscillator runs at twice
        // the rate. Both are rendered, and decimator.process folds the pair into one sample.
        const auto phases = oscillator::advanceTwice (mainPhase, increment);

        auto twistAmount = twistCv[i] + twistKnob;

        if (knobs.destination == destTwist)
            twistAmount += depth;

        if (! (twistAmount == lastTwist))
        {
            lastTwist = twistAmount;
            warp.set (twistAmount);
        }

        // The inverted cosine starts each cycle at -1 and reaches +1 at the break point, so a
        // lower break point makes the rise steeper.
        const auto y1 = quantiser.apply (-std::cos (twoPi * warp.apply (phases.early)));
        const auto y2 = quantiser.apply (-std::cos (twoPi * warp.apply (phases.late)));

        finalSamples[i] = 5.0f * decimator.process (y1, y2);
    }

    // The last modulation sample of the block is handed to finishBlock.
    finishBlock (m);
}

} // namespace taviro
