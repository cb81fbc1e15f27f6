#include "PanelTestSupport.h"
#include "SharedProcessorTest.h"

#include "mobile/TouchPlate.h"
#include "modules/ContactPlate.h"

#include <gtest/gtest.h>

#include <cmath>

using taviro::ContactPlate;
using taviro::mobile::TouchPlate;
using namespace taviro::test;

namespace
{
/** A plate of 400 × 210 on the "kbd" instance of the shared processor. */
class TouchPlateTest : public InstanceTest<ContactPlate>
{
protected:
    TouchPlateTest() : InstanceTest ("kbd")
    {
        surface.setSize (400, 210);
    }

    /** What the surface last wrote, with the retrigger taken as the audio
        thread takes it. */
    struct Written
    {
        int key;
        bool gate;
        bool retrigger;
        float pressure;
    };

    Written take()
    {
        return { module->touchKey.load(), module->touchGate.load(), module->touchRetrigger.exchange (false),
                 module->touchPressure.load() };
    }

    std::unique_ptr<ContactPlate> module = make();
    TouchPlate surface { *module };
};

//==============================================================================
TEST (TouchPlatePoints, PadAndPressureFollowThePoint)
{
    struct Case
    {
        float w, h, x, y;
        int pad;
        float pressure;
    };

    const Case table[] = {
        { 400, 210, 10, 10, 0, 1.0f - 8.0f / 66.0f },   // top left, 8 below the top of the slope
        { 400, 210, 390, 205, 14, 0.1f },               // bottom right, below the slope: the floor
        { 300, 210, 30, 4, 0, 1.0f - 2.0f / 66.0f },    // 2 below the slope's top: 0.9697
        { 300, 210, 30, 1, 0, 1.0f },                   // above the slope's top: full
        { 300, 210, 150, 175, 12, 0.5f },                // pad 12's centre, halfway down its slope
        { 300, 210, 299.9f, 70, 9, 1.0f },              // row edges belong to the lower row
        { 300, 210, -20, -20, 0, 1.0f },                // outside clamps to the nearest pad
        { 300, 210, 900, 900, 14, 0.1f },
        { 300, 9, 30, 8, 10, 1.0f },                    // rows 3 high: no slope, full pressure
        { 300, 12, 30, 11, 10, 1.0f },                  // rows exactly 4 high: still no slope
    };

    for (const auto& c : table)
    {
        const auto touch = TouchPlate::touchAt ({ c.x, c.y }, c.w, c.h);
        const auto where = juce::String (c.w) + " x " + juce::String (c.h) + " at " + juce::String (c.x) + ", "
                         + juce::String (c.y);
        EXPECT_EQ (touch.pad, c.pad) << where;
        EXPECT_NEAR (touch.pressure, c.pressure, 1.0e-5f) << where;
        EXPECT_TRUE (std::isfinite (touch.pressure)) << where;
    }

    EXPECT_NEAR (TouchPlate::touchAt ({ 30, 4 }, 300, 210).pressure, 0.9697f, 1.0e-4f);
}

TEST (TouchPlatePoints, PadCellsAndCentres)
{
    // On 300 × 210 the cells are 60 × 70 and the pads 56 × 66; pad 12 is
    // row 2, column 2.
    EXPECT_EQ (TouchPlate::padBounds (12, 300, 210), juce::Rectangle<float> (122, 142, 56, 66));
    EXPECT_EQ (TouchPlate::padBounds (12, 300, 210).getCentre(), juce::Point<float> (150, 175));
    EXPECT_EQ (TouchPlate::touchAt ({ 150, 175 }, 300, 210).pad, 12);
    EXPECT_EQ (TouchPlate::padBounds (0, 300, 210).getCentre(), juce::Point<float> (30, 35));
    EXPECT_STREQ (TouchPlate::kPadLabels[0], "C");
    EXPECT_STREQ (TouchPlate::kPadLabels[7], "G");
    EXPECT_STREQ (TouchPlate::kPadLabels[12], "C+");
    EXPECT_STREQ (TouchPlate::kPadLabels[14], "D+");
}

//==============================================================================
TEST_F (TouchPlateTest, LastFingerSoundsAndEarlierOnesResume)
{
    const auto centre = [] (int pad) { return TouchPlate::padBounds (pad, 400, 210).getCentre(); };

    struct Step
    {
        const char* what;
        std::function<void (TouchPlate&)> action;
        int key;  // −1: gate closed
        bool retrigger;
    };

    const Step script[] = {
        { "A on pad 0", [&] (auto& p) { p.press (1, centre (0)); }, 0, true },
        { "B on pad 7 takes over", [&] (auto& p) { p.press (2, centre (7)); }, 7, true },
        { "A sliding within its pad is not heard", [&] (auto& p) { p.drag (1, centre (0).translated (0, 20)); }, 7, false },
        { "B lifts: A sounds again", [] (auto& p) { p.release (2); }, 0, true },
        { "A slides onto pad 3: a new note", [&] (auto& p) { p.drag (1, centre (3)); }, 3, true },
        { "C presses the sounding pad: no new note", [&] (auto& p) { p.press (3, centre (3)); }, 3, false },
        { "C lifts: A still on the same pad", [] (auto& p) { p.release (3); }, 3, false },
        { "a finger that never pressed lifts", [] (auto& p) { p.release (9); }, 3, false },
        { "a finger that never pressed drags", [&] (auto& p) { p.drag (9, centre (11)); }, 3, false },
        { "A lifts: silence", [] (auto& p) { p.release (1); }, -1, false },
    };

    for (const auto& step : script)
    {
        step.action (surface);
        const auto w = take();
        EXPECT_EQ (w.gate, step.key >= 0) << step.what;
        EXPECT_EQ (w.retrigger, step.retrigger) << step.what;
        EXPECT_EQ (surface.getActivePad(), step.key) << step.what;

        if (step.key >= 0)
            EXPECT_EQ (w.key, step.key) << step.what;
        else
            EXPECT_EQ (w.pressure, 0.0f) << step.what;
    }
}

TEST_F (TouchPlateTest, PressureFollowsTheFingerWithinItsPad)
{
    surface.press (0, { 30, 4 });
    auto w = take();
    EXPECT_NEAR (w.pressure, 1.0f - 2.0f / 66.0f, 1.0e-5f);
    EXPECT_TRUE (w.retrigger);

    // Down the pad: less pressure, no new note; past the slope the floor.
    for (const auto& [y, pressure] : { std::make_pair (37.0f, 1.0f - 35.0f / 66.0f), std::make_pair (66.0f, 0.1f),
                                       std::make_pair (10.0f, 1.0f - 8.0f / 66.0f) })
    {
        surface.drag (0, { 30, y });
        w = take();
        EXPECT_NEAR (w.pressure, pressure, 1.0e-5f) << y;
        EXPECT_FALSE (w.retrigger) << y;
        EXPECT_TRUE (w.gate) << y;
        EXPECT_EQ (w.key, 0) << y;
    }
}

TEST_F (TouchPlateTest, DraggingOffThePlateIsARelease)
{
    // Left and top edges belong to the plate; right and bottom do not.
    for (const auto& off : { juce::Point<float> (-5, -5), juce::Point<float> (400, 100), juce::Point<float> (200, 210),
                             juce::Point<float> (-0.5f, 100) })
    {
        surface.press (0, { 0, 0 });
        ASSERT_TRUE (take().gate);
        surface.drag (0, off);
        const auto w = take();
        EXPECT_FALSE (w.gate) << off.toString();
        EXPECT_EQ (w.pressure, 0.0f) << off.toString();
        EXPECT_EQ (surface.getNumFingers(), 0) << off.toString();
    }

    // A press outside is ignored, and so is every press on a plate of no size.
    surface.press (0, { 400, 0 });
    EXPECT_EQ (surface.getNumFingers(), 0);

    for (const auto& size : { juce::Point<int> (0, 210), juce::Point<int> (400, 0), juce::Point<int> (0, 0) })
    {
        surface.setSize (size.x, size.y);
        surface.press (0, { 0, 0 });
        EXPECT_EQ (surface.getNumFingers(), 0) << size.toString();
        EXPECT_FALSE (take().gate) << size.toString();
    }
}

TEST_F (TouchPlateTest, MouseSourcesAreFingers)
{
    const auto centre = TouchPlate::padBounds (12, 400, 210).getCentre();
    surface.mouseDown (mouseAt (surface, centre, kLeft));
    EXPECT_EQ (take().key, 12);
    surface.mouseDrag (mouseAt (surface, { 10, 10 }, kLeft, 1, centre));
    EXPECT_EQ (take().key, 0);
    surface.mouseUp (mouseAt (surface, { 10, 10 }, kLeft, 1, centre));
    EXPECT_FALSE (take().gate);
}

TEST_F (TouchPlateTest, FocusLossHidingAndDestructionCloseTheGate)
{
    const std::pair<const char*, std::function<void()>> endings[] = {
        { "focus lost", [this] { surface.focusLost (juce::Component::focusChangedDirectly); } },
        { "hidden", [this] { surface.setVisible (false); } },
        { "told to", [this] { surface.releaseAll(); } },
    };

    for (const auto& [what, ending] : endings)
    {
        surface.setVisible (true);
        surface.press (0, { 10, 10 });
        surface.press (1, { 200, 100 });
        ASSERT_TRUE (take().gate) << what;

        ending();
        const auto w = take();
        EXPECT_FALSE (w.gate) << what;
        EXPECT_EQ (w.pressure, 0.0f) << what;
        EXPECT_EQ (surface.getActivePad(), -1) << what;
        EXPECT_EQ (surface.getNumFingers(), 0) << what;
    }

    {
        TouchPlate other (*module);
        other.setSize (400, 210);
        other.press (0, { 10, 10 });
        ASSERT_TRUE (module->touchGate.load());
    }

    EXPECT_FALSE (module->touchGate.load()) << "destroyed";
}

//==============================================================================
// The plate playing the module as the audio thread runs it.
TEST_F (TouchPlateTest, PlaysTheModule)
{
    set (".glide", 0.0f);
    const auto played = make();  // a module made after the glide change; the fixture's plate keeps its own
    TouchPlate plate (*played);
    plate.setSize (300, 210);

    const auto sample = [&played] (int output, int index)
    {
        played->process (256);
        return played->outputs[(size_t) output].buffer[(size_t) index];
    };

    plate.press (0, { 30, 35 });
    EXPECT_GT (sample (ContactPlate::pulseOut, 100), 9.0f);

    plate.drag (0, { 150, 175 });
    EXPECT_NEAR (sample (ContactPlate::pitchOut, 255), 1.2f, 0.01f);

    plate.release (0);
    EXPECT_EQ (sample (ContactPlate::pulseOut, 100), 0.0f);

    // Expression: full at the top of a pad, the floor at its bottom.
    plate.press (1, { 30, 4 });
    for (int i = 0; i < 19; ++i)
        played->process (256);
    EXPECT_GT (sample (ContactPlate::pressOut, 255), 8.0f);

    plate.drag (1, { 30, 66 });
    for (int i = 0; i < 19; ++i)
        played->process (256);
    EXPECT_LT (sample (ContactPlate::pressOut, 255), 2.0f);
}

//==============================================================================
TEST_F (TouchPlateTest, PaintsTheSoundingPadInTheAccent)
{
    resetAppearance();
    surface.press (0, TouchPlate::padBounds (7, 400, 210).getCentre());
    const auto image = paintToImage (surface);

    // Near the top-left corner inside each pad, clear of its label and outline.
    const auto inside = [&image] (int pad)
    {
        const auto cell = TouchPlate::padBounds (pad, 400, 210);
        return image.getPixelAt ((int) cell.getX() + 8, (int) cell.getY() + 8);
    };

    EXPECT_TRUE (coloursNear (inside (7), taviro::colours::accent, 2));

    for (const int pad : { 0, 6, 8, 14 })
        EXPECT_TRUE (coloursNear (inside (pad), taviro::colours::panel, 2)) << pad;

    // Between the pads nothing is drawn.
    EXPECT_EQ (image.getPixelAt (80, 100).getAlpha(), 0);
    surface.releaseAll();
}

} // namespace
