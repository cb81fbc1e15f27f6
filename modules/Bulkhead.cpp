#include "modules/Bulkhead.h"

namespace taviro
{

void Bulkhead::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Bulkhead " + letter + juce::String (j) + " ");
        rows.selector (".type", "Type", { "Atten", "Slew", "AR", "VCA", "LFO" }, 0);
        rows.continuous (".k1", "K1", ranges::panelScale(), 5.0f);
        rows.continuous (".k2", "K2", ranges::panelScale(), 5.0f);
    }
}

} // namespace taviro
