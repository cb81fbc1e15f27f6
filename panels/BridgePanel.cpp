// The output module's panel.

#include "panels/BridgePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Bridge.h"

namespace taviro
{

BridgePanel::BridgePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index)
    : ModulePanel (*moduleTypeOf<Bridge>(), &s, h, index, "out", {})
{
    addBox ({ 8, 46, 284, 304 }, "INPUTS");
    addBox ({ 8, 358, 284, 70 }, "OUTPUT");

    // Each input row sits 72 pixels below the one before. Row 4's knob spans y 276 to 344, inside
    // the INPUTS box that ends at y 350.
    for (int n = 1; n <= 4; ++n)
    {
        const int a = 72 * (n - 1);
        const auto number = juce::String (n);
        // Jack indices count up from Bridge::in1, so the four inputs must be consecutive in
        // Bridge's port order.
        addJack (number, Jack::in, Bridge::in1 + n - 1, { 14, 70 + a });
        addKnob (parameterId (".lev" + number), "LEVEL", { 56, 60 + a, 60, 68 });
        addKnob (parameterId (".pan" + number), "PAN", { 122, 64 + a, 54, 62 });
    }

    addKnob (parameterId (".master"), "MASTER", { 106, 364, 68, 62 });
    // These are the left and right meter lamps, captioned L and R just below.
    addMeterLed ({ 17, 369, 24, 24 });
    addMeterLed ({ 41, 369, 24, 24 });
    addCaption ({ 22, 390, 14, 9 }, "L", juce::Justification::centred);
    addCaption ({ 46, 390, 14, 9 }, "R", juce::Justification::centred);
}

} // namespace taviro
