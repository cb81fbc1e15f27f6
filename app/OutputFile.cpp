/*
 * Decides whether a command-line output path may be written. It looks at the argument as typed,
 * then at the existing path itself without following links, then at whether it names one of the
 * run's inputs. Last it checks that the parent folder exists.
 */
#include "app/OutputFile.h"

#include "engine/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace taviro
{

std::optional<juce::String> checkOutputFile (const juce::String& argument, const juce::File& target,
                                             std::initializer_list<juce::File> inputs)
{
    const auto path = target.getFullPathName();
    auto refuse = [&path] (const char* reason) { return "cannot write " + path + ": " + reason; };

    // Checked on the raw argument because the File path no longer ends in a separator.
    if (argument.endsWithChar ('/') || argument.endsWithChar (juce::File::getSeparatorChar()))
        return refuse ("it names a folder");

    struct stat info {};

    // lstat sees a link as itself rather than its target. A missing file skips these checks and
    // needs only its folder.
    if (::lstat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISLNK (info.st_mode))
            return refuse ("it is a symbolic link");

        if (S_ISDIR (info.st_mode))
            return refuse ("it is a folder");

        if (! S_ISREG (info.st_mode))
            return refuse ("it is not a regular file");

        // The mode bits too: the superuser may write anything.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access (path.toRawUTF8(), W_OK) != 0)
            return refuse ("it is read-only");

        // Empty entries are skipped, and only an existing target can be an input.
        for (const auto& input : inputs)
            if (input != juce::File() && isSameFile (target, input))
                return refuse ("it is an input of this run");
    }

    if (! target.getParentDirectory().isDirectory())
        return refuse ("no such folder");

    return std::nullopt;
}

} // namespace taviro
