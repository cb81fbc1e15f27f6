#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace taviro
{

/** One of the ten starting points of Random: the modules every such patch
    gets and the ones it may get. Types are instance keys without their
    number or letter ("osc", "env" …). */
struct Recipe
{
    juce::String name;
    juce::StringArray required;
    juce::StringArray optional;
};

/** The ten recipes, built once and kept for the program's lifetime. */
const std::vector<Recipe>& recipes();

/** The module type of an instance key: the key without its trailing run of
    digits and capital letters ("osc12" → "osc", "envB" → "env"). */
juce::String typeOf (const juce::String& key);

/** Position of a module type in the signal flow, from the MIDI input (0)
    to the output (19); 99 for types outside the flow. */
int flowRank (const juce::String& type);

/** The instance key of instance `n` (from 0) of a type the generator can
    place, or an empty string for types it does not place and numbers beyond
    the type's instance count. */
juce::String instanceKey (const juce::String& type, int n);

/** How many instances of a type the generator may place: 1 for the MIDI and
    output modules, 12 for double-width types, 24 for the rest, 0 for types
    it does not place. */
int mostInstances (const juce::String& type);

} // namespace taviro
