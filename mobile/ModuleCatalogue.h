#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace taviro::mobile
{

/** One row of the module browser's catalogue: a module type, the category
    tab it is listed under, and what it is for, in a line or two. */
struct CatalogueEntry
{
    const char* prefix;
    const char* category;
    const char* description;
};

/** The catalogue in display order. */
const std::vector<CatalogueEntry>& moduleCatalogue();

/** The browser's category tabs, in order; "All" lists every row. */
const juce::StringArray& catalogueCategories();

/** The name a module instance is shown by: its type's panel title in title
    case ("osc12" gives "Waveform Reactor"); a key of no known type is its
    own name. */
juce::String moduleName (const juce::String& key);

} // namespace taviro::mobile
