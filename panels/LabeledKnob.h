#pragma once

#include "panels/KnobBinding.h"
#include "panels/LayerCache.h"
#include "panels/RClickSlider.h"
#include "panels/TaviroLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace taviro
{

/** A panel knob with its caption below and its printed scale values
    around it: three on a narrow knob, five on one wider than 67 pixels. */
class LabeledKnob : public juce::Component
{
public:
    LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                 const juce::String& labelText, int capRole = capRole::blue);

    /** The text of a printed scale value: "1.5k", "440", "2.4", ".5",
        ".05"; "0" for zero, for magnitudes below 0.0005 and for values
        that are not finite. */
    static juce::String formatValue (float value);

    /** The scale values printed around the knob, lowest first (none when
        the parameter does not exist). They depend only on the parameter's
        range and the knob's width, so they are worked out once per width
        class, not per paint. */
    const juce::StringArray& scaleTexts() const noexcept { return scaleValues; }

    /** The parameter's value at each printed scale position. */
    int numScaleSteps() const noexcept { return getWidth() > kWideKnob ? 4 : 2; }

    RClickSlider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }
    const KnobBinding& getBinding() const noexcept { return binding; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Wider knobs than this print five scale values. */
    static constexpr int kWideKnob = 67;

private:
    RClickSlider slider;
    juce::Label label;
    KnobBinding binding;

    /** The ring and the printed scale, redrawn only when they change. */
    LayerCache scale;

    juce::StringArray scaleValues;
    int scaleValueSteps = -1;

    void updateScaleTexts();

    void paintScale (juce::Graphics&, bool ring);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};

} // namespace taviro
