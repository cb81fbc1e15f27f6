// The circular sequencer's panel.

#include "panels/OrbitPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/FlightPath.h"
#include "modules/Orbit.h"
#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

// Panel coordinates. This lies inside the STAGES box, which spans x 132–592 and y 46–426.
const juce::Point<float> OrbitPanel::kRingCentre (370.0f, 226.0f);

namespace
{
// Distances from kRingCentre, inner to outer: stage numbers 78, drawn circle 92, stage knobs 138,
// stage lamps 170.
constexpr float kKnobRadius = 138.0f, kLedRadius = 170.0f, kNumberRadius = 78.0f, kCircleRadius = 92.0f;
constexpr int kKnobSize = 34, kLedSize = 20;

/** A square of side `size` centred on `centre`, on whole pixels. */
juce::Rectangle<int> squareAround (juce::Point<float> centre, int size)
{
    // Stage 0's knob centre is (370, 88) with size 34, which gives a square at x 353, y 71.
    return { juce::roundToInt (centre.x - (float) size * 0.5f), juce::roundToInt (centre.y - (float) size * 0.5f), size, size };
}
} // namespace

OrbitPanel::OrbitPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                        const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<Orbit>(), &s, h, index, k, u)
{
    addBox ({ 132, 46, 460, 380 }, "STAGES");

    addKnob (parameterId (".rate"), "RATE", { 14, 54, 58, 66 });
    addKnob (parameterId (".glide"), "GLIDE", { 14, 124, 58, 66 });
    addKnob (parameterId (".steps"), "STAGES", { 14, 194, 58, 66 });
    addToggle (parameterId (".run"), "RUN", { 14, 266, 58, 22 });
    addToggle (parameterId (".quant"), "QUANT", { 14, 292, 58, 22 });
    addSelector (parameterId (".root"), FlightPath::rootNames(), { 14, 320, 58, 20 });
    addSelector (parameterId (".scale"), FlightPath::scaleNames(), { 14, 344, 108, 20 });
    // The three jacks sit 38 px apart along the bottom of the control column.
    addJack ("CLK", Jack::in, Orbit::clk, { 14, 372 });
    addJack ("CV", Jack::out, Orbit::cv, { 52, 372 });
    addJack ("PULSE", Jack::out, Orbit::pulse, { 90, 372 });

    for (int stage = 0; stage < kStages; ++stage)
    {
        // Stage parameters are numbered from 1: stage 0 edits key + ".s1".
        addMiniKnob (parameterId (".s" + juce::String (stage + 1)), squareAround (ringPoint (stage, kKnobRadius), kKnobSize));
        // The lamp pointer is kept for setActiveStep and getStageLed; the panel itself owns the
        // lamp in widgets.
        stageLeds[(size_t) stage] = &addLed (squareAround (ringPoint (stage, kLedRadius), kLedSize));
    }
}

juce::Point<float> OrbitPanel::ringPoint (int stage, float radius) noexcept
{
    // Angle 0 is straight up. Adding sin to x and subtracting cos from y runs clockwise because y
    // grows downward. Stage 3 gives π/2, which lands at (370 + radius, 226).
    const float angle = (float) stage * juce::MathConstants<float>::twoPi / (float) kStages;
    return { kRingCentre.x + std::sin (angle) * radius, kRingCentre.y - std::cos (angle) * radius };
}

void OrbitPanel::setActiveStep (int step)
{
    if (step < 0 || step >= kStages)
        return;

    // Every lamp is set on each call, so the previous step's lamp goes out without being tracked.
    for (int stage = 0; stage < kStages; ++stage)
        stageLeds[(size_t) stage]->setLevel (stage == step ? 1.0f : 0.0f);
}

void OrbitPanel::paintPanel (juce::Graphics& g)
{
    // Called first so the section box and captions lie under the circle and numbers.
    ModulePanel::paintPanel (g);

    g.setColour (colours::boxLine);
    g.drawEllipse (juce::Rectangle<float> (2.0f * kCircleRadius, 2.0f * kCircleRadius).withCentre (kRingCentre), 1.2f);

    g.setColour (colours::textDim);
    g.setFont (juce::Font (kSmallCaptionFont));

    // Numbers 1–12 sit on a 16 × 8 box inside the drawn circle, at each stage's angle.
    for (int stage = 0; stage < kStages; ++stage)
        g.drawText (juce::String (stage + 1), juce::Rectangle<float> (16.0f, 8.0f).withCentre (ringPoint (stage, kNumberRadius)),
                    juce::Justification::centred, false);
}

} // namespace taviro
