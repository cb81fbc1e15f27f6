#pragma once

#include "TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace taviro::test
{

/** A seed whose generator's first nextInt(40) gives `adjective` and second
    nextInt(36) gives `noun`, found by trying seeds in turn; −1 if none. */
inline juce::int64 seedForDraws (int adjective, int noun)
{
    for (juce::int64 seed = 0; seed < 5000000; ++seed)
    {
        juce::Random probe (seed);

        if (probe.nextInt (40) == adjective && probe.nextInt (36) == noun)
            return seed;
    }

    return -1;
}

/** Every entry directly inside a folder, hidden ones included, by name. */
inline juce::StringArray entryNames (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*",
                                                            juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

} // namespace taviro::test
