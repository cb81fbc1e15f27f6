#pragma once

#include "panels/CableHost.h"
#include "panels/Colours.h"
#include "panels/Finishes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace taviro::test
{

/** "Classic Silver" with its own cables, and the Aurora cycle at its start. */
inline void resetAppearance()
{
    gCableWay = 0;
    applyTheme (0);
    gAuroraPhase = 0.0f;
}

/** Resets the appearance before and after each test, so the process-wide
    slots never leak between tests. */
class AppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override { resetAppearance(); }
    void TearDown() override { resetAppearance(); }
};

/** A colour as "ff3d72b4", for failure messages. */
inline std::string hex (juce::Colour c)
{
    return c.toDisplayString (true).toLowerCase().toStdString();
}

/** True when every channel of `actual` is within `tolerance` of `expected`. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 1)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << hex (actual) << " is not within " << tolerance << " of " << hex (expected);
}

/** The component and its children painted into a transparent image of its
    size, at `scale` pixels per unit. */
inline juce::Image paintToImage (juce::Component& c, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((float) c.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) c.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

/** A mouse event on `c` at `position` (the press also at `position` unless
    `downAt` is given), as the desktop's main mouse source would deliver it. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                 int clicks = 1, std::optional<juce::Point<float>> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    const auto down = downAt.value_or (position);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, clicks,
                             position.getDistanceFrom (down) > 0.0f);
}

inline const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };

/** A CableHost that writes down every call it gets, in order. */
class RecordingCableHost : public CableHost
{
public:
    struct Call
    {
        juce::String what;
        Jack* jack = nullptr;
        juce::Point<int> position;
    };

    void jackDragStart (Jack* j) override { calls.push_back ({ "start", j, {} }); }
    void jackDragMove (juce::Point<int> p) override { calls.push_back ({ "move", nullptr, p }); }
    void jackDragEnd (juce::Point<int> p) override { calls.push_back ({ "end", nullptr, p }); }
    void jackRightClicked (Jack* j) override { calls.push_back ({ "right", j, {} }); }

    juce::StringArray names() const
    {
        juce::StringArray n;

        for (const auto& c : calls)
            n.add (c.what);

        return n;
    }

    std::vector<Call> calls;
};

} // namespace taviro::test
