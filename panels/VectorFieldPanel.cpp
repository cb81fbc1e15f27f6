// The spatial router's panel.

#include "panels/VectorFieldPanel.h"

#include "engine/ModuleTypes.h"
#include "modules/VectorField.h"
#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

// The frame spans x 350 … 572 and y 60 … 270; its centre (461, 165) and half-size (111, 105) are
// the constants below.
const juce::Rectangle<int> VectorFieldPanel::kField (350, 60, 222, 210);

namespace
{
// kCentre is the frame's centre and kReach half its width and height, so a position of ±1 lands a
// dot's centre on the frame's edge.
constexpr float kCentreX = 461.0f, kCentreY = 165.0f, kReachX = 111.0f, kReachY = 105.0f;

/** Dots leave no trail: the redrawn area covers the largest dot at any edge. */
constexpr int kDotMargin = 10;
} // namespace

// Four channel rows 84 pixels apart fill the left column; the field display and the quad outputs
// stand to their right.
VectorFieldPanel::VectorFieldPanel (juce::AudioProcessorValueTreeState& s, CableHost& h, int index,
                                    const juce::String& k, const juce::String& u)
    : ModulePanel (*moduleTypeOf<VectorField>(), &s, h, index, k, u)
{
    for (int c = 0; c < VectorField::kChannels; ++c)
    {
        const int a = 84 * c;
        const auto n = juce::String (c + 1);
        addBox ({ 8, 46 + a, 322, 80 }, "CH " + n);
        addKnob (parameterId (n, ".level"), "LEVEL", { 12, 50 + a, 50, 56 });
        addKnob (parameterId (n, ".angle"), "ANGLE", { 64, 52 + a, 46, 52 });
        addKnob (parameterId (n, ".radius"), "RADIUS", { 112, 52 + a, 46, 52 });
        addKnob (parameterId (n, ".rate"), "RATE", { 160, 52 + a, 46, 52 });
        addToggle (parameterId (n, ".dir"), "REV", { 210, 64 + a, 38, 20 });
        addJack ("IN", Jack::in, VectorField::in1 + c, { 254, 48 + a });
        addJack ("X", Jack::in, VectorField::xcv1 + c, { 254, 88 + a });
        addJack ("Y", Jack::in, VectorField::ycv1 + c, { 292, 88 + a });
    }

    addBox ({ 344, 54, 234, 222 }, "SPATIAL FIELD");
    addBox ({ 338, 290, 246, 138 }, "QUAD OUTPUTS");
    addJack ("FRONT L", Jack::out, VectorField::frontL, { 340, 300 });
    addJack ("FRONT R", Jack::out, VectorField::frontR, { 386, 300 });
    addJack ("REAR L", Jack::out, VectorField::rearL, { 340, 360 });
    addJack ("REAR R", Jack::out, VectorField::rearR, { 386, 360 });
}

// y is negated because screen y grows downwards, so positive y (front) moves up; x = 1, y = 1
// gives (572, 60), the "FR" corner, and x = −1, y = −1 gives (350, 270), "RL".
juce::Point<float> VectorFieldPanel::dotCentre (float x, float y) noexcept
{
    return { kCentreX + kReachX * x, kCentreY - kReachY * y };
}

// 4 pixels at level 0, 9 at level 1; with the 1.2-pixel outline a dot on the frame's edge reaches
// 9.6 pixels past it, inside kDotMargin.
float VectorFieldPanel::dotRadius (float level) noexcept
{
    return 4.0f + 5.0f * level;
}

// A function-local static, built on the first call; the first two entries copy capRed and accent
// as they are at that moment and do not follow later changes.
const std::array<juce::Colour, 4>& VectorFieldPanel::channelColours()
{
    static const std::array<juce::Colour, 4> kept { colours::capRed, colours::accent,
                                                    juce::Colour (0xff5f9e6e), juce::Colour (0xffd0802e) };
    return kept;
}

void VectorFieldPanel::setChannelState (int channel, float level, float x, float y)
{
    // Checked before clamping: NaN would otherwise pass through jlimit and fail every comparison
    // below.
    if (channel < 0 || channel >= (int) channels.size() || ! std::isfinite (level) || ! std::isfinite (x) || ! std::isfinite (y))
        return;

    const ChannelState next { juce::jlimit (0.0f, 1.0f, level), juce::jlimit (-1.0f, 1.0f, x), juce::jlimit (-1.0f, 1.0f, y) };
    auto& shown = channels[(size_t) channel];

    // Compared with the state shown, not the last request, so small steps add up: x going 0.000,
    // 0.006, 0.012 skips the first step and redraws on the second.
    if (std::abs (next.level - shown.level) <= 0.02f && std::abs (next.x - shown.x) <= 0.01f && std::abs (next.y - shown.y) <= 0.01f)
        return;

    shown = next;
    // Redraws only the field frame grown by the margin, so dots leaving an edge leave no trail
    // while the rest of the panel is untouched.
    repaintDisplay (kField.expanded (kDotMargin));
}

void VectorFieldPanel::paintPanel (juce::Graphics& g)
{
    ModulePanel::paintPanel (g);

    // The frame and the crosshair through the field's centre are drawn in the box-line colour at
    // half opacity.
    const auto line = colours::boxLine.withAlpha (0.5f);
    g.setColour (line);
    g.drawRect (kField.toFloat(), 1.0f);
    g.drawLine (kCentreX, (float) kField.getY(), kCentreX, (float) kField.getBottom(), 0.6f);
    g.drawLine ((float) kField.getX(), kCentreY, (float) kField.getRight(), kCentreY, 0.6f);

    g.setFont (juce::Font (6.5f));
    // Corner labels: front on top, rear at the bottom, left and right by the side they sit on.
    g.drawText ("FL", 352, 62, 20, 8, juce::Justification::centredLeft, false);
    g.drawText ("RL", 352, 260, 20, 8, juce::Justification::centredLeft, false);
    g.drawText ("FR", 550, 62, 20, 8, juce::Justification::centredRight, false);
    g.drawText ("RR", 550, 260, 20, 8, juce::Justification::centredRight, false);
}

void VectorFieldPanel::paintDisplays (juce::Graphics& g)
{
    // Channels are drawn in order, so a later channel's dot lies over an earlier one where they
    // overlap.
    const auto& palette = channelColours();
    g.setFont (juce::Font (7.0f, juce::Font::bold));

    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto& ch = channels[c];
        const auto centre = dotCentre (ch.x, ch.y);
        const float r = dotRadius (ch.level);
        const auto dot = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);

        // The fill runs from 0.25 opacity at level 0 to 0.95 at level 1; the outline and number
        // stay fully opaque.
        g.setColour (palette[c].withAlpha (0.25f + 0.7f * ch.level));
        g.fillEllipse (dot);
        g.setColour (palette[c]);
        g.drawEllipse (dot, 1.2f);
        g.drawText (juce::String ((int) c + 1), juce::Rectangle<float> (12.0f, 8.0f).withCentre (centre),
                    juce::Justification::centred, false);
    }
}

} // namespace taviro
