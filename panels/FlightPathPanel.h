#pragma once

#include "panels/ModulePanel.h"

#include <array>

namespace taviro
{

/** "FLIGHT PATH": two sixteen-stage rows, A above B, each with its clock,
    outputs, scale controls and a lamp per stage that lights while the
    stage plays. Row B is row A moved down by 192. */
class FlightPathPanel : public ModulePanel
{
public:
    static constexpr int kRows = 2, kStages = 16, kRowSpacing = 192;

    FlightPathPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                     const juce::String& key, const juce::String& unit);

    /** Lights stage `step` (0 … 15) of row `row` (0 A, 1 B) and puts the
        row's other lamps out; a row or step out of range is ignored. */
    void setActiveStep (int row, int step);

    Led& getStageLed (int row, int stage) noexcept { return *stageLeds[(size_t) row][(size_t) stage]; }

private:
    std::array<std::array<Led*, kStages>, kRows> stageLeds {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlightPathPanel)
};

} // namespace taviro
