#pragma once

#include "modules/ParameterRows.h"

#include <array>

namespace taviro
{

/** "FLIGHT PATH": two-row 16-stage sequencer.

    The parameter rows and the scale table are defined here so that every
    patch file carries the full parameter set; the module's ports and signal
    processing are built beside them in this class. */
class FlightPath
{
public:
    struct Scale
    {
        const char* name;
        int notes;
        std::array<int, 12> offsets;  ///< semitones from the root; unused entries 0
    };

    static const std::array<Scale, 16> scales;

    /** The "Scale" selector's choice texts, in table order. */
    static juce::StringArray scaleNames();

    /** Appends the seven rows every sequencer channel starts with (Rate,
        Stages, Glide, Run, Root, Scale, Quantize); Orbit shares them. */
    static void addChannelHeadRows (ParameterRows& rows, int maxStages, int defaultStages);

    /** Appends both channels' parameters for one instance. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);
};

} // namespace taviro
