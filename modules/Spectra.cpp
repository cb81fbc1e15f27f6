#include "modules/Spectra.h"

namespace taviro
{

void Spectra::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Spectra " + letter + " ");

    for (int j = 1; j <= 16; ++j)
        rows.continuous (".b" + juce::String (j), "Band " + juce::String (j), ranges::panelScale(), 6.0f);

    rows.continuous (".q", "Q", ranges::panelScale(), 5.0f);
    rows.continuous (".response", "Response", ranges::panelScale(), 0.0f);
    rows.continuous (".tilt", "Tilt", ranges::panelScale(), 5.0f);
    rows.continuous (".level", "Level", ranges::panelScale(), 7.0f);
}

} // namespace taviro
