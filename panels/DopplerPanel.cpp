// The frequency shifter's panel.

#include "panels/DopplerPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Doppler.h"

namespace taviro
{

// Builds the whole panel up front from the base class's helpers. Knobs are bound through
// parameterId with suffixes such as ".shift", and jacks take the port constants Doppler defines,
// so the panel holds no state of its own.
DopplerPanel::DopplerPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                            const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Doppler>(), &s, h, index, k, u)
{
    addBox ({ 8, 46, 284, 232 }, "SHIFT  (HZ, ALL PARTIALS)");
    addBox ({ 8, 286, 284, 142 }, "SIGNAL");

    addKnob (parameterId (".shift"), "SHIFT", { 50, 70, 200, 190 });
    addKnob (parameterId (".mix"), "MIX", { 24, 292, 70, 90 });
    addJack ("IN", Jack::in, Doppler::audioIn, { 120, 300 });
    addJack ("CV", Jack::in, Doppler::cvIn, { 160, 300 });
    addMeterLed ({ 250, 306, 24, 24 });
    addCaption ({ 124, 360, 130, 9 }, "SSB OUT");
    // The three outputs share one row under the SSB OUT caption, 44 pixels apart at x 120, 164 and
    // 208.
    addJack ("UP", Jack::out, Doppler::upOut, { 120, 372 });
    addJack ("DOWN", Jack::out, Doppler::downOut, { 164, 372 });
    addJack ("RING", Jack::out, Doppler::ringOut, { 208, 372 });
}

} // namespace taviro
