#include "modules/ContactPlate.h"

namespace taviro
{

void ContactPlate::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Contact Plate " + letter + " ");
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".glide", "Glide", linearRange (0.0f, 0.5f), 0.02f);
}

} // namespace taviro
