#pragma once

#include "panels/ModulePanel.h"

#include <array>

namespace taviro
{

/** "ORBIT": twelve stage knobs on a ring, each with the lamp that lights
    while its stage plays, and the sequencer's controls in a column. */
class OrbitPanel : public ModulePanel
{
public:
    static constexpr int kStages = 12;

    OrbitPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                const juce::String& key, const juce::String& unit);

    /** Lights stage `step`'s lamp (0 … 11) and puts the others out; a step
        out of range is ignored. */
    void setActiveStep (int step);

    Led& getStageLed (int stage) noexcept { return *stageLeds[(size_t) stage]; }

    /** The centre of the ring, and a point on it at stage `stage`'s angle
        (stage 0 straight up, then clockwise in steps of 30°). */
    static const juce::Point<float> kRingCentre;
    static juce::Point<float> ringPoint (int stage, float radius) noexcept;

    void paintPanel (juce::Graphics&) override;

private:
    std::array<Led*, kStages> stageLeds {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbitPanel)
};

} // namespace taviro
