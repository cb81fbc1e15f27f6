#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace taviro::mobile
{

// The touch editor's own colours. Its controls keep them whatever finish
// the module panels wear.
inline const juce::Colour kInk { 0xffeeeae1 };       ///< text on dark
inline const juce::Colour kInkSoft { 0xffa5a7ac };   ///< secondary text
inline const juce::Colour kInkDark { 0xff151719 };   ///< text on amber, page background bottom
inline const juce::Colour kButton { 0xff282c30 };    ///< button face, combo box and menu background
inline const juce::Colour kLine { 0xff484d52 };      ///< outlines, slider background, scroll bar thumb
inline const juce::Colour kAmber { 0xffe9ae64 };     ///< accent: RANDOM, toggled buttons, logo, status
inline const juce::Colour kBlue { 0xff7cadd0 };      ///< slider track, REPATCH icon
inline const juce::Colour kViolet { 0xffb0a4ce };    ///< ANIMATE icon

/** A font of the given height, bold or regular. */
juce::Font font (float height, bool bold);

/** The editor shell's look: finger-sized buttons with soft gradients, the
    five action buttons with their icons, tabs with an amber underline, and
    tall popup-menu rows.

    Buttons are told apart by component properties: "mobileAction" 1 … 5
    (RANDOM, REPATCH, REKNOB, ANIMATE, QUICK SAVE) and "mobileTab" 1. */
class TouchLook : public juce::LookAndFeel_V4
{
public:
    TouchLook();

    static constexpr int kRandom = 1, kRepatch = 2, kReknob = 3, kAnimate = 4, kQuickSave = 5;

    /** The "mobileAction" number of a button, 0 when it has none. */
    static int actionOf (const juce::Component& button);

    /** True when the button is one of the page tabs. */
    static bool isTab (const juce::Component& button);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The 24 × 24 icon of an action button, drawn at the given top-left corner. */
    static void drawActionIcon (juce::Graphics&, int action, juce::Point<float> origin, juce::Colour colour);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TouchLook)
};

} // namespace taviro::mobile
