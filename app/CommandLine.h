#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace taviro
{

/** Checks the command line as a whole before anything starts: nothing when
    it may go on, else the error line (the program then exits with status
    2). The modes "--render", "--export-program" and "--audit" exclude one
    another; the render and the export check their own options; the window
    takes "--fresh-preview" and nothing else (an argument holding "--audit"
    starts the self-audit). */
std::optional<juce::String> commandLineError (const juce::StringArray& arguments);

} // namespace taviro
