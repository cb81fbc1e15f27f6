/*
 * Stereo reverb. The input is summed to mono at 0.1 gain, pre-delayed, passed through four allpass
 * diffusers and injected with alternating sign into eight feedback delay lines. Each line is read
 * with cubic interpolation and mixed by subtracting a quarter of the sum of all lines. It is then
 * damped by a one-pole low-pass and scaled by a per-line decay gain before being written back.
 * prepare sizes every buffer for the sample rate and clears the states; process reads the
 * parameters once per block and runs the network per sample, with a shortcut for silence.
 */
#include "modules/VoidChamber.h"

#include <cmath>

namespace taviro
{

void VoidChamber::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Void Chamber " + letter + " ");
    rows.continuous (".pre", "Pre-Delay", linearRange (0.0f, 0.25f), 0.02f);
    rows.continuous (".size", "Size", linearRange (0.5f, 1.5f), 1.0f);
    rows.continuous (".decay", "Decay", centredRange (0.2f, 20.0f, 2.5f), 2.4f);
    rows.continuous (".damp", "Damp", centredRange (1000.0f, 16000.0f, 5000.0f), 5500.0f);
    rows.continuous (".diff", "Diffusion", linearRange (0.0f, 0.7f), 0.55f);
    rows.continuous (".mod", "Mod", linearRange (0.0f, 1.0f), 0.35f);
    rows.continuous (".mix", "Mix", linearRange (0.0f, 1.0f), 1.0f);
}

//==============================================================================
namespace
{
// Line lengths at Size 1, in seconds.
constexpr std::array<double, 8> kLineTimes { 0.0297, 0.0371, 0.0411, 0.0437, 0.0533, 0.0613, 0.0719, 0.0833 };

// Diffuser lengths in seconds; Size does not scale them.
constexpr std::array<double, 4> kDiffuserTimes { 0.0051, 0.0079, 0.0127, 0.0157 };
} // namespace

// Lengths of 0 or 1 become 1, so the index wrap and the slot read stay inside the buffer even at a
// sample rate of zero.
void VoidChamber::Allpass::prepare (int samples)
{
    length = samples < 2 ? 1 : samples;
    buffer.assign ((size_t) length, 0.0f);
    index = 0;
}

PortLayout VoidChamber::portLayout()
{
    return PortLayout()
        .input ("inL", Port::audio)
        .input ("inR", Port::audio)
        .output ("outL", Port::audio)
        .output ("outR", Port::audio);
}

VoidChamber::VoidChamber (juce::AudioProcessorValueTreeState& parameters, const juce::String& key) : Module (key)
{
    addPorts (portLayout());

    auto fetch = [&] (const char* suffix) { return rawParameter (parameters, key + suffix); };

    preDelay = fetch (".pre");
    size = fetch (".size");
    decay = fetch (".decay");
    damp = fetch (".damp");
    diffusion = fetch (".diff");
    modulation = fetch (".mod");
    mix = fetch (".mix");
}

void VoidChamber::prepare (double newSampleRate, int blockSize)
{
    Module::prepare (newSampleRate, blockSize);

    // 0.3 s covers the 0.25 s pre-delay maximum plus margin for the cubic read.
    preDelayLine.prepare ((int) (0.3 * sampleRate) + 8);

    // The longest line at Size 1.5 is 0.0833 × 1.5 ≈ 0.125 s, so 0.25 s leaves room for it plus
    // the modulation swing.
    for (auto& line : lines)
        line.prepare ((int) (0.25 * sampleRate) + 8);

    for (size_t k = 0; k < diffusers.size(); ++k)
        diffusers[k].prepare ((int) (sampleRate * kDiffuserTimes[k]));

    damped.fill (0.0f);
    modPhase = 0.0f;
    // Starting at the current Size means no glide right after prepare.
    smoothedSize = size->load();

    // silentSpan is the longest buffer. Once that many consecutive samples write only zeros, every
    // slot of every buffer has been overwritten with zero.
    silentSpan = juce::jmax (preDelayLine.size, lines[0].size);

    for (const auto& diffuser : diffusers)
        silentSpan = juce::jmax (silentSpan, diffuser.length);

    silentRun = silentSpan;  // every buffer starts out all zeros
    indicator.store (0.0f);
}

void VoidChamber::process (int numSamples)
{
    juce::ScopedNoDenormals noDenormals;

    auto* outputL = outputs[outL].buffer.data();
    auto* outputR = outputs[outR].buffer.data();
    const auto n = samplesAvailable (numSamples);

    // Nothing to do for an empty block; without a usable sample rate (never
    // prepared, or prepared at 0 Hz) the outputs stay silent.
    if (n < 1 || lines[0].size == 0 || ! (sampleRate > 0.0))
    {
        for (auto& port : outputs)
            std::fill (port.buffer.begin(), port.buffer.begin() + juce::jmax (n, 0), 0.0f);

        indicator.store (0.0f);
        return;
    }

    const auto* inputL = inputs[inL].buffer.data();
    const auto* inputR = inputs[inR].buffer.data();
    const auto sr = sampleRate;

    // Moves 5 % of the remaining distance per block: going from 1.0 to 1.5, the first block
    // reaches 1.025.
    smoothedSize += (size->load() - smoothedSize) * 0.05f;

    const auto decayTime = juce::jmax ((double) decay->load(), 0.2);
    // Leaves a 6-sample margin at the end of the line for the cubic read.
    const auto maxLineDelay = (double) (lines[0].size - 6);

    std::array<float, 8> gains;
    std::array<double, 8> delays;

    for (size_t k = 0; k < 8; ++k)
    {
        const auto seconds = kLineTimes[k] * (double) smoothedSize;
        gains[k] = (float) std::pow (10.0, -3.0 * seconds / decayTime);
        delays[k] = juce::jlimit (2.0, maxLineDelay, seconds * sr);
    }

    const auto twoPi = juce::MathConstants<double>::twoPi;
    // The cutoff is capped at 0.4 × sr. At 5500 Hz and 48 kHz the coefficient is 1 − e^(−0.72) ≈
    // 0.513.
    const auto cutoff = juce::jmin ((double) damp->load(), 0.4 * sr);
    const auto dampCoefficient = (float) (1.0 - std::exp (-twoPi * cutoff / sr));
    // The pre-delay is kept between 2 samples and the buffer length minus 6.
    const auto preDelaySamples = juce::jlimit (2.0, (double) (preDelayLine.size - 6),
                                               juce::jmax ((double) preDelay->load() * sr, 2.0));

    const auto c = diffusion->load();
    const auto m = (double) modulation->load();
    const auto w = mix->load();
    const auto dry = 1.0f - w;
    const auto wetGain = 5.0f * w;
    const auto phaseStep = (float) (0.9 / sr);
    const auto swing0 = 14.0 * m;
    const auto swing3 = 10.0 * m;

    const auto lineMask = lines[0].mask;
    const auto preMask = preDelayLine.mask;
    auto* preBuffer = preDelayLine.buffer.data();
    // The indices are worked on as locals and written back after the loop.
    auto preWrite = preDelayLine.writeIndex;

    std::array<float*, 8> lineBuffers;
    std::array<int, 8> writes;

    for (size_t k = 0; k < 8; ++k)
    {
        lineBuffers[k] = lines[k].buffer.data();
        writes[k] = lines[k].writeIndex;
    }

    auto peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto l0 = inputL[i];
        const auto r0 = inputR[i];

        modPhase += phaseStep;

        if (modPhase >= 1.0f)
            modPhase -= std::floor (modPhase);

        // Silent input into a network whose buffers and damping states are
        // all zero writes and outputs exact zeros: only the indices and the
        // wobble phase move on.
        if (silentRun >= silentSpan && l0 == 0.0f && r0 == 0.0f
            && damped[0] == 0.0f && damped[1] == 0.0f && damped[2] == 0.0f && damped[3] == 0.0f
            && damped[4] == 0.0f && damped[5] == 0.0f && damped[6] == 0.0f && damped[7] == 0.0f)
        {
            // The indices advance exactly as in the full path, so every buffer stays aligned when
            // sound returns.
            preWrite = (preWrite + 1) & preMask;

            for (auto& diffuser : diffusers)
                if (++diffuser.index >= diffuser.length)
                    diffuser.index = 0;

            for (auto& index : writes)
                index = (index + 1) & lineMask;

            outputL[i] = 0.0f;
            outputR[i] = 0.0f;
            continue;
        }

        // Pre-delay, counted from the sample just written.
        const auto fed = 0.1f * (l0 + r0);
        preBuffer[preWrite] = fed;
        preWrite = (preWrite + 1) & preMask;
        auto u = dsp::readCubic (preBuffer, preMask, preWrite, preDelaySamples);

        // quiet stays true only if this sample writes zeros into every buffer; any nonzero write
        // resets silentRun.
        auto quiet = fed == 0.0f;

        for (auto& diffuser : diffusers)
        {
            auto& slot = diffuser.buffer[(size_t) diffuser.index];
            // Allpass step: y = −c·u + stored and store u + c·y. With c = 0 the diffuser is a
            // plain delay of its length.
            const auto y = -c * u + slot;
            slot = u + c * y;
            quiet = quiet && slot == 0.0f;

            if (++diffuser.index >= diffuser.length)
                diffuser.index = 0;

            u = y;
        }

        // A copy, so the wobble never changes the block's base delays.
        std::array<double, 8> readDelays = delays;

        if (m > 0.0)
        {
            const auto angle = juce::MathConstants<float>::twoPi * modPhase;
            readDelays[0] = juce::jlimit (2.0, maxLineDelay, delays[0] + swing0 * (double) std::sin (angle));
            readDelays[3] = juce::jlimit (2.0, maxLineDelay, delays[3] + swing3 * (double) std::cos (angle));
        }

        std::array<float, 8> o;
        auto sum = 0.0f;

        for (size_t k = 0; k < 8; ++k)
        {
            o[k] = dsp::readCubic (lineBuffers[k], lineMask, writes[k], readDelays[k]);
            sum += o[k];
        }

        // Subtracting a quarter of the sum of eight outputs is the reflection I − (2/8)·11ᵀ, which
        // spreads every line into every other and keeps the total energy.
        const auto mean2 = 0.25f * sum;
        const auto injected = 0.7f * u;

        for (size_t k = 0; k < 8; ++k)
        {
            damped[k] += (o[k] - mean2 - damped[k]) * dampCoefficient;
            const auto value = ((k & 1) == 0 ? injected : -injected) + gains[k] * damped[k];
            lineBuffers[k][writes[k]] = value;
            writes[k] = (writes[k] + 1) & lineMask;
            quiet = quiet && value == 0.0f;
        }

        // Capped at silentSpan so the count cannot grow without bound.
        silentRun = quiet ? juce::jmin (silentRun + 1, silentSpan) : 0;

        // Left takes the even lines and right the odd ones, each with alternating signs.
        const auto wetL = 0.35f * (o[0] - o[2] + o[4] - o[6]);
        const auto wetR = 0.35f * (o[1] - o[3] + o[5] - o[7]);

        outputL[i] = l0 * dry + wetGain * wetL;
        outputR[i] = r0 * dry + wetGain * wetR;

        // A wet peak of 0.5 fills the indicator.
        peak = juce::jmax (peak, std::abs (wetL), std::abs (wetR));
    }

    preDelayLine.writeIndex = preWrite;

    for (size_t k = 0; k < 8; ++k)
    {
        lines[k].writeIndex = writes[k];
        dsp::flushTiny (damped[k]);
    }

    indicator.store (juce::jmin (2.0f * peak, 1.0f));
}

} // namespace taviro
