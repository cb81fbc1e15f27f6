#include "modules/WarpCore.h"

namespace taviro
{

void WarpCore::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Warp Core " + letter + " ");
    rows.continuous (".coarse", "Frequency", ranges::oscillatorFrequency(), 261.63f);
    rows.continuous (".fine", "Fine", ranges::bipolar(), 0.0f);
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".twist", "Twist", ranges::panelScale(), 3.0f);
    rows.continuous (".crush", "Crush", ranges::panelScale(), 0.0f);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Twist", "Crush" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

} // namespace taviro
