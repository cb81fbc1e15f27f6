#pragma once

#include "panels/HoldButton.h"
#include "panels/Jack.h"
#include "panels/LabeledKnob.h"
#include "panels/Led.h"
#include "panels/MiniKnob.h"
#include "panels/ModeBox.h"
#include "panels/PanelBase.h"
#include "panels/SemitoneStepper.h"

#include <memory>
#include <vector>

namespace taviro
{

/** A one-space panel carrying one of every widget on an oscillator's
    parameters: knobs of all five cap roles, a mini knob, the transpose
    stepper, an LED, two selectors, a toggle, a hold button and a jack of
    every kind and direction. The picture sheets show it under every
    finish; the benchmarks time it as a typical panel. */
class WidgetSamplePanel : public PanelBase
{
public:
    WidgetSamplePanel (juce::AudioProcessorValueTreeState& state, CableHost& host, const juce::String& key = "osc1");
    ~WidgetSamplePanel() override;

    void paintPanel (juce::Graphics&) override;

    std::vector<std::unique_ptr<LabeledKnob>> knobs;
    std::unique_ptr<MiniKnob> mini;
    std::unique_ptr<SemitoneStepper> stepper;
    Led led;
    std::unique_ptr<ModeBox> order, destination;
    juce::TextButton toggle { "RUN" };
    HoldButton hold { "PULSE" };
    std::vector<std::unique_ptr<Jack>> jacks;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetSamplePanel)
};

} // namespace taviro
