#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace taviro
{

/** What a patch may hold. The reader refuses anything beyond these, and the
    writers check what they are about to write against the same figures, so
    the application never writes a patch that it would not read back.

    A patch the application writes is about 400 kB and three elements deep,
    with some 4,300 elements, 150 attributes on its root and 200 names. */
struct PatchLimits
{
    static constexpr juce::int64 maxBytes = 32 * 1024 * 1024;
    static constexpr int maxDepth = 64;
    static constexpr int maxElements = 250'000;
    static constexpr int maxAttributesPerElement = 512;
    static constexpr int maxNames = 4096;  ///< distinct element and attribute names
};

/** Reads a patch file: the root element when the file is a regular file of
    at most PatchLimits::maxBytes holding well-formed XML within the limits
    whose root has the given tag, else null.

    The parser is built for hostile input: it never recurses, refuses a
    document type declaration (and with it every entity but the five
    predefined ones), skips comments and processing instructions, and
    drops character data, which carries nothing in a patch. */
std::unique_ptr<juce::XmlElement> readPatchFile (const juce::File& file, const juce::Identifier& rootType);

/** The same reader for patch text held in memory (UTF-8). */
std::unique_ptr<juce::XmlElement> parsePatchText (const void* data, size_t numBytes, const juce::Identifier& rootType);

/** True when the element stays within the depth, element, attribute and
    name limits, so that the reader will take it back once written. */
bool isWithinPatchLimits (const juce::XmlElement& element);

} // namespace taviro
