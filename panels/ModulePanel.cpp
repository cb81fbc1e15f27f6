// What every module panel shares.

#include "panels/ModulePanel.h"

#include "engine/ModuleTypes.h"
#include "engine/StateSettings.h"
#include "panels/Colours.h"

namespace taviro
{

namespace
{
// The tree-state property that followState reads to decide whether animation rings may show; false
// is passed to readFlagSetting as its default.
const juce::Identifier kAnimOn ("animOn");
}

// Shared by addLed and so by addMeterLed, which means every lamp built through these helpers gets
// this one colour.
const juce::Colour ModulePanel::kLedColour (0xffd8402e);

// The width scales with the type's case width: a type of width 2 gets 600 × 432 here, and
// makePanel sets that same size again after construction.
ModulePanel::ModulePanel (const ModuleType& type, juce::AudioProcessorValueTreeState* s, CableHost& h,
                          int index, juce::String k, juce::String u)
    : PanelBase (type.panelTitle, type.panelSubtitle, std::move (u)),
      host (h), moduleIndex (index), key (std::move (k)), parameters (s)
{
    // This is cleared before any paint, so the cached face is never drawn with the brand line;
    // showBrand is part of faceKey.
    showBrand = false;
    setSize (300 * type.width, 432);
}

ModulePanel::~ModulePanel() = default;

juce::AudioProcessorValueTreeState& ModulePanel::tree() const noexcept
{
    // Only addKnob, addMiniKnob, addStepper, addSelector, addToggle and followState (when rings
    // exist) reach this. A panel built with a null tree can still add buttons, jacks, LEDs, boxes
    // and captions.
    jassert (parameters != nullptr);
    return *parameters;
}

LabeledKnob& ModulePanel::addKnob (const juce::String& id, const juce::String& label, juce::Rectangle<int> bounds, int capRole)
{
    // own sets the bounds, puts the knob on the widget layer and keeps ownership in widgets.
    // addControl then lists it with its id for getControls.
    auto& knob = own (std::make_unique<LabeledKnob> (tree(), id, label, capRole), bounds);
    addControl (knob, id);
    // followRing ignores a binding without a parameter, so a knob on an id outside the pool adds
    // no ring.
    followRing (knob.getBinding(), knob);
    return knob;
}

MiniKnob& ModulePanel::addMiniKnob (const juce::String& id, juce::Rectangle<int> bounds)
{
    auto& knob = own (std::make_unique<MiniKnob> (tree(), id), bounds);
    addControl (knob, id);
    followRing (knob.getBinding(), knob);
    return knob;
}

SemitoneStepper& ModulePanel::addStepper (const juce::String& id, juce::Rectangle<int> bounds)
{
    auto& stepper = own (std::make_unique<SemitoneStepper> (tree(), id), bounds);
    addControl (stepper, id);
    return stepper;
}

ModeBox& ModulePanel::addSelector (const juce::String& id, const juce::StringArray& choices, juce::Rectangle<int> bounds)
{
    auto& box = own (std::make_unique<ModeBox> (tree(), id, choices), bounds);
    addControl (box, id);
    return box;
}

juce::TextButton& ModulePanel::addToggle (const juce::String& id, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto& button = own (std::make_unique<juce::TextButton> (text), bounds);
    // The button toggles its own state even when no parameter backs it.
    button.setClickingTogglesState (true);

    // The attachment is made only when the parameter exists. Otherwise the toggle stays unattached
    // but is still recorded in controls under its id.
    if (tree().getParameter (id) != nullptr)
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree(), id, button));

    addControl (button, id);
    return button;
}

juce::TextButton& ModulePanel::addButton (const juce::String& text, juce::Rectangle<int> bounds)
{
    return own (std::make_unique<juce::TextButton> (text), bounds);
}

HoldButton& ModulePanel::addHoldButton (const juce::String& text, juce::Rectangle<int> bounds)
{
    return own (std::make_unique<HoldButton> (text), bounds);
}

Jack& ModulePanel::addJack (const juce::String& label, Jack::Dir dir, int port, juce::Point<int> topLeft)
{
    // The jack carries host, module index, key and port, so cable handling can tell which module's
    // port it stands for. Its size is always Jack::kWidth × Jack::kHeight at topLeft.
    auto& jack = own (std::make_unique<Jack> (host, moduleIndex, key, port, dir, label),
                      { topLeft.x, topLeft.y, Jack::kWidth, Jack::kHeight });
    // Kept in creation order for getJacks.
    jacks.push_back (&jack);
    return jack;
}

Led& ModulePanel::addLed (juce::Rectangle<int> bounds)
{
    return own (std::make_unique<Led> (kLedColour), bounds);
}

Led& ModulePanel::addMeterLed (juce::Rectangle<int> bounds)
{
    auto& led = addLed (bounds);
    // The order of addMeterLed calls is the order of meterLeds, which is the order the rack reads
    // indicator values in.
    meterLeds.push_back (&led);
    return led;
}

void ModulePanel::addBox (juce::Rectangle<int> area, const juce::String& boxTitle)
{
    // Boxes reuse the Caption record; paintPanel ignores their justification and font height.
    boxes.push_back ({ area, boxTitle, juce::Justification::centred, 0.0f });
}

void ModulePanel::addCaption (juce::Rectangle<int> area, const juce::String& text, juce::Justification justification,
                              float fontHeight)
{
    captions.push_back ({ area, text, justification, fontHeight });
}

void ModulePanel::paintPanel (juce::Graphics& g)
{
    // Boxes are drawn before captions, each list in the order it was added.
    for (const auto& box : boxes)
        sectionBox (g, box.area, box.text);

    g.setColour (colours::textDim);

    for (const auto& caption : captions)
    {
        // Each caption uses its own font height; the textDim colour is set once for all of them.
        g.setFont (juce::Font (caption.fontHeight));
        g.drawText (caption.text, caption.area, caption.justification, false);
    }
}

void ModulePanel::followRing (const KnobBinding& binding, juce::Component& drawnBy)
{
    if (binding.parameter == nullptr)
        return;

    // The pointers refer to the binding from the knob's getBinding and to the knob itself, which
    // the panel holds in widgets. The starting shown state comes from the binding.
    rings.push_back ({ &binding, &drawnBy, binding.showsAnimationRing() });
    anyRingShown = anyRingShown || rings.back().shown;
}

void ModulePanel::followState()
{
    // A panel without rings never reads the tree on paint.
    if (rings.empty())
        return;

    // Without animation no knob shows a ring: one look at the patch suffices.
    const bool animating = readFlagSetting (tree().state, kAnimOn, false);

    // With animation off and no ring drawn, nothing can change, so the loop is skipped. If animOn
    // turns false while rings show, one pass hides them and clears anyRingShown, and later paints
    // return here.
    if (! animating && ! anyRingShown)
        return;

    anyRingShown = false;

    for (auto& ring : rings)
    {
        // A ring shows only while animation is on and its binding asks for one.
        const bool shown = animating && ring.binding->showsAnimationRing();

        // Only knobs whose state changed are repainted. Since this runs from the layer's paint,
        // the repaint just schedules another paint.
        if (shown != ring.shown)
        {
            ring.shown = shown;
            ring.drawnBy->repaint();
        }

        // Recomputed from scratch on each pass, so it is true only if some ring is still shown.
        anyRingShown = anyRingShown || shown;
    }
}

} // namespace taviro
