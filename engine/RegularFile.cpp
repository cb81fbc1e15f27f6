#include "engine/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace taviro
{

namespace
{
/** Reads an open file whose size was `expected` a moment ago. False on a
    read error or when the file has grown past the limit meanwhile. */
bool readAll (int fd, juce::int64 expected, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.setSize ((size_t) expected + 1);
    size_t used = 0;

    for (;;)
    {
        if (used == data.getSize())
        {
            if ((juce::int64) used > maxBytes)
                return false;

            data.setSize (juce::jmin (used * 2, (size_t) maxBytes + 1));
        }

        const auto got = ::read (fd, static_cast<char*> (data.getData()) + used, data.getSize() - used);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
        {
            data.setSize (used);
            return (juce::int64) used <= maxBytes;
        }

        used += (size_t) got;
    }
}
} // namespace

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();

    // Opened without blocking: opening a pipe for reading would otherwise
    // wait for a writer.
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return false;

    struct stat info {};
    const auto complete = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes
                       && readAll (fd, (juce::int64) info.st_size, maxBytes, data);
    ::close (fd);

    if (! complete)
        data.reset();

    return complete;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat first {}, second {};

    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace taviro
