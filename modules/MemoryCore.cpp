#include "modules/MemoryCore.h"

namespace taviro
{

void MemoryCore::addParameters (ParameterList& list, const juce::String& key, const juce::String& letter)
{
    ParameterRows rows (list, key, "Memory Core " + letter + " ");
    rows.selector (".bars", "Length", { "1 bar", "2 bars", "4 bars", "8 bars", "16 bars" }, 2);
    rows.continuous (".tempo", "Tempo", linearRange (20.0f, 300.0f), 120.0f);
    rows.toggle (".rec", "Record", false);
    rows.toggle (".play", "Play", false);
    rows.toggle (".overdub", "Overdub", false);
    rows.selector (".quant", "Quantize", { "Off", "1/4", "1/8", "1/16", "1/32" }, 0);
}

} // namespace taviro
