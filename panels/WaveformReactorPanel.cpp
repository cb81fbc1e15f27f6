// The folding oscillator's panel.

#include "panels/WaveformReactorPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/WaveformReactor.h"

namespace taviro
{

// Set out like the phase-distortion oscillator's panel, adding an ORDER selector, a waveform
// selector for the modulator and a SINE output.
WaveformReactorPanel::WaveformReactorPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                            const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<WaveformReactor>(), &s, h, index, k, u)
{
    addBox ({ 8, 46, 284, 226 }, "PRIMARY OSCILLATOR");
    addBox ({ 8, 282, 284, 98 }, "MOD OSCILLATOR");
    // The OUTPUTS box (x 136 … 284) is wide enough for three jacks 46 pixels apart (142, 188,
    // 234).
    addBox ({ 136, 386, 148, 44 }, "OUTPUTS");

    addKnob (parameterId (".coarse"), "FREQUENCY", { 14, 58, 92, 102 });
    addKnob (parameterId (".fine"), "FINE", { 112, 66, 60, 86 });
    // Here "ORDER" stands above its selector while "TRANSPOSE" stands below the stepper (stepper
    // 118 … 138, caption at 140).
    addCaption ({ 188, 74, 96, 9 }, "ORDER");
    addSelector (parameterId (".order"), { "FIRST", "HIGHER" }, { 188, 86, 96, 20 });
    addStepper (parameterId (".transpose"), { 188, 118, 96, 20 });
    addCaption ({ 188, 140, 96, 9 }, "TRANSPOSE");
    // "CV IN" heads the two CV jacks at 168.
    addCaption ({ 192, 156, 80, 9 }, "CV IN");
    addKnob (parameterId (".timbre"), "TIMBRE", { 14, 168, 76, 94 });
    addKnob (parameterId (".sym"), "SYMMETRY", { 96, 172, 64, 88 });
    addJack ("1.2V/OCT", Jack::in, WaveformReactor::pitchIn, { 186, 168 });
    addJack ("TIMBRE", Jack::in, WaveformReactor::timbreIn, { 226, 168 });

    addKnob (parameterId (".modfreq"), "FREQUENCY", { 14, 294, 66, 80 });
    addKnob (parameterId (".modindex"), "INDEX", { 84, 296, 60, 78 });
    // The two modulator selectors stack 24 pixels apart (296 and 320) in the same 130-pixel
    // column.
    addSelector (parameterId (".modwave"), { "SINE", "TRIANGLE", "SAW", "SQUARE" }, { 152, 296, 130, 20 });
    addSelector (parameterId (".moddest"), { "OFF", "> PITCH", "> TIMBRE", "> AMP" }, { 152, 320, 130, 20 });
    addMeterLed ({ 261, 341, 24, 24 });

    // All three outputs share the OUTPUTS box's single row at 390.
    addJack ("MOD", Jack::out, WaveformReactor::modOut, { 142, 390 });
    addJack ("SINE", Jack::out, WaveformReactor::sineOut, { 188, 390 });
    addJack ("OUT", Jack::out, WaveformReactor::finalOut, { 234, 390 });
}

} // namespace taviro
