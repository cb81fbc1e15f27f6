/*
 * Turns touch points on the fifteen-pad plate into the ContactPlate's key, pressure, gate and
 * retrigger fields. The mouse callbacks pass each source index as a finger to press, drag and
 * release, which keep a map of fingers. Each finger's order comes from a counter that grows with
 * every press. After each change, select picks the finger with the highest order and writes the
 * plate fields only when the sounding pad changes; otherwise it updates just the pressure.
 * Repaints are limited to the pads whose active state changes, plus a full repaint when the colour
 * generation moves.
 */
#include "mobile/TouchPlate.h"

#include "mobile/TouchLook.h"
#include "modules/ContactPlate.h"
#include "panels/Colours.h"

#include <algorithm>

namespace taviro::mobile
{

// Twelve chromatic labels, followed by three an octave up.
const char* const TouchPlate::kPadLabels[kPads] = { "C",  "C#", "D",  "D#", "E",  "F",   "F#", "G",
                                                    "G#", "A",  "A#", "B",  "C+", "C#+", "D+" };

TouchPlate::TouchPlate (ContactPlate& p) : plate (p)
{
    setName ("Contact Plate pads");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);  // mouseDown takes it, only when showing
    setViewportIgnoreDragFlag (true);
    setOpaque (false);
}

TouchPlate::~TouchPlate()
{
    releaseAll();
}

//==============================================================================
TouchPlate::Touch TouchPlate::touchAt (juce::Point<float> point, float width, float height)
{
    const auto rowHeight = height / (float) kRows;
    // The row and column come from the point's share of the plate and are clamped, so a point on
    // the far edge maps to the last row or column. For example, (499, 150) on a 500 × 300 plate
    // gives row 1, column 4, which is pad 9.
    const auto row = juce::jlimit (0, kRows - 1, (int) (point.y * (float) kRows / height));
    const auto column = juce::jlimit (0, kColumns - 1, (int) (point.x * (float) kColumns / width));

    Touch touch;
    touch.pad = row * kColumns + column;

    // The slope runs over the pad's inner height; a plate too low to have
    // one presses fully rather than dividing by nothing.
    const auto slope = rowHeight - 4.0f;

    if (slope > 0.0f)
    {
        // The distance is measured from 2 pixels below the row's top, the same margin that
        // padBounds uses. With a row height of 100, y = 150 gives a distance of 48 over a slope of
        // 96, so pressure is 0.5. Near the bottom of the row the result is clamped to 0.1.
        const auto below = point.y - ((float) row * rowHeight + 2.0f);
        touch.pressure = juce::jlimit (0.1f, 1.0f, 1.0f - below / slope);
    }

    return touch;
}

juce::Rectangle<float> TouchPlate::padBounds (int pad, float width, float height)
{
    const auto cellWidth = width / (float) kColumns, cellHeight = height / (float) kRows;
    const auto column = pad % kColumns, row = pad / kColumns;
    // Each cell keeps a 2-pixel margin on every side, which leaves 4 pixels between neighbouring
    // pads.
    return { 2.0f + (float) column * cellWidth, 2.0f + (float) row * cellHeight, cellWidth - 4.0f, cellHeight - 4.0f };
}

bool TouchPlate::contains (juce::Point<float> position) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // A plate of zero size contains no point. The right and bottom edges fall outside.
    return w > 0.0f && h > 0.0f && position.x >= 0.0f && position.y >= 0.0f && position.x < w && position.y < h;
}

//==============================================================================
void TouchPlate::press (int finger, juce::Point<float> position)
{
    // A press outside the plate records no finger, so its later drags are ignored.
    if (! contains (position))
        return;

    const auto touch = touchAt (position, (float) getWidth(), (float) getHeight());
    ++pressCount;
    // Pressing again with the same finger id replaces that entry and makes it the newest.
    fingers[finger] = { touch.pad, touch.pressure, pressCount };
    select();
}

void TouchPlate::drag (int finger, juce::Point<float> position)
{
    const auto it = fingers.find (finger);

    if (it == fingers.end())
        return;

    // Sliding off the plate lifts the finger, so the previous finger still down can sound again.
    if (! contains (position))
    {
        release (finger);
        return;
    }

    const auto touch = touchAt (position, (float) getWidth(), (float) getHeight());
    // The order is left as it is, so dragging does not make a finger the newest.
    it->second.pad = touch.pad;
    it->second.pressure = touch.pressure;
    select();
}

void TouchPlate::release (int finger)
{
    // Erasing an unknown finger does nothing, but select still runs.
    fingers.erase (finger);
    select();
}

void TouchPlate::releaseAll()
{
    fingers.clear();
    // The old active pad is repainted before the reset; repaintPad ignores -1.
    repaintPad (activePad);
    activePad = -1;
    // The gate closes and the pressure drops to 0; touchKey keeps its last value.
    plate.touchGate.store (false);
    plate.touchPressure.store (0.0f);
}

void TouchPlate::select()
{
    if (fingers.empty())
    {
        releaseAll();
        return;
    }

    // The most recent press still down sounds.
    const auto winner = std::max_element (fingers.begin(), fingers.end(),
                                          [] (const auto& a, const auto& b) { return a.second.order < b.second.order; })
                            ->second;

    // On the same pad only the pressure follows; there is no retrigger. This covers a finger
    // moving within its pad, and lifting a newer finger that rests on the same pad as an older
    // one.
    if (winner.pad == activePad)
    {
        plate.touchPressure.store (winner.pressure);
        return;
    }

    // A change of pad writes the key and pressure, opens the gate and sets the retrigger flag, so
    // moving to another pad while held starts a new note.
    plate.touchKey.store (winner.pad);
    plate.touchPressure.store (winner.pressure);
    plate.touchGate.exchange (true);
    plate.touchRetrigger.store (true);

    // Only the pad that lost the active state and the pad that gained it are repainted.
    repaintPad (activePad);
    activePad = winner.pad;
    repaintPad (activePad);
}

//==============================================================================
void TouchPlate::mouseDown (const juce::MouseEvent& e)
{
    // Holding the focus lets a focus change elsewhere lift the fingers.
    if (isShowing())
        grabKeyboardFocus();

    press (e.source.getIndex(), e.position);
}

void TouchPlate::mouseDrag (const juce::MouseEvent& e)
{
    drag (e.source.getIndex(), e.position);
}

void TouchPlate::mouseUp (const juce::MouseEvent& e)
{
    release (e.source.getIndex());
}

void TouchPlate::visibilityChanged()
{
    // A plate hidden while fingers are down lets go of them all.
    if (! isShowing())
        releaseAll();
}

void TouchPlate::focusLost (FocusChangeType)
{
    releaseAll();
}

//==============================================================================
void TouchPlate::followColours()
{
    // paint records the generation it drew with; a different global value means the colours
    // changed since then.
    if (paintedColourGen != gColourGen)
        repaint();
}

void TouchPlate::repaintPad (int pad)
{
    // The pads only change colour with the sounding pad; pressure is not drawn.
    if (juce::isPositiveAndBelow (pad, kPads))
        repaint (padBounds (pad, (float) getWidth(), (float) getHeight()).expanded (2.0f).getSmallestIntegerContainer());
}

void TouchPlate::paint (juce::Graphics& g)
{
    paintedColourGen = gColourGen;
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setFont (font (17.0f, true));

    for (int i = 0; i < kPads; ++i)
    {
        const auto cell = padBounds (i, w, h);

        // Pads outside the clip are skipped, so a repaintPad call redraws only its own pad.
        if (! g.clipRegionIntersects (cell.expanded (2.0f).getSmallestIntegerContainer()))
            continue;

        const bool active = i == activePad;
        g.setColour (active ? colours::accent : colours::panel);
        g.fillRoundedRectangle (cell, 8.0f);

        g.setColour (colours::accent);
        // The outline sits 1 pixel inside the cell, with its size clamped at zero.
        g.drawRoundedRectangle (cell.getX() + 1.0f, cell.getY() + 1.0f, juce::jmax (cell.getWidth() - 2.0f, 0.0f),
                                juce::jmax (cell.getHeight() - 2.0f, 0.0f), 8.0f, 2.0f);

        g.setColour (active ? juce::Colours::white : colours::text);
        g.drawText (kPadLabels[i], cell, juce::Justification::centred, true);
    }
}

} // namespace taviro::mobile
