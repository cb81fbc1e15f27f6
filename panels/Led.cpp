// The panels' indicator lamp.

#include "panels/Led.h"

#include <cmath>

namespace taviro
{

namespace
{
/** A level must move by more than this before the lamp repaints. */
constexpr float kLevelStep = 0.02f;

const juce::Colour kBody (0xff3c3c40), kDarkLens (0xff33100c), kRim (0xff26262a);
} // namespace

Led::Led (juce::Colour c) : colour (c)
{
    setInterceptsMouseClicks (false, false);
}

void Led::setLevel (float newLevel)
{
    // A NaN keeps the current level.
    if (std::isnan (newLevel))
        return;

    const float clamped = juce::jlimit (0.0f, 1.0f, newLevel);

    // From 0.5, a new level of 0.51 is dropped while 0.53 is stored and repaints. This limits
    // repaints when the level is fed often.
    if (std::abs (clamped - level) <= kLevelStep)
        return;

    level = clamped;
    repaint();
}

void Led::setColour (juce::Colour newColour)
{
    // An equal colour causes no repaint.
    if (newColour == colour)
        return;

    colour = newColour;
    repaint();
}

void Led::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The lamp is a circle in the centred square, with a 5 pixel margin. A 20 × 16 lamp gives s =
    // 16 and d = 6.
    const float s = juce::jmin (w, h);
    const float d = juce::jmax (s - 10.0f, 0.0f);
    const juce::Point<float> o ((w - s) * 0.5f + 5.0f, (h - s) * 0.5f + 5.0f);
    const auto centre = o + juce::Point<float> (d * 0.5f, d * 0.5f);

    if (level > kGlowThreshold)
    {
        // The halo widens and brightens with the level. At level 1 the glow is 4.5, so the halo is
        // d + 9 across at alpha 0.45.
        const float glow = level * 2.5f + 2.0f;
        g.setColour (colour.withAlpha (level * 0.45f));
        g.fillEllipse (juce::Rectangle<float> (d + 2.0f * glow, d + 2.0f * glow).withCentre (centre));
    }

    g.setColour (kBody);
    g.fillEllipse (o.x, o.y, d, d);

    const float lens = juce::jmax (d - 3.2f, 0.0f);
    // At level 0 the lens is the dark tint; at level 1 it is the full colour.
    g.setColour (kDarkLens.interpolatedWith (colour, level));
    g.fillEllipse (o.x + 1.6f, o.y + 1.6f, lens, lens);

    g.setColour (juce::Colours::white.withAlpha (level * 0.45f + 0.22f));
    // The highlight is a small ellipse near the lens's upper left, brighter as the level rises.
    g.fillEllipse (o.x + 1.6f + 0.22f * lens, o.y + 1.6f + 0.15f * lens, 0.3f * lens, 0.22f * lens);

    g.setColour (kRim);
    g.drawEllipse (o.x, o.y, d, d, 1.0f);
}

} // namespace taviro
