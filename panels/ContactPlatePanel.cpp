// The touch keys' panel.

#include "panels/ContactPlatePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/ContactPlate.h"
#include "modules/FlightPath.h"
#include "panels/Colours.h"

namespace taviro
{

// The strip is wider than the drawn pads, so every pad owns a 38-pixel column.
const juce::Rectangle<int> ContactPlatePanel::kStrip (20, 150, 570, 170);
const juce::Rectangle<int> ContactPlatePanel::kPadArea (8, 140, 584, 190);

namespace
{
constexpr float kPadPitch = 38.0f, kPadRadius = 18.0f, kPadY = 232.0f;
constexpr float kLowestPressure = 0.1f;

/** Presses on the header strip are the panel base's. */
constexpr float kHeaderHeight = 38.0f;

float padCentreX (int pad) noexcept
{
    return 39.0f + kPadPitch * (float) pad;
}
} // namespace

ContactPlatePanel::ContactPlatePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                      const juce::String& k, const juce::String& u, ContactPlate* m)
    : ModulePanel (*moduleTypeOf<ContactPlate>(), &s, h, index, k, u), module (m)
{
    addBox ({ 8, 46, 284, 88 }, "CONTROLS");
    addBox ({ 8, 140, 584, 190 }, "TOUCH PADS");
    addCaption ({ 24, 54, 96, 9 }, "TRANSPOSE");
    addCaption ({ 24, 316, 300, 9 }, "PRESSURE = VERTICAL POSITION");

    addStepper (parameterId (".transpose"), { 24, 66, 96, 20 });
    // 84 high, so its caption stays inside the CONTROLS frame (bottom 134).
    addKnob (parameterId (".glide"), "GLIDE", { 140, 48, 64, 84 });
    addMeterLed ({ 404, 56, 24, 24 });
    addJack ("PITCH", Jack::out, ContactPlate::pitchOut, { 440, 58 });
    addJack ("PULSE", Jack::out, ContactPlate::pulseOut, { 480, 58 });
    addJack ("PRESS", Jack::out, ContactPlate::pressOut, { 520, 58 });
}

ContactPlatePanel::~ContactPlatePanel()
{
    // A panel taken away under the finger lets its note go.
    release();
}

int ContactPlatePanel::padAt (float x) noexcept
{
    return juce::jlimit (0, kPads - 1, (int) ((x - (float) kStrip.getX()) / kPadPitch));
}

float ContactPlatePanel::pressureAt (float y) noexcept
{
    return juce::jlimit (kLowestPressure, 1.0f, 1.0f - (y - (float) kStrip.getY()) / (float) kStrip.getHeight());
}

bool ContactPlatePanel::isInStrip (juce::Point<float> p) noexcept
{
    return p.x >= (float) kStrip.getX() && p.x <= (float) kStrip.getRight()
        && p.y >= (float) kStrip.getY() && p.y <= (float) kStrip.getBottom();
}

void ContactPlatePanel::touch (juce::Point<float> p)
{
    if (module == nullptr || ! isInStrip (p))
        return;

    const int pad = padAt (p.x);
    const float pressure = pressureAt (p.y);

    if (pad == heldPad)
    {
        module->touchPressure.store (pressure);
        return;
    }

    // A new key: the module reads the fields in this order.
    module->touchKey.store (pad);
    module->touchPressure.store (pressure);
    module->touchGate.store (true);
    module->touchRetrigger.store (true);
    heldPad = pad;
    repaintDisplay (kPadArea);
}

void ContactPlatePanel::release()
{
    // Only a note this panel started is let go: the editor's touch plate
    // may be holding one on the same module.
    if (module == nullptr || heldPad < 0)
        return;

    module->touchGate.store (false);
    module->touchPressure.store (0.0f);
    heldPad = -1;
    repaintDisplay (kPadArea);
}

void ContactPlatePanel::mouseDown (const juce::MouseEvent& e)
{
    if (e.position.y < kHeaderHeight)
    {
        ModulePanel::mouseDown (e);
        return;
    }

    touch (e.position);
}

void ContactPlatePanel::mouseDrag (const juce::MouseEvent& e)
{
    touch (e.position);
}

void ContactPlatePanel::mouseUp (const juce::MouseEvent&)
{
    release();
}

void ContactPlatePanel::paintPanel (juce::Graphics& g)
{
    ModulePanel::paintPanel (g);

    // Note names under the pads: a chromatic octave from C, then C, C#, D.
    const auto names = FlightPath::rootNames();
    g.setColour (colours::text);
    g.setFont (juce::Font (kCaptionFont));

    for (int pad = 0; pad < kPads; ++pad)
        g.drawText (names[pad % names.size()], juce::Rectangle<float> (padCentreX (pad) - 12.0f, 258.0f, 24.0f, 9.0f),
                    juce::Justification::centred, false);
}

void ContactPlatePanel::paintDisplays (juce::Graphics& g)
{
    for (int pad = 0; pad < kPads; ++pad)
    {
        juce::Path hexagon;
        hexagon.addPolygon ({ padCentreX (pad), kPadY }, 6, kPadRadius, juce::MathConstants<float>::pi / 6.0f);
        g.setColour (colours::accent.withAlpha (pad == heldPad ? 0.9f : 0.15f));
        g.fillPath (hexagon);
        g.setColour (colours::accent);
        g.strokePath (hexagon, juce::PathStrokeType (1.6f));
    }
}

} // namespace taviro
