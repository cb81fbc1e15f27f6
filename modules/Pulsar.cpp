#include "modules/Pulsar.h"

namespace taviro
{

void Pulsar::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Pulsar " + letter + " ");
    rows.continuous (".rate", "Rate", centredRange (0.1f, 30.0f, 2.5f), 2.0f);
    rows.continuous (".swing", "Swing", ranges::panelScale(), 0.0f);
    rows.toggle (".run", "Run", false);
    rows.continuous (".divA", "Div A", ranges::panelScale(), 2.5f);
    rows.continuous (".divB", "Div B", ranges::panelScale(), 1.8f);
    rows.selector (".rule", "Rule", { "Up", "Down", "Up/Down", "Random", "Drunk" }, 0);
    rows.stepped (".limit", "Limit", 1, 8, 4);
    rows.continuous (".density", "Density", ranges::panelScale(), 10.0f);
    rows.selector (".set", "Div Set", { "All", "Odd", "Even", "Prime", "Triplet", "Fib", "Pow2" }, 0);
}

} // namespace taviro
