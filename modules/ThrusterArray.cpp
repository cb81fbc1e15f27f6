#include "modules/ThrusterArray.h"

namespace taviro
{

void ThrusterArray::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    for (int j = 1; j <= 4; ++j)
    {
        ParameterRows rows (list, key + juce::String (j), "Thruster Array " + letter + juce::String (j) + " ");
        rows.continuous (".attack", "Attack", centredRange (0.0005f, 10.0f, 0.05f), 0.003f);
        rows.continuous (".decay", "Decay", centredRange (0.002f, 10.0f, 0.3f), 0.35f);
        rows.selector (".mode", "Mode", { "Transient", "Sustained", "Cyclic" }, 1);
    }
}

} // namespace taviro
