#pragma once

#include <juce_core/juce_core.h>

namespace taviro
{

/** Creates a new folder inside `parent`, named `prefix` + "-" and six random
    characters, readable by this user only. Name and folder are made in one
    step (mkdtemp), so two processes are never handed the same folder and no
    one can put a folder of that name there first. Returns the folder, or an
    empty File when none could be made. */
juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix);

} // namespace taviro
