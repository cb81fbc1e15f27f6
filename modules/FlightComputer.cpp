#include "modules/FlightComputer.h"

namespace taviro
{

void FlightComputer::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Flight Computer " + letter + " ");
    rows.continuous (".rate", "Rate", centredRange (0.01f, 4.0f, 0.25f), 0.25f);
    rows.toggle (".run", "Run", false);
    rows.selector (".order", "Order", { "FORWARD", "PING-PONG", "RANDOM" }, 0);
    rows.stepped (".slots", "Slots", 2, 8, 8);
    rows.continuous (".morph", "Morph Time", centredRange (0.0f, 60.0f, 4.0f), 4.0f);
}

} // namespace taviro
