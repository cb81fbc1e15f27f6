#include "modules/UncertaintyDrive.h"

namespace taviro
{

void UncertaintyDrive::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Uncertainty Drive " + letter + " ");
    rows.continuous (".rate1", "Fluct Rate 1", centredRange (0.05f, 25.0f, 1.5f), 1.0f);
    rows.continuous (".rate2", "Fluct Rate 2", centredRange (0.05f, 25.0f, 1.5f), 3.0f);
    rows.stepped (".n", "Quantized N", 1, 6, 3);
    rows.continuous (".skew", "Stored Skew", ranges::panelScale(), 5.0f);
}

} // namespace taviro
