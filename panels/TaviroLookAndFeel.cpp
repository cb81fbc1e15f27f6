// Knob drawing and the finish's colours for JUCE's widgets.

#include "panels/TaviroLookAndFeel.h"

#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

// This is the key of the slider property that holds its cap role; capRoleOf reads it, and a slider
// without it is drawn blue.
const juce::Identifier kCapRoleProperty ("caprole");

namespace
{
/** A cap brighter than this gets a dark pointer. */
constexpr float kBrightCap = 0.75f;

/** An accent brighter than this gets black menu text when highlighted. */
constexpr float kBrightAccent = 0.65f;

// This near-black replaces white as the pointer colour on bright caps.
const juce::Colour kDarkPointer (0xff17171a);

/** The point at `angle` (clockwise from twelve o'clock) and `distance` from `centre`. */
juce::Point<float> polar (juce::Point<float> centre, float angle, float distance)
{
    // Angle 0 points up and angles grow clockwise because screen y runs downward: an angle of π/2
    // at distance 10 gives centre + (10, 0).
    return { centre.x + std::sin (angle) * distance, centre.y - std::cos (angle) * distance };
}
} // namespace

TaviroLookAndFeel::TaviroLookAndFeel()
{
    // JUCE's widget colours are set from the current finish colours when the look-and-feel is
    // built.
    applyPalette();
}

void TaviroLookAndFeel::applyPalette()
{
    using namespace colours;
    // One face colour, slightly lighter than the panel highlight, is shared by combo boxes, menus
    // and, a touch darker, buttons.
    const auto face = panelHi.brighter (0.1f);

    setColour (juce::ComboBox::backgroundColourId, face);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, panelEdge);
    setColour (juce::ComboBox::arrowColourId, textDim);
    setColour (juce::PopupMenu::backgroundColourId, face);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    // This keeps highlighted menu text readable: accents above 0.65 perceived brightness get black
    // text, darker accents get white.
    setColour (juce::PopupMenu::highlightedTextColourId,
               accent.getPerceivedBrightness() > kBrightAccent ? juce::Colours::black : juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, face.darker (0.04f));
    setColour (juce::TextButton::buttonOnColourId, jackOrange);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::Label::textColourId, textDim);
    setColour (juce::Slider::textBoxTextColourId, text);
    // The value pop-up bubble is a darkened panel shade outlined in the accent colour.
    setColour (juce::BubbleComponent::backgroundColourId, panelLo.darker (0.35f));
    setColour (juce::BubbleComponent::outlineColourId, accent);
}

int TaviroLookAndFeel::capRoleOf (const juce::Slider& slider)
{
    const auto& role = slider.getProperties()[kCapRoleProperty];
    // A slider that was never given a role reads as blue.
    const int r = role.isVoid() ? (int) capRole::blue : (int) role;
    // Roles outside the blue-to-orange span, such as a stray number stored in the property, also
    // fall back to blue.
    return r >= capRole::blue && r <= capRole::orange ? r : (int) capRole::blue;
}

juce::Colour TaviroLookAndFeel::capColour (const juce::Slider& slider)
{
    // This maps the already checked role to its colour; orange caps share the jack orange.
    switch (capRoleOf (slider))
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
    // For example, a cap at brightness 0.8 gets the near-black pointer, while one at 0.5 gets
    // white.
    return cap.getPerceivedBrightness() > kBrightCap ? kDarkPointer : juce::Colours::white;
}

namespace
{
/** A knob's measures in a width × height area at the origin. */
struct KnobGeometry
{
    KnobGeometry (int width, int height)
    {
        // This leaves a 2 px margin on every side; areas smaller than 4 px clamp to 0 instead of
        // going negative.
        const float w = (float) juce::jmax (width - 4, 0);
        const float h = (float) juce::jmax (height - 4, 0);
        const float d = juce::jmin (w, h);
        r = d * 0.5f;
        // The knob is the largest circle that fits, centred in the area: 62×84 gives w 58, h 80, r
        // 29, centre (31, 42), cap radius 23.2 and inner radius 13.34.
        centre = { 2.0f + (w - d) * 0.5f + r, 2.0f + (h - d) * 0.5f + r };
        capRadius = 0.8f * r;
        innerRadius = 0.46f * r;
    }

    juce::Point<float> centre;
    float r, capRadius, innerRadius;
};

/** Everything of a knob but its pointer: scale ticks, shadow, cap, gloss, centre. */
void paintKnobBody (juce::Graphics& g, const KnobGeometry& k, float startAngle, float endAngle, juce::Colour cap)
{
    const float cx = k.centre.x, cy = k.centre.y, r = k.r, capRadius = k.capRadius, ri = k.innerRadius;

    // Scale: eleven ticks, the ends and the middle heavier.
    g.setColour (colours::boxLine);

    // i runs from 0 to 10, so ticks 0, 5 and 10 (both ends and the middle) are 1.4 px and the rest
    // 1 px; every tick covers the outer 7% of r.
    for (int i = 0; i <= 10; ++i)
    {
        const float angle = startAngle + (float) i / 10.0f * (endAngle - startAngle);
        g.drawLine ({ polar (k.centre, angle, 0.93f * r), polar (k.centre, angle, r) }, i % 5 == 0 ? 1.4f : 1.0f);
    }

    // Shadow: four soft rings, then the contact shadow.
    g.setColour (juce::Colours::black.withAlpha (0.07f));

    // Four translucent discs, each 1.1 px narrower than the last and all 1.4 px lower, overlap so
    // the shadow darkens toward the cap.
    for (float m : { 4.4f, 3.3f, 2.2f, 1.1f })
        g.fillEllipse (cx - capRadius - m, cy - capRadius + 1.4f, 2.0f * (capRadius + m), 2.0f * (capRadius + m));

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    // The contact shadow is cap-sized and 1.6 px lower, so only a thin crescent shows below the
    // cap.
    g.fillEllipse (cx - capRadius, cy - capRadius + 1.6f, 2.0f * capRadius, 2.0f * capRadius);

    // Cap.
    const juce::Rectangle<float> capBounds (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);
    // This radial gradient is lit from the upper left: brighter around (−0.5, −0.6) cap radii and
    // darker toward the lower right.
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.25f), cx - 0.5f * capRadius, cy - 0.6f * capRadius,
                                             cap.darker (0.2f), cx + 0.6f * capRadius, cy + 0.8f * capRadius, true));
    g.fillEllipse (capBounds);
    g.setColour (cap.darker (0.6f));
    g.drawEllipse (capBounds, 1.0f);

    // Gloss.
    if (gGloss > 0.01f)
    {
        // The highlight's alpha scales with gGloss: at 1 it starts at 0.62 near the top and fades
        // to nothing just below the centre.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (gGloss * 0.62f), cx, cy - 0.8f * capRadius,
                                                 juce::Colours::white.withAlpha (0.0f), cx, cy + 0.1f * capRadius, false));
        g.fillEllipse (cx - 0.74f * capRadius, cy - 0.86f * capRadius, 1.48f * capRadius, 0.78f * capRadius);
        g.setColour (juce::Colours::white.withAlpha (gGloss * 0.3f));
        g.drawEllipse (capBounds.reduced (0.8f), 0.9f);
    }

    // Centre.
    g.setGradientFill (juce::ColourGradient (cap.darker (0.35f), cx - 0.5f * ri, cy - 0.7f * ri,
                                             cap.darker (0.55f), cx + 0.4f * ri, cy + 0.8f * ri, false));
    // The inner disc, at 46% of r, is shaded darker than the cap so the cap reads as a ring around
    // it.
    g.fillEllipse (cx - ri, cy - ri, 2.0f * ri, 2.0f * ri);
    g.setColour (cap.darker (0.7f));
    g.drawEllipse (cx - ri, cy - ri, 2.0f * ri, 2.0f * ri, 1.0f);
}

/** Knob bodies of more looks than this are not worth keeping. */
constexpr size_t kMaxKnobBodies = 256;
} // namespace

void TaviroLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
{
    // Geometry and colour are worked out once here, so the cached body and the live pointer share
    // the same centre and radii.
    const KnobGeometry k (width, height);
    const auto cap = capColour (slider);

    // The body does not move with the value: it is drawn once per look and
    // size and shared by every knob that looks the same.
    const auto key = juce::String (width) + "x" + juce::String (height) + "|" + juce::String (capRoleOf (slider)) + "|"
                   + juce::String (startAngle) + "|" + juce::String (endAngle) + "|"
                   + juce::String (g.getInternalContext().getPhysicalPixelScaleFactor());

    // The whole cache is dropped when the colour generation has changed, or when it already holds
    // 256 bodies and this key is new; a hit on a full cache keeps it.
    if (knobBodiesGeneration != gColourGen || (knobBodies.size() >= kMaxKnobBodies && knobBodies.count (key) == 0))
    {
        knobBodies.clear();
        // The generation is recorded so that the next call clears the cache only after another
        // colour change.
        knobBodiesGeneration = gColourGen;
    }

    {
        // The origin moves to the knob's corner for the body and is restored afterwards, so the
        // pointer below is drawn in the caller's coordinates.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (x, y);
        // Indexing with a new key creates its entry; the painter lambda captures the geometry,
        // angles and cap by reference and draws at the origin.
        knobBodies[key].draw (g, width, height, key,
                              [&] (juce::Graphics& bg) { paintKnobBody (bg, k, startAngle, endAngle, cap); });
    }

    // Pointer.
    const auto centre = k.centre.translated ((float) x, (float) y);
    // sliderPos from 0 to 1 interpolates the angle; 0.5 points midway between the start and end
    // angles.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    g.setColour (pointerColour (cap));
    // The pointer runs from just off centre, at 0.15 of the inner radius, to near the cap's edge,
    // at 0.95 of the cap radius.
    g.drawLine ({ polar (centre, angle, 0.15f * k.innerRadius), polar (centre, angle, 0.95f * k.capRadius) }, 2.4f);
}

void TaviroLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    // Only vertical sliders get this drawing; every other linear style is left to JUCE.
    if (style != juce::Slider::LinearVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const float cx = (float) x + (float) width * 0.5f;
    // The groove is 4 px wide, centred in the width and running the full height.
    const juce::Rectangle<float> groove (cx - 2.0f, (float) y, 4.0f, (float) height);
    g.setColour (colours::boxLine.withAlpha (0.35f));
    g.fillRoundedRectangle (groove, 2.0f);
    g.setColour (colours::accent.withAlpha (0.85f));
    // The accent fills from the thumb down to the bottom; sliderPos is clamped so a position
    // outside the groove never inverts the rectangle.
    g.fillRoundedRectangle (groove.withTop (juce::jlimit (groove.getY(), groove.getBottom(), sliderPos)), 2.0f);

    const auto cap = capColour (slider);
    // The thumb's width caps at 18 px: a 28 px band slider gets 18, and a 10 px slider gets 10.
    const float capWidth = juce::jmin ((float) width, 18.0f);
    // The thumb is 8 px tall and centred on sliderPos.
    const juce::Rectangle<float> thumb (cx - capWidth * 0.5f, sliderPos - 4.0f, capWidth, 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (thumb.translated (0.0f, 1.2f), 2.0f);
    g.setGradientFill (juce::ColourGradient (cap.brighter (0.25f), cx, thumb.getY(), cap.darker (0.2f), cx, thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, 2.0f);
    g.setColour (cap.darker (0.6f));
    g.drawRoundedRectangle (thumb, 2.0f, 1.0f);
    g.setColour (pointerColour (cap));
    // The grip line crosses the thumb at the exact value position, inset 3 px on each side, in the
    // pointer colour for contrast.
    g.drawLine (thumb.getX() + 3.0f, sliderPos, thumb.getRight() - 3.0f, sliderPos, 1.4f);
}

juce::Font TaviroLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Selector text uses the shared choice font height in regular weight; text buttons use the
    // same height in bold.
    return juce::Font (kChoiceFontHeight);
}

void TaviroLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves kComboArrowWidth free at the right for the chevron and 1 px inside the
    // outline; jmax stops tiny boxes from producing negative sizes.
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
    // The arrow is drawn at 0.9 alpha when the box is enabled and 0.2 when it is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::Font TaviroLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (kChoiceFontHeight, juce::Font::bold);
}

void TaviroLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The parent check is what tells a combo box's text label apart from any other label.
    auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());

    // Labels being edited, and labels outside a combo box, are drawn by JUCE.
    if (box == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // The colour comes from the box rather than the label, so combo text follows
    // ComboBox::textColourId; a disabled label draws at half alpha.
    g.setColour (box->findColour (juce::ComboBox::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    g.setFont (font);
    // The line count is how many font heights fit, at least one: an 18 px area with an 11 px font
    // gives one line.
    g.drawFittedText (label.getText(), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

} // namespace taviro
