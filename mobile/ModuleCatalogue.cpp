/*
 * Supplies the module browser's fixed data: the catalogue of module type prefixes, each with the
 * category tab it is listed under and a short description; the ordered category tab labels; and
 * the display name for a module key. Both tables are built on first call and returned by
 * reference, so callers may keep the reference for the rest of the program.
 */
#include "mobile/ModuleCatalogue.h"

#include "engine/ModuleTypes.h"

namespace taviro::mobile
{

const std::vector<CatalogueEntry>& moduleCatalogue()
{
    // Built on first use. The order here is the order cards appear in the Add list. Each category
    // string must equal one of the tab labels below, or its row shows only under "All".
    static const std::vector<CatalogueEntry> entries {
        { "osc", "Sound", "Oscillator / your sound source" },
        { "lpg", "Sound", "Low-pass gate / shape each note" },
        { "env", "Control", "Envelope / give notes movement" },
        { "kbd", "Control", "Playable touch keyboard" },
        { "seq", "Control", "Step sequencer / repeating melodies" },
        { "flt", "Sound", "Filter / sculpt the tone" },
        { "dly", "Effects", "Delay / rhythmic echoes" },
        { "rev", "Effects", "Reverb / space and atmosphere" },
        { "sou", "Sound", "Noise and random signals" },
        { "rot", "Control", "Rotating sequencer" },
        { "spc", "Sound", "Filter bank / spectral shaping" },
        { "pen", "Control", "Pulse generator / rhythms" },
        { "mm", "Control", "Utilities / combine control signals" },
        { "prg", "Control", "Patch sequencer / evolving scenes" },
        { "mix", "Sound", "Mixer / combine sound sources" },
        { "rtr", "Control", "Signal router" },
        { "loop", "Effects", "Looper / record and repeat" },
        { "tws", "Effects", "Wave shaping / add harmonics" },
        { "shf", "Effects", "Frequency shifting" },
        { "midi", "Control", "External MIDI input" },
        { "out", "Sound", "Output / master mix" },
    };
    return entries;
}

const juce::StringArray& catalogueCategories()
{
    // "All" is not a catalogue category: the browser treats it as the filter word that keeps every
    // row.
    static const juce::StringArray categories { "All", "Sound", "Control", "Effects" };
    return categories;
}

juce::String moduleName (const juce::String& key)
{
    // No type prefix begins another, so the key's type is the only match.
    const auto* type = moduleTypeFor (key);
    // A key of no known type comes back unchanged, so a non-empty key never gets an empty name.
    return type != nullptr ? titleCase (type->panelTitle) : key;
}

} // namespace taviro::mobile
