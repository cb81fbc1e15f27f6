#pragma once

#include "modules/ParameterRows.h"

namespace taviro
{

/** "CONTACT PLATE": touch keys.

    The parameter rows are defined here so that every patch file carries the
    full parameter set; the module's ports and signal processing are built
    beside them in this class. */
class ContactPlate
{
public:
    /** Appends this type's parameters for one instance, in panel order. */
    static void addParameters (ParameterList& list, const juce::String& key, const juce::String& letter);
};

} // namespace taviro
