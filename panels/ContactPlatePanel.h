#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

class ContactPlate;

/** "CONTACT PLATE": fifteen touch pads, a semitone each from C, played by
    pressing the strip under them: the column picks the pad, the height the
    pressure (full at the top). Without a module (a key outside the pool)
    the pads do nothing. */
class ContactPlatePanel : public ModulePanel
{
public:
    static constexpr int kPads = 15;

    ContactPlatePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                       const juce::String& key, const juce::String& unit, ContactPlate* module);
    ~ContactPlatePanel() override;

    /** The pad being held, or −1. */
    int getHeldPad() const noexcept { return heldPad; }

    /** The touch-sensitive strip (bounds inclusive) and the area a touch redraws. */
    static const juce::Rectangle<int> kStrip, kPadArea;

    /** The pad and pressure of a point of the strip. */
    static int padAt (float x) noexcept;
    static float pressureAt (float y) noexcept;
    static bool isInStrip (juce::Point<float>) noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void paintPanel (juce::Graphics&) override;
    void paintDisplays (juce::Graphics&) override;

private:
    ContactPlate* const module;
    int heldPad = -1;

    void touch (juce::Point<float>);
    void release();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContactPlatePanel)
};

} // namespace taviro
