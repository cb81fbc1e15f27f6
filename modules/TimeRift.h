#pragma once

#include "modules/ParameterRows.h"

#include <array>

namespace taviro
{

/** "TIME RIFT": dual delay.

    The parameter rows are defined here so that every patch file carries the
    full parameter set; the module's ports and signal processing are built
    beside them in this class. */
class TimeRift
{
public:
    struct Division
    {
        const char* text;
        double beats;
    };

    /** Note divisions for tempo sync, in the order of the "Division" selectors. */
    static const std::array<Division, 13> divisions;

    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);
};

} // namespace taviro
