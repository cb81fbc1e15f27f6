/*
 * Makes a uniquely named folder under a parent with mkdtemp, returning an empty File on failure.
 */
#include "engine/PrivateFolder.h"

#include <stdlib.h>

namespace taviro
{

juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
    const auto pattern = parent.getChildFile (prefix + "-XXXXXX").getFullPathName();
    // One extra byte for the terminator; mkdtemp rewrites the six X characters in place.
    const auto bytes = pattern.getNumBytesAsUTF8() + 1;
    juce::HeapBlock<char> path (bytes, true);
    pattern.copyToUTF8 (path.get(), bytes);

    if (::mkdtemp (path.get()) == nullptr)
        return {};

    return juce::File (juce::CharPointer_UTF8 (path.get()));
}

} // namespace taviro
