#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace taviro
{

/** A round indicator lamp whose lens lights towards its colour with the
    level, glowing above a faint level. Ignores the mouse. */
class Led : public juce::Component
{
public:
    explicit Led (juce::Colour colour = juce::Colour (0xffd8402e));

    /** Clamps to 0 … 1 (a value that is not a number is ignored); stores
        and repaints only when the level moves by more than 0.02. */
    void setLevel (float newLevel);
    float getLevel() const noexcept { return level; }

    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }

    /** The glow shows above this level. */
    static constexpr float kGlowThreshold = 0.04f;

    void paint (juce::Graphics&) override;

private:
    juce::Colour colour;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Led)
};

} // namespace taviro
