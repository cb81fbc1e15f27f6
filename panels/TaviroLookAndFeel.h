#pragma once

#include "panels/LayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace taviro
{

/** Knob cap colours, stored on a slider as the property "caprole". */
namespace capRole
{
enum : int
{
    blue = 0,    ///< knobBlue (also when the property is absent or unknown)
    red = 1,     ///< capRed
    cream = 2,   ///< capCream
    black = 3,   ///< capBlack
    orange = 4   ///< jackOrange
};
}

/** The slider property naming a knob's cap role. */
extern const juce::Identifier kCapRoleProperty;  ///< "caprole"

/** Draws every knob from the colour slots and passes the finish's colours
    on to JUCE's standard widgets. Selector and toggle texts use a small
    font and a narrow arrow area, so the longest panel choices fit. */
class TaviroLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TaviroLookAndFeel();

    /** Copies the colour slots in force into this look and feel's colour IDs. */
    void applyPalette();

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float startAngle, float endAngle, juce::Slider&) override;

    /** Vertical linear sliders (the filter bank's bands): a groove filled
        from the bottom to the value and a flat cap in the slider's cap role. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** A selector's text is drawn in the palette in force: a combo box
        copies its text colour into its label only when its look and feel
        changes, not when the palette does. */
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** A slider's cap role, 0 … 4 (blue for an absent or unknown "caprole"). */
    static int capRoleOf (const juce::Slider&);

    /** The cap colour a slider's "caprole" asks for, from the slots in force. */
    static juce::Colour capColour (const juce::Slider&);

    /** Dark on a bright cap, white on any other. */
    static juce::Colour pointerColour (juce::Colour cap);

    static constexpr float kChoiceFontHeight = 9.5f;
    static constexpr int kComboArrowWidth = 11;

private:
    /** Knob bodies (all but the pointer) by look, size and scale. */
    std::map<juce::String, LayerCache> knobBodies;
    int knobBodiesGeneration = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaviroLookAndFeel)
};

} // namespace taviro
