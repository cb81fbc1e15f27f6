#pragma once

#include "panels/ModulePanel.h"

#include <memory>

namespace taviro
{

/** "TIME RIFT": the dual delay. Free-running delays show their two time
    knobs; with "SYNC" on, the two division knobs and the tempo take their
    place. "X-FEED" hides while "PING-PONG" is on. The knobs shown follow
    the two switches however they change: a click, RANDOM, undo, a morph. */
class TimeRiftPanel : public ModulePanel
{
public:
    TimeRiftPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                   const juce::String& key, const juce::String& unit);
    ~TimeRiftPanel() override;

    /** Shows the knobs that ".sync" and ".pingpong" call for, then repaints. */
    void updateSyncVisibility();

    juce::TextButton& getSyncButton() noexcept { return *sync; }
    juce::TextButton& getPingPongButton() noexcept { return *pingPong; }

private:
    LabeledKnob *timeA = nullptr, *timeB = nullptr, *divA = nullptr, *divB = nullptr;
    LabeledKnob *tempo = nullptr, *crossFeed = nullptr;
    juce::TextButton *sync = nullptr, *pingPong = nullptr;
    std::unique_ptr<juce::ParameterAttachment> syncFollower, pingPongFollower;

    bool isOn (const juce::String& suffix) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeRiftPanel)
};

} // namespace taviro
