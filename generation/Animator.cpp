// Knob animation: the selected knobs of the rack drifting on slow sines, and
// the processor's switches for it.

#include "generation/Animator.h"

#include "engine/StateSettings.h"

#include "generation/KnobOptOut.h"
#include "generation/KnobVariation.h"
#include "panels/KnobTouch.h"

#include <cmath>
#include <cstdint>
#include <map>

using taviro::readFlagSetting;
using taviro::readNumberSetting;

namespace
{
const juce::Identifier kAnimOn ("animOn"), kSpeed ("animSpeed"), kAmount ("animAmount"),
    kAmountRandom ("animAmountRandom"), kVariance ("animVariance"), kVarianceRandom ("animVarianceRandom"),
    kMelodic ("animMelodic");

constexpr double kDefaultSpeed = 0.5, kDefaultAmount = 0.35, kDefaultVariance = 0.5;

/** A knob that moved further than this since it was last seen was moved by
    someone else. */
constexpr float kMovedBy = 0.002f;
/** Smallest change written while animating and while gliding back. */
constexpr float kAnimStep = 0.0015f, kGlideStep = 0.00001f;
/** An anchor this close to the top of its window counts as at the top. */
constexpr float kAtTop = 0.0001f;

constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

bool isGrabbed (const juce::AudioProcessorParameter* parameter)
{
    return taviro::knobTouch::active.count (parameter) > 0;
}
} // namespace

//==============================================================================
TaviroProcessor::Animator::Animator (TaviroProcessor& owner) : processor (owner) {}

TaviroProcessor::Animator::~Animator()
{
    stopTimer();
}

float TaviroProcessor::Animator::speedFactor (double animSpeed)
{
    if (! std::isfinite (animSpeed))
        animSpeed = kDefaultSpeed;

    // Negative settings take the factor of 0, the slowest.
    const auto s = juce::jmax (0.0, juce::jmin (animSpeed, 1.0));
    return (float) std::pow (2.0, (s - 0.5) * 5.0);
}

void TaviroProcessor::Animator::rebuild (bool keep)
{
    std::map<const juce::RangedAudioParameter*, KnobEntry> previous;

    for (const auto& entry : knobs)
        if (entry.parameter != nullptr)
            previous[entry.parameter] = entry;

    knobs.clear();

    if (! keep)
        ++rebuilds;
    else if (rebuilds == 0)
        rebuilds = 1;

    juce::Random rng ((juce::int64) ((std::uint32_t) rebuilds * 2654435761u));

    const auto& state = processor.parameters.state;

    const auto depthSetting = readFlagSetting (state, kAmountRandom, false)
                                  ? 0.15f + 0.75f * rng.nextFloat()
                                  : (float) juce::jlimit (0.0, 1.0, readNumberSetting (state, kAmount, kDefaultAmount));
    const auto variance = readFlagSetting (state, kVarianceRandom, false)
                              ? rng.nextFloat()
                              : (float) juce::jlimit (0.0, 1.0, readNumberSetting (state, kVariance, kDefaultVariance));
    const auto factor = speedFactor (readNumberSetting (state, kSpeed, kDefaultSpeed));

    // Pitch knobs would be kept on semitones, but the layout has no
    // continuous ".transpose" knob, so the setting changes nothing today.
    juce::ignoreUnused (readFlagSetting (state, kMelodic, true));

    // One rate per module of the rack, drawn in rack order (a draw for every
    // placement, so the sequence does not depend on which keys are valid).
    std::map<juce::String, float> moduleRates;

    for (const auto& placement : processor.getPlacements())
    {
        const auto rate = 0.03f + 0.12f * rng.nextFloat() * (variance + 0.25f);

        if (processor.indexForKey (placement.first) >= 0)
            moduleRates.emplace (placement.first, rate);
    }

    for (auto* p : processor.getParameters())
    {
        if (dynamic_cast<juce::AudioParameterFloat*> (p) == nullptr)
            continue;

        auto* parameter = static_cast<juce::RangedAudioParameter*> (p);
        const auto& id = parameter->paramID;

        // The knob's own module must be in the rack: "osc12.timbre" belongs
        // to osc12, not to osc1.
        const auto module = moduleRates.find (processor.ownerKeyForParam (id));

        if (module == moduleRates.end() || ! taviro::knobOptOut::isOn (id))
            continue;

        const auto value = parameter->getValue();
        const auto old = previous.find (parameter);
        const auto hadEntry = old != previous.end();

        if (keep && hadEntry)
        {
            auto entry = old->second;

            if (std::abs (value - entry.last) > kMovedBy)
            {
                entry.last = entry.anchor = value;
                entry.phase = 0.0f;
            }

            knobs.push_back (entry);
            continue;
        }

        // An old entry whose knob has not been moved keeps its centre and
        // its place on the sine.
        const auto unmoved = hadEntry && std::abs (value - old->second.last) <= kMovedBy;

        KnobEntry entry;
        entry.parameter = parameter;
        entry.last = value;
        entry.anchor = unmoved ? old->second.anchor : value;

        const auto w = rng.nextFloat();
        const auto window = taviro::knobVariation::windowFor (id);

        entry.upper = juce::jmax (window.getEnd(), entry.anchor);
        entry.lower = juce::jmin (entry.anchor, window.getStart());

        // A knob at the top of its window can only go down first.
        entry.phase = std::abs (entry.anchor - entry.upper) <= kAtTop ? juce::MathConstants<float>::pi : 0.0f;

        if (unmoved)
            entry.phase = old->second.phase;

        entry.baseSpeed = module->second * (0.6f + 0.8f * w * (variance + 0.2f));
        entry.speed = factor * entry.baseSpeed;
        entry.depth = depthSetting * 0.3f;
        knobs.push_back (entry);
    }
}

void TaviroProcessor::Animator::applySpeed()
{
    const auto factor = speedFactor (readNumberSetting (processor.parameters.state, kSpeed, kDefaultSpeed));

    for (auto& entry : knobs)
        entry.speed = factor * entry.baseSpeed;
}

void TaviroProcessor::Animator::timerCallback()
{
    if (running)
    {
        for (auto& entry : knobs)
        {
            if (entry.parameter == nullptr)
                continue;

            const auto v = entry.parameter->getValue();

            // A hand on the knob, or a move by anyone else: that value is
            // the new centre.
            if (isGrabbed (entry.parameter) || std::abs (v - entry.last) > kMovedBy)
            {
                entry.last = entry.anchor = v;
                entry.phase = 0.0f;
                continue;
            }

            entry.phase += entry.speed * kTwoPi / (float) kRateHz;

            if (entry.phase > kTwoPi)
                entry.phase -= kTwoPi;

            const auto target = juce::jlimit (juce::jmin (entry.anchor, entry.lower),
                                              juce::jmax (entry.upper, entry.anchor),
                                              entry.anchor + entry.depth * std::sin (entry.phase));

            if (std::abs (v - target) > kAnimStep)
                entry.parameter->setValueNotifyingHost (target);

            entry.last = entry.parameter->getValue();
        }

        return;
    }

    // Gliding back: each knob covers 1/8, 1/7 … 1/2 of its remaining way on
    // the first seven ticks and lands on its centre on the eighth. A knob the
    // user deselects, grabs or moves is theirs from then on.
    for (auto it = knobs.begin(); it != knobs.end();)
    {
        auto& entry = *it;

        if (entry.parameter == nullptr)
        {
            ++it;
            continue;
        }

        const auto v = entry.parameter->getValue();

        if (! taviro::knobOptOut::isOn (entry.parameter->paramID) || isGrabbed (entry.parameter)
            || std::abs (v - entry.last) > kMovedBy)
        {
            it = knobs.erase (it);
            continue;
        }

        auto a = entry.anchor;

        if (ticks < kGlideTicks - 1)
            a = v + (entry.anchor - v) / (float) (kGlideTicks - ticks);

        if (std::abs (v - a) > kGlideStep)
            entry.parameter->setValueNotifyingHost (a);

        entry.last = entry.parameter->getValue();
        ++it;
    }

    const auto finished = ticks >= kGlideTicks - 1;
    ++ticks;

    if (finished)
    {
        knobs.clear();
        stopTimer();
    }
}

//==============================================================================
bool TaviroProcessor::isAnimating() const
{
    return animator != nullptr && animator->running;
}

void TaviroProcessor::setAnimating (bool on)
{
    if (animator != nullptr && animator->running == on)
        return;

    if (! on)
    {
        if (animator == nullptr)
            return;

        animator->running = false;
        animator->ticks = 0;
        animator->startTimerHz (Animator::kRateHz);
        parameters.state.setProperty (kAnimOn, false, nullptr);
        return;
    }

    auto fresh = std::make_unique<Animator> (*this);
    fresh->startTimerHz (Animator::kRateHz);

    if (animator != nullptr)
        animator->stopTimer();

    animator = std::move (fresh);
    animator->rebuild (false);
    parameters.state.setProperty (kAnimOn, true, nullptr);
}

void TaviroProcessor::rebuildAnimation()
{
    if (isAnimating())
        animator->rebuild (false);
}

void TaviroProcessor::syncAnimationSelection()
{
    if (isAnimating())
        animator->rebuild (true);
}

void TaviroProcessor::reanchorAnimation()
{
    if (animator == nullptr)
        return;

    animator->knobs.clear();

    if (animator->running)
        animator->rebuild (false);
}

void TaviroProcessor::applyAnimSpeed()
{
    if (animator != nullptr)
        animator->applySpeed();
}
