#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace taviro::test
{

/** The folder of regression files: inputs that once hung, crashed or
    crawled. Large ones are kept compressed (".gz"). */
inline juce::File hostileFolder()
{
    return juce::File (TAVIRO_HOSTILE_FILES);
}

/** A copy of a regression file in `folder`, uncompressed, so a test may
    move or change it; the original stays as it is. */
inline juce::File hostileFile (const juce::String& name, const juce::File& folder)
{
    const auto source = hostileFolder().getChildFile (name);
    const auto copy = folder.getChildFile (name.upToLastOccurrenceOf (".gz", false, false));
    copy.deleteFile();

    if (! name.endsWith (".gz"))
    {
        EXPECT_TRUE (source.copyFileTo (copy)) << source.getFullPathName();
        return copy;
    }

    juce::FileInputStream in (source);
    juce::GZIPDecompressorInputStream unzipped (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::FileOutputStream out (copy);
    EXPECT_TRUE (in.openedOk() && out.openedOk()) << source.getFullPathName();
    out.writeFromInputStream (unzipped, -1);
    return copy;
}

} // namespace taviro::test
