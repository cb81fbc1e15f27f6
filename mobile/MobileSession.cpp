#include "mobile/MobileSession.h"

#include "engine/PatchFile.h"
#include "engine/TaviroProcessor.h"
#include "mobile/MobileEditor.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace taviro::mobile
{

bool MobileSession::load (TaviroProcessor& processor, const juce::File& file)
{
    auto xml = taviro::readPatchFile (file, processor.parameters.state.getType());

    if (xml == nullptr)
        return false;

    processor.loadStateFromXml (*xml);
    MobileEditor::markOpened (processor);
    return true;
}

bool MobileSession::save (TaviroProcessor& processor, const juce::File& file)
{
    return save (processor, file, nullptr);
}

bool MobileSession::save (TaviroProcessor& processor, const juce::File& file,
                          const std::function<bool (const juce::File&)>& beforeReplace)
{
    // A session that is a symbolic link is written where it points, so the
    // link stays a link.
    const auto target = resolveLinks (file);

    if (! target.getParentDirectory().createDirectory() || ! isReplaceable (target))
        return false;

    auto xml = processor.createPatchXml();

    if (xml == nullptr || ! taviro::isWithinPatchLimits (*xml))
        return false;

    juce::TemporaryFile temporary (target);

    if (! xml->writeTo (temporary.getFile())
        || temporary.getFile().getSize() > taviro::PatchLimits::maxBytes)  // the reader would refuse it
        return false;

    if (beforeReplace != nullptr && ! beforeReplace (temporary.getFile()))
        return false;

    // One attempt: juce::TemporaryFile's own replace retries five times
    // with pauses, which would freeze the message thread for half a second
    // on every save while something blocks the name. The next save tries
    // again.
    return temporary.getFile().replaceFileIn (target);
}

juce::File MobileSession::resolveLinks (const juce::File& file)
{
    auto resolved = file;

    // A bounded number of steps: links may form a loop.
    for (int step = 0; step < 16 && resolved.isSymbolicLink(); ++step)
        resolved = resolved.getLinkedTarget();

    return resolved;
}

bool MobileSession::isReplaceable (const juce::File& target)
{
    struct stat info {};

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT;  // nothing there yet

    // Only a regular file the user may write is replaced: a folder, a pipe
    // or a device is not a session, and a read-only file was made so on
    // purpose (checked on the mode bits too: the superuser may write anything).
    return S_ISREG (info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
        && ::access (target.getFullPathName().toRawUTF8(), W_OK) == 0;
}

} // namespace taviro::mobile
