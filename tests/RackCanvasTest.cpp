/*
 * Tests for the mobile rack canvas: how the page width sets grid geometry, how cabinet keys turn
 * into a laid-out grid of panels and blank cells, where sockets and cable routes land, and how
 * taps and drags become cable edits and patch history. The fixture owns a processor and a canvas
 * built on it, and it drives them only through the processor's cabinet state, the graph's
 * committed cables and synthesised mouse events. Any change to the cabinet or cables needs a fresh
 * `layout` call before bounds, sockets or routes reflect it. The gesture fixture builds a
 * four-module rack with two cables and records a history baseline, so each test counts only the
 * steps the canvas adds.
 */
#include "PanelTestSupport.h"

#include "engine/ModuleTypes.h"
#include "engine/TaviroProcessor.h"
#include "mobile/RackCanvas.h"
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
#include "panels/MemoryCorePanel.h"
#include "panels/ModulePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/SpectraPanel.h"
#include "panels/VectorFieldPanel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace taviro;
using taviro::mobile::RackCanvas;

namespace
{
//==============================================================================
struct GeometryRow
{
    // Expected geometry for one page width; width and columns are checked on every row, the rest
    // only when scale is above zero.
    int width, columns;
    float scale;
    int panelWidth, panelHeight, rowHeight;  // 0: not checked
};

TEST (RackCanvasGeometry, FollowsThePageWidth)
{
    const GeometryRow rows[] = {
        { 150, 2, 0.2f, 60, 86, 122 },     { 359, 2, 0.0f, 0, 0, 0 },
        { 360, 2, 0.55f, 165, 238, 274 },  { 387, 2, 0.595f, 179, 257, 293 },
        { 539, 3, 0.0f, 0, 0, 0 },         { 1032, 6, 0.55f, 165, 238, 274 },
        { 1133, 6, 0.60611f, 182, 262, 298 }, { 10000, 6, 0.0f, 0, 0, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.width);
        const auto g = RackCanvas::Geometry::forWidth (row.width);
        EXPECT_EQ (g.columns, row.columns);

        if (row.scale > 0.0f)
        {
            EXPECT_NEAR (g.scale, row.scale, 0.00001f);
            // cell (0, 0, 1) is the first column of the first row, one space wide.
            EXPECT_EQ (g.cell (0, 0, 1).getWidth(), row.panelWidth);
            EXPECT_EQ (g.cell (0, 0, 1).getHeight(), row.panelHeight);
            EXPECT_EQ (g.rowHeight, row.rowHeight);
        }
    }
}

TEST (RackCanvasGeometry, CablesSagWithTheirSpan)
{
    // The sag is 24 px at zero span and the same for either direction. A steady 14 px per 100 px
    // of span would reach 94 at 500, but the expected value there is 80.
    const std::pair<float, float> rows[] = { { 0.0f, 24.0f }, { 100.0f, 38.0f }, { -100.0f, 38.0f }, { 500.0f, 80.0f } };

    for (const auto& [dx, sag] : rows)
        EXPECT_FLOAT_EQ (RackCanvas::sagFor (dx), sag) << dx;
}

// A trailing number counts from 1 and a trailing capital letter from A, so osc24 and envX both
// give unit 23. A key with no suffix is unit 0, and an unknown prefix gives an empty type.
TEST (RackCanvasKeys, TypeAndUnitOfAKey)
{
    const struct
    {
        const char* key;
        const char* type;
        int unit;
    } rows[] = {
        { "osc24", "osc", 23 }, { "osc1", "osc", 0 }, { "seq", "seq", 0 }, { "seq2", "seq", 1 },
        { "kbd12", "kbd", 11 }, { "envX", "env", 23 }, { "envA", "env", 0 }, { "mixC", "mix", 2 },
        { "midi", "midi", 0 },  { "loopL", "loop", 11 }, { "prgH", "prg", 7 }, { "rot", "rot", 0 },
        { "foo", "", 23 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        EXPECT_EQ (RackCanvas::typeFor (row.key), row.type);
        EXPECT_EQ (RackCanvas::unitFor (row.key, row.type), row.unit);
    }
}

//==============================================================================
/** A rack canvas on a processor of its own, in the default appearance. */
class RackCanvasTest : public test::AppearanceTest
{
protected:
    // Declared before the canvas so it is built first; the canvas is constructed from it.
    TaviroProcessor processor;
    RackCanvas canvas { processor };

    juce::ValueTree cabinet() { return processor.parameters.state.getChildWithName ("CABINET"); }

    // ensureCabinetDefaults runs first so the CABINET child exists. On an invalid ValueTree, the
    // two property writes would have no effect.
    void setCabinet (int size, const juce::String& modules)
    {
        processor.ensureCabinetDefaults();
        cabinet().setProperty ("size", size, nullptr);
        cabinet().setProperty ("modules", modules, nullptr);
    }

    // The inner scope releases the graph's edit lock before writeCablesToState mirrors the
    // committed cables into the saved state.
    void setCables (std::vector<Cable> list)
    {
        {
            const juce::ScopedLock edit (processor.getGraph().getEditLock());
            processor.getGraph().commit (std::move (list));
        }
        processor.writeCablesToState();
    }

    std::vector<Cable> cables() { return processor.getGraph().copyCables(); }

    int index (const char* key) { return processor.indexForKey (key); }
    // The key and the port name must both exist, because the lookups are dereferenced unchecked.
    static int input (const char* key, const char* name) { return moduleTypeFor (key)->input (name)->index; }
    static int output (const char* key, const char* name) { return moduleTypeFor (key)->output (name)->index; }

    /** Ports of a key of one kind (or, with `notKind`, of any other kind), in index order. */
    static std::vector<int> ports (const char* key, bool inputs, Port::Kind kind, bool notKind = false)
    {
        std::vector<int> found;

        for (const auto& port : inputs ? moduleTypeFor (key)->inputs : moduleTypeFor (key)->outputs)
            if ((port.kind == kind) != notKind)
                found.push_back (port.index);

        return found;
    }

    // Scans the canvas's (key, rectangle) pairs in order and returns an empty rectangle for a key
    // that was not laid out.
    juce::Rectangle<int> boundsOf (const juce::String& key)
    {
        for (const auto& [k, rect] : canvas.moduleBounds)
            if (k == key)
                return rect;

        return {};
    }

    // Jack points are keyed by module index, port and direction. When a socket is not drawn, the
    // point returned is (-100, -100), off the canvas, so a press there lands on nothing.
    juce::Point<float> socket (const char* key, int port, bool isInput)
    {
        const auto found = canvas.jackPoints.find ({ index (key), port, isInput });
        return found != canvas.jackPoints.end() ? found->second : juce::Point<float> (-100.0f, -100.0f);
    }

    /** A point of `rect` at least 30 px from every socket, with the 9 px
        below it inside `rect` too. */
    juce::Point<float> awayFromSockets (juce::Rectangle<int> rect)
    {
        // The scan runs in 3 px steps, inset 4 px, and stops 12 px above the bottom edge, so a
        // release 8 or 9 px lower stays inside the panel. The first point at least 30 px from
        // every jack wins.
        for (int y = rect.getY() + 4; y < rect.getBottom() - 12; y += 3)
            for (int x = rect.getX() + 4; x < rect.getRight() - 4; x += 3)
            {
                const juce::Point<float> p ((float) x, (float) y);

                if (std::all_of (canvas.jacks.begin(), canvas.jacks.end(),
                                 [p] (const RackCanvas::JackSpot& j) { return j.centre.getDistanceFrom (p) >= 30.0f; }))
                    return p;
            }

        ADD_FAILURE() << "no quiet point";
        return {};
    }

    /** A point 13 px from `socket` (beyond a plug's reach) whose nearest socket is still that one. */
    juce::Point<float> besideSocket (juce::Point<float> socketCentre)
    {
        // Tries 16 directions at 13 px from the socket and takes the first one where every other
        // jack is more than 14 px away, so this socket stays the nearest.
        for (int step = 0; step < 16; ++step)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) step / 16.0f;
            const auto p = socketCentre + juce::Point<float> (std::cos (angle), std::sin (angle)) * 13.0f;

            // The socket itself is excused from the distance test by comparing exact centres.
            if (std::all_of (canvas.jacks.begin(), canvas.jacks.end(), [&] (const RackCanvas::JackSpot& j)
                             { return j.centre == socketCentre || j.centre.getDistanceFrom (p) > 14.0f; }))
                return p;
        }

        ADD_FAILURE() << "no point beside the socket";
        return socketCentre;
    }

    // A left-button event with the canvas as both event component and originator, and one click.
    // It counts as dragged whenever the position differs from the press point.
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &canvas, &canvas, now, pressedAt, now, 1, at != pressedAt };
    }

    // A single drag step between press and release is enough for the canvas to see a move.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        canvas.mouseDown (event (from, from));
        canvas.mouseDrag (event (to, from));
        canvas.mouseUp (event (to, from));
    }

    // Paints only `area` into a cleared RGB image of its size. The origin is shifted so the area's
    // top-left corner becomes pixel (0, 0), and the clip keeps drawing outside the area off the
    // image.
    juce::Image paintCanvas (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        g.setOrigin (-area.getPosition());
        g.reduceClipRegion (area);
        canvas.paintEntireComponent (g, false);
        return image;
    }
};

//==============================================================================
TEST_F (RackCanvasTest, DefaultCabinetAtPhoneWidth)
{
    // At 387 px there are two columns, and a row is 293 px, so 13 rows give 13 × 293 + 24 = 3833.
    canvas.layout (387);

    EXPECT_EQ (canvas.rows, 13);
    EXPECT_EQ (canvas.getHeight(), 3833);
    EXPECT_EQ (canvas.getWidth(), 387);
    // The second column starts at 194, which is 12 + 179 + 3: a 3 px gap after the first panel.
    EXPECT_EQ (boundsOf ("midi"), juce::Rectangle<int> (12, 28, 179, 257));
    EXPECT_EQ (boundsOf ("osc1"), juce::Rectangle<int> (194, 28, 179, 257));
    EXPECT_EQ (canvas.moduleBounds.size(), (size_t) processor.getPlacedModules().size());

    std::vector<int> marked;

    // Only the default cabinet's free spaces 17, 22 and 23 carry a marker, and each marked slot
    // also sits among the blank cells.
    for (const auto& slot : canvas.emptySlots)
        marked.push_back (slot.slot);

    EXPECT_EQ (marked, (std::vector<int> { 17, 22, 23 }));

    for (const auto& slot : canvas.emptySlots)
        EXPECT_NE (std::find (canvas.blankBounds.begin(), canvas.blankBounds.end(), slot.bounds), canvas.blankBounds.end());

    // At 1133 px there are six columns and 298 px rows, so 4 × 298 + 24 = 1216.
    canvas.layout (1133);
    EXPECT_EQ (canvas.rows, 4);
    EXPECT_EQ (canvas.getHeight(), 1216);
}

TEST_F (RackCanvasTest, SmallCaseIsAtLeast180High)
{
    setCabinet (4, "osc1@0");
    // Four spaces fit one six-column row, giving 298 + 24 = 322.
    canvas.layout (1133);
    EXPECT_EQ (canvas.rows, 1);
    EXPECT_EQ (canvas.getHeight(), 322);

    canvas.layout (150);  // 2 rows of 122 + 24 = 268
    EXPECT_EQ (canvas.getHeight(), 268);

    // A two-space case at 150 px is one 122 px row, and the 146 px this gives is lifted to the 180
    // px floor.
    setCabinet (2, "osc1@0");
    canvas.layout (150);
    EXPECT_EQ (canvas.getHeight(), 180);  // 122 + 24 is below the floor
}

TEST_F (RackCanvasTest, TwoSpaceModuleThatDoesNotFitStartsTheNextRow)
{
    // spcA is two spaces wide. With osc1 in column 0, only one column is left on row 0, so spcA
    // moves down.
    setCabinet (6, "osc1@0,spcA@1");
    canvas.layout (387);  // two columns

    const auto g = RackCanvas::Geometry::forWidth (387);
    EXPECT_EQ (boundsOf ("osc1"), g.cell (0, 0, 1));
    // cell takes column, row and span, so spcA covers both columns of row 1.
    EXPECT_EQ (boundsOf ("spcA"), g.cell (0, 1, 2));

    // The cell it left is blank, without a marker.
    const auto skipped = g.cell (1, 0, 1);
    EXPECT_NE (std::find (canvas.blankBounds.begin(), canvas.blankBounds.end(), skipped), canvas.blankBounds.end());

    for (const auto& slot : canvas.emptySlots)
        EXPECT_NE (slot.bounds, skipped) << slot.slot;

    // Spaces 3, 4 and 5 remain, each with its marker.
    ASSERT_EQ (canvas.emptySlots.size(), 3u);
    // The cabinet has six spaces: osc1 fills space 0 and spcA spaces 1 and 2, which leaves 3, 4
    // and 5 from row 2 onward.
    EXPECT_EQ (canvas.emptySlots[0].slot, 3);
    EXPECT_EQ (canvas.emptySlots[0].bounds, g.cell (0, 2, 1));
}

TEST_F (RackCanvasTest, PanelsLiveAcrossLayoutsUntilTheirModuleLeaves)
{
    canvas.layout (387);
    auto* osc = canvas.entries.at ("osc1").panel.get();
    auto* env = canvas.entries.at ("envA").panel.get();
    ASSERT_NE (osc, nullptr);
    // A panel takes the canvas's look and feel.
    EXPECT_EQ (&osc->getLookAndFeel(), &canvas.getFeel());

    // A layout at a new width keeps the same panel objects.
    canvas.layout (1133);
    EXPECT_EQ (canvas.entries.at ("osc1").panel.get(), osc);
    EXPECT_EQ (canvas.entries.at ("envA").panel.get(), env);

    // Removing osc1 drops its entry and panel at the next layout, while every other entry keeps
    // its panel.
    processor.removeFromCase ("osc1");
    canvas.layout (1133);
    EXPECT_EQ (canvas.entries.count ("osc1"), 0u);
    EXPECT_EQ (canvas.entries.at ("envA").panel.get(), env);
    EXPECT_EQ (canvas.entries.size(), (size_t) processor.getPlacedModules().size());
}

TEST_F (RackCanvasTest, ModulesBeyondTheCaseFollowTheLastSpace)
{
    // A slot two billion spaces away must not be walked space by space.
    setCabinet (4, "midi@0,osc1@2000000000");
    canvas.layout (387);

    const auto g = RackCanvas::Geometry::forWidth (387);
    EXPECT_EQ (boundsOf ("midi"), g.cell (0, 0, 1));
    EXPECT_EQ (boundsOf ("osc1"), g.cell (0, 2, 1));  // after spaces 1, 2 and 3
    EXPECT_EQ (canvas.emptySlots.size(), 3u);
    EXPECT_EQ (canvas.rows, 3);
}

TEST_F (RackCanvasTest, KeysOutsideThePoolShareOneBlankPanel)
{
    // loopM, kbd13 and osc25 have suffixes past the units the pool offers, and foo has no known
    // type. None of them gets a panel, yet each still takes a cell.
    juce::StringArray keys { "loopM", "kbd13", "osc25", "foo", "midi" };
    setCabinet (24, keys.joinIntoString (","));
    canvas.layout (387);

    ASSERT_EQ (canvas.moduleBounds.size(), 5u);

    for (const auto* key : { "loopM", "kbd13", "osc25", "foo" })
    {
        EXPECT_EQ (canvas.entries.at (key).panel, nullptr) << key;
        // No route is checked here, so the check only shows that a press on these cells finds no
        // cable.
        EXPECT_TRUE (canvas.findRoute (boundsOf (key).getCentre().toFloat()) == std::nullopt);
    }

    EXPECT_NE (canvas.entries.at ("midi").panel, nullptr);

    // Painted with the shared blank panel: the cells look like a blank cell.
    const auto image = paintCanvas (canvas.getLocalBounds().withHeight (1500));
    const auto blankCell = canvas.blankBounds.front();
    const auto osc25 = boundsOf ("osc25");
    const auto offset = osc25.getPosition() - blankCell.getPosition();

    for (auto p : { juce::Point<int> (20, 40), juce::Point<int> (60, 120), juce::Point<int> (100, 200) })
        EXPECT_EQ (image.getPixelAt (blankCell.getX() + p.x, blankCell.getY() + p.y),
                   image.getPixelAt (blankCell.getX() + p.x + offset.x, blankCell.getY() + p.y + offset.y));
}

TEST_F (RackCanvasTest, HostileCabinetLaysOutAndPaints)
{
    // A cabinet of 2004 keys, most of them unknown and one with an out-of-range slot, must still
    // lay out and paint.
    juce::StringArray keys { "osc1@2000000000", "loopM", "kbd13", "osc25" };

    for (int i = 0; i < 2000; ++i)
        keys.add ("nosuch" + juce::String (i));

    setCabinet (24, keys.joinIntoString (","));
    canvas.layout (387);

    EXPECT_EQ (canvas.moduleBounds.size(), 2004u);
    // The unknown keys have no slot, so they fill the case spaces before osc1, which is then
    // placed after them.
    EXPECT_TRUE (canvas.emptySlots.empty());  // the unknown keys fill the case first
    EXPECT_EQ (canvas.routes.size(), 0u);  // osc1 has a panel, but nothing it is cabled to is drawn

    int panels = 0;

    for (const auto& [key, entry] : canvas.entries)
        panels += entry.panel != nullptr ? 1 : 0;

    EXPECT_EQ (panels, 1);  // osc1 alone

    // Its top, and its last row.
    paintCanvas (canvas.getLocalBounds().withHeight (600));
    paintCanvas (canvas.getLocalBounds().removeFromBottom (600));
    EXPECT_EQ (canvas.getHeight(), canvas.rows * canvas.rowHeight + 24);
}

//==============================================================================
TEST_F (RackCanvasTest, SocketsAndRoutesOfTheDefaultPatch)
{
    // At 360 px the scale is 0.55, and the socket positions below are expected to within 0.01 px.
    canvas.layout (360);  // the default cabinet: osc1 in space 1

    const auto out = socket ("osc1", output ("osc1", "final"), false);
    EXPECT_NEAR (out.x, 318.05f, 0.01f);
    EXPECT_NEAR (out.y, 249.65f, 0.01f);

    const auto pitch = socket ("osc1", input ("osc1", "pitch"), true);
    EXPECT_NEAR (pitch.x, 291.65f, 0.01f);
    EXPECT_NEAR (pitch.y, 127.55f, 0.01f);

    // Every cable of the default patch has both ends placed here.
    const auto list = cables();
    // Every cable in the default patch has both of its ends on the canvas, so there is one route
    // per cable.
    ASSERT_EQ (canvas.routes.size(), list.size());

    // Finds the colour drawn for a cable, or nothing when the cable has no route.
    const auto colourOf = [&] (Cable c) -> std::optional<juce::Colour>
    {
        for (const auto& route : canvas.routes)
            if (route.cable == c)
                return route.colour;

        return std::nullopt;
    };

    const struct
    {
        Cable cable;
        size_t colour;
    } rows[] = {
        { { index ("midi"), 0, index ("osc1"), 0 }, 1 },
        { { index ("envA"), 0, index ("lpgA"), 4 }, 0 },
        { { index ("revA"), 0, index ("out"), 2 }, 4 },
    };

    for (const auto& row : rows)
    {
        const auto colour = colourOf (row.cable);
        ASSERT_TRUE (colour.has_value()) << row.colour;
        EXPECT_EQ (*colour, colours::cables[row.colour]);
    }

    for (size_t i = 0; i < canvas.routes.size(); ++i)
    {
        const auto& route = canvas.routes[i];
        // route.index points back into the graph's cable list, in the order the graph copies it.
        EXPECT_EQ (route.cable, list[(size_t) route.index]);
        // A route is never shorter than the straight line between its ends, less half a pixel.
        EXPECT_GT (route.length, route.from.getDistanceFrom (route.to) - 0.5f);
        // The sag is kept at least 8 px above the canvas's bottom edge.
        EXPECT_LE (route.path.getBounds().getBottom(), (float) canvas.getHeight() - 8.0f + 0.01f);
    }

    // A cable into a module that is not drawn has no route.
    processor.removeFromCase ("revA");
    canvas.layout (360);
    EXPECT_FALSE (colourOf ({ index ("revA"), 0, index ("out"), 2 }).has_value());
    const auto rev = index ("revA");
    // `list` still holds the patch from before the removal, so this counts every cable that ended
    // at revA. All of them lose their routes, and the count of those cables must be positive for
    // the check to mean anything.
    const auto touchingRev = std::count_if (list.begin(), list.end(), [rev] (const Cable& c) { return c.sourceModule == rev || c.destModule == rev; });
    EXPECT_GT (touchingRev, 0);
    EXPECT_EQ (canvas.routes.size(), list.size() - (size_t) touchingRev);
}

TEST_F (RackCanvasTest, FindRouteKeepsWithinNinePixels)
{
    canvas.routes.clear();
    // With a 10000 length, the route is drawn as a level curve between two ends at the same
    // height.
    canvas.routes.push_back (RackCanvas::makeRoute ({ 100.0f, 100.0f }, { 300.0f, 100.0f }, 10000.0f));

    // The lowest point of the level curve: 0.75 of the sag below its ends.
    const auto lowest = 100.0f + 0.75f * RackCanvas::sagFor (200.0f);
    // A point 7 px below the lowest point of the curve hits it, and one 10 px below misses, so the
    // reach is 9 px.
    EXPECT_TRUE (canvas.findRoute ({ 200.0f, lowest + 7.0f }).has_value());
    EXPECT_FALSE (canvas.findRoute ({ 200.0f, lowest + 10.0f }).has_value());
    // The ends of the route count too: 1 px from the start is a hit.
    EXPECT_TRUE (canvas.findRoute ({ 100.0f, 101.0f }).has_value());

    // Among two cables the nearer one wins.
    canvas.routes.push_back (RackCanvas::makeRoute ({ 100.0f, 110.0f }, { 300.0f, 110.0f }, 10000.0f));
    // The second route runs 10 px lower. The point is 12 px below the first curve and 2 px below
    // the second, so index 1 wins.
    EXPECT_EQ (canvas.findRoute ({ 200.0f, lowest + 12.0f }), std::optional<size_t> (1));
}

//==============================================================================
TEST_F (RackCanvasTest, TapsOpenPanelsAndEmptySpaces)
{
    // The cabinet has eight spaces with three modules, so spaces 3 to 7 are empty. The cables are
    // cleared and the rack is laid out again, so that no route lies over the panels.
    setCabinet (8, "midi@0,osc1@1,envA@2");
    canvas.layout (387);
    setCables ({});
    canvas.layout (387);

    juce::String tappedKey;
    int tappedSlot = -1;
    canvas.onModuleTapped = [&] (const juce::String& key) { tappedKey = key; };
    canvas.onEmptySlotTapped = [&] (int slot) { tappedSlot = slot; };

    const auto osc = awayFromSockets (boundsOf ("osc1"));
    // emptySlots[0] is space 3, so entry 1 is space 4.
    const auto space4 = canvas.emptySlots[1].bounds.getCentre().toFloat();
    ASSERT_EQ (canvas.emptySlots[1].slot, 4);

    const struct
    {
        const char* name;
        juce::Point<float> press, release;
        bool pressFirst;
        const char* key;
        int slot;
    } rows[] = {
        { "8 px apart is a tap", osc, osc + juce::Point<float> (0.0f, 8.0f), true, "osc1", -1 },
        { "9 px apart is a scroll", osc, osc + juce::Point<float> (0.0f, 9.0f), true, "", -1 },
        { "an empty space", space4, space4, true, "", 4 },
        { "an empty space, scrolled", space4, space4 + juce::Point<float> (0.0f, 30.0f), true, "", -1 },
        { "a lone release", osc, osc, false, "osc1", -1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        tappedKey = {};
        tappedSlot = -1;

        // When the press is skipped, the release on its own still counts as a tap on osc1.
        if (row.pressFirst)
            canvas.mouseDown (event (row.press, row.press));

        canvas.mouseUp (event (row.release, row.press));
        EXPECT_EQ (tappedKey, row.key);
        EXPECT_EQ (tappedSlot, row.slot);
    }
}

TEST_F (RackCanvasTest, ACableOverAnEmptySpaceOpensNothing)
{
    setCabinet (8, "midi@0,osc1@1,envA@2");
    setCables ({});
    canvas.layout (387);

    int tappedSlot = -1;
    canvas.onEmptySlotTapped = [&] (int slot) { tappedSlot = slot; };

    // A route laid straight across space 3 (column 1, row 1).
    const auto space = canvas.emptySlots.front();
    ASSERT_EQ (space.slot, 3);
    const auto y = (float) space.bounds.getCentreY();
    // The route is 60 px above the centre of space 3 and reaches 40 px past the space on each
    // side. Its 10000 length lets it sag down across the space.
    canvas.routes.push_back (RackCanvas::makeRoute ({ (float) space.bounds.getX() - 40.0f, y - 60.0f },
                                                    { (float) space.bounds.getRight() + 40.0f, y - 60.0f }, 10000.0f));
    // Sample 10 of the drawn route is a point that lies on the cable.
    const auto onCable = canvas.routes.back().samples[10];

    canvas.mouseDown (event (onCable, onCable));
    canvas.mouseUp (event (onCable, onCable));
    // A tap that lands on a cable does not open the space beneath it.
    EXPECT_EQ (tappedSlot, -1);

    // Beside the cable, the space opens.
    const auto beside = onCable.translated (0.0f, 30.0f);
    ASSERT_TRUE (space.bounds.toFloat().contains (beside));
    canvas.mouseDown (event (beside, beside));
    canvas.mouseUp (event (beside, beside));
    EXPECT_EQ (tappedSlot, 3);
}

//==============================================================================
/** A small rack for cable gestures: clock, envelope, oscillator and output
    with one control cable and one audio cable. */
class RackGestureTest : public RackCanvasTest
{
protected:
    RackGestureTest()
    {
        // Clock, envelope, oscillator and output fill spaces 0 to 3 of an eight-space case.
        setCabinet (8, "penA@0,envA@1,osc1@2,out@3");
        // The control cable runs from the envelope's first non-audio output to the oscillator's
        // first non-audio input.
        control = { index ("envA"), controlOut().at (0), index ("osc1"), controlIn().at (0) };
        audio = { index ("osc1"), output ("osc1", "final"), index ("out"), ports ("out", true, Port::audio).at (0) };
        setCables ({ control, audio });
        canvas.layout (387);

        // The history's first step also records where it started: begin it
        // here, so every step the canvas makes adds one entry.
        processor.performPatchChange ([] {});
        historyBefore = processor.getHistory().size();
    }

    // The oscillator's non-audio inputs, in index order.
    static std::vector<int> controlIn() { return ports ("osc1", true, Port::audio, true); }
    static std::vector<int> controlOut() { return ports ("envA", false, Port::audio, true); }

    int historySteps() { return processor.getHistory().size() - historyBefore; }

    Cable control, audio;
    int historyBefore = 0;
};

TEST_F (RackGestureTest, DragsPlugMoveAndRefuse)
{
    ASSERT_GE (controlIn().size(), 2u);
    const auto pulseOut = ports ("penA", false, Port::pulse);
    ASSERT_FALSE (pulseOut.empty());

    const auto osc = index ("osc1"), env = index ("envA"), pen = index ("penA");
    const auto plug = socket ("osc1", controlIn()[0], true);
    const auto otherControlIn = socket ("osc1", controlIn()[1], true);
    const auto sineOut = output ("osc1", "sine");
    ASSERT_EQ (moduleTypeFor ("osc1")->outputs[(size_t) sineOut].kind, Port::audio);

    // Expected results: the control cable moved to the second control input, a pulse cable added,
    // and a cable from the envelope's second output, which the input-first drag should make.
    const Cable moved { env, controlOut()[0], osc, controlIn()[1] };
    const Cable pulse { pen, pulseOut[0], osc, controlIn()[1] };
    const Cable reversed { env, controlOut()[1], osc, controlIn()[1] };

    // A drag either changes the cables and adds exactly one history step and one change callback,
    // or it changes nothing and adds neither.
    const struct
    {
        const char* name;
        juce::Point<float> from, to;
        std::vector<Cable> after;
        int steps;
    } rows[] = {
        { "plug dropped back on its own socket", plug, plug.translated (3.0f, 3.0f), { control, audio }, 0 },
        { "plug moved to another input of its kind", plug, otherControlIn, { moved, audio }, 1 },
        { "audio output into a control input", socket ("osc1", sineOut, false), otherControlIn, { control, audio }, 0 },
        { "pulse output into a control input", socket ("penA", pulseOut[0], false), otherControlIn, { control, audio, pulse }, 1 },
        { "a new cable that is already there", besideSocket (socket ("envA", controlOut()[0], false)), plug, { control, audio }, 0 },
        { "a plug lifted from its source socket", socket ("envA", controlOut()[0], false), plug, { control, audio }, 0 },
        { "started on an input, dropped on an output", otherControlIn, socket ("envA", controlOut()[1], false),
          { control, audio, reversed }, 1 },
        { "a new cable dropped nowhere", socket ("penA", pulseOut[0], false), { 1.0f, 1.0f }, { control, audio }, 0 },
        { "a lifted plug dropped on an output", plug, socket ("envA", controlOut()[1], false), { control, audio }, 0 },
    };

    int changes = 0;
    canvas.onCablesChanged = [&changes] { ++changes; };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Each row starts from the same two cables and a fresh layout. The history baseline and
        // change count are reset too.
        setCables ({ control, audio });
        canvas.layout (387);
        historyBefore = processor.getHistory().size();
        changes = 0;

        drag (row.from, row.to);

        EXPECT_EQ (cables(), row.after);
        EXPECT_EQ (historySteps(), row.steps);
        EXPECT_EQ (changes, row.steps);  // what the editor saves the session for
        // After every release, the drag state is cleared.
        EXPECT_FALSE (canvas.dragging);
        EXPECT_FALSE (canvas.movingCable.has_value());
    }
}

TEST_F (RackGestureTest, PlugDroppedOffEverySocketUnplugsAndBackRestores)
{
    const auto plug = socket ("osc1", controlIn()[0], true);

    // The press lifts the plug: the canvas marks a drag, asks the viewport to ignore it so the
    // page does not scroll, and holds the lifted cable.
    canvas.mouseDown (event (plug, plug));
    EXPECT_TRUE (canvas.dragging);
    EXPECT_TRUE (canvas.getViewportIgnoreDragFlag());
    ASSERT_TRUE (canvas.movingCable.has_value());
    EXPECT_EQ (*canvas.movingCable, control);

    canvas.mouseDrag (event ({ 1.0f, 1.0f }, plug));
    EXPECT_EQ (canvas.dragPoint, juce::Point<float> (1.0f, 1.0f));
    // A release away from every socket unplugs the cable in one history step, which leaves only
    // the audio route.
    canvas.mouseUp (event ({ 1.0f, 1.0f }, plug));

    EXPECT_FALSE (canvas.getViewportIgnoreDragFlag());
    EXPECT_EQ (cables(), (std::vector<Cable> { audio }));
    EXPECT_EQ (historySteps(), 1);
    EXPECT_EQ (canvas.routes.size(), 1u);

    // Stepping the history back by one restores the unplugged cable.
    ASSERT_TRUE (processor.stepPatchHistory (-1));
    EXPECT_EQ (cables(), (std::vector<Cable> { control, audio }));
}

TEST_F (RackGestureTest, PlugWinsOverANearbySocket)
{
    // Within 12 px of the plug the press lifts it, even with the socket
    // under it closer than 18 px.
    const auto plug = socket ("osc1", controlIn()[0], true);
    // The press is 11 px below the plug. The plug's reach is 12 px, so the press lifts the plug.
    // The anchor that stays fixed is the cable's source end on envA.
    canvas.mouseDown (event (plug.translated (0.0f, 11.0f), plug.translated (0.0f, 11.0f)));
    ASSERT_TRUE (canvas.movingCable.has_value());
    EXPECT_TRUE (canvas.dragAnchor.valid);
    EXPECT_EQ (canvas.dragAnchor.module, index ("envA"));
    canvas.mouseUp (event (plug, plug));
    EXPECT_EQ (cables(), (std::vector<Cable> { control, audio }));
}

TEST_F (RackGestureTest, PaintingLeavesThePatchAlone)
{
    const auto before = processor.createPatchXml();
    const auto plug = socket ("osc1", controlIn()[0], true);

    paintCanvas (canvas.getLocalBounds());
    canvas.mouseDown (event (plug, plug));
    canvas.mouseDrag (event ({ 200.0f, 300.0f }, plug));
    paintCanvas (canvas.getLocalBounds());  // with the drag overlay
    // There was no release, so the drag state is cleared by hand. The check only compares the
    // patch before and after painting.
    canvas.dragging = false;
    canvas.movingCable.reset();

    const auto after = processor.createPatchXml();
    EXPECT_TRUE (before->isEquivalentTo (after.get(), false));
}

//==============================================================================
TEST_F (RackCanvasTest, FlowDotsOnlyOnMeteredCablesAboveTheLevel)
{
    // Each row writes one level and then asks whether that cable shows a dot. An index past the
    // end of the array writes into its last slot instead.
    auto& levels = processor.getGraph().cableLevel;
    const struct
    {
        std::uint64_t index;
        float level;
        bool shown;
    } rows[] = { { 191, 0.06f, true }, { 191, 0.04f, false }, { 0, 0.051f, true }, { 0, 0.05f, false },
                 { 192, 1.0f, false }, { 100000, 1.0f, false } };

    for (const auto& row : rows)
    {
        if (row.index < levels.size())
            levels[(size_t) row.index].store (row.level);
        else
            levels.back().store (row.level);

        EXPECT_EQ (canvas.showsFlowDot (row.index), row.shown) << row.index << " at " << row.level;
    }
}

TEST_F (RackCanvasTest, FlowPhaseStaysBelowOne)
{
    // One step from 0.99 gives 0.014: that is 0.99 + 0.024 = 1.014, wrapped back below 1.
    canvas.flowPhase = 0.99f;
    canvas.advanceFlow();
    EXPECT_GE (canvas.flowPhase, 0.0f);
    EXPECT_LT (canvas.flowPhase, 1.0f);
    EXPECT_NEAR (canvas.flowPhase, 0.014f, 1.0e-5f);

    // After 100000 more steps the accumulated phase still stays in [0, 1).
    for (int i = 0; i < 100000; ++i)
        canvas.advanceFlow();

    EXPECT_GE (canvas.flowPhase, 0.0f);
    EXPECT_LT (canvas.flowPhase, 1.0f);
}

//==============================================================================
/** One row per type: set the module's published values, and read back what
    its panel shows. */
TEST_F (RackCanvasTest, MetersReachEveryTypeOfPanel)
{
    // The cabinet has 48 spaces at six columns, with one module of each panel type and no slots,
    // so they are placed in order.
    setCabinet (48, "midi,out,osc1,twsC,envA,lpgA,fltA,dlyA,revA,souA,penA,mmA,mixA,shfA,kbd,rtrA,loopA,spcA,seq,rotA,prgB");
    canvas.layout (1133);

    const auto ledsOf = [&] (const char* key) { return dynamic_cast<ModulePanel&> (*canvas.entries.at (key).panel).getMeterLeds(); };
    // Stores 0.1, 0.2 … into the first n meter values, so each LED can be matched to its source.
    const auto fill = [] (std::atomic<float>* values, int n) { for (int i = 0; i < n; ++i) values[i].store (0.1f * (float) (i + 1)); };

    struct Row
    {
        const char* key;
        std::function<int()> set;  // sets values 0.1, 0.2 … and returns how many LEDs carry them
    };

    const Row ledRows[] = {
        { "midi", [&] { processor.moduleAs<Translator> ("midi")->gateIndicator.store (0.1f); return 1; } },
        { "out", [&] { auto* m = processor.moduleAs<Bridge> ("out"); m->leftMeter.store (0.1f); m->rightMeter.store (0.2f); return 2; } },
        { "osc1", [&] { processor.moduleAs<OscillatorModule> ("osc1")->indicator.store (0.1f); return 1; } },
        { "twsC", [&] { processor.moduleAs<OscillatorModule> ("twsC")->indicator.store (0.1f); return 1; } },
        { "envA", [&] { fill (processor.moduleAs<ThrusterArray> ("envA")->indicators, 4); return 4; } },
        { "lpgA", [&] { fill (processor.moduleAs<IrisGate> ("lpgA")->indicators, 4); return 4; } },
        { "fltA", [&] { fill (processor.moduleAs<Prism> ("fltA")->indicators, 3); return 3; } },
        { "dlyA", [&] { auto* m = processor.moduleAs<TimeRift> ("dlyA"); m->indicatorA.store (0.1f); m->indicatorB.store (0.2f); return 2; } },
        { "revA", [&] { processor.moduleAs<VoidChamber> ("revA")->indicator.store (0.1f); return 1; } },
        { "souA", [&] { fill (processor.moduleAs<UncertaintyDrive> ("souA")->indicators, 2); return 2; } },
        { "penA", [&] { fill (processor.moduleAs<Pulsar> ("penA")->indicators, 4); return 4; } },
        { "mmA", [&] { fill (processor.moduleAs<Bulkhead> ("mmA")->indicators, 4); return 4; } },
        { "mixA", [&] { fill (processor.moduleAs<Conflux> ("mixA")->indicators, 8); return 8; } },
        { "shfA", [&] { processor.moduleAs<Doppler> ("shfA")->indicator.store (0.1f); return 1; } },
        { "kbd", [&] { processor.moduleAs<ContactPlate> ("kbd")->indicator.store (0.1f); return 1; } },
    };

    for (const auto& row : ledRows)
    {
        SCOPED_TRACE (row.key);
        const auto n = row.set();
        // updateMeters returns true when a shown level changed. The second call with the same
        // values returns false.
        EXPECT_TRUE (canvas.updateMeters (canvas.entries.at (row.key)));
        const auto& leds = ledsOf (row.key);
        ASSERT_EQ ((int) leds.size(), n);

        for (int i = 0; i < n; ++i)
            EXPECT_FLOAT_EQ (leds[(size_t) i]->getLevel(), 0.1f * (float) (i + 1)) << i;

        // Unchanged values change nothing.
        EXPECT_FALSE (canvas.updateMeters (canvas.entries.at (row.key)));
    }

    // The 0.02 rule.
    auto* osc = processor.moduleAs<OscillatorModule> ("osc1");
    const auto& oscLed = *ledsOf ("osc1").front();
    // A change of less than 0.02 is ignored, so 0.515 still shows 0.5 while 0.53 is taken. Values
    // are clamped to the range 0 to 1.
    const std::pair<float, float> steps[] = { { 0.5f, 0.5f }, { 0.515f, 0.5f }, { 0.53f, 0.53f }, { 3.0f, 1.0f }, { -1.0f, 0.0f } };

    for (const auto& [value, shown] : steps)
    {
        osc->indicator.store (value);
        canvas.updateMeters (canvas.entries.at ("osc1"));
        EXPECT_FLOAT_EQ (oscLed.getLevel(), shown) << value;
    }

    // Panels with setters of their own.
    auto* rtr = processor.moduleAs<VectorField> ("rtrA");
    rtr->indicators[2].store (0.7f);
    rtr->xPositions[2].store (-0.5f);
    rtr->yPositions[2].store (0.25f);
    EXPECT_TRUE (canvas.updateMeters (canvas.entries.at ("rtrA")));
    const auto& channel = dynamic_cast<VectorFieldPanel&> (*canvas.entries.at ("rtrA").panel).getChannelState (2);
    EXPECT_FLOAT_EQ (channel.level, 0.7f);
    EXPECT_FLOAT_EQ (channel.x, -0.5f);
    EXPECT_FLOAT_EQ (channel.y, 0.25f);

    auto* loop = processor.moduleAs<MemoryCore> ("loopA");
    loop->publishedPosition.store (0.4f);
    loop->noteCount.store (12);
    loop->recording.store (true);
    EXPECT_TRUE (canvas.updateMeters (canvas.entries.at ("loopA")));
    auto& loopPanel = dynamic_cast<MemoryCorePanel&> (*canvas.entries.at ("loopA").panel);
    EXPECT_FLOAT_EQ (loopPanel.getShownPosition(), 0.4f);
    EXPECT_EQ (loopPanel.noteCountText(), "12 notes recorded");

    auto* spc = processor.moduleAs<Spectra> ("spcA");
    spc->bandMeters[5].store (0.6f);
    canvas.updateMeters (canvas.entries.at ("spcA"));
    EXPECT_FLOAT_EQ (dynamic_cast<SpectraPanel&> (*canvas.entries.at ("spcA").panel).getBandLed (5).getLevel(), 0.6f);

    auto* seq = processor.moduleAs<FlightPath> ("seq");
    seq->publishedStages[0].store (3);
    seq->publishedStages[1].store (9);
    canvas.updateMeters (canvas.entries.at ("seq"));
    auto& seqPanel = dynamic_cast<FlightPathPanel&> (*canvas.entries.at ("seq").panel);
    // Each stage value lights that stage's LED, and the other LEDs stay dark.
    EXPECT_FLOAT_EQ (seqPanel.getStageLed (0, 3).getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (seqPanel.getStageLed (1, 9).getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (seqPanel.getStageLed (0, 0).getLevel(), 0.0f);

    processor.moduleAs<Orbit> ("rotA")->publishedStage.store (7);
    canvas.updateMeters (canvas.entries.at ("rotA"));
    EXPECT_FLOAT_EQ (dynamic_cast<OrbitPanel&> (*canvas.entries.at ("rotA").panel).getStageLed (7).getLevel(), 1.0f);

    processor.moduleAs<FlightComputer> ("prgB")->appliedSlot.store (5);
    EXPECT_TRUE (canvas.updateMeters (canvas.entries.at ("prgB")));
    EXPECT_EQ (dynamic_cast<FlightComputerPanel&> (*canvas.entries.at ("prgB").panel).getShownSlot(), 5);
}

TEST_F (RackCanvasTest, PanelPicturesRedrawOnlyWhenTheirValuesMove)
{
    // osc1 is first in the layout, so moduleBounds.front() below is its cell.
    setCabinet (8, "osc1@0,envA@1");
    canvas.layout (387);
    const auto area = canvas.getLocalBounds().withHeight (400);

    paintCanvas (area);
    auto& osc = canvas.entries.at ("osc1");
    auto& env = canvas.entries.at ("envA");
    // pictureRenders counts the times a panel's cached picture is drawn. A second paint with
    // nothing changed reuses both panel pictures and the cable layer.
    EXPECT_EQ (osc.pictureRenders, 1);
    const auto cableRenders = canvas.getCableLayerRenders();

    paintCanvas (area);
    EXPECT_EQ (osc.pictureRenders, 1);
    EXPECT_EQ (canvas.getCableLayerRenders(), cableRenders);

    // A meter moves: only that panel's picture is drawn again.
    processor.moduleAs<OscillatorModule> ("osc1")->indicator.store (0.8f);
    const auto before = paintCanvas (area);
    EXPECT_EQ (osc.pictureRenders, 2);
    EXPECT_EQ (env.pictureRenders, 1);

    // A knob turns: the picture shows it.
    auto* coarse = processor.parameters.getParameter ("osc1.coarse");
    ASSERT_NE (coarse, nullptr);
    // The parameter is set to the other side of 0.5, so the value changes whatever it was before.
    coarse->setValueNotifyingHost (coarse->getValue() < 0.5f ? 0.9f : 0.1f);
    const auto after = paintCanvas (area);
    EXPECT_EQ (osc.pictureRenders, 3);

    int differing = 0;
    const auto rect = canvas.moduleBounds.front().second;

    for (int y = rect.getY(); y < rect.getBottom(); ++y)
        for (int x = rect.getX(); x < rect.getRight(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    // Over 20 differing pixels in osc1's cell show that the turned knob reached the picture.
    EXPECT_GT (differing, 20);

    // A new finish redraws every picture.
    applyTheme (3);
    paintCanvas (area);
    EXPECT_EQ (osc.pictureRenders, 4);
    EXPECT_EQ (env.pictureRenders, 2);
}

TEST_F (RackCanvasTest, PanelsTakeUpANewFinishsSelectorColours)
{
    setCabinet (8, "osc1@0");
    canvas.layout (387);
    paintCanvas (canvas.getLocalBounds().withHeight (400));

    juce::ComboBox* selector = nullptr;
    // Searches the panel's children depth first and keeps the first combo box it finds.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (selector == nullptr)
            selector = dynamic_cast<juce::ComboBox*> (&c);

        for (auto* child : c.getChildren())
            find (*child);
    };
    find (*canvas.entries.at ("osc1").panel);
    ASSERT_NE (selector, nullptr);

    const auto before = selector->findColour (juce::ComboBox::textColourId);

    // Steps through the finishes until one has a text colour different from the first, so the
    // check below is not comparing equal colours.
    for (int finish = 1; finish < kNumFinishes; ++finish)
    {
        applyTheme (finish);

        if (colours::text != before)
            break;
    }

    ASSERT_NE (colours::text, before);
    // The new colour reaches the selector at the next paint.
    paintCanvas (canvas.getLocalBounds().withHeight (400));
    EXPECT_EQ (selector->findColour (juce::ComboBox::textColourId), colours::text);
}

//==============================================================================
TEST_F (RackCanvasTest, ThumbnailsFitTheirPanels)
{
    // Returns one past the furthest non-transparent pixel in x and in y.
    const auto drawnExtent = [] (const juce::Image& image)
    {
        int right = 0, bottom = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    right = std::max (right, x + 1);
                    bottom = std::max (bottom, y + 1);
                }

        return std::make_pair (right, bottom);
    };

    const struct
    {
        const char* key;
        int width, height;
    } rows[] = { { "osc1", 83, 120 }, { "spcA", 120, 86 }, { "seq2", 120, 86 }, { "foo", 83, 120 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.key);
        const auto image = canvas.thumbnail (row.key);
        EXPECT_EQ (image.getWidth(), 120);
        EXPECT_EQ (image.getHeight(), 120);
        const auto [w, h] = drawnExtent (image);
        EXPECT_NEAR (w, row.width, 1);
        EXPECT_NEAR (h, row.height, 1);
    }

    // Making thumbnails adds no entries to the canvas.
    EXPECT_TRUE (canvas.entries.empty());
}

} // namespace
