// Knob drawing and the finish's colours for JUCE's widgets.

#include "panels/TaviroLookAndFeel.h"

#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

const juce::Identifier kCapRoleProperty ("caprole");

namespace
{
/** A cap brighter than this gets a dark pointer. */
constexpr float kBrightCap = 0.75f;

/** An accent brighter than this gets black menu text when highlighted. */
constexpr float kBrightAccent = 0.65f;

const juce::Colour kDarkPointer (0xff17171a);

/** The point at `angle` (clockwise from twelve o'clock) and `distance` from `centre`. */
juce::Point<float> polar (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + std::sin (angle) * distance, centre.y - std::cos (angle) * distance };
}
} // namespace

TaviroLookAndFeel::TaviroLookAndFeel()
{
    applyPalette();
}

void TaviroLookAndFeel::applyPalette()
{
    using namespace colours;
    const auto face = panelHi.brighter (0.1f);

    setColour (juce::ComboBox::backgroundColourId, face);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, panelEdge);
    setColour (juce::ComboBox::arrowColourId, textDim);
    setColour (juce::PopupMenu::backgroundColourId, face);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId,
               accent.getPerceivedBrightness() > kBrightAccent ? juce::Colours::black : juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, face.darker (0.04f));
    setColour (juce::TextButton::buttonOnColourId, jackOrange);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::Label::textColourId, textDim);
    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::BubbleComponent::backgroundColourId, panelLo.darker (0.35f));
    setColour (juce::BubbleComponent::outlineColourId, accent);
}

juce::Colour TaviroLookAndFeel::capColour (const juce::Slider& slider)
{
    const auto& role = slider.getProperties()[kCapRoleProperty];

    switch (role.isVoid() ? (int) capRole::blue : (int) role)
    {
        case capRole::red:    return colours::capRed;
        case capRole::cream:  return colours::capCream;
        case capRole::black:  return colours::capBlack;
        case capRole::orange: return colours::jackOrange;
        default:              return colours::knobBlue;
    }
}

juce::Colour TaviroLookAndFeel::pointerColour (juce::Colour cap)
{
    return cap.getPerceivedBrightness() > kBrightCap ? kDarkPointer : juce::Colours::white;
}

void TaviroLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    const float w = (float) juce::jmax (width - 4, 0);
    const float h = (float) juce::jmax (height - 4, 0);
    const float d = juce::jmin (w, h);
    const float r = d * 0.5f;
    const juce::Point<float> centre ((float) x + 2.0f + (w - d) * 0.5f + r, (float) y + 2.0f + (h - d) * 0.5f + r);
    const float cx = centre.x, cy = centre.y;

    // Scale: eleven ticks, the ends and the middle heavier.
    g.setColour (colours::boxLine);

    for (int k = 0; k <= 10; ++k)
    {
        const float angle = startAngle + (float) k / 10.0f * (endAngle - startAngle);
        g.drawLine ({ polar (centre, angle, 0.93f * r), polar (centre, angle, r) }, k % 5 == 0 ? 1.4f : 1.0f);
    }

    const auto cap = capColour (slider);
    const float capRadius = 0.8f * r;

    // Shadow: four soft rings, then the contact shadow.
    g.setColour (juce::Colours::black.withAlpha (0.07f));

    for (float m : { 4.4f, 3.3f, 2.2f, 1.1f })
        g.fillEllipse (cx - capRadius - m, cy - capRadius + 1.4f, 2.0f * (capRadius + m), 2.0f * (capRadius + m));

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillEllipse (cx - capRadius, cy - capRadius + 1.6f, 2.0f * capRadius, 2.0f * capRadius);

    // Cap.
    const juce::Rectangle<float> capBounds (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.25f), cx - 0.5f * capRadius, cy - 0.6f * capRadius,
                                             cap.darker (0.2f), cx + 0.6f * capRadius, cy + 0.8f * capRadius, true));
    g.fillEllipse (capBounds);
    g.setColour (cap.darker (0.6f));
    g.drawEllipse (capBounds, 1.0f);

    // Gloss.
    if (gGloss > 0.01f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (gGloss * 0.62f), cx, cy - 0.8f * capRadius,
                                                 juce::Colours::white.withAlpha (0.0f), cx, cy + 0.1f * capRadius, false));
        g.fillEllipse (cx - 0.74f * capRadius, cy - 0.86f * capRadius, 1.48f * capRadius, 0.78f * capRadius);
        g.setColour (juce::Colours::white.withAlpha (gGloss * 0.3f));
        g.drawEllipse (capBounds.reduced (0.8f), 0.9f);
    }

    // Centre.
    const float ri = 0.46f * r;
    g.setGradientFill (juce::ColourGradient (cap.darker (0.35f), cx - 0.5f * ri, cy - 0.7f * ri,
                                             cap.darker (0.55f), cx + 0.4f * ri, cy + 0.8f * ri, false));
    g.fillEllipse (cx - ri, cy - ri, 2.0f * ri, 2.0f * ri);
    g.setColour (cap.darker (0.7f));
    g.drawEllipse (cx - ri, cy - ri, 2.0f * ri, 2.0f * ri, 1.0f);

    // Pointer.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    g.setColour (pointerColour (cap));
    g.drawLine ({ polar (centre, angle, 0.15f * ri), polar (centre, angle, 0.95f * capRadius) }, 2.4f);
}

juce::Font TaviroLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (kChoiceFontHeight);
}

void TaviroLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, juce::jmax (box.getWidth() - kComboArrowWidth - 1, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setBorderSize ({ 1, 2, 1, 1 });
    label.setFont (getComboBoxFont (box));
}

void TaviroLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

    // A small chevron in the narrow arrow area at the right.
    const float left = (float) (width - kComboArrowWidth) + 1.0f;
    const float right = (float) width - 4.0f;
    const float mid = (float) height * 0.5f;
    juce::Path arrow;
    arrow.startNewSubPath (left, mid - 1.5f);
    arrow.lineTo ((left + right) * 0.5f, mid + 2.0f);
    arrow.lineTo (right, mid - 1.5f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::Font TaviroLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (kChoiceFontHeight, juce::Font::bold);
}

} // namespace taviro
