#include "modules/Conflux.h"

namespace taviro
{

void Conflux::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 6; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Conflux " + letter + " " + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 6.0f);
        rows.continuous (".pan", "Pan", ranges::bipolar(), 0.0f);
    }

    ParameterRows rows (list, key, "Conflux " + letter + " ");
    rows.continuous (".gain", "Preamp Gain", ranges::panelScale(), 0.0f);
    rows.continuous (".master", "Master", ranges::panelScale(), 7.0f);
}

} // namespace taviro
