/*
 * Tests the panel jack and LED components by painting them to images and by feeding them mouse
 * events. A jack's port kind comes from its module key, direction and port index, and its painted
 * centre colour comes from that kind and from the theme in force. Its label is squeezed to fit the
 * 34-pixel width. A left press, drag and release reaches the recording cable host as start, move
 * and end, while a right press reaches it only as a right-click. An LED's lens colour and glow
 * follow its clamped level.
 */
#include "PanelTestSupport.h"

#include "panels/Jack.h"
#include "panels/Led.h"

#include <limits>

namespace taviro::test
{
namespace
{

using JackPaint = AppearanceTest;
using LedPaint = AppearanceTest;

// Each case builds a jack and checks its kind and its fixed 34 by 40 size. It then samples the
// painted pixel at (17, 13), which is the same socket point the gesture tests press.
TEST_F (JackPaint, CentreColourByKindAndDirection)
{
    RecordingCableHost host;
    struct Case
    {
        const char* key;
        Jack::Dir dir;
        int port;
        Port::Kind kind;
        juce::Colour centre;
    };

    // Control and pulse outputs are expected as the theme's cap or jack colour darkened by 0.55,
    // so they track the finish; the other cases are literal colours.
    for (const auto& c : { Case { "lpgA", Jack::in, 0, Port::audio, juce::Colour (0xff0b0b0d) },
                           Case { "osc1", Jack::out, 0, Port::audio, juce::Colour (0xffb9bbc2) },
                           Case { "osc1", Jack::in, 0, Port::control, juce::Colour (0xff3d72b4) },
                           Case { "envA", Jack::in, 0, Port::pulse, juce::Colour (0xffd0802e) },
                           Case { "envA", Jack::out, 0, Port::control, colours::capBlue.darker (0.55f) },
                           Case { "penA", Jack::out, 0, Port::pulse, colours::jackOrange.darker (0.55f) } })
    {
        SCOPED_TRACE (juce::String (c.key) + (c.dir == Jack::in ? " in " : " out ") + juce::String (c.port));
        // Module index 3 and the label "OUT" are the same in every case, so only key, port and
        // direction vary between cases.
        Jack jack (host, 3, c.key, c.port, c.dir, "OUT");
        EXPECT_EQ (jack.kind, c.kind);
        EXPECT_EQ (jack.getWidth(), 34);
        EXPECT_EQ (jack.getHeight(), 40);

        const auto image = paintToImage (jack);
        EXPECT_TRUE (coloursNear (image.getPixelAt (17, 13), c.centre));
    }

    // Control and pulse jacks take their colours from the finish in force,
    // also when drawn before (at the rack's scale as well).
    Jack pulse (host, 3, "envA", 0, Jack::in, "TRIG");
    EXPECT_TRUE (coloursNear (paintToImage (pulse).getPixelAt (17, 13), juce::Colour (0xffd0802e)));
    paintToImage (pulse, 0.55f);
    // The theme is switched after the jack has already been painted at both scales; the checks
    // below expect the new pulse colour regardless.
    applyTheme (3);
    EXPECT_TRUE (coloursNear (paintToImage (pulse).getPixelAt (17, 13), juce::Colour (0xff2ee6d6)));
    // At scale 0.55 the socket centre moves to about (9, 7), since 17 × 0.55 ≈ 9.35 and 13 × 0.55
    // ≈ 7.15.
    EXPECT_TRUE (coloursNear (paintToImage (pulse, 0.55f).getPixelAt (9, 7), juce::Colour (0xff2ee6d6)));
}

// kindOf is static, so these cases need no host and no painting; the kind depends on key,
// direction and port alone.
TEST (JackKind, ComesFromTheModulesPort)
{
    struct Case
    {
        const char* key;
        Jack::Dir dir;
        int port;
        Port::Kind kind;
    };

    // A utility bay's MOD input is control in every bay; its IN and OUT are
    // control in bays 1 and 2 and audio in bays 3 and 4.
    for (const auto& c : { Case { "mmA", Jack::in, 0, Port::control }, Case { "mmA", Jack::in, 1, Port::control },
                           Case { "mmC", Jack::in, 4, Port::audio }, Case { "mmC", Jack::in, 5, Port::control },
                           Case { "mmX", Jack::in, 7, Port::control }, Case { "mmD", Jack::out, 3, Port::audio },
                           Case { "mmD", Jack::out, 1, Port::control }, Case { "seq2", Jack::in, 1, Port::pulse },
                           Case { "seq2", Jack::out, 2, Port::control }, Case { "out", Jack::in, 3, Port::audio },
                           Case { "midi", Jack::out, 1, Port::pulse },
                           // Not in the table: a control socket.
                           Case { "zzzA", Jack::in, 0, Port::control }, Case { "osc1", Jack::out, 3, Port::control },
                           Case { "osc1", Jack::in, -1, Port::control }, Case { "", Jack::out, 0, Port::control } })
    {
        // The streamed key, direction and port label a failing case, since this loop has no
        // SCOPED_TRACE.
        EXPECT_EQ (Jack::kindOf (c.key, c.dir, c.port), c.kind)
            << c.key << (c.dir == Jack::in ? " in " : " out ") << c.port;
    }
}

TEST_F (JackPaint, LabelSqueezesBeforeItIsCut)
{
    RecordingCableHost host;
    const auto labelInk = [&] (const juce::String& label)
    {
        Jack jack (host, 0, "osc1", 0, Jack::in, label);
        const auto image = paintToImage (jack);
        // Both start values lie outside the image, so a label that leaves no ink returns (34, -1).
        int leftmost = 34, rightmost = -1;

        // Rows 27 to 39 lie below the socket, and ink is any pixel with alpha above 40.
        for (int y = 27; y < 40; ++y)
            for (int x = 0; x < 34; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 40)
                {
                    leftmost = std::min (leftmost, x);
                    rightmost = std::max (rightmost, x);
                }

        return std::pair { leftmost, rightmost };
    };

    // Short labels sit in the middle; the longest panel labels still fit.
    const auto [l, r] = labelInk ("IN");
    // A centred two-letter label keeps its ink within columns 9 to 25, leaving more than 8 pixels
    // clear on each side.
    EXPECT_GT (l, 8);
    EXPECT_LT (r, 26);

    for (const char* label : { "1.2V/OCT", "RATCHET", "FRONT R" })
    {
        const auto [left, right] = labelInk (label);
        EXPECT_GE (left, 0) << label;
        EXPECT_LE (right, 33) << label;
        // More than 20 pixels of ink shows that a long label is narrowed to fit rather than cut
        // short.
        EXPECT_GT (right - left, 20) << label;
    }
}

/** A press on the socket with `mods`, a drag to (30, 60), a release at (40, 70). */
void pressDragRelease (Jack& jack, juce::ModifierKeys mods)
{
    // The drag and the release carry the socket as their press origin, so they read as
    // continuations of the same press.
    const juce::Point<float> socket (17, 13);
    jack.mouseDown (mouseAt (jack, socket, mods));
    jack.mouseDrag (mouseAt (jack, { 30, 60 }, mods, 1, socket));
    jack.mouseUp (mouseAt (jack, { 40, 70 }, mods, 1, socket));
}

TEST (JackGestures, PressDragReleaseMakeOneCableGesture)
{
    RecordingCableHost host;
    Jack jack (host, 5, "osc1", 2, Jack::out, "MOD");
    pressDragRelease (jack, kLeft);

    EXPECT_EQ (host.names(), juce::StringArray ({ "start", "move", "end" }));
    EXPECT_EQ (host.calls[0].jack, &jack);
    EXPECT_EQ (host.calls[1].position, juce::Point<int> (30, 60));
    EXPECT_EQ (host.calls[2].position, juce::Point<int> (40, 70));
    // The module and port indices given to the constructor stay readable as public fields.
    EXPECT_EQ (jack.moduleIndex, 5);
    EXPECT_EQ (jack.portIndex, 2);
}

TEST (JackGestures, RightPressIsNeverACable)
{
    RecordingCableHost host;
    Jack jack (host, 5, "osc1", 0, Jack::in, "1.2V/OCT");
    pressDragRelease (jack, kRight);

    // ASSERT is used here because calls[0] is read next. A right press records only "right"; its
    // drag and release record nothing.
    ASSERT_EQ (host.names(), juce::StringArray ({ "right" }));
    EXPECT_EQ (host.calls[0].jack, &jack);

    // The next left press is a cable gesture again.
    host.calls.clear();
    jack.mouseDown (mouseAt (jack, { 17, 13 }, kLeft));
    jack.mouseUp (mouseAt (jack, { 17, 13 }, kLeft));
    EXPECT_EQ (host.names(), juce::StringArray ({ "start", "end" }));
}

TEST_F (LedPaint, LensFollowsTheLevelAndGlowsAboveTheThreshold)
{
    Led led;
    led.setSize (24, 24);  // body d = 14 from (5, 5); lens centre (12, 12)

    for (auto [level, lens] : { std::pair { 0.0f, 0xff33100c }, { 0.5f, 0xff85281d }, { 1.0f, 0xffd8402e } })
    {
        led.setLevel (level);
        EXPECT_FLOAT_EQ (led.getLevel(), level);
        // The lens is sampled at (12, 13), one pixel below its centre, and compared against the
        // colour expected for each level.
        EXPECT_TRUE (coloursNear (paintToImage (led).getPixelAt (12, 13), juce::Colour (lens))) << level;
    }

    // The glow reaches past the body (radius 7) only above 0.04.
    const auto glowAlpha = [&] (float level)
    {
        Led fresh;
        fresh.setSize (24, 24);
        fresh.setLevel (level);
        // (20, 12) is 8 pixels right of the lens centre, past the body radius of 7, so any alpha
        // there comes from the glow alone.
        return paintToImage (fresh).getPixelAt (20, 12).getAlpha();
    };

    // 0.03 and 0.05 sit on either side of 0.04. A fresh LED for each level keeps an earlier level
    // from affecting the paint.
    EXPECT_EQ (glowAlpha (0.03f), 0);
    EXPECT_GT (glowAlpha (0.05f), 0);
    EXPECT_GT (glowAlpha (1.0f), glowAlpha (0.05f));
}

TEST (LedLevel, ClampsIgnoresAndSkipsSmallSteps)
{
    Led led;

    struct Case
    {
        float input, expected;
    };

    // Each case starts from the level the previous one left.
    for (const auto& c : { Case { 0.5f, 0.5f }, Case { 0.51f, 0.5f }, Case { 0.53f, 0.53f }, Case { 7.0f, 1.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 1.0f }, Case { -3.0f, 0.0f },
                           Case { std::numeric_limits<float>::infinity(), 1.0f },
                           Case { -std::numeric_limits<float>::infinity(), 0.0f }, Case { 0.02f, 0.0f } })
    {
        // Trace: 0.51 is 0.01 from 0.5 and is ignored, while 0.53 is taken. Then 7 clamps to 1,
        // NaN leaves 1 unchanged, -3 clamps to 0, infinity gives 1, minus infinity gives 0, and
        // 0.02 from 0 is a small step that is skipped.
        led.setLevel (c.input);
        EXPECT_FLOAT_EQ (led.getLevel(), c.expected) << c.input;
    }

    // Both flags start true, so the check fails unless the LED reports that it does not take
    // clicks.
    bool clicks = true, childClicks = true;
    led.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

} // namespace
} // namespace taviro::test
