// The clock's panel.

#include "panels/PulsarPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Pulsar.h"

namespace taviro
{

PulsarPanel::PulsarPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                          const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Pulsar>(), &s, h, index, k, u)
{
    // The three boxes stack with 6 px gaps, covering y 46–194, 200–300 and 306–410.
    addBox ({ 8, 46, 284, 148 }, "PENDULUM");
    addBox ({ 8, 200, 284, 100 }, "DIVIDERS");
    addBox ({ 8, 306, 284, 104 }, "RATCHET");

    // The rack feeds the lamps in this order: tick, divider A, divider B, ratchet.
    addKnob (parameterId (".rate"), "RATE", { 14, 58, 62, 86 });
    addKnob (parameterId (".swing"), "SWING", { 80, 60, 56, 82 });
    addKnob (parameterId (".density"), "DENSITY", { 140, 60, 56, 82 });
    addToggle (parameterId (".run"), "RUN", { 202, 64, 44, 22 });
    addJack ("CLK", Jack::in, Pulsar::clkIn, { 202, 94 });
    addJack ("TICK", Jack::out, Pulsar::tick, { 240, 94 });
    addJack ("TOCK", Jack::out, Pulsar::tock, { 240, 140 });
    // This is the first lamp, so the rack feeds it the tick; moving any of the lamp calls changes
    // which signal lights which lamp.
    addMeterLed ({ 206, 146, 22, 22 });

    addKnob (parameterId (".divA"), "DIV A", { 14, 210, 56, 80 });
    addKnob (parameterId (".divB"), "DIV B", { 74, 210, 56, 80 });
    addCaption ({ 134, 214, 62, 9 }, "SET");
    // Each selector's caption sits 12 px above it: SET at 214 over 226, and RULE at 314 over 326.
    addSelector (parameterId (".set"), { "ALL", "ODD", "EVEN", "PRIME", "TRIPLET", "FIB", "POW2" }, { 134, 226, 62, 20 });
    addJack ("DIV A", Jack::out, Pulsar::divA, { 202, 210 });
    addJack ("DIV B", Jack::out, Pulsar::divB, { 242, 210 });
    // These are lamps two and three, under the DIV A and DIV B jacks in that order, matching the
    // feed order of divider A then divider B.
    addMeterLed ({ 206, 254, 22, 22 });
    addMeterLed ({ 246, 254, 22, 22 });

    addCaption ({ 14, 314, 94, 9 }, "RULE");
    addSelector (parameterId (".rule"), { "UP", "DOWN", "UP/DOWN", "RANDOM", "DRUNK" }, { 14, 326, 94, 22 });
    addKnob (parameterId (".limit"), "LIMIT", { 116, 314, 58, 78 });
    addJack ("RAT IN", Jack::in, Pulsar::ratIn, { 182, 320 });
    addJack ("RATCHET", Jack::out, Pulsar::ratchet, { 222, 320 });
    // This is the fourth and last lamp, the ratchet's; a lamp added before it would shift the feed
    // order.
    addMeterLed ({ 258, 326, 22, 22 });
}

} // namespace taviro
