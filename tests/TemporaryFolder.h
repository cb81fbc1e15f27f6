#pragma once

#include "engine/PrivateFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace taviro::test
{

/** A fresh folder below the system's temporary folder, removed with
    everything in it at the end of its scope. Tests never touch the user's
    own library.

    Test processes run in parallel, and two of them must never be handed the
    same folder: it is made by createPrivateFolder. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "TaviroLibraryTest")
        : folder (createPrivateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory), prefix))
    {
        EXPECT_TRUE (folder.isDirectory()) << prefix;
    }

    ~TemporaryFolder()
    {
        if (folder != juce::File())
            folder.deleteRecursively (false);
    }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& path) const { return folder.getChildFile (path); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

} // namespace taviro::test
