#pragma once

#include "panels/Colours.h"
#include "panels/Finishes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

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

} // namespace taviro::test
