#pragma once

#include "panels/ModulePanel.h"

#include <array>

namespace taviro
{

/** "VECTOR FIELD": four channels moved around a quad field, with a dot
    per channel at its position in the "SPATIAL FIELD" display. */
class VectorFieldPanel : public ModulePanel
{
public:
    VectorFieldPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                      const juce::String& key, const juce::String& unit);

    /** Where a channel is shown: level 0 … 1, position −1 … 1 each way
        (positive y towards the front). */
    struct ChannelState
    {
        float level = 0.0f, x = 0.0f, y = 0.0f;
    };

    /** Stores channel `channel`'s (0 … 3) level and position, clamped, and
        redraws the field when the level moved by more than 0.02 or the
        position by more than 0.01. Channels out of range and values that
        are not finite are ignored. */
    void setChannelState (int channel, float level, float x, float y);

    const ChannelState& getChannelState (int channel) const noexcept { return channels[(size_t) channel]; }

    /** The frame of the field display. */
    static const juce::Rectangle<int> kField;

    /** A channel's dot: its centre and radius in panel coordinates. */
    static juce::Point<float> dotCentre (float x, float y) noexcept;
    static float dotRadius (float level) noexcept;

    /** The four channel colours; the first two are taken from the finish in
        force the first time any field is drawn and kept from then on. */
    static const std::array<juce::Colour, 4>& channelColours();

    void paintPanel (juce::Graphics&) override;
    void paintDisplays (juce::Graphics&) override;

private:
    std::array<ChannelState, 4> channels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorFieldPanel)
};

} // namespace taviro
