// The morphing filters' panel.

#include "panels/PrismPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Prism.h"

namespace taviro
{

// Every control is added here and the panel keeps no other state, so any layout change happens
// only in this loop.
PrismPanel::PrismPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                        const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Prism>(), &s, h, index, k, u)
{
    for (int c = 0; c < Prism::numFilters; ++c)
    {
        // Each channel's row sits 124 px below the previous one: the boxes start at y 46, 170 and
        // 294 for channels 0, 1 and 2.
        const int a = 124 * c;
        // The number is 1-based for both the box title and the parameter ids, so channel 0 reads
        // "CH 1".
        const auto n = juce::String (c + 1);
        addBox ({ 8, 46 + a, 284, 120 }, "CH " + n);
        addKnob (parameterId (n, ".freq"), "FREQ", { 12, 52 + a, 62, 84 });
        addKnob (parameterId (n, ".q"), "Q", { 78, 56 + a, 52, 76 });
        addKnob (parameterId (n, ".lev"), "LEVEL", { 134, 56 + a, 52, 76 });
        addKnob (parameterId (n, ".morph"), "MORPH", { 190, 56 + a, 52, 76 });
        // Ends where the LED begins (x 226).
        addCaption ({ 178, 134 + a, 48, 8 }, "LP - BP - HP", juce::Justification::centred);
        addMeterLed ({ 226, 136 + a, 22, 22 });
        // Each port index is the first channel's port plus c; for example, channel 2 uses in1 + 2,
        // cv1 + 2 and out1 + 2.
        addJack ("IN", Jack::in, Prism::in1 + c, { 252, 48 + a });
        addJack ("CV", Jack::in, Prism::cv1 + c, { 252, 88 + a });
        addJack ("OUT", Jack::out, Prism::out1 + c, { 252, 128 + a });
    }
}

} // namespace taviro
