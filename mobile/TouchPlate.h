#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace taviro
{
class ContactPlate;
}

namespace taviro::mobile
{

/** The playing surface of a touch-keys module: fifteen pads in three rows
    of five, one chromatic key each (pad 0 top left, pad 14 bottom right).
    Every touch point is a finger of its own; the finger pressed last
    sounds, and when it lifts the most recent finger still down sounds
    again. Within a pad, the higher the finger the more pressure.

    It writes the touch state into its ContactPlate's atomic fields from the
    message thread. Whenever it stops being played (hidden, focus lost,
    destroyed, or told to by the editor) it lets go of every finger, so no
    gate is left open. */
class TouchPlate : public juce::Component
{
public:
    explicit TouchPlate (ContactPlate& plate);
    ~TouchPlate() override;

    static constexpr int kRows = 3, kColumns = 5, kPads = kRows * kColumns;

    /** Pad labels in index order: "C" … "B", "C+", "C#+", "D+". */
    static const char* const kPadLabels[kPads];

    /** Where a point on a plate of width w and height h lands: its pad and
        the pressure there (1 two pixels below the top of the pad's row,
        falling downwards, never below 0.1). Rows too low to hold the
        pressure slope read pressure 1. */
    struct Touch
    {
        int pad = 0;
        float pressure = 1.0f;
    };

    static Touch touchAt (juce::Point<float> point, float width, float height);

    /** Pad i's rectangle on a plate of width w and height h. */
    static juce::Rectangle<float> padBounds (int pad, float width, float height);

    //==========================================================================
    void press (int finger, juce::Point<float> position);
    void drag (int finger, juce::Point<float> position);
    void release (int finger);

    /** Lets go of every finger and closes the gate. */
    void releaseAll();

    /** The pad sounding now, −1 when none. */
    int getActivePad() const noexcept { return activePad; }

    /** Fingers currently down. */
    int getNumFingers() const noexcept { return (int) fingers.size(); }

    /** Repaints when the finish's colours moved since the last paint. */
    void followColours();

    //==========================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;

private:
    struct Finger
    {
        int pad = 0;
        float pressure = 0.1f;
        int order = 0;
    };

    bool contains (juce::Point<float> position) const;
    void select();
    void repaintPad (int pad);

    ContactPlate& plate;
    std::map<int, Finger> fingers;
    int pressCount = 0;
    int activePad = -1;
    int paintedColourGen = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TouchPlate)
};

} // namespace taviro::mobile
