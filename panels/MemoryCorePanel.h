#pragma once

#include "panels/ModulePanel.h"

namespace taviro
{

class MemoryCore;

/** "MEMORY CORE": the loop recorder, with its take display (the play
    position over the loop and the number of notes recorded) and "CLEAR",
    which empties the take. Without a module (a key outside the pool)
    "CLEAR" does nothing and the display stays empty. */
class MemoryCorePanel : public ModulePanel
{
public:
    MemoryCorePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                     const juce::String& key, const juce::String& unit, MemoryCore* module);

    /** Shows the play position (0 … 1 over the loop), the note count and
        whether the recorder records; redraws the take display when the
        position moved by more than 0.004 or the count or recording changed.
        A position that is not finite is ignored. */
    void setTransport (float position, int notes, bool recording);

    float getShownPosition() const noexcept { return position; }

    /** The text under the take bar: "12 notes recorded", or the empty hint. */
    juce::String noteCountText() const;

    juce::TextButton& getClearButton() noexcept { return *clear; }

    /** The take bar, and the area a transport change redraws. */
    static const juce::Rectangle<int> kTakeBar, kTransportArea;

    /** Left edge of the play-position mark for a position 0 … 1. */
    static float playMarkX (float position) noexcept;

    void paintPanel (juce::Graphics&) override;
    void paintDisplays (juce::Graphics&) override;

private:
    juce::TextButton* clear = nullptr;
    float position = 0.0f;
    int notes = 0;
    bool recording = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryCorePanel)
};

} // namespace taviro
