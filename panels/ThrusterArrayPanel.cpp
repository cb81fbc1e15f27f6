// The four envelopes' panel.

#include "panels/ThrusterArrayPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/ThrusterArray.h"

namespace taviro
{

ThrusterArrayPanel::ThrusterArrayPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                        const juce::String& k, ThrusterArray* module, const juce::String& u)
    : ModulePanel (*moduleTypeOf<ThrusterArray>(), &s, h, index, k, u)
{
    // Channel 4 fills the panel to its foot: no room for the brand line.
    showBrand = false;

    for (int c = 0; c < ThrusterArray::kChannels; ++c)
    {
        const int a = 96 * c;
        const auto n = juce::String (c + 1);
        addBox ({ 8, 46 + a, 284, 92 }, "CH " + n);

        auto& pulse = addHoldButton ("PULSE", { 16, 56 + a, 46, 20 });
        pulses[(size_t) c] = &pulse;

        // The button lets go of the gate when it is destroyed under the
        // finger, so the lambda must not reach into the panel.
        if (module != nullptr)
            pulse.onHoldChanged = [module, c] (bool down) { module->manualGates[c].store (down); };

        addJack ("TRIG", Jack::in, ThrusterArray::trig1 + c, { 14, 84 + a });
        addKnob (parameterId (n, ".attack"), "ATTACK", { 64, 54 + a, 56, 80 });
        addKnob (parameterId (n, ".decay"), "DECAY", { 122, 54 + a, 56, 80 });
        addSelector (parameterId (n, ".mode"), { "TRANSIENT", "SUSTAINED", "CYCLIC" }, { 182, 86 + a, 64, 20 });
        addMeterLed ({ 261, 51 + a, 24, 24 });
        addJack ("OUT", Jack::out, ThrusterArray::env1 + c, { 248, 84 + a });
    }
}

} // namespace taviro
