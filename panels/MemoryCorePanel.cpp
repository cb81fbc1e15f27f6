// The loop recorder's panel.

#include "panels/MemoryCorePanel.h"

#include "engine/ModuleTypes.h"
#include "modules/MemoryCore.h"
#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

// The transport area holds the take bar with a 2 pixel margin and the note count text below it (y
// 188 to 198), so one repaint of it covers both.
const juce::Rectangle<int> MemoryCorePanel::kTakeBar (20, 146, 546, 40);
const juce::Rectangle<int> MemoryCorePanel::kTransportArea (18, 144, 550, 56);

namespace
{
const juce::Colour kTakeBackground (0xff17171a);
const juce::Rectangle<int> kNoteCountText (20, 188, 240, 10);
} // namespace

MemoryCorePanel::MemoryCorePanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                  const juce::String& k, const juce::String& u, MemoryCore* module)
    : ModulePanel (*moduleTypeOf<MemoryCore>(), &s, h, index, k, u)
{
    addBox ({ 8, 46, 570, 76 }, "LOOP");
    addBox ({ 8, 132, 570, 74 }, "TAKE");
    addBox ({ 8, 208, 570, 38 }, "TRANSPORT");
    addBox ({ 8, 282, 570, 60 }, "IN / OUT");

    // Choice lists for loop length and input quantisation.
    addSelector (parameterId (".bars"), { "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" }, { 14, 58, 120, 22 });
    addSelector (parameterId (".quant"), { "FREE", "1/4", "1/8", "1/16", "1/32" }, { 142, 58, 96, 22 });
    addKnob (parameterId (".tempo"), "TEMPO", { 244, 46, 62, 66 });

    addToggle (parameterId (".rec"), "REC", { 14, 214, 68, 26 });
    addToggle (parameterId (".play"), "PLAY", { 88, 214, 68, 26 });
    addToggle (parameterId (".overdub"), "OVERDUB", { 162, 214, 84, 26 });
    // addButton returns the button; the pointer is kept for getClearButton and the click handler.
    clear = &addButton ("CLEAR", { 252, 214, 54, 26 });

    // Without a module the button keeps no click handler.
    if (module != nullptr)
        clear->onClick = [module] { module->clearRecording(); };

    // The input and output jacks are spaced 44 pixels apart along the IN / OUT frame.
    addJack ("PITCH", Jack::in, MemoryCore::pitchIn, { 20, 290 });
    addJack ("GATE", Jack::in, MemoryCore::gateIn, { 64, 290 });
    addJack ("RESET", Jack::in, MemoryCore::clkIn, { 108, 290 });
    addJack ("PITCH", Jack::out, MemoryCore::pitchOut, { 180, 290 });
    addJack ("GATE", Jack::out, MemoryCore::gateOut, { 224, 290 });
    addJack ("BAR", Jack::out, MemoryCore::barOut, { 268, 290 });
    // Above the IN / OUT frame, whose top line (y 282) would cross it.
    addCaption ({ 180, 271, 200, 8 }, "LOOP OUT / TRIGGERS");
}

float MemoryCorePanel::playMarkX (float p) noexcept
{
    // The mark is 2 pixels wide starting 1 left of the point, so it is centred on 20 + 546 × p.
    // For example, p = 0.5 gives 292.
    return (float) kTakeBar.getX() + (float) kTakeBar.getWidth() * p - 1.0f;
}

juce::String MemoryCorePanel::noteCountText() const
{
    // Zero notes shows the hint instead of a count.
    return notes > 0 ? juce::String (notes) + " notes recorded" : juce::String ("empty  -  arm REC and play");
}

void MemoryCorePanel::setTransport (float newPosition, int newNotes, bool nowRecording)
{
    // NaN or infinity leaves the shown state untouched.
    if (! std::isfinite (newPosition))
        return;

    newPosition = juce::jlimit (0.0f, 1.0f, newPosition);
    newNotes = juce::jmax (0, newNotes);

    // 0.004 of the 546 pixel bar is about 2.2 pixels, so smaller moves with nothing else changed
    // cause no repaint.
    if (std::abs (newPosition - position) <= 0.004f && newNotes == notes && nowRecording == recording)
        return;

    position = newPosition;
    notes = newNotes;
    recording = nowRecording;
    // Only the transport area is redrawn, not the whole panel.
    repaintDisplay (kTransportArea);
}

void MemoryCorePanel::paintPanel (juce::Graphics& g)
{
    // The base panel is drawn first so the take bar lies over it.
    ModulePanel::paintPanel (g);

    // The take bar with its quarter lines.
    const auto bar = kTakeBar.toFloat();
    const auto line = colours::boxLine.withAlpha (0.55f);
    g.setColour (kTakeBackground);
    g.fillRoundedRectangle (bar, 3.0f);
    g.setColour (line);
    g.drawRoundedRectangle (bar, 3.0f, 1.0f);

    // Quarter lines of the bar: 20 + 546 × 0.25 = 156.5, then 293 and 429.5, drawn inside the
    // bar's height.
    for (float x : { 156.5f, 293.0f, 429.5f })
        g.drawLine (x, 148.0f, x, 184.0f, 0.6f);
}

void MemoryCorePanel::paintDisplays (juce::Graphics& g)
{
    // The play mark turns red while recording.
    g.setColour (recording ? colours::capRed : colours::accent);
    g.fillRect (juce::Rectangle<float> (playMarkX (position), 147.0f, 2.0f, 38.0f));

    g.setColour (colours::textDim);
    g.setFont (juce::Font (kCaptionFont));
    g.drawText (noteCountText(), kNoteCountText, juce::Justification::centredLeft, false);
}

} // namespace taviro
