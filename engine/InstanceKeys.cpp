/*
 * Turns a family's prefix and an instance number into that instance's key, and finds which of a
 * set of keys owns a parameter ID by matching the longest proper prefix.
 */
#include "engine/InstanceKeys.h"

namespace taviro
{

juce::String instanceLetter (int instance)
{
    // The instance is added to the code of 'A', so instance 2 gives "C".
    return juce::String::charToString ((juce::juce_wchar) ('A' + instance));
}

juce::String instanceKey (const juce::String& prefix, KeyStyle style, int instance)
{
    switch (style)
    {
        case KeyStyle::single:    return prefix;
        case KeyStyle::numbered:  return prefix + juce::String (instance + 1);
        case KeyStyle::lettered:  return prefix + instanceLetter (instance);
        case KeyStyle::bareFirst: return instance == 0 ? prefix : prefix + juce::String (instance + 1);
    }

    return prefix;
}

juce::String longestOwnerKey (const juce::StringArray& keys, const juce::String& parameterId)
{
    juce::String best;

    // The longest match wins, so with keys "osc1" and "osc12", the ID "osc12level" goes to
    // "osc12". A key as long as the ID is skipped because it cannot be a proper prefix.
    for (const auto& key : keys)
        if (key.isNotEmpty() && key.length() < parameterId.length() && key.length() > best.length()
            && parameterId.startsWith (key))
            best = key;

    return best;
}

} // namespace taviro
