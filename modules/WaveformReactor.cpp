#include "modules/WaveformReactor.h"

namespace taviro
{

void WaveformReactor::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Waveform Reactor " + letter + " ");
    rows.continuous (".coarse", "Frequency", ranges::oscillatorFrequency(), 261.63f);
    rows.continuous (".fine", "Fine", ranges::bipolar(), 0.0f);
    rows.integer (".transpose", "Transpose", -24, 24, 0);
    rows.continuous (".timbre", "Timbre", ranges::panelScale(), 2.5f);
    rows.continuous (".sym", "Symmetry", ranges::panelScale(), 5.0f);
    rows.selector (".order", "Order", { "First", "Higher" }, 0);
    rows.continuous (".modfreq", "Mod Freq", ranges::modulationFrequency(), 5.0f);
    rows.selector (".modwave", "Mod Wave", { "Sine", "Triangle", "Saw", "Square" }, 0);
    rows.selector (".moddest", "Mod Dest", { "Off", "Pitch", "Timbre", "Amp" }, 0);
    rows.continuous (".modindex", "Mod Index", ranges::panelScale(), 0.0f);
}

} // namespace taviro
