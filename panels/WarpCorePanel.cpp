// The phase-distortion oscillator's panel.

#include "panels/WarpCorePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/WarpCore.h"

namespace taviro
{

// Three boxes: the primary oscillator with pitch, transpose, twist, crush and their CV inputs; the
// modulator with its destination selector; and a small OUTPUTS box at the bottom right.
WarpCorePanel::WarpCorePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                              const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<WarpCore>(), &s, h, index, k, u)
{
    addBox ({ 8, 46, 284, 226 }, "PRIMARY OSCILLATOR");
    addBox ({ 8, 282, 284, 98 }, "MOD OSCILLATOR");
    // The OUTPUTS box (x 180 … 284, y 380 … 428) starts where the MOD OSCILLATOR box ends, with no
    // gap.
    addBox ({ 180, 380, 104, 48 }, "OUTPUTS");

    addKnob (parameterId (".coarse"), "FREQUENCY", { 14, 58, 92, 102 });
    addKnob (parameterId (".fine"), "FINE", { 112, 66, 60, 86 });
    // The caption stands above the stepper it names: caption at 66, stepper from 78.
    addCaption ({ 188, 66, 96, 9 }, "TRANSPOSE");
    addStepper (parameterId (".transpose"), { 188, 78, 96, 20 });
    addKnob (parameterId (".twist"), "TWIST", { 14, 172, 78, 94 });
    addKnob (parameterId (".crush"), "CRUSH", { 100, 176, 66, 88 });
    // "CV IN" heads the two CV jacks below it at 176.
    addCaption ({ 194, 164, 80, 9 }, "CV IN");
    addJack ("1.2V/OCT", Jack::in, WarpCore::pitchIn, { 190, 176 });
    addJack ("TWIST", Jack::in, WarpCore::twistIn, { 230, 176 });

    addKnob (parameterId (".modfreq"), "FREQUENCY", { 14, 294, 66, 80 });
    addKnob (parameterId (".modindex"), "INDEX", { 84, 296, 60, 78 });
    // The selector fills the right side of the modulator box, beside its two knobs.
    addSelector (parameterId (".moddest"), { "OFF", "> PITCH", "> TWIST", "> CRUSH" }, { 152, 300, 130, 22 });
    addMeterLed ({ 258, 336, 24, 24 });

    addJack ("MOD", Jack::out, WarpCore::modOut, { 190, 386 });
    addJack ("OUT", Jack::out, WarpCore::finalOut, { 238, 386 });
}

} // namespace taviro
