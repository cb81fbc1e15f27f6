#pragma once

#include <juce_core/juce_core.h>

namespace taviro
{

/** How a family names its instances. */
enum class KeyStyle
{
    single,    ///< one instance, the bare prefix: "midi", "out"
    numbered,  ///< prefix + 1, 2 …: "osc1" … "osc24"
    lettered,  ///< prefix + A, B …: "envA" … "envX"
    bareFirst  ///< bare prefix, then 2, 3 …: "seq", "seq2" … "seq12"
};

/** "A" for instance 0, "B" for 1 … "X" for 23. */
juce::String instanceLetter (int instance);

/** The instance key of instance `instance` (from 0) of a family. */
juce::String instanceKey (const juce::String& prefix, KeyStyle style, int instance);

/** Among `keys`, the longest that is a proper prefix of `parameterId`
    (the instance that owns the parameter), or an empty string. */
juce::String longestOwnerKey (const juce::StringArray& keys, const juce::String& parameterId);

} // namespace taviro
