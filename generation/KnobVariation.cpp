// Knob variation: nudging the continuous knobs of a set of modules within
// per-kind windows, and Reknob, which does that to the whole rack.

#include "generation/KnobVariation.h"

#include "engine/StateSettings.h"
#include "engine/TaviroProcessor.h"

#include <cmath>

using namespace taviro;

namespace
{
const juce::Identifier kKnobHeld ("knobHeld"), kPatchName ("patchName"), kPatchIdea ("patchIdea");
const juce::Identifier kAmount ("rkAmount"), kMelodic ("rkMelodic"), kUseLocks ("rkUseAnimLocks");

constexpr double kDefaultAmount = 0.45;
constexpr int kMusicalPositions = 15;

bool endsWithAny (const juce::String& id, std::initializer_list<const char*> endings)
{
    for (auto ending : endings)
        if (id.endsWith (ending))
            return true;

    return false;
}
} // namespace

//==============================================================================
KnobLocks::KnobLocks (const juce::ValueTree& state, bool enabled)
{
    if (! enabled)
        return;

    // Plain comma splitting: quote characters are part of a token.
    for (const auto& token : juce::StringArray::fromTokens (state.getProperty (kKnobHeld).toString(), ",", ""))
        if (token.isNotEmpty())
            held.insert (token);
}

juce::Range<float> knobVariation::windowFor (const juce::String& id)
{
    if (endsWithAny (id, { ".level", ".master", ".mix", ".gain" }) || id.contains (".lev"))
        return { 0.35f, 1.0f };

    if (id.endsWith (".attack"))
        return { 0.0f, 0.35f };

    if (id.endsWith (".decay"))
        return { 0.12f, 1.0f };

    if (endsWithAny (id, { ".freq", ".frequency", ".coarse" }))
        return { 0.15f, 0.85f };

    if (id.endsWith (".shift"))
        return { 0.0f, 0.3f };

    if (id.endsWith (".q"))
        return { 0.0f, 0.8f };

    if (id.endsWith (".morph"))
        return { 0.0f, 0.7f };

    if (id.endsWith (".rate"))
        return { 0.15f, 1.0f };

    if (id.endsWith (".density"))
        return { 0.35f, 1.0f };

    return { 0.0f, 1.0f };
}

bool knobVariation::isMusicalStep (const juce::String& id)
{
    return id.contains (".s") && ! endsWithAny (id, { ".sym", ".size", ".skew", ".swing", ".shift" });
}

//==============================================================================
void TaviroProcessor::perturbKnobs (juce::Random& rng, const juce::StringArray& moduleKeys, float amount,
                                    bool musical, const KnobLocks& locks)
{
    // NaN fails this test too, so it never reaches a knob.
    if (! (amount > 0.0f))
        return;

    for (auto* p : getParameters())
    {
        // Only continuous knobs (stepped ones included) move; integers,
        // switches and selectors keep their settings.
        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;

        auto* parameter = static_cast<juce::RangedAudioParameter*> (p);

        const auto& id = parameter->paramID;

        // Ownership is by prefix, so "osc1" also reaches "osc12.timbre". An
        // empty key names no module and matches nothing.
        bool owned = false;

        for (const auto& key : moduleKeys)
        {
            if (key.isNotEmpty() && id.startsWith (key))
            {
                owned = true;
                break;
            }
        }

        if (! owned || locks.isHeld (id))
            continue;

        float b;

        if (musical && knobVariation::isMusicalStep (id))
            b = ((float) rng.nextInt (kMusicalPositions) + 0.5f) / (float) kMusicalPositions;
        else
            b = parameter->getValue() + amount * (2.0f * rng.nextFloat() - 1.0f);

        parameter->setValueNotifyingHost (knobVariation::windowFor (id).clipValue (b));
    }
}

juce::String TaviroProcessor::reknobPatch (int seed)
{
    juce::Random rng (seed);

    // Only keys of the pool: a garbled placement such as "o" would otherwise
    // reach every oscillator and the output module by prefix.
    juce::StringArray rack;

    for (const auto& placement : getPlacements())
        if (indexForKey (placement.first) >= 0)
            rack.add (placement.first);

    const auto& state = parameters.state;
    const auto amount = (float) juce::jlimit (0.05, 1.0, readNumberSetting (state, kAmount, kDefaultAmount));
    const auto musical = readFlagSetting (state, kMelodic, true);
    const KnobLocks locks (state, readFlagSetting (state, kUseLocks, false));

    perturbKnobs (rng, rack, amount, musical, locks);

    const auto name = state.getProperty (kPatchName, juce::String()).toString();
    parameters.state.setProperty (kPatchIdea, "reknobbed", nullptr);

    // Knob animation centres on the new positions.
    reanchorAnimation();

    notifyPatchChanged();
    return name;
}
