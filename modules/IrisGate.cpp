#include "modules/IrisGate.h"

namespace taviro
{

void IrisGate::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Iris Gate " + letter + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 0.0f);
        rows.selector (".mode", "Mode", { "Gate", "Combo", "Filter" }, 1);
    }
}

} // namespace taviro
