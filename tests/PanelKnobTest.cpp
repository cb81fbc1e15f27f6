/*
 * Tests the knob components against a shared processor. It covers the static value formatter, the
 * scale texts taken from real parameter ranges at several widths, and how the slider and caption
 * are laid out. It also covers the mouse gestures: a right press toggles the hold kept by
 * knobOptOut and the state properties, a left press registers in knobTouch::active until release,
 * and double click or alt click returns to the default. The last tests check the animation ring
 * and how a knob behaves when its parameter id does not exist. The fixture clears the appearance,
 * the opt-out list and three state properties both before and after each test, so one test cannot
 * leak hold or animation state into the shared processor.
 */
#include "PanelTestSupport.h"
#include "SharedProcessorTest.h"

#include "generation/KnobOptOut.h"
#include "panels/KnobTouch.h"
#include "panels/LabeledKnob.h"
#include "panels/MiniKnob.h"

#include <limits>

namespace taviro::test
{
namespace
{

TEST (FormatValue, ScaleTexts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // One formatter input and the exact text it must produce; the streamed value names the failing
    // case.
    struct Case
    {
        float value;
        const char* text;
    };

    for (const auto& c : { Case { 1000.0f, "1k" }, Case { 999.6f, "1000" }, Case { 12.4f, "12" }, Case { 9.96f, "10" },
                           Case { 1.0f, "1" }, Case { 0.5f, ".5" }, Case { 0.26f, ".3" }, Case { 0.05f, ".05" },
                           Case { 0.0f, "0" }, Case { -2500.0f, "-2.5k" }, Case { 12.5f, "12" }, Case { 13.5f, "14" },
                           Case { 1500.0f, "1.5k" }, Case { 12300.0f, "12.3k" }, Case { 2000.0f, "2k" },
                           Case { 440.0f, "440" }, Case { 2.4f, "2.4" }, Case { -0.3f, "-.3" }, Case { 0.001f, ".001" },
                           Case { nan, "0" }, Case { 0.0004f, "0" }, Case { -0.0004f, "0" }, Case { inf, "0" },
                           Case { -inf, "0" }, Case { 0.96f, "1" }, Case { 0.094f, ".094" }, Case { -7.26f, "-7.3" } })
        EXPECT_EQ (LabeledKnob::formatValue (c.value), juce::String (c.text)) << c.value;
}

// Fixture over the shared processor that puts the global knob state back to a known baseline
// around every test.
class PanelKnob : public SharedProcessorTest
{
protected:
    void SetUp() override
    {
        // Starting from empty storage leaves no parameter opted out, and removing the three
        // properties turns animation off and leaves no knob held.
        resetAppearance();
        knobOptOut::fromStorage ({});
        params().state.removeProperty ("animOn", nullptr);
        params().state.removeProperty ("knobHeld", nullptr);
        params().state.removeProperty ("animKnobMode", nullptr);
    }

    void TearDown() override
    {
        // Running SetUp again on the way out hands the shared processor to the next test with no
        // held knob, no opt-outs and animation off.
        SetUp();
        SharedProcessorTest::TearDown();
    }

    /** Presses and releases the slider's centre with `mods`, clicking
        `clicks` times. */
    static void click (juce::Slider& s, juce::ModifierKeys mods, int clicks = 1)
    {
        // Pressing at the exact centre keeps the press on the rotary area rather than on an edge.
        const auto centre = s.getLocalBounds().getCentre().toFloat();
        s.mouseDown (mouseAt (s, centre, mods, clicks));
        s.mouseUp (mouseAt (s, centre, mods, clicks));
    }
};

// The scale texts depend on both the parameter range and the width: osc1.coarse shows five values
// at 70 px but only the two ends and the middle at 60 and 67 px.
TEST_F (PanelKnob, ScaleValuesOnRealParameters)
{
    struct Case
    {
        const char* id;
        int width;
        juce::StringArray texts;
    };

    for (const auto& c : { Case { "osc1.coarse", 70, { "28", "43", "262", "1.2k", "3.5k" } },
                           Case { "out.pan1", 70, { "-1", "-.5", "0", ".5", "1" } },
                           Case { "seqA.steps", 92, { "1", "5", "9", "12", "16" } },
                           Case { "osc1.coarse", 60, { "28", "262", "3.5k" } },
                           Case { "osc1.coarse", 67, { "28", "262", "3.5k" } },
                           Case { "osc1.timbre", 68, { "0", "2.5", "5", "7.5", "10" } } })
    {
        // A one-letter caption keeps the label from affecting the scale texts under test.
        LabeledKnob knob (params(), c.id, "K");
        knob.setSize (c.width, 86);
        EXPECT_EQ (knob.scaleTexts(), c.texts) << c.id << " at " << c.width;
    }
}

// Worked example for 60 x 86: the label takes 13 px, leaving 73; the square side is min(60, 73) =
// 60, centred at y (73 - 60) / 2 = 6; insetting by 9 gives {9, 15, 42, 42}. For 12 x 10 the label
// takes all 10 px, so the slider collapses to zero size at x 6.
TEST_F (PanelKnob, LayoutLeavesTheLabelBelowAndInsetsTheSlider)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> slider;
    };

    // Label: the bottom 13 pixels. Slider: the centred square of the rest,
    // inset by 9.
    for (const auto& c : { Case { 60, 86, { 9, 15, 42, 42 } }, Case { 92, 102, { 10, 9, 71, 71 } },
                           Case { 56, 80, { 9, 14, 38, 38 } }, Case { 12, 10, { 6, 0, 0, 0 } } })
    {
        LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider) << c.w << " x " << c.h;
        // The label's height is clamped to the component's height when that is under 13 px.
        EXPECT_EQ (knob.getLabel().getBounds(), juce::Rectangle<int> (0, c.h - std::min (c.h, 13), c.w, std::min (c.h, 13)));
    }

    LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
    EXPECT_TRUE (knob.getSlider().isRotary());
    EXPECT_EQ (knob.getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
    // The sweep runs from 1.2 pi to 2.8 pi, so the knob turns through 1.6 pi with the gap at the
    // bottom.
    EXPECT_FLOAT_EQ (knob.getSlider().getRotaryParameters().startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (knob.getSlider().getRotaryParameters().endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    // The "caprole" property is 0 for a knob built without a cap role and 1 for one built with
    // capRole::red.
    EXPECT_EQ (knob.getSlider().getProperties()["caprole"], juce::var (0));
    EXPECT_EQ (LabeledKnob (params(), "prgA.morph", "MORPH", capRole::red).getSlider().getProperties()["caprole"], juce::var (1));
}

// A right press must toggle the knob's hold state and never move its value, even if the mouse is
// dragged.
TEST_F (PanelKnob, RightPressTogglesTheHoldWithoutTurning)
{
    LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
    knob.setSize (76, 94);
    auto& slider = knob.getSlider();
    auto* parameter = params().getParameter ("osc1.timbre");
    const double before = slider.getValue();

    // A right press does not count as touching the parameter, so knobTouch::active stays empty for
    // it.
    slider.mouseDown (mouseAt (slider, { 10, 10 }, kRight));
    EXPECT_TRUE (slider.isRightClickInProgress());
    EXPECT_EQ (knobTouch::active.count (parameter), 0u);
    // A 70 px upward drag with the right button, which would turn the knob under a left press,
    // must leave the value as it was.
    slider.mouseDrag (mouseAt (slider, { 10, -60 }, kRight, 1, juce::Point<float> (10, 10)));
    slider.mouseUp (mouseAt (slider, { 10, -60 }, kRight, 1, juce::Point<float> (10, 10)));

    EXPECT_EQ (slider.getValue(), before);
    // Being off in knobOptOut is what "held" means; the hold also names the parameter in
    // "knobHeld" and switches "animKnobMode" to "custom".
    EXPECT_FALSE (knobOptOut::isOn ("osc1.timbre"));
    EXPECT_EQ (params().state["knobHeld"].toString(), "osc1.timbre");
    EXPECT_EQ (params().state["animKnobMode"].toString(), "custom");
    EXPECT_FALSE (slider.isRightClickInProgress());

    // A right-click on the caption toggles it back.
    knob.mouseDown (mouseAt (knob, { 38, 88 }, kRight));
    // The second toggle restores the opt-in and empties "knobHeld", again without touching the
    // value.
    EXPECT_TRUE (knobOptOut::isOn ("osc1.timbre"));
    EXPECT_EQ (params().state["knobHeld"].toString(), "");
    EXPECT_EQ (slider.getValue(), before);

    // A left press on the caption does nothing.
    knob.mouseDown (mouseAt (knob, { 38, 88 }, kLeft));
    EXPECT_TRUE (knobOptOut::isOn ("osc1.timbre"));
}

// A left press registers the parameter in knobTouch::active for the length of the gesture and lets
// go of it on release.
TEST_F (PanelKnob, OrdinaryPressHoldsTheParameterUntilRelease)
{
    LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
    knob.setSize (76, 94);
    auto& slider = knob.getSlider();
    auto* parameter = params().getParameter ("osc1.timbre");
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    const double before = slider.getValue();

    slider.mouseDown (mouseAt (slider, centre, kLeft));
    // Exactly one entry while the button is down.
    EXPECT_EQ (knobTouch::active.count (parameter), 1u);
    slider.mouseDrag (mouseAt (slider, centre.translated (0, -40), kLeft, 1, centre));
    EXPECT_GT (slider.getValue(), before) << "dragging up turns the knob up";
    // The value reaches the parameter during the drag, before release, through the attachment.
    EXPECT_NEAR (raw ("osc1.timbre"), slider.getValue(), 1.0e-4) << "the attachment moves the parameter";
    slider.mouseUp (mouseAt (slider, centre.translated (0, -40), kLeft, 1, centre));
    EXPECT_EQ (knobTouch::active.count (parameter), 0u);
    // Records the id in the fixture's touched list, since this test moved the parameter.
    touched.push_back ("osc1.timbre");

    // Destroyed while held, a knob lets go of its parameter.
    {
        // The inner scope destroys the mini knob while it is still pressed, so the check after the
        // block sees what its destructor released.
        MiniKnob mini (params(), "osc1.sym");
        mini.setSize (34, 34);
        mini.getSlider().mouseDown (mouseAt (mini.getSlider(), { 17, 17 }, kLeft));
        EXPECT_EQ (knobTouch::active.count (params().getParameter ("osc1.sym")), 1u);
    }
    EXPECT_EQ (knobTouch::active.count (params().getParameter ("osc1.sym")), 0u);
}

// Double click and alt click both reset osc1.timbre from 7 to its default of 2.5, while a right
// double click must leave 7 in place.
TEST_F (PanelKnob, DoubleClickAndAltClickReturnToTheDefault)
{
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        int clicks;
        bool resets;
    };

    for (const auto& c : { Case { "double click", kLeft, 2, true },
                           Case { "alt click", kLeft.withFlags (juce::ModifierKeys::altModifier), 1, true },
                           Case { "right double click", kRight, 2, false } })
    {
        SCOPED_TRACE (c.name);
        LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
        knob.setSize (76, 94);
        auto& slider = knob.getSlider();
        set ("osc1.timbre", 7.0f);
        ASSERT_NEAR (slider.getValue(), 7.0, 1.0e-3);

        const auto centre = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (mouseAt (slider, centre, c.mods, c.clicks));
        slider.mouseUp (mouseAt (slider, centre, c.mods, c.clicks));

        // A direct mouseDown call does not deliver the double-click callback, so the test sends it
        // itself, as a real double click would.
        if (c.clicks == 2)
            slider.mouseDoubleClick (mouseAt (slider, centre, c.mods, 2));

        EXPECT_NEAR (raw ("osc1.timbre"), c.resets ? 2.5f : 7.0f, 1.0e-3f);
        // The right double-click case toggles the hold, so the opt-out list is cleared before the
        // next case.
        knobOptOut::fromStorage ({});
    }
}

// The ring shows only while "animOn" is set and the knob is not held; holding one knob hides its
// ring alone.
TEST_F (PanelKnob, AnimationRingFollowsStateAndHold)
{
    LabeledKnob knob (params(), "osc1.timbre", "TIMBRE");
    knob.setSize (76, 94);
    MiniKnob mini (params(), "osc1.sym");
    mini.setSize (34, 34);

    // A pixel on the ring (3 left of the slider, clear of the scale values)
    // and one on the mini's.
    const auto slider = knob.getSlider().getBounds();
    // The sample sits 3 px left of the slider at its vertical centre, where the ring is drawn and
    // no scale text reaches.
    const auto ringPixel = [&] { return paintToImage (knob).getPixelAt (slider.getX() - 3, slider.getCentreY()); };
    const auto miniRingPixel = [&] { return paintToImage (mini).getPixelAt (17, 1); };
    const auto red = juce::Colour (0xffb43a32);

    EXPECT_FALSE (knob.getBinding().showsAnimationRing());
    // Alpha is forced to 1 so that only the hue is compared, with a tolerance of 20.
    EXPECT_FALSE (coloursNear (ringPixel().withAlpha (1.0f), red, 20));

    params().state.setProperty ("animOn", true, nullptr);
    EXPECT_TRUE (knob.getBinding().showsAnimationRing());
    EXPECT_TRUE (coloursNear (ringPixel().withAlpha (1.0f), red, 20));
    EXPECT_TRUE (coloursNear (miniRingPixel().withAlpha (1.0f), red, 20));

    // Setting false opts the knob out, i.e. holds it; the mini knob on another parameter keeps its
    // ring.
    knobOptOut::set ("osc1.timbre", false);  // held
    EXPECT_FALSE (knob.getBinding().showsAnimationRing());
    EXPECT_FALSE (coloursNear (ringPixel().withAlpha (1.0f), red, 20));
    EXPECT_TRUE (mini.getBinding().showsAnimationRing());
}

// A knob whose id names no parameter must bind to nothing, show no ring or scale, and ignore every
// gesture.
TEST_F (PanelKnob, MissingParameterLeavesAnInertKnob)
{
    LabeledKnob knob (params(), "osc1.nothing", "NONE");
    knob.setSize (70, 86);
    MiniKnob mini (params(), "seqZ.s99");
    mini.setSize (34, 34);
    params().state.setProperty ("animOn", true, nullptr);

    EXPECT_EQ (knob.getBinding().parameter, nullptr);
    EXPECT_TRUE (knob.scaleTexts().isEmpty());
    EXPECT_FALSE (knob.getBinding().showsAnimationRing());
    EXPECT_FALSE (mini.getBinding().showsAnimationRing());

    // Presses of every kind, and painting, do nothing harmful.
    for (auto* slider : { &knob.getSlider(), &mini.getSlider() })
    {
        click (*slider, kRight);
        click (*slider, kLeft, 2);
        slider->mouseDoubleClick (mouseAt (*slider, { 5, 5 }, kLeft, 2));
        click (*slider, kLeft.withFlags (juce::ModifierKeys::altModifier));
    }

    // No gesture stored an opt-out, set a hold or registered a touch.
    EXPECT_EQ (knobOptOut::toStorage(), "");
    EXPECT_FALSE (params().state.hasProperty ("knobHeld"));
    EXPECT_TRUE (knobTouch::active.empty());

    // Nothing but the children is painted: no ring, no scale values.
    LabeledKnob bare (params(), "osc1.nothing", "");
    bare.setSize (70, 86);
    const auto image = paintToImage (bare);
    const auto slider = bare.getSlider().getBounds();

    // Scans every pixel in the rows above the slider's top, less one row, and requires each to be
    // fully transparent.
    for (int x = 0; x < 70; ++x)
        for (int y = 0; y < slider.getY() - 1; ++y)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

} // namespace
} // namespace taviro::test
