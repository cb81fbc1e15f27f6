#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class TaviroProcessor;

namespace taviro::mobile
{

/** The running patch kept across restarts in one ordinary patch file. */
class MobileSession
{
public:
    /** Replaces the processor's patch with the file's when the file holds a
        patch ("PARAMS" root); anything else changes nothing and gives false. */
    static bool load (TaviroProcessor& processor, const juce::File& file);

    /** Writes the processor's patch beside the file and moves it over the
        file only once it is complete; false leaves the old file untouched.
        A symbolic link is written through to the file it points to. Only a
        regular, writable file is replaced: a read-only one, a folder, a pipe
        or a device is left alone and the save fails, as it does for a patch
        its own reader would refuse. One attempt, never a wait. */
    static bool save (TaviroProcessor& processor, const juce::File& file);

    /** save, with a check between writing the temporary file and replacing
        the target; the target is replaced only when it returns true. Lets
        tests stand in for a save that is cut short. */
    static bool save (TaviroProcessor& processor, const juce::File& file,
                      const std::function<bool (const juce::File& written)>& beforeReplace);

    /** The file a save writes: `file`, or where its symbolic links lead. */
    static juce::File resolveLinks (const juce::File& file);

    /** True when a save may replace (or create) this file: nothing is there,
        or a regular file that is writable. */
    static bool isReplaceable (const juce::File& target);
};

} // namespace taviro::mobile
