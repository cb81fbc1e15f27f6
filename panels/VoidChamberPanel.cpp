// The reverb's panel.

#include "panels/VoidChamberPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/VoidChamber.h"

namespace taviro
{

// Three boxes stacked top to bottom: the space knobs, the colour knobs with the meter LED, and the
// mix with the stereo jacks.
VoidChamberPanel::VoidChamberPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                    const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<VoidChamber>(), &s, h, index, k, u)
{
    showBrand = true;

    addBox ({ 8, 46, 284, 160 }, "SPACE");
    addBox ({ 8, 214, 284, 102 }, "COLOR");
    addBox ({ 8, 326, 284, 100 }, "SIGNAL");

    // DECAY is the largest knob on the panel; SIZE and PRE-DLY sit beside it, 4 pixels lower.
    addKnob (parameterId (".decay"), "DECAY", { 14, 58, 96, 104 });
    addKnob (parameterId (".size"), "SIZE", { 118, 62, 76, 96 });
    addKnob (parameterId (".pre"), "PRE-DLY", { 200, 62, 76, 96 });
    addKnob (parameterId (".damp"), "DAMP", { 14, 224, 70, 82 });
    addKnob (parameterId (".diff"), "DIFFUSE", { 88, 224, 70, 82 });
    addKnob (parameterId (".mod"), "MOD", { 162, 224, 64, 82 });
    // The LED sits in the top right corner of the COLOR box, whose top is at 214.
    addMeterLed ({ 263, 217, 24, 24 });
    addKnob (parameterId (".mix"), "MIX", { 14, 336, 56, 78 });

    // The jacks share the SIGNAL box with MIX: inputs in the middle, outputs at the right.
    addJack ("IN L", Jack::in, VoidChamber::inL, { 96, 344 });
    addJack ("IN R", Jack::in, VoidChamber::inR, { 134, 344 });
    addJack ("OUT L", Jack::out, VoidChamber::outL, { 206, 344 });
    addJack ("OUT R", Jack::out, VoidChamber::outR, { 244, 344 });
}

} // namespace taviro
