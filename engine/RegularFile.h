#pragma once

#include <juce_core/juce_core.h>

namespace taviro
{

/** Reads a whole file that is a regular file (symbolic links followed) of
    at most maxBytes. Pipes, devices and folders are refused without
    blocking, and the checks are made on the opened file, so a file swapped
    after a check by name cannot slip through. False leaves `data` empty. */
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

/** True when both paths lead to one existing file (the same device and
    inode): through symbolic links, hard links or differently spelt paths. */
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace taviro
