// The mixer's panel.

#include "panels/ConfluxPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Conflux.h"

namespace taviro
{

ConfluxPanel::ConfluxPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                            const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Conflux>(), &s, h, index, k, u)
{
    addBox ({ 8, 40, 284, 324 }, "INPUTS");
    addBox ({ 8, 372, 284, 56 }, "MAIN OUT");

    // The rack feeds the lamps in this order: channels 1 to 6, then L and R.
    for (int c = 0; c < Conflux::kChannels; ++c)
    {
        // Rows are 52 pixels apart. Channel 6 (a = 260) puts its jack at y 314, inside the INPUTS
        // box that ends at y 364.
        const int a = 52 * c;
        const auto n = juce::String (c + 1);
        // Input ports count up from Conflux::in1, so the channel inputs must be consecutive in
        // Conflux's port order.
        addJack (n, Jack::in, Conflux::in1 + c, { 12, 54 + a });
        addKnob (parameterId (n, ".level"), "LEVEL", { 52, 46 + a, 52, 56 });
        addKnob (parameterId (n, ".pan"), "PAN", { 108, 48 + a, 48, 52 });
        addMeterLed ({ 162, 56 + a, 20, 20 });
    }

    addCaption ({ 186, 44, 80, 8 }, "PAN CV 1-2");
    // The two pan CV jacks sit at the heights of channels 1 and 2, to the right of their lamps.
    addJack ("PAN 1", Jack::in, Conflux::panCv1, { 190, 54 });
    addJack ("PAN 2", Jack::in, Conflux::panCv2, { 190, 100 });
    // The preamp knob drives the .gain parameter; the caption below marks it as channel 1's gain.
    addKnob (parameterId (".gain"), "PREAMP", { 232, 48, 52, 60 });
    addCaption ({ 232, 110, 60, 8 }, "CH 1 GAIN", juce::Justification::centred);
    addJack ("ENV", Jack::out, Conflux::env, { 238, 118 });

    addKnob (parameterId (".master"), "MASTER", { 190, 370, 56, 60 });
    addJack ("L", Jack::out, Conflux::outL, { 20, 384 });
    addJack ("R", Jack::out, Conflux::outR, { 60, 384 });
    // These two lamps come after the six channel lamps, so they are the L and R meters in the
    // order the rack feeds them.
    addMeterLed ({ 104, 388, 20, 20 });
    addMeterLed ({ 128, 388, 20, 20 });
}

} // namespace taviro
