// A panel knob with caption and printed scale.

#include "panels/LabeledKnob.h"

#include "panels/Colours.h"

#include <cmath>

namespace taviro
{

namespace
{
// The caption strip height, the inset that leaves room round the slider for the scale, and the box
// each scale value is drawn in.
constexpr int kLabelHeight = 13;
constexpr int kSliderInset = 9;
constexpr float kScaleTextWidth = 22.0f, kScaleTextHeight = 8.0f;

/** Fixed-point text of `value` with `decimals` places ("0.500" for 0.5, 3). */
juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

/** "0.5" → ".5", "-0.25" → "-.25". */
juce::String dropLeadingZero (const juce::String& text)
{
    if (text.startsWith ("0."))
        return text.substring (1);

    if (text.startsWith ("-0."))
        return "-" + text.substring (2);

    return text;
}

// "2.50" → "2.5", "3.0" → "3". Text without a point is returned as is, so "100" keeps its zeros.
juce::String dropTrailingZeros (juce::String text)
{
    if (! text.containsChar ('.'))
        return text;

    text = text.trimCharactersAtEnd ("0");
    return text.endsWithChar ('.') ? text.dropLastCharacters (1) : text;
}
} // namespace

// The binding is declared after slider and label, so the slider already exists when the binding
// sets it up.
LabeledKnob::LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                          const juce::String& labelText, int role)
    : binding (state, parameterId, slider, role, [this] { repaint(); })
{
    addAndMakeVisible (slider);

    label.setText (labelText, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (9.5f));
    label.setBorderSize ({});
    label.setMinimumHorizontalScale (0.9f);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    // Worked out at construction too. At width 0 that gives the three-value scale.
    updateScaleTexts();
}

juce::String LabeledKnob::formatValue (float v)
{
    // Thresholds compare the magnitude; the sign comes through the formatting of v itself.
    const double m = std::abs ((double) v);

    if (! std::isfinite (v) || m < 0.0005)
        return "0";

    // 1500 → "1.5" → "1.5k"; 2000 → "2.0" → "2k".
    if (m >= 1000.0)
    {
        // One decimal, rounded once from the value itself (9999.96 → "10k").
        return dropTrailingZeros (fixed ((double) v / 1000.0, 1)) + "k";
    }

    if (m >= 10.0)
    {
        // Halves go to the even neighbour (12.5 → "12", 13.5 → "14").
        const double r = std::nearbyint ((double) v);
        return juce::String ((juce::int64) r);
    }

    // Between 0.95 and 10 there is one decimal with zeros dropped: 2.4 → "2.4", 5.0 → "5".
    if (m >= 0.95)
        return dropTrailingZeros (fixed (v, 1));

    // Trailing zeros stay here, so 0.5 → "0.5" → ".5".
    if (m >= 0.095)
        return dropLeadingZero (fixed (v, 1));

    // Three decimals, then both trims: 0.05 → "0.050" → "0.05" → ".05".
    return dropLeadingZero (dropTrailingZeros (fixed (v, 3)));
}

void LabeledKnob::updateScaleTexts()
{
    const auto* p = binding.parameter;
    const int n = numScaleSteps();

    // Texts are rebuilt only when the step count changes (2 ↔ 4). A missing parameter leaves the
    // list empty.
    if (p == nullptr || n == scaleValueSteps)
        return;

    scaleValues.clearQuick();

    // n + 1 values at evenly spaced normalised positions, converted through the parameter's range.
    // For n = 2 these are 0, 0.5 and 1, so any skew in the range shows in the middle value.
    for (int i = 0; i <= n; ++i)
        scaleValues.add (formatValue (p->convertFrom0to1 ((float) i / (float) n)));

    scaleValueSteps = n;
}

void LabeledKnob::resized()
{
    updateScaleTexts();

    auto area = getLocalBounds();
    label.setBounds (area.removeFromBottom (juce::jmin (getHeight(), kLabelHeight)));

    // The slider sits in the largest centred square, inset 9 pixels per side. An 80 × 66 area
    // gives m = 66 and side 48; jmax keeps tiny areas at 0.
    const int m = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = area.withSizeKeepingCentre (m, m);
    const int side = juce::jmax (m - 2 * kSliderInset, 0);
    slider.setBounds (square.withSizeKeepingCentre (side, side));
}

void LabeledKnob::paint (juce::Graphics& g)
{
    // A missing parameter shows no scale and no ring.
    if (binding.parameter == nullptr)
        return;

    const bool ring = binding.showsAnimationRing();
    // The key holds the ring state, colour generation and slider bounds, so turning the ring on or
    // off, changing colours or moving the slider redraws the layer.
    const auto key = juce::String (ring ? "ring|" : "|") + juce::String (gColourGen) + "|" + slider.getBounds().toString();
    scale.draw (g, getWidth(), getHeight(), key, [this, ring] (juce::Graphics& sg) { paintScale (sg, ring); });
}

void LabeledKnob::paintScale (juce::Graphics& g, bool ring)
{
    const auto knob = slider.getBounds().toFloat();

    if (ring)
        KnobBinding::drawAnimationRing (g, knob.expanded (3.0f));

    // The knob travels from 216° to 504° clockwise from twelve o'clock.
    const auto& rotary = slider.getRotaryParameters();
    const auto centre = knob.getCentre();
    const float radius = knob.getWidth() * 0.5f + 6.5f;
    const auto& texts = scaleValues;
    // One less than the number of texts: 2 or 4 intervals between the printed values.
    const int n = texts.size() - 1;

    g.setColour (colours::text);
    g.setFont (juce::Font (6.5f));

    for (int i = 0; i <= n; ++i)
    {
        // Each value sits at its share of the slider's rotary travel, on a circle 6.5 pixels
        // outside the knob.
        const float angle = rotary.startAngleRadians
                          + (float) i / (float) n * (rotary.endAngleRadians - rotary.startAngleRadians);
        // The angle is measured clockwise from twelve o'clock, hence sine for x and minus cosine
        // for y.
        const float x = centre.x + std::sin (angle) * radius;
        const float y = centre.y - std::cos (angle) * radius;
        // Each text box is centred on its point but kept inside the component. Points within 10
        // pixels of the left edge are pinned to x = 0.
        const float left = x <= 10.0f ? 0.0f : juce::jmin (x - kScaleTextWidth * 0.5f, (float) getWidth() - kScaleTextWidth);

        g.drawText (texts[i], juce::Rectangle<float> (left, y - kScaleTextHeight * 0.5f, kScaleTextWidth, kScaleTextHeight),
                    juce::Justification::centred, false);
    }
}

// The caption label ignores mouse clicks, so presses on it arrive here.
void LabeledKnob::mouseDown (const juce::MouseEvent& e)
{
    // A right-click on the caption holds the knob too.
    if (e.mods.isPopupMenu() && slider.onRightClick)
        slider.onRightClick();
}

} // namespace taviro
