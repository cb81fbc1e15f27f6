// The patch sequencer's panel.

#include "panels/FlightComputerPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/FlightComputer.h"
#include "panels/Colours.h"

namespace taviro
{

namespace
{
// The outline width also sets how far the lit fill is inset, so the fill stays inside the printed
// ring.
constexpr float kSlotDiameter = 26.0f, kSlotOutline = 1.2f;
// This area is redrawn when the current slot changes. It spans both rows of circles (tops 226 and
// 288, each 26 tall) and x 26 to 238.
const juce::Rectangle<int> kSlotsArea (24, 224, 216, 92);

juce::Font slotFont()
{
    return juce::Font (11.0f, juce::Font::bold);
}
} // namespace

FlightComputerPanel::FlightComputerPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                          const juce::String& k, FlightComputer* module, const juce::String& u)
    : ModulePanel (*moduleTypeOf<FlightComputer>(), &s, h, index, k, u)
{
    // The width is read after the base constructor has sized the panel, so the boxes and captions
    // follow it.
    const int w = getWidth();
    addBox ({ 8, 40, w - 16, 150 }, "PROGRAM");
    addBox ({ 8, 200, w - 16, 156 }, "SLOTS");
    addBox ({ 8, 358, w - 16, 66 }, "CONTROL");

    addKnob (parameterId (".rate"), "RATE", { 20, 56, 74, 84 });
    addKnob (parameterId (".slots"), "SLOTS", { 104, 56, 74, 84 });
    addKnob (parameterId (".morph"), "MORPH", { 188, 56, 74, 84 }, capRole::red);
    addSelector (parameterId (".order"), { "FORWARD", "PING-PONG", "RANDOM" }, { 20, 158, 152, 22 });
    addToggle (parameterId (".run"), "RUN", { 188, 158, 74, 22 });

    // Taller than other jacks; the socket stays at the usual place.
    addJack ("ADV", Jack::in, FlightComputer::advIn, { 24, 372 }).setSize (Jack::kWidth, 46);
    addJack ("CHG", Jack::out, FlightComputer::chg, { 232, 372 }).setSize (Jack::kWidth, 46);

    addCaption ({ 8, 336, w - 16, 10 }, "CLICK A SLOT TO CHOOSE ITS PATCH", juce::Justification::centred);
    addCaption ({ 8, 422, w - 16, 10 }, "MIDI PROGRAM CHANGE PICKS A SLOT", juce::Justification::centred);

    // The panel starts on the slot the module last applied, clamped so a stored value outside 0 …
    // 7 cannot pick a circle off the grid. Without a module it stays at 0.
    if (module != nullptr)
        shownSlot = juce::jlimit (0, kSlots - 1, module->appliedSlot.load());
}

juce::Rectangle<float> FlightComputerPanel::slotCircle (int slot) noexcept
{
    // Slots sit four per row, 62 apart, with slots 0–3 above and 4–7 below; slot 5, for instance,
    // is at left 88, top 288.
    const float left = 26.0f + 62.0f * (float) (slot % 4);
    const float top = slot < 4 ? 226.0f : 288.0f;
    return { left, top, kSlotDiameter, kSlotDiameter };
}

void FlightComputerPanel::setShownSlot (int slot)
{
    slot = juce::jlimit (0, kSlots - 1, slot);

    // Repeated calls with the same slot return before any repaint.
    if (slot == shownSlot)
        return;

    shownSlot = slot;
    repaintDisplay (kSlotsArea);
}

void FlightComputerPanel::paintPanel (juce::Graphics& g)
{
    ModulePanel::paintPanel (g);

    // Every slot as it looks when not current; the current one is lit over it.
    g.setFont (slotFont());

    // All eight circles are drawn dim on the cached face; paintDisplays lights only the current
    // one over them.
    for (int slot = 0; slot < kSlots; ++slot)
    {
        const auto circle = slotCircle (slot);
        g.setColour (colours::boxLine.withAlpha (0.45f));
        g.fillEllipse (circle);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (circle, kSlotOutline);
        g.setColour (colours::textDim);
        // Slot numbers are shown 1-based, so slot 0 reads "1".
        g.drawText (juce::String (slot + 1), circle, juce::Justification::centred, false);
    }
}

void FlightComputerPanel::paintDisplays (juce::Graphics& g)
{
    // Inside the printed outline, so the outline is not drawn twice.
    const auto circle = slotCircle (shownSlot);
    g.setColour (colours::accent);
    g.fillEllipse (circle.reduced (kSlotOutline * 0.5f));
    g.setColour (juce::Colours::black);
    g.setFont (slotFont());
    g.drawText (juce::String (shownSlot + 1), circle, juce::Justification::centred, false);
}

} // namespace taviro
