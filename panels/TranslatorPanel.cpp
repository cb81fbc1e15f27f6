// The MIDI translator's panel.

#include "panels/TranslatorPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/Translator.h"
#include "panels/Colours.h"

namespace taviro
{

// Passes no parameter state, the fixed key "midi" and an empty unit: the panel has no knobs, only
// three output jacks and a gate LED.
TranslatorPanel::TranslatorPanel (CableHost& h, int index)
    : ModulePanel (*moduleTypeOf<Translator>(), nullptr, h, index, "midi", {})
{
    showBrand = true;

    addBox ({ 8, 46, 284, 250 }, "MIDI - CV");
    addJack ("PITCH", Jack::out, Translator::pitchOut, { 48, 76 });
    addJack ("PULSE", Jack::out, Translator::pulseOut, { 48, 148 });
    addJack ("VEL", Jack::out, Translator::velocityOut, { 48, 220 });
    addMeterLed ({ 87, 49, 24, 24 });
    addCaption ({ 84, 68, 30, 9 }, "GATE", juce::Justification::centred);
}

void TranslatorPanel::paintPanel (juce::Graphics& g)
{
    ModulePanel::paintPanel (g);

    g.setColour (colours::textDim);
    g.setFont (juce::Font (kCaptionFont));
    // Painted after the base panel so it lies on top; the limit of three lines keeps the two line
    // breaks as they are.
    g.drawFittedText ("1.2 V / OCT\nLAST NOTE\nPRIORITY", 14, 316, getWidth() - 28, 40, juce::Justification::centredLeft, 3);
}

} // namespace taviro
