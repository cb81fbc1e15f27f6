#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace taviro
{

/** Reads a property as a double, telling numbers apart from text that does
    not hold a finite one ("nan", "inf", "1e999"); false leaves `out` alone. */
bool readFinite (const juce::var& value, double& out);

/** A number setting of the state tree; absent or non-finite reads as the
    default. */
double readNumberSetting (const juce::ValueTree& state, const juce::Identifier& key, double defaultValue);

/** A switch setting of the state tree: booleans, numbers (non-zero is on)
    and the texts "true"/"false" in any case; anything else reads as the
    default. */
bool readFlagSetting (const juce::ValueTree& state, const juce::Identifier& key, bool defaultValue);

} // namespace taviro
