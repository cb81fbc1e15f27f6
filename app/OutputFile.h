#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <optional>

namespace taviro
{

/** Checks the file a command-line run is about to write: nothing on success,
    else the error line. Only a new file or an existing regular, writable
    file is written; a folder (also an argument ending in "/"), a symbolic
    link, a pipe, a device or a read-only file is refused, and so is any
    input of the same run, through whatever path it is named. The target is
    then replaced in one step by a complete file written beside it. */
std::optional<juce::String> checkOutputFile (const juce::String& argument, const juce::File& target,
                                             std::initializer_list<juce::File> inputs);

} // namespace taviro
