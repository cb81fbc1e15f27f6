#include "engine/FilePlacement.h"

#if JUCE_WINDOWS
 #include <cstdio>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace taviro
{

Placement placeExclusively (const juce::File& source, const juce::File& target)
{
#if JUCE_WINDOWS
    // Renaming on Windows refuses an existing target.
    if (::_wrename (source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer()) == 0)
        return Placement::placed;

    return target.exists() ? Placement::taken : Placement::failed;
#else
    const auto* sourcePath = source.getFullPathName().toRawUTF8();
    const auto* targetPath = target.getFullPathName().toRawUTF8();

    // A hard link is created only when the name is free (of the link
    // itself, when the source is a symbolic link).
    if (::link (sourcePath, targetPath) == 0)
        return Placement::placed;

    if (errno == EEXIST)
        return Placement::taken;

    // A file system without hard links: claim the name with an exclusive
    // create, then move the source onto the claimed (empty) file.
    const int fd = ::open (targetPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return errno == EEXIST ? Placement::taken : Placement::failed;

    ::close (fd);

    if (::rename (sourcePath, targetPath) == 0)
        return Placement::placed;

    ::unlink (targetPath);
    return Placement::failed;
#endif
}

bool isNameTaken (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.exists();
#else
    struct stat info;
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
#endif
}

} // namespace taviro
