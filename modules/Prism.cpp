#include "modules/Prism.h"

namespace taviro
{

void Prism::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 3; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Prism " + letter + juce::String (j) + " ");
        rows.continuous (".freq", "Freq", centredRange (30.0f, 12000.0f, 800.0f), 800.0f);
        rows.continuous (".q", "Q", ranges::panelScale(), 3.0f);
        rows.continuous (".lev", "Level", ranges::panelScale(), 7.0f);
        rows.continuous (".morph", "Morph", ranges::panelScale(), 0.0f);
    }
}

} // namespace taviro
