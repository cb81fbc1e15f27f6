#pragma once

#include "panels/ModulePanel.h"

#include <array>

namespace taviro
{

/** "SPECTRA": the sixteen-band filter bank, a vertical slider and a level
    lamp per band, the band centres printed under the sliders. */
class SpectraPanel : public ModulePanel
{
public:
    static constexpr int kBands = 16;

    SpectraPanel (juce::AudioProcessorValueTreeState& state, CableHost& host, int moduleIndex,
                  const juce::String& key, const juce::String& unit);
    ~SpectraPanel() override;

    /** Shows band `band`'s (0 … 15) level on its lamp (clamped to 0 … 1,
        redrawn when it moved by more than 0.02). Bands out of range and
        levels that are not finite are ignored. */
    void setBandLevel (int band, float level);

    Led& getBandLed (int band) noexcept { return *bandLeds[(size_t) band]; }
    RClickSlider& getBandSlider (int band) noexcept { return *bandSliders[(size_t) band]; }

    /** The printed centre of a band: "35", "750", "1.1k", "2.4k", "11.0k". */
    static juce::String bandLabel (int hertz);

    void paintPanel (juce::Graphics&) override;

private:
    std::array<Led*, kBands> bandLeds {};
    std::array<RClickSlider*, kBands> bandSliders {};

    /** Each band slider's parameter, hold toggle and attachment; they go
        before the sliders they work on. */
    std::vector<std::unique_ptr<KnobBinding>> bandBindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectraPanel)
};

} // namespace taviro
