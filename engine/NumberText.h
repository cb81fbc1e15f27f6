#pragma once

#include <juce_core/juce_core.h>

namespace taviro
{

/** Reads the number at the start of [begin, end) the way JUCE's string
    readers do (leading spaces and a '+' skipped, text after the number
    ignored, 0 when there is none), but without their integer overflow on
    very long exponents in hostile text. A number too large for a double
    gives NaN, so callers' finite checks catch it. */
double readLeadingDouble (const char* begin, const char* end) noexcept;

/** True when the trimmed text is exactly one finite number (no other
    characters); the value is stored in `out`. */
bool parseFiniteNumber (const juce::String& text, double& out);

} // namespace taviro
