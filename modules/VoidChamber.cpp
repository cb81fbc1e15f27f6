#include "modules/VoidChamber.h"

namespace taviro
{

void VoidChamber::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Void Chamber " + letter + " ");
    rows.continuous (".pre", "Pre-Delay", linearRange (0.0f, 0.25f), 0.02f);
    rows.continuous (".size", "Size", linearRange (0.5f, 1.5f), 1.0f);
    rows.continuous (".decay", "Decay", centredRange (0.2f, 20.0f, 2.5f), 2.4f);
    rows.continuous (".damp", "Damp", centredRange (1000.0f, 16000.0f, 5000.0f), 5500.0f);
    rows.continuous (".diff", "Diffusion", linearRange (0.0f, 0.7f), 0.55f);
    rows.continuous (".mod", "Mod", linearRange (0.0f, 1.0f), 0.35f);
    rows.continuous (".mix", "Mix", linearRange (0.0f, 1.0f), 1.0f);
}

} // namespace taviro
