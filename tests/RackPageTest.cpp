/*
 * Tests the mobile editor's rack page at a 390 by 844 phone size, with helpers that call the
 * canvas's mouse handlers directly with hand-built events instead of going through the desktop.
 * The fixture builds the editor, sizes it and opens the rack page, so each test starts with the
 * canvas laid out and showing. The tests check the canvas layout against the scrolled page. They
 * check that taps on a panel or an empty slot change pages and that the scroll position comes back
 * afterwards. They also check that a cable drag holds the viewport still, that a pulled cable is
 * removed and reported once, and that timer ticks advance the flow phase.
 */
#include "MobileEditorFixture.h"

#include "mobile/RackCanvas.h"

#include <gtest/gtest.h>

using namespace taviro;
using taviro::mobile::RackCanvas;

namespace
{
/** The editor on its rack page at phone size. */
class RackPageTest : public test::MobileEditorFixture
{
protected:
    // Sets the size before showing the page, so the canvas the tests inspect has the phone width.
    RackPageTest()
    {
        makeEditor();
        editor->setSize (390, 844);
        editor->showPage ("rack");
    }

    // The canvas is a member of the page held by impl(), so every helper and test reads the same
    // live component.
    RackCanvas& rack() { return impl().canvas; }

    // Sends one left-button event as both mouseDown and mouseUp, with the down position equal to
    // the event position and the dragged flag false, so the canvas sees a click and no drag.
    void tap (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at,
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &rack(), &rack(), now, at, now, 1, false);
        rack().mouseDown (e);
        rack().mouseUp (e);
    }

    /** A point of a module's panel 30 px or more from every socket. */
    juce::Point<float> quietPointOf (const juce::String& key)
    {
        // Walks the module's panel on a 3 px grid, 4 px inside each edge, and returns the first
        // point at least 30 px from every jack on the canvas, not only this module's jacks. A tap
        // there cannot be taken for a socket press.
        for (const auto& [k, rect] : rack().moduleBounds)
            if (k == key)
                for (int y = rect.getY() + 4; y < rect.getBottom() - 4; y += 3)
                    for (int x = rect.getX() + 4; x < rect.getRight() - 4; x += 3)
                    {
                        const juce::Point<float> p ((float) x, (float) y);

                        if (std::all_of (rack().jacks.begin(), rack().jacks.end(),
                                         [p] (const RackCanvas::JackSpot& j) { return j.centre.getDistanceFrom (p) >= 30.0f; }))
                            return p;
                    }

        // Reached when the key has no bounds or no such point exists. The failure is non-fatal and
        // the test goes on with the origin point.
        ADD_FAILURE() << key;
        return {};
    }
};

TEST_F (RackPageTest, ShowsTheCanvasUnderItsHeading)
{
    EXPECT_EQ (mobile::findNamed (*editor, "Modular rack"), &rack());
    EXPECT_TRUE (rack().isVisible());
    EXPECT_EQ (impl().heading.getText(), "MODULAR RACK     /     Tap a panel to edit");

    // The canvas fills the scrolled page, laid out for its width.
    EXPECT_EQ (rack().getWidth(), impl().content.getWidth());
    EXPECT_EQ (rack().getHeight(), impl().content.getHeight());
    // One bounds entry per placed module means every module was laid out.
    EXPECT_EQ (rack().moduleBounds.size(), (size_t) processor.getPlacedModules().size());
    EXPECT_GT (rack().getHeight(), impl().viewport.getHeight());  // the default rack scrolls
}

TEST_F (RackPageTest, TapsOpenKnobsOrTheBrowserAndTheRackComesBackWhereItWas)
{
    tap (quietPointOf ("osc2"));
    EXPECT_EQ (editor->currentPage(), "knobs");
    EXPECT_EQ (impl().selectedModule, "osc2");

    editor->showPage ("rack");
    // The viewport may clamp the requested 600, so the actual offset is read back and must be
    // non-zero for the restore check to prove anything.
    impl().viewport.setViewPosition (0, 600);
    const auto scrolled = impl().viewport.getViewPositionY();
    ASSERT_GT (scrolled, 0);
    ASSERT_FALSE (rack().emptySlots.empty());
    // Copied before the tap, because the tap leaves the rack page.
    const auto space = rack().emptySlots.front();

    tap (space.bounds.getCentre().toFloat());
    EXPECT_EQ (editor->currentPage(), "modules");
    EXPECT_EQ (impl().targetSlot, space.slot);

    editor->showPage ("rack");
    EXPECT_EQ (impl().viewport.getViewPositionY(), scrolled);  // back where the space was tapped
}

TEST_F (RackPageTest, ACableDragHoldsTheScrollViewStill)
{
    // The route's end point is a plugged socket, so pressing there starts a cable gesture. The
    // flag must be set while the button is down and cleared on release, or the viewport would
    // scroll along with the cable.
    ASSERT_FALSE (rack().routes.empty());
    const auto plug = rack().routes.front().to;
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), plug,
                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &rack(), &rack(), now, plug, now, 1, false);

    rack().mouseDown (e);
    EXPECT_TRUE (rack().getViewportIgnoreDragFlag());
    rack().mouseUp (e);
    EXPECT_FALSE (rack().getViewportIgnoreDragFlag());
}

TEST_F (RackPageTest, ACablePulledOutOnTheRackIsSaved)
{
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };

    ASSERT_FALSE (rack().routes.empty());
    const auto pulled = rack().routes.front().cable;
    const auto plug = rack().routes.front().to;
    // Dropping at (1, 1) must miss every socket by more than the socket radius, so the cable is
    // pulled out and not replugged.
    const juce::Point<float> nowhere { 1.0f, 1.0f };
    ASSERT_TRUE (std::all_of (rack().jacks.begin(), rack().jacks.end(), [nowhere] (const RackCanvas::JackSpot& j)
                              { return j.centre.getDistanceFrom (nowhere) > RackCanvas::kSocketRadius; }));

    const auto now = juce::Time::getCurrentTime();
    // Each event keeps the mouse-down position at the plug and marks itself dragged whenever it is
    // away from the plug, as a real drag sequence would.
    const auto event = [&] (juce::Point<float> at)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &rack(), &rack(), now, plug, now, 1, at != plug);
    };

    rack().mouseDown (event (plug));
    rack().mouseDrag (event (nowhere));
    rack().mouseUp (event (nowhere));

    const auto cables = processor.getGraph().copyCables();
    EXPECT_EQ (std::find (cables.begin(), cables.end(), pulled), cables.end());
    // Exactly one session change is expected for the whole gesture, not one per event.
    EXPECT_EQ (sessionChanges, 1);
}

TEST_F (RackPageTest, TimerMovesTheFlowDots)
{
    // Starting from zero makes the expected value exactly three steps; the tolerance only covers
    // float summing.
    rack().flowPhase = 0.0f;
    tick (3);
    EXPECT_NEAR (rack().flowPhase, 3 * RackCanvas::kFlowStep, 1.0e-6f);
}

} // namespace
