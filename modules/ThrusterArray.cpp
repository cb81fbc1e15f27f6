#include "modules/ThrusterArray.h"

#include <cmath>

namespace taviro
{

namespace
{
constexpr float kGateThreshold = 2.5f;
constexpr float kMinAttack = 0.0005f;
constexpr float kMinDecay = 0.002f;
constexpr double kDecayFloor = 0.001;

/** Per-block constants of one envelope channel. */
struct EnvelopeShape
{
    double step;         // level gained per attack sample
    double decayFactor;  // level multiplier per decay sample
    int mode;
};

/** Advances one channel by one sample. `level` is carried in double inside
    a block so that very long attacks and decays keep their timing. */
inline void advance (int& stage, double& level, bool gate, bool edge, const EnvelopeShape& shape) noexcept
{
    if (shape.mode == ThrusterArray::cyclic)
    {
        if (edge || stage == ThrusterArray::idle || stage == ThrusterArray::attack)
        {
            stage = ThrusterArray::attack;
            level += shape.step;

            if (level >= 1.0)
            {
                level = 1.0;
                stage = ThrusterArray::decay;
            }
        }
        else if (stage == ThrusterArray::decay)
        {
            level *= shape.decayFactor;

            if (level < kDecayFloor)
            {
                level = 0.0;
                stage = ThrusterArray::attack;  // the next cycle starts at once
            }
        }
        else if (! gate)  // sustain, left over from a change of mode
        {
            stage = ThrusterArray::decay;
        }

        return;
    }

    const bool holds = shape.mode == ThrusterArray::sustained;

    if (edge)
    {
        stage = ThrusterArray::attack;
        level += shape.step;

        if (level >= 1.0)
        {
            level = 1.0;
            stage = holds ? ThrusterArray::sustain : ThrusterArray::decay;
        }

        return;
    }

    switch (stage)
    {
        case ThrusterArray::attack:
            level += shape.step;

            if (holds && ! gate)
                stage = ThrusterArray::decay;

            if (level >= 1.0)
            {
                level = 1.0;
                stage = (holds && gate) ? ThrusterArray::sustain : ThrusterArray::decay;
            }
            break;

        case ThrusterArray::sustain:
            if (! gate)
                stage = ThrusterArray::decay;
            break;

        case ThrusterArray::decay:
            level *= shape.decayFactor;

            if (level < kDecayFloor)
            {
                level = 0.0;
                stage = ThrusterArray::idle;
            }
            break;

        default:
            break;
    }
}
} // namespace

PortLayout ThrusterArray::portLayout()
{
    PortLayout layout;

    for (int j = 1; j <= kChannels; ++j)
        layout.input ("trig" + juce::String (j), Port::pulse);

    for (int j = 1; j <= kChannels; ++j)
        layout.output ("env" + juce::String (j), Port::control);

    return layout;
}

ThrusterArray::ThrusterArray (juce::AudioProcessorValueTreeState& parameters, const juce::String& key)
    : Module (key)
{
    addPorts (portLayout());

    for (int c = 0; c < kChannels; ++c)
    {
        const auto stem = key + juce::String (c + 1);
        attackTimes[c] = rawParameter (parameters, stem + ".attack");
        decayTimes[c] = rawParameter (parameters, stem + ".decay");
        modes[c] = rawParameter (parameters, stem + ".mode");

        indicators[c].store (0.0f);
        manualGates[c].store (false);
    }
}

void ThrusterArray::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Thruster Array " + letter + juce::String (j) + " ");
        rows.continuous (".attack", "Attack", centredRange (0.0005f, 10.0f, 0.05f), 0.003f);
        rows.continuous (".decay", "Decay", centredRange (0.002f, 10.0f, 0.3f), 0.35f);
        rows.selector (".mode", "Mode", { "Transient", "Sustained", "Cyclic" }, 1);
    }
}

void ThrusterArray::process (int numSamples)
{
    // A non-positive rate would make the steps infinite; no real device has one.
    const auto rate = juce::jmax (1.0, sampleRate);

    for (int c = 0; c < kChannels; ++c)
    {
        auto& out = outputs[(size_t) c].buffer;
        const auto& trig = inputs[(size_t) c].buffer;

        // Ports are sized together by prepare; the input bound only keeps a
        // mismatched buffer from being read past its end.
        const auto n = juce::jmax (0, juce::jmin (numSamples, (int) out.size(), (int) trig.size()));

        // jmax with the floor first also turns a NaN into the floor.
        const auto attackTime = juce::jmax (kMinAttack, attackTimes[c]->load());
        const auto decayTime = juce::jmax (kMinDecay, decayTimes[c]->load());

        EnvelopeShape shape;
        shape.step = 1.0 / (rate * attackTime);
        shape.decayFactor = std::exp (-5.0 / (rate * decayTime));
        const auto modeValue = modes[c]->load();
        shape.mode = modeValue >= 1.5f ? cyclic : (modeValue >= 0.5f ? sustained : transient);

        const bool manual = manualGates[c].load();

        auto& ch = channels[c];
        int stage = ch.stage;
        double level = ch.level;
        bool previous = ch.previousGate;

        for (int i = 0; i < n; ++i)
        {
            const bool gate = manual || trig[(size_t) i] > kGateThreshold;
            advance (stage, level, gate, gate && ! previous, shape);
            out[(size_t) i] = (float) (10.0 * level);
            previous = gate;
        }

        ch.stage = stage;
        ch.level = (float) level;
        ch.previousGate = previous;
        indicators[c].store (ch.level);
    }
}

} // namespace taviro
