/*
 * Tests TaviroLookAndFeel by building it under a chosen finish, reading its colour table, and
 * painting sliders and combo boxes to inspect the result. applyTheme must run before a look and
 * feel is constructed, because construction reads the palette once; a later finish only takes
 * effect through applyPalette. paintKnob is shared by the knob tests: it attaches a look and feel
 * to a slider, sets the cap-role property and the global gGloss, paints into an image, and
 * detaches before returning. The pixel probes rely on the knob's layout, with the centre at (50,
 * 50) inside a 100 × 100 box.
 */
#include "PanelTestSupport.h"

#include "panels/TaviroLookAndFeel.h"

namespace taviro::test
{
namespace
{

using LookAndFeel = AppearanceTest;

// Wraps a packed 0xAARRGGBB word, so the table entries below can stay as hex literals.
juce::Colour argb (juce::uint32 v) { return juce::Colour (v); }

/** A 100 × 100 knob of cap role `role` with its pointer straight up, painted. */
juce::Image paintKnob (int role, float gloss)
{
    // A fresh look and feel per call, so each painted knob uses the palette and gloss current at
    // that moment.
    TaviroLookAndFeel feel;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&feel);
    slider.getProperties().set (kCapRoleProperty, role);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5);  // 0.5 of the travel from 1.2π to 2.8π is twelve o'clock
    slider.setBounds (0, 0, 100, 100);
    // gGloss is shared state read while painting, so it must be set before paintToImage; callers
    // that pass gGloss itself keep whatever value is already current.
    gGloss = gloss;

    auto image = paintToImage (slider);
    // Detaches the slider while the local look and feel is still alive, so the slider never holds
    // a pointer to a destroyed object.
    slider.setLookAndFeel (nullptr);
    return image;
}

// Each case gives one finish and the colours expected for it. The shaded surfaces are compared
// with coloursNear, while the highlighted text must match exactly.
TEST_F (LookAndFeel, PaletteFollowsTheFinish)
{
    struct Case
    {
        int finish;
        juce::uint32 face, button, bubble, highlightedText;
    };

    for (const auto& c : { Case { 0, 0xffe1dfda, 0xffd8d6d1, 0xff93928e, 0xffffffff },
                           Case { 4, 0xff324b6c, 0xff304867, 0xff102339, 0xff000000 } })
    {
        SCOPED_TRACE (c.finish);
        applyTheme (c.finish);
        TaviroLookAndFeel feel;  // construction applies the palette

        EXPECT_TRUE (coloursNear (feel.findColour (juce::ComboBox::backgroundColourId), argb (c.face)));
        EXPECT_TRUE (coloursNear (feel.findColour (juce::PopupMenu::backgroundColourId), argb (c.face)));
        EXPECT_TRUE (coloursNear (feel.findColour (juce::TextButton::buttonColourId), argb (c.button)));
        EXPECT_TRUE (coloursNear (feel.findColour (juce::BubbleComponent::backgroundColourId), argb (c.bubble)));
        EXPECT_EQ (feel.findColour (juce::PopupMenu::highlightedTextColourId), argb (c.highlightedText));

        // The first pair is cast to int so the whole braced list deduces a single pair type. Every
        // other id must equal its colours:: slot exactly, as the slots hold after applyTheme.
        for (auto [id, slot] : { std::pair { (int) juce::ComboBox::textColourId, &colours::text },
                                 { juce::ComboBox::outlineColourId, &colours::panelEdge },
                                 { juce::ComboBox::arrowColourId, &colours::textDim },
                                 { juce::PopupMenu::textColourId, &colours::text },
                                 { juce::PopupMenu::highlightedBackgroundColourId, &colours::accent },
                                 { juce::TextButton::buttonOnColourId, &colours::jackOrange },
                                 { juce::TextButton::textColourOffId, &colours::text },
                                 { juce::TextButton::textColourOnId, &colours::text },
                                 { juce::Label::textColourId, &colours::textDim },
                                 { juce::Slider::textBoxTextColourId, &colours::text },
                                 { juce::BubbleComponent::outlineColourId, &colours::accent } })
            EXPECT_EQ (feel.findColour (id), *slot) << std::hex << id;
    }

    // A look and feel made earlier follows a later finish only when told to.
    applyTheme (0);
    // Built under finish 0, this look and feel keeps finish 0's text colour after applyTheme (4),
    // until applyPalette re-reads the slots.
    TaviroLookAndFeel feel;
    applyTheme (4);
    EXPECT_EQ (feel.findColour (juce::ComboBox::textColourId), argb (0xff17171a));
    feel.applyPalette();
    EXPECT_EQ (feel.findColour (juce::ComboBox::textColourId), argb (0xffe6eef8));
}

// Finish 9 is arbitrary here; the test checks only which slot each role reads, not that slot's
// value.
TEST_F (LookAndFeel, CapRoleChoosesTheSlot)
{
    applyTheme (9);
    juce::Slider slider;
    EXPECT_EQ (TaviroLookAndFeel::capColour (slider), colours::knobBlue) << "no property";

    // Roles 0 to 4 pick distinct slots, while 5 and -1 fall back to knobBlue as if no property
    // were set. The string "2" is treated like the integer 2.
    for (auto [role, slot] : { std::pair { juce::var (0), &colours::knobBlue }, { juce::var (1), &colours::capRed },
                               { juce::var (2), &colours::capCream }, { juce::var (3), &colours::capBlack },
                               { juce::var (4), &colours::jackOrange }, { juce::var (5), &colours::knobBlue },
                               { juce::var (-1), &colours::knobBlue }, { juce::var ("2"), &colours::capCream } })
    {
        slider.getProperties().set (kCapRoleProperty, role);
        EXPECT_EQ (TaviroLookAndFeel::capColour (slider), *slot) << role.toString();
    }
}

TEST_F (LookAndFeel, PointerContrastsWithTheCap)
{
    struct Case
    {
        int finish, role;
        juce::uint32 cap, pointer;
    };

    // Chrome's black cap, Blueprint's pale default cap, Copper's cream cap
    // (perceived brightness 0.717, just below the 0.75 line).
    for (const auto& c : { Case { 6, capRole::black, 0xff171a1f, 0xffffffff },
                           Case { 4, capRole::blue, 0xffdce8f4, 0xff17171a },
                           Case { 8, capRole::cream, 0xffcdb19d, 0xffffffff },
                           Case { 0, capRole::blue, 0xff3d72b4, 0xffffffff } })
    {
        SCOPED_TRACE (juce::String (c.finish) + " role " + juce::String (c.role));
        applyTheme (c.finish);
        juce::Slider probe;
        probe.getProperties().set (kCapRoleProperty, c.role);
        // First confirms which cap colour the role gives under this finish, so a failure in a
        // pointer check below can be told apart from a wrong cap.
        EXPECT_TRUE (coloursNear (TaviroLookAndFeel::capColour (probe), argb (c.cap)));

        // Centre (50, 50), cap radius 38.4: the pointer runs up to y ≈ 13.5.
        const auto image = paintKnob (c.role, gGloss);
        // Both probes lie on the vertical line above the centre, inside the pointer's span. The
        // column 49 at y = 20 allows for a pointer that is not perfectly centred on x = 50.
        EXPECT_TRUE (coloursNear (image.getPixelAt (50, 30), argb (c.pointer)));
        EXPECT_TRUE (coloursNear (image.getPixelAt (49, 20), argb (c.pointer)));
    }
}

TEST_F (LookAndFeel, GlossOnlyAboveItsThreshold)
{
    // The gloss ellipse covers the cap's upper half; (35, 26) is on it and
    // off the pointer.
    const auto none = paintKnob (capRole::blue, 0.0f);
    // A gloss of 0.01 must paint the same pixel as 0, which shows that small gloss values draw
    // nothing at all.
    const auto faint = paintKnob (capRole::blue, 0.01f);
    const auto glossy = paintKnob (capRole::blue, 0.34f);

    EXPECT_EQ (none.getPixelAt (35, 26), faint.getPixelAt (35, 26));
    // Red is compared because white drawn over a blue cap raises red the most; the 20-step margin
    // rules out rounding noise.
    EXPECT_GT (glossy.getPixelAt (35, 26).getRed(), none.getPixelAt (35, 26).getRed() + 20) << "white over the blue cap";
}

TEST_F (LookAndFeel, ScaleTicksAtTheEndsAndMiddle)
{
    // Ticks lie between 0.93 r and r (r = 48 around (50, 50)); the middle
    // tick is straight up, the ends at 216° and 144°, nothing straight down.
    const auto image = paintKnob (capRole::blue, 0.34f);
    // Samples alpha at radius 46.5, inside the tick band of 44.64 to 48. Angles run clockwise from
    // straight up, so 0° gives about (50, 3.5) and 180° gives about (50, 96.5).
    const auto tickAt = [&] (float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        const auto p = juce::Point<float> (50.0f + std::sin (a) * 46.5f, 50.0f - std::cos (a) * 46.5f).toInt();
        return image.getPixelAt (p.x, p.y).getAlpha();
    };

    EXPECT_GT (tickAt (0.0f), 150);
    EXPECT_GT (tickAt (216.0f), 80);
    EXPECT_GT (tickAt (144.0f), 80);
    EXPECT_LT (tickAt (180.0f), 40) << "only the knob's soft shadow reaches there";
}

// Each text must fit the label that positionComboBoxText lays out, measured with the label's own
// font after the call.
TEST_F (LookAndFeel, ChoiceTextsFitTheirBoxes)
{
    // The longest selector texts of the panels, in their narrowest boxes.
    TaviroLookAndFeel feel;

    for (auto [text, width] : { std::pair { "SUSTAINED", 64 }, { "TRANSIENT", 64 }, { "WHOLE TONE", 108 },
                                { "HARM MINOR", 108 }, { "TRIPLET", 62 } })
    {
        juce::ComboBox box;
        box.setLookAndFeel (&feel);
        box.addItem (text, 1);
        box.setBounds (0, 0, width, 20);
        juce::Label label;
        feel.positionComboBoxText (box, label);

        // The usable width is the label's bounds minus its border insets, matching the space the
        // text is drawn into.
        const float room = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();
        EXPECT_LE (label.getFont().getStringWidthFloat (text), room) << text;
        box.setLookAndFeel (nullptr);
    }
}

} // namespace
} // namespace taviro::test
