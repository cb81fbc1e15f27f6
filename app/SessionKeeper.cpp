#include "app/SessionKeeper.h"

#include "engine/FilePlacement.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileSession.h"

#include <regex>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace taviro
{

namespace
{
// juce::TemporaryFile names a file made for a target after it: the target's
// name without extension, "_temp", up to eight hex digits of a random
// number, the target's extension; and should that name exist, a number
// after it (with an "_" when the name ends in a digit).
const std::regex kSessionScratch (R"(Session_temp[0-9a-f]{1,8}(_?[0-9]{1,9})?\.k700k)");
const std::regex kQuickSaveScratch (R"(\..+_temp[0-9a-f]{1,8}(_?[0-9]{1,9})?\.part)");

constexpr int kMaxKeptNames = 100;  ///< kept sessions tried for one minute

bool isRegularFileItself (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

int removeMatching (const juce::File& folder, const std::regex& pattern)
{
    int removed = 0;

    if (! folder.isDirectory())
        return removed;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();

        if (std::regex_match (file.getFileName().toStdString(), pattern) && isRegularFileItself (file)
            && ::unlink (file.getFullPathName().toRawUTF8()) == 0)
            ++removed;
    }

    return removed;
}
} // namespace

SessionKeeper::SessionKeeper (const juce::File& folder) : dataFolder (folder) {}

juce::File SessionKeeper::getSessionFile() const
{
    return dataFolder.getChildFile ("Session.k700k");
}

int SessionKeeper::removeLeftovers() const
{
    if (dataFolder == juce::File())
        return 0;

    return removeMatching (dataFolder, kSessionScratch)
         + removeMatching (dataFolder.getChildFile ("Patches").getChildFile ("My Patches"), kQuickSaveScratch);
}

juce::String SessionKeeper::keptName (juce::Time when, int number)
{
    return "Session (unreadable " + when.formatted ("%Y-%m-%d %H%M") + ")"
         + (number > 1 ? " " + juce::String (number) : juce::String()) + ".k700k";
}

juce::String SessionKeeper::restore (TaviroProcessor& processor)
{
    const auto file = getSessionFile();

    if (mobile::MobileSession::load (processor, file))
        return {};

    // Nothing there (a dangling link included: its target is written at the
    // first save) or a folder, which no save replaces: a first start.
    if (! file.exists() || file.isDirectory())
        return {};

    const auto now = juce::Time::getCurrentTime();

    for (int number = 1; number <= kMaxKeptNames; ++number)
    {
        const auto kept = dataFolder.getChildFile (keptName (now, number));
        const auto placement = placeExclusively (file, kept);

        if (placement == Placement::taken)
            continue;

        if (placement == Placement::failed)
            break;

        // Linked under the kept name; the session name goes (a move of a
        // symbolic link moves the link).
        if (::unlink (file.getFullPathName().toRawUTF8()) != 0 && errno != ENOENT)
            break;

        return "Saved session could not be opened; kept as " + kept.getFileName();
    }

    holdSaves = true;
    return "Saved session could not be opened; it is left as it is and changes are not saved";
}

juce::String SessionKeeper::save (TaviroProcessor& processor)
{
    if (holdSaves)
        return "Saved session could not be opened; it is left as it is and changes are not saved";

    const auto file = getSessionFile();

    if (mobile::MobileSession::save (processor, file))
        return {};

    const auto target = mobile::MobileSession::resolveLinks (file);

    if (target.existsAsFile() && ! mobile::MobileSession::isReplaceable (target))
        return "Session file is read-only; changes are not saved until it can be written";

    return "Session could not be saved. Check available storage.";
}

} // namespace taviro
