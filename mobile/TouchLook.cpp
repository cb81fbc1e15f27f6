/*
 * Paints the touch editor's controls in its own fixed colours, whatever finish the panels wear.
 * The constructor sets the colour ids for labels, sliders, combo boxes, menus and scroll bars.
 * Button drawing reads two component properties through actionOf and isTab. These decide the
 * toggled colour, the tab underline, and whether a button gets an action icon with its label in
 * one of two layouts. drawActionIcon draws one 24 × 24 icon per action number inside a saved
 * graphics state. Popup rows are sized for fingers, and combo boxes use a 15-pixel regular font.
 */
#include "mobile/TouchLook.h"

namespace taviro::mobile
{

juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

TouchLook::TouchLook()
{
    // These colour ids are set once; components using this look take them unless they set their
    // own.
    setColour (juce::Label::textColourId, kInk);

    setColour (juce::Slider::thumbColourId, kAmber);
    setColour (juce::Slider::trackColourId, kBlue);
    setColour (juce::Slider::backgroundColourId, kLine);
    setColour (juce::Slider::textBoxTextColourId, kInk);
    setColour (juce::Slider::textBoxBackgroundColourId, kButton);
    setColour (juce::Slider::textBoxOutlineColourId, kLine);

    setColour (juce::ComboBox::backgroundColourId, kButton);
    setColour (juce::ComboBox::textColourId, kInk);
    setColour (juce::ComboBox::outlineColourId, kLine);

    setColour (juce::PopupMenu::backgroundColourId, kButton);
    setColour (juce::PopupMenu::textColourId, kInk);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kLine);

    setColour (juce::ScrollBar::thumbColourId, kLine);
}

int TouchLook::actionOf (const juce::Component& button)
{
    // getWithDefault gives 0 when the property is missing, and the var is then read as an int.
    return (int) button.getProperties().getWithDefault ("mobileAction", 0);
}

bool TouchLook::isTab (const juce::Component& button)
{
    // Only a value of exactly 1 marks a tab.
    return (int) button.getProperties().getWithDefault ("mobileTab", 0) == 1;
}

void TouchLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool highlighted, bool down)
{
    const bool on = button.getToggleState();
    const bool tab = isTab (button);
    // The face starts from the button's own colour; a toggled state replaces it below.
    auto base = button.findColour (juce::TextButton::buttonColourId);

    if (on)
    {
        // A toggled button's colour is chosen in this order: the ANIMATE action first, then tabs,
        // then the button's buttonOnColourId.
        if (actionOf (button) == kAnimate)
            base = juce::Colour (0xff47404f);
        else if (tab)
            base = kButton.brighter (0.1f);
        else
            base = button.findColour (juce::TextButton::buttonOnColourId);
    }

    // Pressing darkens the face to 0.8 and hovering brightens it to 1.1; when both apply, pressing
    // wins.
    base = base.withMultipliedBrightness (down ? 0.8f : (highlighted ? 1.1f : 1.0f));

    if (! button.isEnabled())
        base = base.withMultipliedAlpha (0.35f);

    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    // The face is inset 1 pixel on each side and clamped at zero for tiny buttons. For example, a
    // 100 × 40 button gets a 98 × 38 face at (1, 1).
    const juce::Rectangle<float> face (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f));

    // The shadow is the same shape shifted 2 pixels down and drawn first, so the face covers all
    // of it except a strip at the bottom.
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (face.translated (0.0f, 2.0f), 8.0f);

    g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.08f), face.getY(),
                                                       base.darker (0.09f), face.getBottom()));
    g.fillRoundedRectangle (face, 8.0f);

    g.setColour (kLine.withAlpha (button.isEnabled() ? 0.65f : 0.2f));
    g.drawRoundedRectangle (face, 8.0f, 1.0f);

    // A faint highlight line runs 2 pixels from the top, inset 9 pixels from each side.
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawLine (9.0f, 2.0f, width - 9.0f, 2.0f, 1.0f);

    if (tab && on)
    {
        g.setColour (kAmber);
        // The active tab's underline is 2 pixels high, sits 4 pixels above the bottom and is inset
        // 12 pixels from each side.
        g.fillRoundedRectangle (12.0f, height - 4.0f, width - 24.0f, 2.0f, 1.0f);
    }
}

void TouchLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const bool on = button.getToggleState();
    const auto action = actionOf (button);
    const auto disabledAlpha = button.isEnabled() ? 1.0f : 0.35f;
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // Buttons with no action number, or one outside 1 … 5, get plain centred text on up to two
    // lines. Tabs always use kInk.
    if (action < kRandom || action > kQuickSave)
    {
        auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

        if (isTab (button))
            colour = kInk;

        g.setColour (colour.withMultipliedAlpha (disabledAlpha));
        g.setFont (font (13.0f, true));
        g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (8, 4),
                          juce::Justification::centred, 2);
        return;
    }

    // The RANDOM label uses kInkDark; the other action labels use kInk.
    const auto text = (action == kRandom ? kInkDark : kInk).withMultipliedAlpha (disabledAlpha);
    // The colours are indexed by action minus one: RANDOM's text colour, then blue, amber, violet
    // and ink. The range check above keeps the index between 0 and 4.
    const juce::Colour iconColours[] = { text, kBlue, kAmber, kViolet, kInk };
    const auto icon = iconColours[action - 1].withMultipliedAlpha (disabledAlpha);

    juce::Point<float> iconAt;
    juce::Rectangle<int> textArea;

    // Wide, short buttons put the icon on the left and the text beside it. All others stack the
    // icon above the text. For example, at 160 × 56 the icon sits at (14, 16) and the text at (45,
    // 3, 112, 50). At 80 × 90 the icon sits at (28, 10) and the text at (4, 36, 72, 52).
    if (width >= 140 && height < 76)
    {
        iconAt = { 14.0f, (float) ((height - 24) / 2) };
        textArea = { 45, 3, width - 42 > 6 ? width - 48 : 0, juce::jmax (height - 6, 0) };
        g.setFont (font (14.0f, true));
    }
    else
    {
        iconAt = { (float) ((width - 24) / 2), 10.0f };
        textArea = { 4, 36, juce::jmax (width - 8, 0), height - 34 > 4 ? height - 38 : 0 };
        g.setFont (font (12.0f, true));
    }

    drawActionIcon (g, action, iconAt, icon);

    g.setColour (text);
    g.drawFittedText (button.getButtonText(), textArea, juce::Justification::centred, 1);
}

void TouchLook::drawActionIcon (juce::Graphics& g, int action, juce::Point<float> origin, juce::Colour colour)
{
    // The saved state restores the transform and colour on return, so the translation never
    // reaches the label drawn afterwards.
    const juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (origin));
    g.setColour (colour);

    // Strokes use curved joints and rounded ends.
    const auto stroke = [&g] (const juce::Path& path, float thickness)
    {
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    };

    switch (action)
    {
        case kRandom:
        {
            // A die: an 18 × 18 rounded square with five pips.
            g.drawRoundedRectangle (3.0f, 3.0f, 18.0f, 18.0f, 4.0f, 1.7f);

            for (const auto& dot : { juce::Point<float> (5.7f, 5.7f), { 15.7f, 5.7f }, { 10.7f, 10.7f },
                                     { 5.7f, 15.7f }, { 15.7f, 15.7f } })
                g.fillEllipse (dot.x, dot.y, 2.6f, 2.6f);

            break;
        }

        case kRepatch:
        {
            // Four jacks in the corners, joined by two crossing cubic cables.
            for (const auto& ring : { juce::Point<float> (3.0f, 3.0f), { 3.0f, 17.0f }, { 17.0f, 3.0f },
                                      { 17.0f, 17.0f } })
                g.drawEllipse (ring.x, ring.y, 4.0f, 4.0f, 1.5f);

            juce::Path cables;
            cables.startNewSubPath (7.0f, 5.0f);
            cables.cubicTo (19.0f, 5.0f, 5.0f, 19.0f, 17.0f, 19.0f);
            cables.startNewSubPath (7.0f, 19.0f);
            cables.cubicTo (18.0f, 19.0f, 6.0f, 5.0f, 17.0f, 5.0f);
            stroke (cables, 1.7f);
            break;
        }

        case kReknob:
        {
            juce::Path arc;
            // JUCE measures angles clockwise from twelve o'clock, so an arc from -2.4 to 2.4
            // radians leaves its gap at the bottom, around a knob with a pointer toward the upper
            // right.
            arc.addCentredArc (12.0f, 12.0f, 9.0f, 9.0f, 0.0f, -2.4f, 2.4f, true);
            stroke (arc, 1.7f);
            g.drawEllipse (6.0f, 6.0f, 12.0f, 12.0f, 1.5f);
            g.drawLine (12.0f, 12.0f, 16.0f, 7.0f, 2.0f);
            break;
        }

        case kAnimate:
        {
            juce::Path wave;
            wave.startNewSubPath (1.0f, 12.0f);
            // One wave period across the icon, with control points above and then below the
            // midline at y 12.
            wave.cubicTo (5.0f, -4.0f, 7.0f, -4.0f, 12.0f, 12.0f);
            wave.cubicTo (17.0f, 28.0f, 19.0f, 28.0f, 23.0f, 12.0f);
            stroke (wave, 1.9f);
            break;
        }

        case kQuickSave:
        {
            juce::Path bookmark;
            bookmark.startNewSubPath (6.0f, 3.0f);
            bookmark.lineTo (18.0f, 3.0f);
            bookmark.lineTo (18.0f, 21.0f);
            bookmark.lineTo (12.0f, 17.0f);
            bookmark.lineTo (6.0f, 21.0f);
            bookmark.closeSubPath();
            stroke (bookmark, 1.7f);
            break;
        }

        // Any other action number draws nothing.
        default:
            break;
    }
}

void TouchLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                           int& idealWidth, int& idealHeight)
{
    // About 8 pixels per character, at least 128, plus 32 of padding. Ten characters give 160 and
    // twenty give 192. Separators are 10 pixels high, items 48.
    idealWidth = juce::jmax (8 * text.length(), 128) + 32;
    idealHeight = isSeparator ? 10 : 48;
}

juce::Font TouchLook::getComboBoxFont (juce::ComboBox&)
{
    return font (15.0f, false);
}

} // namespace taviro::mobile
