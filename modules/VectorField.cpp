#include "modules/VectorField.h"

namespace taviro
{

void VectorField::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Vector Field " + letter + " " + juce::String (j) + " ");
        rows.continuous (".level", "Level", ranges::panelScale(), 7.0f);
        rows.continuous (".angle", "Angle", ranges::panelScale(), 2.5f * (float) (j - 1));
        rows.continuous (".radius", "Radius", ranges::panelScale(), 7.0f);
        rows.continuous (".rate", "Rate", centredRange (0.0f, 10.0f, 0.5f), 0.0f);
        rows.toggle (".dir", "Reverse", false);
    }
}

} // namespace taviro
