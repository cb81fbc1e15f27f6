#pragma once

#include <juce_core/juce_core.h>

namespace taviro
{

/** What placeExclusively did. */
enum class Placement
{
    placed,  ///< the source's content now lives under the target's name
    taken,   ///< something has the target's name already; nothing was changed
    failed
};

/** Gives the file `source` the name `target` unless something has that name
    already, a dangling symbolic link included, deciding both in one step of
    the file system so that two callers can never both claim the same name.
    The source may still exist under its own name afterwards (it is linked
    where the file system allows): the caller removes it. */
Placement placeExclusively (const juce::File& source, const juce::File& target);

/** True when anything at all has this name: a file, a folder, a device or
    a symbolic link, dangling or not. */
bool isNameTaken (const juce::File& file);

} // namespace taviro
