// The utility bays' panel.

#include "panels/BulkheadPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Bulkhead.h"

namespace taviro
{

BulkheadPanel::BulkheadPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                              const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Bulkhead>(), &s, h, index, k, u)
{
    // Each bay sits 96 pixels below the one before; its 92-pixel box leaves a 4-pixel gap between
    // bays.
    for (int b = 0; b < Bulkhead::kBays; ++b)
    {
        const int a = 96 * b;
        const auto n = juce::String (b + 1);

        // Only bays 1 and 2 (b 0 and 1) are titled CV; the rest are titled AUDIO.
        addBox ({ 8, 46 + a, 284, 92 }, "BAY " + n + (b < 2 ? "  CV" : "  AUDIO"));
        addSelector (parameterId (n, ".type"), { "ATTEN", "SLEW", "AR", "VCA", "LFO" }, { 14, 56 + a, 76, 20 });
        addKnob (parameterId (n, ".k1"), "K1", { 96, 50 + a, 52, 76 });
        addKnob (parameterId (n, ".k2"), "K2", { 152, 50 + a, 52, 76 });
        // Port indices come from Bulkhead's bayIn, bayMod and bayOut for bay b, so the panel does
        // not depend on how the bays' ports are numbered.
        addJack ("IN", Jack::in, Bulkhead::bayIn (b), { 210, 50 + a });
        addJack ("MOD", Jack::in, Bulkhead::bayMod (b), { 210, 92 + a });
        addJack ("OUT", Jack::out, Bulkhead::bayOut (b), { 248, 50 + a });
        addMeterLed ({ 252, 98 + a, 22, 22 });
    }
}

} // namespace taviro
