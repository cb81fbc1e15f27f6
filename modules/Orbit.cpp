#include "modules/Orbit.h"

#include "modules/FlightPath.h"

namespace taviro
{

void Orbit::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Orbit " + letter + " ");
    FlightPath::addChannelHeadRows (rows, 12, 8);

    for (int j = 1; j <= 12; ++j)
        rows.continuous (".s" + juce::String (j), "Stage " + juce::String (j), ranges::panelScale(), 0.0f);
}

} // namespace taviro
