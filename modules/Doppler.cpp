#include "modules/Doppler.h"

namespace taviro
{

void Doppler::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Doppler " + letter + " ");
    rows.continuous (".shift", "Shift", centredRange (0.1f, 5000.0f, 100.0f), 50.0f);
    rows.continuous (".mix", "Mix", ranges::panelScale(), 10.0f);
}

} // namespace taviro
