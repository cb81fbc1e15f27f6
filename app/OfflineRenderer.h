#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

namespace taviro
{

/** Renders a patch to a WAV file without a display or an audio device:

    --render OUT.wav [--patch FILE.k700k | --program N | --random SEED [--case N]]
                     [--midi FILE.mid] [--hold NOTE] [--seconds S] [--rate HZ] [--block N]

    --program applies factory patch N (0–111) to a fresh processor.
    --random generates a Random patch from SEED in a case of N spaces
    (default 8) of a fresh processor.

    Prints one summary line to `out` and returns 0; on any error prints one
    line to `err`, writes nothing and returns 2. */
int runOfflineRender (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);

/** True when the command line asks for an offline render. */
bool wantsOfflineRender (const juce::StringArray& arguments);

} // namespace taviro
