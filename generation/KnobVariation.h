#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <set>

namespace taviro
{

/** The knobs the user holds still: parameter IDs that knob variation leaves
    alone. Read from the state property "knobHeld", a comma-separated list
    of IDs; when not enabled the set is empty. */
struct KnobLocks
{
    KnobLocks() = default;
    KnobLocks (const juce::ValueTree& state, bool enabled);

    bool isHeld (const juce::String& parameterId) const { return held.count (parameterId) > 0; }

    std::set<juce::String> held;
};

namespace knobVariation
{
    /** The normalised range a varied knob is clamped to, chosen by the
        ending of its parameter ID (levels stay audible, attacks short,
        frequencies inside the musical middle …). */
    juce::Range<float> windowFor (const juce::String& parameterId);

    /** True for knobs that musical variation puts on one of 15 evenly
        spaced positions: sequencer stages and stage counts. */
    bool isMusicalStep (const juce::String& parameterId);
}

} // namespace taviro
