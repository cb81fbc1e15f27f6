#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace taviro
{

/** Writes a factory patch as a patch file without a window:

    --export-program N FILE.k700k

    Prints one line to `out` and returns 0; on a bad number, a missing
    argument or a file that cannot be written prints one line to `err`,
    leaves the target as it was and returns 2. */
int runProgramExport (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

/** True when the command line asks for a factory patch export. */
bool wantsProgramExport (const juce::StringArray& arguments);

} // namespace taviro
