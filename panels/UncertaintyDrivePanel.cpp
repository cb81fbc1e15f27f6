// The noise and random voltage panel.

#include "panels/UncertaintyDrivePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/UncertaintyDrive.h"

namespace taviro
{

// Four stacked boxes: three noise outputs, two smooth random channels, one stepped channel and two
// held pairs; each random section sets a knob beside its input and output jacks.
UncertaintyDrivePanel::UncertaintyDrivePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                              const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<UncertaintyDrive>(), &s, h, index, k, u)
{
    using D = UncertaintyDrive;

    // The boxes end at 110, 256, 342 and 428, and each next one starts 6 pixels lower, so equal
    // gaps separate them.
    addBox ({ 8, 46, 284, 64 }, "NOISE");
    addBox ({ 8, 116, 284, 140 }, "SMOOTH RANDOM");
    addBox ({ 8, 262, 284, 80 }, "STEPPED RANDOM");
    addBox ({ 8, 348, 284, 80 }, "HELD RANDOM");

    addJack ("WHITE", Jack::out, D::white, { 24, 58 });
    addJack ("PINK", Jack::out, D::pink, { 72, 58 });
    addJack ("RED", Jack::out, D::red, { 120, 58 });

    // The two smooth channels lie 64 pixels apart (124 and 188), and their CV jack, OUT jack and
    // LED move down by the same step.
    addKnob (parameterId (".rate1"), "RATE 1", { 12, 124, 56, 62 });
    addJack ("CV", Jack::in, D::rateCv1, { 76, 132 });
    addJack ("OUT", Jack::out, D::fluct1, { 114, 132 });
    addMeterLed ({ 156, 128, 24, 24 });

    addKnob (parameterId (".rate2"), "RATE 2", { 12, 188, 56, 62 });
    addJack ("CV", Jack::in, D::rateCv2, { 76, 196 });
    addJack ("OUT", Jack::out, D::fluct2, { 114, 196 });
    addMeterLed ({ 156, 192, 24, 24 });

    addKnob (parameterId (".n"), "N", { 12, 270, 56, 64 });
    addJack ("PULSE", Jack::in, D::qrvPulse, { 80, 276 });
    addJack ("OUT", Jack::out, D::qrv, { 124, 276 });
    // The caption sits to the right of the stepped section's two jacks, level with their lower
    // half.
    addCaption ({ 152, 296, 66, 9 }, "2^N STATES");

    // One SKEW knob stands beside two separate pulse-in and output pairs.
    addKnob (parameterId (".skew"), "SKEW", { 12, 356, 56, 64 });
    addJack ("IN 1", Jack::in, D::srvPulse1, { 76, 354 });
    addJack ("OUT 1", Jack::out, D::srv1, { 112, 354 });
    addJack ("IN 2", Jack::in, D::srvPulse2, { 150, 354 });
    addJack ("OUT 2", Jack::out, D::srv2, { 186, 354 });
}

} // namespace taviro
