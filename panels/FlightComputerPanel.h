#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

class FlightComputer;

/** "FLIGHT COMPUTER": the patch sequencer, with its eight slots shown as
    numbered circles, the current one lit. */
class FlightComputerPanel : public ModulePanel
{
public:
    static constexpr int kSlots = 8;

    /** `module` may be null (a key outside the pool): slot 1 then shows as current. */
    FlightComputerPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                         const juce::String& key, FlightComputer* module, const juce::String& unit);

    /** Shows `slot` (clamped to 0 … 7) as the current one; redraws the slots
        only when it changed. The panel starts with the module's applied slot. */
    void setShownSlot (int slot);
    int getShownSlot() const noexcept { return shownSlot; }

    /** Slot `slot`'s circle. */
    static juce::Rectangle<float> slotCircle (int slot) noexcept;

    void paintPanel (juce::Graphics&) override;
    void paintDisplays (juce::Graphics&) override;

private:
    int shownSlot = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlightComputerPanel)
};

} // namespace taviro
