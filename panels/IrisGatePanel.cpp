// The low-pass gates' panel.

#include "panels/IrisGatePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/IrisGate.h"

namespace taviro
{

IrisGatePanel::IrisGatePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                              const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<IrisGate>(), &s, h, index, k, u)
{
    // Channel 4 fills the panel to its foot: no room for the brand line.
    showBrand = false;

    // Each channel is channel 1 moved down 96 pixels. Ports use consecutive indices from in1, cv1
    // and out1, so channel 3 (c = 2) gets in1 + 2.
    for (int c = 0; c < IrisGate::kChannels; ++c)
    {
        const int a = 96 * c;
        // Channel numbers are 1-based both on the panel and in the parameter IDs, such as
        // "1.level".
        const auto n = juce::String (c + 1);
        addBox ({ 8, 46 + a, 284, 92 }, "CH " + n);
        addJack ("IN", Jack::in, IrisGate::in1 + c, { 14, 82 + a });
        addJack ("CV", Jack::in, IrisGate::cv1 + c, { 52, 82 + a });
        addKnob (parameterId (n, ".level"), "LEVEL", { 96, 52 + a, 64, 84 });
        addSelector (parameterId (n, ".mode"), { "GATE", "COMBO", "FILTER" }, { 166, 86 + a, 76, 20 });
        addMeterLed ({ 261, 51 + a, 24, 24 });
        addJack ("OUT", Jack::out, IrisGate::out1 + c, { 248, 82 + a });
    }
}

} // namespace taviro
