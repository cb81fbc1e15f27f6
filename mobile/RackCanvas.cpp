/*
 * Draws the whole rack on one canvas and handles touch patching on it. layout() turns the
 * processor's placements into a grid of cells, creates one panel per placed pool module and keeps
 * it, gathers each panel's jack centres and builds a route for each cable. layout() must run again
 * whenever placements, cables or width change; finishDrag calls it itself. paint() draws each
 * panel from a cached image, redrawn only when that panel's state vector (theme, knob values, LED
 * levels and module readouts) changes; the blank cell and the cable layer are cached the same way.
 * Touches pick up plugs, start cables from jacks, select cables or report taps on modules and
 * empty spaces through callbacks.
 */
#include "mobile/RackCanvas.h"

#include "engine/ModuleTypes.h"
#include "engine/StateSettings.h"
#include "engine/TaviroProcessor.h"
#include "generation/KnobOptOut.h"
#include "modules/Bridge.h"
#include "modules/Bulkhead.h"
#include "modules/Conflux.h"
#include "modules/ContactPlate.h"
#include "modules/Doppler.h"
#include "modules/FlightComputer.h"
#include "modules/FlightPath.h"
#include "modules/IrisGate.h"
#include "modules/MemoryCore.h"
#include "modules/Orbit.h"
#include "modules/OscillatorCore.h"
#include "modules/Prism.h"
#include "modules/Pulsar.h"
#include "modules/Spectra.h"
#include "modules/ThrusterArray.h"
#include "modules/TimeRift.h"
#include "modules/Translator.h"
#include "modules/UncertaintyDrive.h"
#include "modules/VectorField.h"
#include "modules/VoidChamber.h"
#include "panels/Colours.h"
#include "panels/FlightComputerPanel.h"
#include "panels/FlightPathPanel.h"
#include "panels/Jack.h"
#include "panels/LayerCache.h"
#include "panels/Led.h"
#include "panels/MemoryCorePanel.h"
#include "panels/ModulePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/PanelFactory.h"
#include "panels/SpectraPanel.h"
#include "panels/VectorFieldPanel.h"

#include <algorithm>
#include <cmath>

namespace taviro::mobile
{

namespace
{
// A panel's face in its own units: one space is 300 by 432, and a two-space panel is 600 wide.
// Geometry scales these down to cells.
constexpr int kFaceWidth = 300, kFaceHeight = 432;
// Each route is cut into this many segments for hit testing, which gives 21 sample points.
constexpr int kSamples = 20;

// The cable picture is kept only while it stays a sensible size; a taller
// canvas draws its cables straight from the routes.
constexpr double kMaxCableLayerPixels = 24.0e6;

// The state setting read to learn whether knob animation rings are shown.
const juce::Identifier kAnimOn ("animOn");

// Relaxed loads are enough here: these values are only displayed, and nothing else is read in step
// with them.
float load (const std::atomic<float>& value) { return value.load (std::memory_order_relaxed); }

// Gathers every Led in the component tree, the root included, so pictureState can watch their
// levels.
void findLeds (juce::Component& c, std::vector<Led*>& leds)
{
    if (auto* led = dynamic_cast<Led*> (&c))
        leds.push_back (led);

    for (auto* child : c.getChildren())
        findLeds (*child, leds);
}

// Projects p onto segment ab and clamps t to [0, 1], so points past an end measure to that end.
// With a = (0,0), b = (10,0) and p = (15,3), t = 1.5 clamps to 1, giving the distance to (10,0):
// about 5.83. A segment of near-zero length measures to a.
float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const auto ab = b - a;
    const auto lengthSquared = ab.x * ab.x + ab.y * ab.y;

    if (lengthSquared <= 0.0001f)
        return p.getDistanceFrom (a);

    const auto t = juce::jlimit (0.0f, 1.0f, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared);
    return p.getDistanceFrom (a + ab * t);
}

// Both control points sit at height low, so the cable hangs below its ends and bottoms out near
// low between them.
juce::Path cableCurve (juce::Point<float> from, juce::Point<float> to, float low)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.cubicTo ({ from.x, low }, { to.x, low }, to);
    return path;
}

const juce::PathStrokeType& stroke (float width)
{
    static const juce::PathStrokeType strokes[] = {
        { 5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
        { 2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded },
    };

    for (const auto& s : strokes)
        if (s.getStrokeThickness() == width)
            return s;

    return strokes[0];
}

/** The image of a drawing over `area` (canvas units), at `scale` pixels per unit. */
juce::Image freshImage (juce::Rectangle<int> area, float scale)
{
    // Never smaller than 1 by 1 pixel, so an empty area still gives a usable image. A width of 150
    // units at scale 2 gives 300 pixels.
    return { juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale)),
             juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale)), true };
}
} // namespace

//==============================================================================
RackCanvas::Geometry RackCanvas::Geometry::forWidth (int width)
{
    Geometry g;
    // Narrow screens get two columns. Wider ones get one column per 168 px after a 12 px margin on
    // each side, up to six, which is never fewer than two. At width 400: 376 / 168 gives 2
    // columns, each 188 wide. The scale is then (188 − 3) / 300 ≈ 0.617, the panel height is 266
    // and the row height is 302.
    g.columns = width < 360 ? 2 : juce::jmin (6, (width - 24) / 168);
    g.cellWidth = (float) (width - 24) / (float) g.columns;
    g.scale = (g.cellWidth - 3.0f) / (float) kFaceWidth;
    g.panelHeight = juce::roundToInt (g.scale * (float) kFaceHeight);
    g.rowHeight = g.panelHeight + 36;
    return g;
}

juce::Rectangle<int> RackCanvas::Geometry::cell (int c, int r, int span) const
{
    // At width 400, cell (1, 0, 1) starts at x 200, y 28, and is 185 by 266. A two-space cell is
    // exactly twice one panel's width, so the 3 px gap stays only at its right edge.
    return { juce::roundToInt (cellWidth * (float) c) + 12, r * rowHeight + 28,
             juce::roundToInt (scale * (float) kFaceWidth * (float) span), panelHeight };
}

float RackCanvas::sagFor (float dx)
{
    // Sag grows by 14% of the horizontal distance on top of 24, clamped to [24, 80]. A dx of 200
    // gives 52; a dx of 500 would give 94 and is held at 80.
    return juce::jlimit (24.0f, 80.0f, 0.14f * std::abs (dx) + 24.0f);
}

//==============================================================================
RackCanvas::RackCanvas (TaviroProcessor& p) : processor (p)
{
    // The palette is applied before the blank panel is given this look-and-feel.
    feel.applyPalette();
    // The blank panel is drawn for every empty cell and for keys without a panel of their own,
    // always at one face's size.
    blank.setSize (kFaceWidth, kFaceHeight);
    blank.setLookAndFeel (&feel);
    setName ("Modular rack");
    // Not opaque: the rounded background leaves its corners unpainted.
    setOpaque (false);
}

RackCanvas::~RackCanvas()
{
    // Every panel and the blank are detached from feel before this object, and feel with it, goes
    // away.
    for (auto& [key, entry] : entries)
        if (entry.panel != nullptr)
            entry.panel->setLookAndFeel (nullptr);

    blank.setLookAndFeel (nullptr);
}

// Detaches the panel from feel before its entry, and the panel with it, is erased.
void RackCanvas::resetPanel (PanelBase& panel)
{
    panel.setLookAndFeel (nullptr);
}

void RackCanvas::followFinish()
{
    // Runs at most once per theme generation. The cached pictures also carry gThemeGen in their
    // state, so they are redrawn as well.
    if (seenThemeGen == gThemeGen)
        return;

    seenThemeGen = gThemeGen;
    feel.applyPalette();
    blank.sendLookAndFeelChange();

    for (auto& [key, entry] : entries)
        if (entry.panel != nullptr)
            entry.panel->sendLookAndFeelChange();
}

//==============================================================================
juce::String RackCanvas::typeFor (const juce::String& key)
{
    // Returns the type prefix the key belongs to, or an empty string when no type matches.
    if (const auto* type = moduleTypeFor (key))
        return type->prefix;

    return {};
}

// For numbered styles, the rest of the key is read as an integer, and 0 or 1 both give unit 0:
// "osc" and "osc1" give 0, "osc3" gives 2. For other styles, a character above '@' counts from
// 'A', so "C" gives 2, capped at 23. An empty rest, a digit or punctuation gives 0.
int RackCanvas::unitFor (const juce::String& key, const juce::String& type)
{
    const auto rest = key.substring (type.length());
    const auto* family = moduleTypeWithPrefix (type);

    if (family != nullptr && (family->keyStyle == KeyStyle::numbered || family->keyStyle == KeyStyle::bareFirst))
    {
        const auto n = rest.getIntValue();
        return n < 2 ? 0 : n - 1;
    }

    if (rest.isEmpty() || (int) rest[0] <= 64)
        return 0;

    return juce::jmin (23, (int) rest[0] - 65);
}

std::unique_ptr<PanelBase> RackCanvas::makePanel (const juce::String& key, const juce::String& type, int unit)
{
    // Only instances of the pool get panels of their own: every other key
    // (an unknown word, "osc25", "loopM") shares the one blank panel, so a
    // file with thousands of such keys cannot make thousands of panels.
    if (type.isEmpty() || processor.indexForKey (key) < 0)
        return nullptr;

    // The unit becomes a letter counted from 'A', so unit 2 passes "C".
    return taviro::makePanel (processor, *this, key, juce::String::charToString ((juce::juce_wchar) (65 + unit)));
}

//==============================================================================
void RackCanvas::layout (int width)
{
    // Clears all derived geometry. entries is kept, so panels survive a relayout.
    moduleBounds.clear();
    blankBounds.clear();
    emptySlots.clear();
    jackPoints.clear();
    jacks.clear();
    routes.clear();
    layoutWidth = width;
    // The cable layer's state includes this counter, so each layout redraws the cables.
    ++layoutGeneration;

    auto placements = processor.getPlacements();
    // Placements are walked in slot order, so cells fill left to right and row by row.
    std::sort (placements.begin(), placements.end(),
               [] (const auto& a, const auto& b) { return a.second < b.second; });

    // Drops the entries of keys no longer placed, detaching each panel before erase destroys it.
    for (auto it = entries.begin(); it != entries.end();)
    {
        const auto placed = std::any_of (placements.begin(), placements.end(),
                                         [&it] (const auto& p) { return p.first == it->first; });

        if (placed)
        {
            ++it;
            continue;
        }

        if (it->second.panel != nullptr)
            resetPanel (*it->second.panel);

        it = entries.erase (it);
    }

    const auto geometry = Geometry::forWidth (width);
    // The size of one cell at the origin, shared by the blank picture and single-space panels.
    spaceSize = geometry.cell (0, 0, 1).withZeroOrigin();
    const auto caseSize = processor.getCaseSize();
    // c and r are the current column and row; s is the next case space not yet accounted for.
    int c = 0, r = 0, s = 0;

    const auto blankCell = [&] (int cc, int rr) { blankBounds.push_back (geometry.cell (cc, rr, 1)); };
    // Wraps to a new row when the current one is full, then records a blank cell. The cell is also
    // tappable as an empty slot while its space is inside the case.
    const auto emptySpace = [&]
    {
        if (c == geometry.columns)
        {
            ++r;
            c = 0;
        }

        blankCell (c, r);
        const auto rect = blankBounds.back();
        ++c;

        if (s < caseSize)
            emptySlots.push_back ({ rect, s });

        ++s;
    };

    for (const auto& [key, slot] : placements)
    {
        // Spaces are walked only up to the end of the case: a module kept at
        // a slot beyond it is drawn straight after the last space.
        while (s < juce::jmin (slot, caseSize))
            emptySpace();

        // Any module wider than one space is drawn across two cells.
        const int span = TaviroProcessor::moduleWidth (key) < 2 ? 1 : 2;

        // A module that would run past the row's end wraps instead. The cells it leaves are padded
        // with blanks, and these are not added to emptySlots, so they cannot be tapped.
        if (c + span > geometry.columns)
        {
            for (; c < geometry.columns; ++c)
                blankCell (c, r);

            ++r;
            c = 0;
        }

        // operator[] creates an empty entry for a new key. made ensures the panel is built only
        // once while the key stays placed.
        auto& entry = entries[key];

        if (! entry.made)
        {
            entry.made = true;
            entry.type = typeFor (key);
            entry.unit = unitFor (key, entry.type);
            // A null panel still marks the entry made; paint then draws the shared blank for it.
            entry.panel = makePanel (key, entry.type, entry.unit);

            if (entry.panel != nullptr)
            {
                entry.panel->setLookAndFeel (&feel);
                findLeds (*entry.panel, entry.leds);

                // Knob parameter values are gathered for pictureState. Controls whose parameter ID
                // is not found are skipped.
                if (auto* modulePanel = dynamic_cast<ModulePanel*> (entry.panel.get()))
                    for (const auto& control : modulePanel->getControls())
                        if (auto* value = processor.parameters.getRawParameterValue (control.parameterId))
                            entry.knobs.emplace_back (control.parameterId, value);
            }
        }

        const auto rect = geometry.cell (c, r, span);
        moduleBounds.emplace_back (key, rect);

        if (entry.panel != nullptr)
        {
            // The panel keeps its face size in panel units; paint scales its picture down to the
            // cell.
            entry.panel->setSize (kFaceWidth * span, kFaceHeight);
            // Jacks take the cell's origin and scale, so their canvas positions land on the drawn
            // sockets.
            collectJacks (*entry.panel, *entry.panel, rect, geometry.scale);
        }

        c += span;
        // Inside the case, the next space follows the module: slot 3 with span 2 gives 5. A module
        // beyond the case leaves s at the case size, so no further spaces are added for it.
        s = slot < caseSize ? slot + span : juce::jmax (s, caseSize);
    }

    // Case spaces left after the last module become tappable empty slots.
    while (s < caseSize)
        emptySpace();

    // Fills out the last row with blanks.
    for (; c < geometry.columns; ++c)
        blankCell (c, r);

    rows = r + 1;
    rowHeight = geometry.rowHeight;
    // The canvas keeps a minimum height of 180; three rows of 302 give 930.
    setSize (width, juce::jmax (180, rows * rowHeight + 24));

    // Routes come after setSize because their sag is capped by the canvas height.
    addRoutes();
    repaint();
}

void RackCanvas::collectJacks (juce::Component& component, PanelBase& panel, juce::Rectangle<int> rect, float scale)
{
    if (auto* jack = dynamic_cast<Jack*> (&component))
    {
        // The socket centre is the jack's horizontal middle at kSocketY. It is converted into
        // panel coordinates, then scaled and shifted by the cell into canvas coordinates.
        const auto local = panel.getLocalPoint (jack, juce::Point<float> ((float) jack->getWidth() / 2.0f, Jack::kSocketY));
        const juce::Point<float> centre ((float) rect.getX() + local.x * scale, (float) rect.getY() + local.y * scale);
        const bool isInput = jack->dir == Jack::in;

        // jackPoints keeps one point per module, port and direction, so a later duplicate
        // overwrites it. jacks keeps every jack for touch lookups.
        jackPoints[{ jack->moduleIndex, jack->portIndex, isInput }] = centre;
        jacks.push_back ({ jack->moduleIndex, jack->portIndex, isInput, jack->kind, centre, true });
    }

    // Recurses through all children, since jacks may sit at any depth in a panel.
    for (auto* child : component.getChildren())
        collectJacks (*child, panel, rect, scale);
}

void RackCanvas::addRoutes()
{
    const auto cables = processor.getGraph().copyCables();
    const auto height = (float) getHeight();

    for (size_t i = 0; i < cables.size(); ++i)
    {
        const auto& cable = cables[i];
        const auto src = jackPoints.find ({ cable.sourceModule, cable.sourcePort, false });
        const auto dst = jackPoints.find ({ cable.destModule, cable.destPort, true });

        // A cable with either end not on screen, such as a module that is not placed or has no
        // panel, gets no route.
        if (src == jackPoints.end() || dst == jackPoints.end())
            continue;

        auto route = makeRoute (src->second, dst->second, height);
        // The colour comes from a sum over both ends, taken mod 6. Source 1, port 0 to dest 2,
        // port 1 gives 31 + 0 + 26 + 1 = 58, so colour 4. Adding 6 before the second % keeps the
        // index in range when negative indices make the remainder negative.
        const auto colourIndex = (31 * (juce::int64) cable.sourceModule + 7 * (juce::int64) cable.sourcePort
                                  + 13 * (juce::int64) cable.destModule + cable.destPort) % 6;
        route.colour = colours::cables[(size_t) ((colourIndex + 6) % 6)];
        // The cable's position in the graph's list, which showsFlowDot uses to read its level.
        route.index = (std::uint64_t) i;
        route.cable = cable;
        routes.push_back (std::move (route));
    }
}

RackCanvas::Route RackCanvas::makeRoute (juce::Point<float> from, juce::Point<float> to, float canvasHeight)
{
    Route route;
    route.from = from;
    route.to = to;

    // The lowest point hangs below the lower end by the sag but stays 8 px above the canvas
    // bottom. Ends at y 100 and 300, 200 apart, give 352.
    const auto low = juce::jmin (juce::jmax (from.y, to.y) + sagFor (from.x - to.x), canvasHeight - 8.0f);
    route.path = cableCurve (from, to, low);
    route.length = route.path.getLength (juce::AffineTransform(), 0.6f);

    // The curve sampled once here, so finding a cable under a finger costs
    // no path measuring.
    const auto l = juce::jmax (route.length, 1.0f);
    route.samples.reserve (kSamples + 1);
    route.samples.push_back (from);

    // Points at equal fractions of the length. Sample 0 is the start itself, and sample 20 is the
    // end.
    for (int j = 1; j <= kSamples; ++j)
        route.samples.push_back (route.path.getPointAlongPath (l * (float) j / (float) kSamples, juce::AffineTransform(), 0.6f));

    return route;
}

//==============================================================================
std::optional<size_t> RackCanvas::findRoute (juce::Point<float> p) const
{
    // Only segments closer than kRouteRadius count. The closest segment across all routes wins,
    // and on a tie the earlier route stays.
    auto best = kRouteRadius;
    std::optional<size_t> found;

    for (size_t i = 0; i < routes.size(); ++i)
    {
        const auto& samples = routes[i].samples;

        for (size_t j = 1; j < samples.size(); ++j)
        {
            const auto d = distanceToSegment (p, samples[j - 1], samples[j]);

            if (d < best)
            {
                best = d;
                found = i;
            }
        }
    }

    return found;
}

const RackCanvas::JackSpot* RackCanvas::nearestJack (juce::Point<float> p) const
{
    const JackSpot* nearest = nullptr;
    // Strictly closer than kSocketRadius. The returned pointer points into jacks and stays valid
    // only until the next layout clears it.
    auto best = kSocketRadius;

    for (const auto& jack : jacks)
    {
        const auto d = p.getDistanceFrom (jack.centre);

        if (d < best)
        {
            best = d;
            nearest = &jack;
        }
    }

    return nearest;
}

const RackCanvas::JackSpot* RackCanvas::firstJack (int module, int port, bool isInput) const
{
    // The first jack in gathering order that matches, since jacks can hold duplicates.
    for (const auto& jack : jacks)
        if (jack.module == module && jack.port == port && jack.isInput == isInput)
            return &jack;

    return nullptr;
}

//==============================================================================
void RackCanvas::mouseDown (const juce::MouseEvent& e)
{
    // Every press starts with nothing held or selected, so a press on empty space clears the
    // selection.
    movingCable.reset();
    selectedCable.reset();
    dragging = false;
    dragFrom = {};
    dragAnchor = {};

    const auto touch = e.position;

    // Searched from the last route drawn, so the topmost cable's plug wins where plugs overlap.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    {
        const bool sourcePlug = touch.getDistanceFrom (it->from) <= kPlugRadius;
        // The source plug is tested first; the destination plug counts only when the source is out
        // of reach.
        const bool destPlug = ! sourcePlug && touch.getDistanceFrom (it->to) <= kPlugRadius;

        if (! sourcePlug && ! destPlug)
            continue;

        const auto& cable = it->cable;
        movingCable = cable;
        selectedCable = cable;

        // from is the plug being picked up; anchor is the end that stays plugged in.
        const auto* from = sourcePlug ? firstJack (cable.sourceModule, cable.sourcePort, false)
                                      : firstJack (cable.destModule, cable.destPort, true);
        const auto* anchor = sourcePlug ? firstJack (cable.destModule, cable.destPort, true)
                                        : firstJack (cable.sourceModule, cable.sourcePort, false);

        if (from != nullptr)
            dragFrom = *from;

        if (anchor != nullptr)
            dragAnchor = *anchor;

        // Dragging needs both ends' jacks. Without them the cable is only selected.
        dragging = dragFrom.valid && dragAnchor.valid;
        // Stops an enclosing Viewport from scrolling while a cable follows the finger.
        setViewportIgnoreDragFlag (dragging);
        dragPoint = touch;
        repaint();
        return;
    }

    // Pressing near a jack starts a new cable. No anchor is set, which finishDrag reads as a new
    // cable.
    if (const auto* jack = nearestJack (touch))
    {
        dragFrom = *jack;
        dragging = true;
        setViewportIgnoreDragFlag (true);
        dragPoint = touch;
        repaint();
        return;
    }

    // A press on a cable's body only selects it.
    if (const auto found = findRoute (touch))
    {
        selectedCable = routes[*found].cable;
        repaint();
    }
}

void RackCanvas::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragPoint = e.position;
    repaint();
}

void RackCanvas::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
    {
        finishDrag (e.position);
        return;
    }

    // Measured from the event's own press position, so a release that comes
    // without a press of its own is a tap where it lands.
    if (e.position.getDistanceFrom (e.mouseDownPosition) > kTapSlop)
        return;

    const auto at = e.position.toInt();

    // Module taps are checked before empty slots.
    for (const auto& [key, rect] : moduleBounds)
    {
        if (rect.contains (at))
        {
            if (onModuleTapped)
                onModuleTapped (key);

            return;
        }
    }

    // A press that selected a cable is not also taken as a tap on an empty slot.
    if (selectedCable.has_value())
        return;

    for (const auto& slot : emptySlots)
    {
        if (slot.bounds.contains (at))
        {
            if (onEmptySlotTapped)
                onEmptySlotTapped (slot.slot);

            return;
        }
    }
}

void RackCanvas::finishDrag (juce::Point<float> p)
{
    bool changed = false;

    if (const auto* target = nearestJack (p))
    {
        const auto q = *target;
        // The fixed end when moving a plug, otherwise the jack the drag started from.
        const auto& reference = dragAnchor.valid ? dragAnchor : dragFrom;
        // A new cable must end on the opposite direction from its start. A moved plug must land on
        // the same direction it left: a source plug picked up from an output needs another output.
        const bool directionOk = (q.isInput != dragFrom.isInput) != dragAnchor.valid;
        // Audio connects only to audio; all other kinds may connect with each other.
        const bool kindOk = (q.kind == Port::audio) == (reference.kind == Port::audio);

        // A drop on a jack that breaks either rule leaves the graph alone, even when moving, so
        // the cable stays where it was.
        if (directionOk && kindOk)
        {
            // When moving, picking up the destination plug keeps the anchor as source, while
            // picking up the source plug makes the target the source. A new cable started at an
            // output has its start as source; one started at an input has the target as source.
            const auto next = dragAnchor.valid == dragFrom.isInput
                                  ? Cable { reference.module, reference.port, q.module, q.port }
                                  : Cable { q.module, q.port, reference.module, reference.port };

            // A plug put back where it was, or a cable that is already there,
            // changes nothing: no history step for it, so it cannot push a
            // real edit out of the history.
            const auto existing = processor.getGraph().copyCables();
            const bool unchanged = movingCable.has_value() && *movingCable == next;
            const bool duplicate = ! unchanged && std::find (existing.begin(), existing.end(), next) != existing.end();

            if (! unchanged && ! duplicate)
            {
                const auto moving = movingCable;
                // The change runs inside performPatchChange, either moving the held cable or
                // adding a new one.
                processor.performPatchChange ([this, moving, next]
                {
                    if (moving.has_value())
                        processor.moveCableAndPersist (*moving, next);
                    else
                        processor.addCableAndPersist (next);
                });
                changed = true;
            }
        }
    }
    else if (movingCable.has_value())
    {
        const auto moving = *movingCable;
        processor.performPatchChange ([this, moving] { processor.removeCableAndPersist (moving); });
        changed = true;
    }

    dragging = false;
    setViewportIgnoreDragFlag (false);
    movingCable.reset();
    // Relayout rebuilds jacks and routes from the graph's current cables.
    layout (getWidth());
    repaint();

    // Called only when a change was handed to the processor.
    if (changed && onCablesChanged)
        onCablesChanged();
}

//==============================================================================
bool RackCanvas::updateMeters (Entry& entry)
{
    // Only ModulePanels carry meter LEDs; any other panel reports no movement.
    auto* panel = dynamic_cast<ModulePanel*> (entry.panel.get());

    if (panel == nullptr)
        return false;

    const auto& key = panel->getKey();
    const auto& meters = panel->getMeterLeds();
    bool moved = false;

    // An index beyond the panel's meters is ignored. Movement is judged on the level read back
    // after setting, not on the raw value.
    const auto led = [&] (size_t i, float value)
    {
        if (i < meters.size())
        {
            const auto before = meters[i]->getLevel();
            meters[i]->setLevel (value);
            moved = moved || meters[i]->getLevel() != before;
        }
    };

    const auto leds = [&] (const auto* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            led (i, load (values[i]));
    };

    // The module behind the panel, by its class: each publishes its own values.
    auto* module = processor.getGraph().getModule (processor.indexForKey (key));

    if (module == nullptr)
        return false;

    if (auto* m = dynamic_cast<Translator*> (module))
        led (0, load (m->gateIndicator));

    if (auto* m = dynamic_cast<Bridge*> (module))
    {
        led (0, load (m->leftMeter));
        led (1, load (m->rightMeter));
    }

    if (auto* m = dynamic_cast<OscillatorModule*> (module))
        led (0, load (m->indicator));

    if (auto* m = dynamic_cast<ThrusterArray*> (module))
        leds (m->indicators, 4);

    if (auto* m = dynamic_cast<IrisGate*> (module))
        leds (m->indicators, 4);

    if (auto* m = dynamic_cast<Prism*> (module))
        leds (m->indicators, 3);

    if (auto* m = dynamic_cast<TimeRift*> (module))
    {
        led (0, load (m->indicatorA));
        led (1, load (m->indicatorB));
    }

    if (auto* m = dynamic_cast<VoidChamber*> (module))
        led (0, load (m->indicator));

    if (auto* m = dynamic_cast<UncertaintyDrive*> (module))
        leds (m->indicators, 2);

    if (auto* m = dynamic_cast<Pulsar*> (module))
        leds (m->indicators, 4);

    if (auto* m = dynamic_cast<Bulkhead*> (module))
        leds (m->indicators, 4);

    if (auto* m = dynamic_cast<Conflux*> (module))
        leds (m->indicators, 8);

    if (auto* m = dynamic_cast<Doppler*> (module))
        led (0, load (m->indicator));

    if (auto* m = dynamic_cast<ContactPlate*> (module))
        led (0, load (m->indicator));

    if (auto* m = dynamic_cast<VectorField*> (module))
    {
        auto* p = dynamic_cast<VectorFieldPanel*> (panel);

        if (p != nullptr)
        {
            // Holds the last values taken into account: level, x and y for each of four channels.
            entry.sentState.resize (12, 0.0f);

            for (int k = 0; k < 4; ++k)
            {
                const auto level = load (m->indicators[k]), x = load (m->xPositions[k]), y = load (m->yPositions[k]);
                p->setChannelState (k, level, x, y);

                // The panel's own thresholds, on the values it keeps.
                auto* sent = entry.sentState.data() + 3 * k;
                // The values are clamped to the panel's ranges. A non-finite reading never counts
                // as movement. A level change above 0.02, or a position change above 0.01, does.
                const auto l = juce::jlimit (0.0f, 1.0f, level), cx = juce::jlimit (-1.0f, 1.0f, x),
                           cy = juce::jlimit (-1.0f, 1.0f, y);

                if (std::isfinite (level) && std::isfinite (x) && std::isfinite (y)
                    && (std::abs (l - sent[0]) > 0.02f || std::abs (cx - sent[1]) > 0.01f || std::abs (cy - sent[2]) > 0.01f))
                {
                    sent[0] = l;
                    sent[1] = cx;
                    sent[2] = cy;
                    moved = true;
                }
            }
        }
    }
    if (auto* m = dynamic_cast<MemoryCore*> (module))
    {
        auto* p = dynamic_cast<MemoryCorePanel*> (panel);

        if (p != nullptr)
        {
            const auto position = load (m->publishedPosition);
            const auto notes = m->noteCount.load (std::memory_order_relaxed);
            const auto recording = m->recording.load (std::memory_order_relaxed);
            p->setTransport (position, notes, recording);

            // Holds position, note count and recording flag. A position step above 0.004, any note
            // count change (negative counts read as 0) or a recording toggle counts as movement.
            entry.sentState.resize (3, 0.0f);
            auto& sent = entry.sentState;
            const auto pos = juce::jlimit (0.0f, 1.0f, position);

            if (std::isfinite (position)
                && (std::abs (pos - sent[0]) > 0.004f || (float) juce::jmax (0, notes) != sent[1] || (recording ? 1.0f : 0.0f) != sent[2]))
            {
                sent = { pos, (float) juce::jmax (0, notes), recording ? 1.0f : 0.0f };
                moved = true;
            }
        }
    }
    if (auto* m = dynamic_cast<Spectra*> (module))
    {
        auto* p = dynamic_cast<SpectraPanel*> (panel);

        if (p != nullptr)
            for (int band = 0; band < 16; ++band)
                p->setBandLevel (band, load (m->bandMeters[band]));
    }
    if (auto* m = dynamic_cast<FlightPath*> (module))
    {
        auto* p = dynamic_cast<FlightPathPanel*> (panel);

        if (p != nullptr)
        {
            p->setActiveStep (0, m->publishedStages[0].load (std::memory_order_relaxed));
            p->setActiveStep (1, m->publishedStages[1].load (std::memory_order_relaxed));
        }
    }
    if (auto* m = dynamic_cast<Orbit*> (module))
    {
        auto* p = dynamic_cast<OrbitPanel*> (panel);

        if (p != nullptr)
            p->setActiveStep (m->publishedStage.load (std::memory_order_relaxed));
    }
    if (auto* m = dynamic_cast<FlightComputer*> (module))
    {
        auto* p = dynamic_cast<FlightComputerPanel*> (panel);

        if (p != nullptr)
        {
            const auto slot = m->appliedSlot.load (std::memory_order_relaxed);

            // The slot is remembered in shownSlot, which pictureState includes, so the picture is
            // redrawn.
            if (slot != entry.shownSlot)
            {
                entry.shownSlot = slot;
                p->setShownSlot (slot);
                p->repaint();
                moved = true;
            }
        }
    }

    return moved;
}

//==============================================================================
void RackCanvas::advanceFlow()
{
    flowPhase += kFlowStep;

    // Kept in [0, 1): a phase that grew for days would lose the precision
    // the dots move by.
    flowPhase -= std::floor (flowPhase);

    // For a tiny negative phase, float rounding can make x − floor(x) land exactly on 1.0; the
    // phase is then reset to 0.
    if (flowPhase >= 1.0f || flowPhase < 0.0f)
        flowPhase = 0.0f;
}

bool RackCanvas::showsFlowDot (std::uint64_t index) const
{
    // Cables past the metered range never show a dot. The others show one while their level is
    // above kFlowLevel.
    return index < (std::uint64_t) PatchGraph::kMaxMeteredCables
           && processor.getGraph().cableLevel[(size_t) index].load (std::memory_order_relaxed) > kFlowLevel;
}

//==============================================================================
std::vector<float> RackCanvas::pictureState (Entry& entry, int width, float deviceScale)
{
    // Any change in this vector, compared value by value, redraws the panel's picture. It holds
    // theme and aurora, width, device scale, the knob animation flag, knob values, ring flags, LED
    // levels, the module readouts in sentState and shownSlot.
    std::vector<float> state { (float) gThemeGen, gAuroraPhase, (float) width, deviceScale };

    if (! entry.knobs.empty())
    {
        // The animation setting is read only for panels that have knobs.
        const bool animating = readFlagSetting (processor.parameters.state, kAnimOn, false);
        state.push_back (animating ? 1.0f : 0.0f);

        for (const auto& [id, value] : entry.knobs)
        {
            state.push_back (value->load (std::memory_order_relaxed));

            // Held knobs show no animation ring.
            if (animating)
                state.push_back (knobOptOut::isOn (id) ? 1.0f : 0.0f);
        }
    }

    for (auto* led : entry.leds)
        state.push_back (led->getLevel());

    state.insert (state.end(), entry.sentState.begin(), entry.sentState.end());
    state.push_back ((float) entry.shownSlot);
    return state;
}

void RackCanvas::paintPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> rect)
{
    juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);  // pictures are drawn whole, whatever colour was set last
    g.addTransform (juce::AffineTransform::translation ((float) rect.getX(), (float) rect.getY()));
    // The ratio is picture pixels per canvas unit: a 370-pixel picture for a 185-unit cell gives
    // 2.
    LayerCache::blit (g, picture, (float) picture.getWidth() / (float) juce::jmax (1, rect.getWidth()));
}

void RackCanvas::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto fw = (float) w, fh = (float) h;
    const auto clip = g.getClipBounds();
    const auto deviceScale = LayerCache::deviceScale (g);
    // Runs before drawing, so a theme change shows in this same frame.
    followFinish();

    // 1. Background.
    g.setGradientFill ({ colours::cabinet.brighter (0.15f), 0.0f, 0.0f, colours::cabinet.darker (0.15f), fw, 0.0f, false });
    // Inset by 1 px, with sizes floored at 0 so a tiny canvas never gets a negative size.
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (fw - 2.0f, 0.0f), juce::jmax (fh - 2.0f, 0.0f), 9.0f);
    g.setColour (juce::Colour (0xff675244));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (fw - 3.0f, 0.0f), juce::jmax (fh - 3.0f, 0.0f), 9.0f, 1.0f);

    // 2. Side texture.
    g.setColour (juce::Colours::white.withAlpha (0.025f));

    // Lines fall every 5 px on rows where y mod 5 is 4, starting at the first such row inside the
    // clip. A clip top of 23 starts at 19, then 24. They are drawn only in the two side margins.
    for (int y = juce::jmax (4, clip.getY() - (clip.getY() - 4) % 5); y < juce::jmin (h, clip.getBottom() + 1); y += 5)
    {
        g.drawHorizontalLine (y, 3.0f, 10.0f);
        g.drawHorizontalLine (y, fw - 10.0f, fw - 3.0f);
    }

    // 3. Rails.
    for (int i = 0; i < rows; ++i)
    {
        // Each row's rail band starts 18 px down, 10 px above the row's cells, with a lighter
        // strip along its top.
        const int y = i * rowHeight + 18;

        if (y > clip.getBottom() || y + rowHeight < clip.getY())
            continue;

        g.setColour (juce::Colour (0xff101112));
        g.fillRect (11, y, w - 22, rowHeight - 5);
        g.setColour (juce::Colour (0xff6c6b67));
        g.fillRect (11, y, w - 22, 3);
        g.setColour (juce::Colour (0xff77756f).withAlpha (0.5f));
        g.drawHorizontalLine (y + 1, 12.0f, fw - 12.0f);
    }

    // 4. Blank cells: every one the same size, so one picture serves them all.
    {
        // The blank picture depends only on theme, aurora, cell width and device scale, so one
        // redraw serves every blank cell.
        const std::vector<float> state { (float) gThemeGen, gAuroraPhase, (float) spaceSize.getWidth(), deviceScale };

        if (blankPicture.isNull() || state != blankPictured)
        {
            blankPicture = freshImage (spaceSize, deviceScale);
            juce::Graphics pg (blankPicture);
            pg.addTransform (juce::AffineTransform::scale ((float) blankPicture.getWidth() / (float) kFaceWidth,
                                                           (float) blankPicture.getHeight() / (float) kFaceHeight));
            blank.paintEntireComponent (pg, false);
            blankPictured = state;
        }

        for (const auto& rect : blankBounds)
            if (clip.intersects (rect))
                paintPicture (g, blankPicture, rect);
    }

    // 5. "Add module" markers.
    for (const auto& slot : emptySlots)
    {
        const auto cx = slot.bounds.toFloat().getCentreX(), cy = slot.bounds.toFloat().getCentreY();

        // The 40 px margin covers the disc above the centre and the label below it.
        if (cy + 40.0f < (float) clip.getY() || cy - 40.0f > (float) clip.getBottom())
            continue;  // nothing of it would show

        g.setColour (colours::accent.withAlpha (0.14f));
        g.fillEllipse (cx - 23.0f, cy - 34.0f, 46.0f, 46.0f);
        g.setColour (colours::textDim);
        g.drawLine (cx - 10.0f, cy - 11.0f, cx + 10.0f, cy - 11.0f, 2.0f);
        g.drawLine (cx, cy - 21.0f, cx, cy - 1.0f, 2.0f);
        g.setFont (12.0f);
        g.drawText ("Add module", juce::Rectangle<float> ((float) slot.bounds.getX(), cy + 17.0f, (float) slot.bounds.getWidth(), 22.0f),
                    juce::Justification::centred, true);
    }

    // 6. Panels, each from its picture, redrawn when what it shows moved.
    for (const auto& [key, rect] : moduleBounds)
    {
        if (! clip.intersects (rect))
            continue;

        // layout creates an entry for every placed key, so this lookup is only a guard.
        auto found = entries.find (key);

        if (found == entries.end())
            continue;

        auto& entry = found->second;

        if (entry.panel == nullptr)
        {
            // A key outside the pool: the shared blank, once per space it takes.
            const auto oneSpace = spaceSize.getWidth();
            paintPicture (g, blankPicture, rect.withWidth (oneSpace));

            // A two-space cell gets a second blank copy at its right end.
            if (rect.getWidth() > oneSpace + 1)
                paintPicture (g, blankPicture, rect.withLeft (rect.getRight() - oneSpace));

            continue;
        }

        // Meters are updated before the state is taken, so a new LED level triggers a redraw in
        // this same paint.
        updateMeters (entry);
        auto state = pictureState (entry, rect.getWidth(), deviceScale);

        if (entry.picture.isNull() || state != entry.pictured)
        {
            auto& panel = *entry.panel;
            entry.picture = freshImage (rect, deviceScale);
            juce::Graphics pg (entry.picture);
            // The panel's full size is scaled onto the picture, whatever its span.
            pg.addTransform (juce::AffineTransform::scale ((float) entry.picture.getWidth() / (float) panel.getWidth(),
                                                           (float) entry.picture.getHeight() / (float) panel.getHeight()));
            panel.paintEntireComponent (pg, false);
            entry.pictured = std::move (state);
            ++entry.pictureRenders;
        }

        paintPicture (g, entry.picture, rect);
    }

    // 7. Cables (one picture per layout), then the flow dots.
    paintCables (g, deviceScale);
    paintFlowDots (g);

    // 8. The drag overlay.
    if (dragging)
        paintDragOverlay (g);
}

void RackCanvas::paintRouteBody (juce::Graphics& g, const Route& route) const
{
    {
        juce::Graphics::ScopedSaveState save (g);
        // A shadow 2 px below and widest, then a dark outline, then a bright core. Each plug is a
        // dark disc with a coloured ring and a small highlight.
        g.addTransform (juce::AffineTransform::translation (0.0f, 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.strokePath (route.path, stroke (5.0f));
    }

    g.setColour (route.colour.darker (0.45f));
    g.strokePath (route.path, stroke (3.4f));
    g.setColour (route.colour.withAlpha (0.9f));
    g.strokePath (route.path, stroke (1.8f));

    for (const auto plug : { route.from, route.to })
    {
        g.setColour (juce::Colour (0xff151719));
        g.fillEllipse (plug.x - 4.0f, plug.y - 4.0f, 8.0f, 8.0f);
        g.setColour (route.colour);
        g.drawEllipse (plug.x - 3.2f, plug.y - 3.2f, 6.4f, 6.4f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.fillEllipse (plug.x - 2.0f - 0.9f, plug.y - 2.0f - 0.9f, 1.8f, 1.8f);
    }
}

void RackCanvas::paintCables (juce::Graphics& g, float deviceScale)
{
    const auto clip = g.getClipBounds();
    const auto area = getLocalBounds();

    // A canvas whose pixel count at device scale exceeds the limit draws its routes directly,
    // skipping any whose bounds plus 8 px miss the clip. 1000 by 3000 at scale 3 is 27 million
    // pixels and takes this path.
    if ((double) area.getWidth() * area.getHeight() * deviceScale * deviceScale > kMaxCableLayerPixels)
    {
        for (const auto& route : routes)
            if (route.path.getBounds().expanded (8.0f).intersects (clip.toFloat()))
                paintRouteBody (g, route);

        return;
    }

    // The layer is redrawn after any layout, theme or cable-style change, or a change of scale or
    // size.
    const std::vector<float> state { (float) layoutGeneration, (float) gThemeGen, (float) gCableWay, deviceScale,
                                     (float) area.getWidth(), (float) area.getHeight() };

    if (cableLayer.isNull() || state != cableLayerState)
    {
        cableLayer = freshImage (area, deviceScale);
        juce::Graphics lg (cableLayer);
        // The layer is drawn at device pixels; blit scales it back by the same factor.
        lg.addTransform (juce::AffineTransform::scale (deviceScale));

        for (const auto& route : routes)
            paintRouteBody (lg, route);

        cableLayerState = state;
        ++cableLayerRenders;
    }

    g.setOpacity (1.0f);
    LayerCache::blit (g, cableLayer, deviceScale);
}

void RackCanvas::paintFlowDots (juce::Graphics& g)
{
    const auto clip = g.getClipBounds().toFloat();

    for (const auto& route : routes)
    {
        if (! showsFlowDot (route.index))
            continue;

        // Each route is offset by 0.137 per index, so dots on different cables move out of step.
        // Index 3 at phase 0.9 gives 1.311, which wraps to 0.311.
        const auto t = std::fmod (flowPhase + 0.137f * (float) route.index, 1.0f);
        const auto at = route.path.getPointAlongPath (route.length * t, juce::AffineTransform(), 0.6f);

        // Dots whose 12 px disc misses the clip are skipped.
        if (! clip.intersects (juce::Rectangle<float> (12.0f, 12.0f).withCentre (at)))
            continue;

        g.setColour (route.colour.withAlpha (0.24f));
        g.fillEllipse (at.x - 6.0f, at.y - 6.0f, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xfffff4db));
        g.fillEllipse (at.x - 1.7f, at.y - 1.7f, 3.4f, 3.4f);
    }
}

void RackCanvas::paintDragOverlay (juce::Graphics& g)
{
    const auto& reference = dragAnchor.valid ? dragAnchor : dragFrom;

    for (const auto& q : jacks)
    {
        // Highlights only jacks allowed by finishDrag's direction rule. Jacks of the wrong kind
        // get the second colour, a fainter fill and a thinner ring.
        if ((q.isInput != dragFrom.isInput) == dragAnchor.valid)
            continue;

        const bool mismatch = (reference.kind == Port::audio) != (q.kind == Port::audio);
        const auto colour = juce::Colour (mismatch ? 0xffb94c45 : 0xffe9ae64);
        const auto disc = juce::Rectangle<float> (24.0f, 24.0f).withCentre (q.centre);

        g.setColour (colour.withAlpha (mismatch ? 0.14f : 0.25f));
        g.fillEllipse (disc);
        g.setColour (colour.withAlpha (0.9f));
        g.drawEllipse (disc, mismatch ? 1.2f : 2.2f);
    }

    // The curve runs from the anchored end when moving a plug, otherwise from the start jack, to
    // the finger. Unlike routes, it is not held above the canvas bottom.
    const auto start = dragAnchor.valid ? dragAnchor.centre : dragFrom.centre;
    const auto end = dragPoint;
    const auto low = juce::jmax (start.y, end.y) + sagFor (start.x - end.x);
    const auto path = cableCurve (start, end, low);
    // The colour follows the dragged end's kind: audio takes cable colour 0, pulse takes 2 and any
    // other kind takes 1.
    const auto colour = colours::cables[dragFrom.kind == Port::audio ? 0u : dragFrom.kind == Port::pulse ? 2u : 1u];

    {
        juce::Graphics::ScopedSaveState save (g);
        g.addTransform (juce::AffineTransform::translation (0.0f, 2.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.strokePath (path, stroke (5.0f));
    }

    g.setColour (colour);
    g.strokePath (path, stroke (2.4f));

    g.setColour (juce::Colour (0xffeeeae1).withAlpha (0.86f));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText (movingCable.has_value() ? "Drop on a matching socket, or off-rack to unplug" : "Drop on a highlighted matching socket",
                juce::Rectangle<int> (0, getHeight() - 30, getWidth(), 24), juce::Justification::centred, true);
}

//==============================================================================
juce::Image RackCanvas::thumbnail (const juce::String& key)
{
    const auto type = typeFor (key);
    // A temporary panel is built for the key; a key that gets none is drawn with the shared blank.
    auto panel = makePanel (key, type, unitFor (key, type));
    juce::Image image (juce::Image::ARGB, 120, 120, true);

    auto& shown = panel != nullptr ? *panel : static_cast<PanelBase&> (blank);
    // Kept so the blank's bounds can be put back after drawing.
    const auto previousSize = shown.getBounds();

    if (panel != nullptr)
    {
        panel->setSize (kFaceWidth * TaviroProcessor::moduleWidth (key), kFaceHeight);
        panel->setLookAndFeel (&feel);
    }

    {
        juce::Graphics g (image);
        // Fits the width into 120 px, but never beyond 120 / 432, so a full face height always
        // fits. A single panel is drawn at about 83 by 120; a double panel at 0.2 gives 120 by 86.
        g.addTransform (juce::AffineTransform::scale (juce::jmin (120.0f / (float) shown.getWidth(), 0.2777778f)));
        shown.paintEntireComponent (g, false);
    }

    // The temporary panel is detached from feel before it is destroyed on return; the blank gets
    // its earlier bounds back.
    if (panel != nullptr)
        panel->setLookAndFeel (nullptr);
    else
        shown.setBounds (previousSize);

    return image;
}

} // namespace taviro::mobile
