/*
 * Draws a module card: a rounded panel with a picture at the left, a bold title and smaller info
 * text beside it, and one action button at the right edge. ModuleTabs keeps a row of toggle
 * buttons in equal shares of its width.
 */
#include "mobile/ModuleCard.h"

#include "mobile/TouchLook.h"

namespace taviro::mobile
{

ModuleCard::ModuleCard (const juce::String& cardTitle, const juce::String& cardInfo, const juce::Image& picture,
                        const juce::String& actionText, std::function<void()> action, bool danger)
    : title (cardTitle), info (cardInfo), image (picture)
{
    setName (title);
    actionButton.setButtonText (actionText);
    // Name and title join the action text and the card title, so each card's button is told apart
    // by more than its action text.
    actionButton.setName (actionText + " " + title);
    actionButton.setTitle (actionText + " " + title);
    actionButton.onClick = std::move (action);

    // Danger cards get a dark red face with pale text, others amber with dark text; on and off
    // colours match, so a toggled button looks unchanged.
    const auto face = danger ? juce::Colour (0xff553434) : kAmber;
    const auto text = danger ? juce::Colour (0xffffdddd) : juce::Colour (0xff17191b);
    actionButton.setColour (juce::TextButton::buttonColourId, face);
    actionButton.setColour (juce::TextButton::buttonOnColourId, face);
    actionButton.setColour (juce::TextButton::textColourOffId, text);
    actionButton.setColour (juce::TextButton::textColourOnId, text);
    addAndMakeVisible (actionButton);
}

void ModuleCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Inset one pixel so the one-pixel outline is not clipped; jmax keeps a card smaller than 2
    // pixels from a negative size.
    const juce::Rectangle<float> card (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0));

    g.setColour (juce::Colour (0xff292e32));
    g.fillRoundedRectangle (card, 10.0f);
    g.setColour (juce::Colour (0xff42494f));
    g.drawRoundedRectangle (card, 10.0f, 1.0f);

    if (image.isValid())
        g.drawImage (image, juce::Rectangle<float> (10.0f, 12.0f, 58.0f, (float) (h - 24)),
                     juce::RectanglePlacement::centred);

    // Text starts at x 76 and leaves 82 pixels for the button: width 300 gives 142. Below 239 it
    // stays 80 (238 already gives 80).
    const int textWidth = w < 239 ? 80 : w - 158;

    g.setColour (juce::Colour (0xffeeeae1));
    g.setFont (font (15.0f, true));
    g.drawFittedText (title, 76, 13, textWidth, 38, juce::Justification::centredLeft, 2);

    g.setColour (juce::Colour (0xffb8bfc4));
    g.setFont (font (12.0f, false));
    g.drawFittedText (info, 76, 54, textWidth, 45, juce::Justification::topLeft, 3);
}

void ModuleCard::resized()
{
    // A 68 × 48 button, 10 pixels from the right edge and centred vertically.
    actionButton.setBounds (getWidth() - 78, (getHeight() - 48) / 2, 68, 48);
}

//==============================================================================
void ModuleTabs::add (const juce::String& text, bool selected, std::function<void()> onClick)
{
    auto& tab = *buttons.emplace_back (std::make_unique<juce::TextButton> (text));
    tab.setName (text);
    tab.setTitle (text);
    tab.setColour (juce::TextButton::buttonColourId, kButton);
    tab.setColour (juce::TextButton::buttonOnColourId, kAmber);
    tab.setColour (juce::TextButton::textColourOffId, kInk);
    tab.setColour (juce::TextButton::textColourOnId, kInkDark);
    tab.getProperties().set ("mobileTab", 1);
    tab.setToggleState (selected, juce::dontSendNotification);
    tab.onClick = std::move (onClick);
    addAndMakeVisible (tab);
    // Each add lays out every tab again, so the shares follow the count.
    resized();
}

void ModuleTabs::resized()
{
    const int n = (int) buttons.size();
    // jmax avoids dividing by zero. Width 400 with 3 tabs gives shares of 133, each tab 129 wide.
    const int share = getWidth() / juce::jmax (n, 1);

    for (int k = 0; k < n; ++k)
        buttons[(size_t) k]->setBounds (k * share, 0, share - 4, getHeight());
}

} // namespace taviro::mobile
