#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace taviro
{

/** Parses a patch file: the root element when the file is a regular file
    holding XML whose root has the given tag, else null. Oversized files and
    elements nested deeper than any patch are refused without parsing. */
std::unique_ptr<juce::XmlElement> readPatchFile (const juce::File& file, const juce::Identifier& rootType);

} // namespace taviro
