#pragma once

// Shared by the fuzz targets: JUCE set up once, and one processor for the
// targets that load into it.

#include "engine/TaviroProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

namespace taviro::fuzz
{

/** Made once and never destroyed: the run ends with exit(), and JUCE's
    shutdown after the end of main finds its own lists already gone. */
inline TaviroProcessor& processor()
{
    static auto* const juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* const instance = new TaviroProcessor();
    juce::ignoreUnused (juceInitialiser);
    return *instance;
}

/** Ends the run as a crash: libFuzzer keeps the input that caused it. */
inline void check (bool condition)
{
    if (! condition)
        std::abort();
}

} // namespace taviro::fuzz
