#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <stdlib.h>

namespace taviro::test
{

/** A fresh folder below the system's temporary folder, removed with
    everything in it at the end of its scope. Tests never touch the user's
    own library.

    The folder is made with mkdtemp, which picks a random name and creates it
    in one step: test processes run in parallel, and two of them must never
    be handed the same folder. */
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix = "TaviroLibraryTest")
    {
        const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile (prefix + "-XXXXXX").getFullPathName();
        juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1, true);
        pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);

        if (::mkdtemp (path.get()) != nullptr)
            folder = juce::File (juce::CharPointer_UTF8 (path.get()));

        EXPECT_TRUE (folder.isDirectory()) << pattern;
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
