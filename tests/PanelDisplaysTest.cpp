// What the module panels show and what their own controls do: the delay's
// switch-dependent knobs, the touch-key strip, the envelope PULSE buttons,
// the loop recorder's take, the router's field, stage and band lamps and
// the patch computer's slots.

#include "PanelTestSupport.h"
#include "SharedProcessorTest.h"

#include "modules/ContactPlate.h"
#include "modules/FlightComputer.h"
#include "modules/MemoryCore.h"
#include "modules/ThrusterArray.h"
#include "panels/ContactPlatePanel.h"
#include "panels/FlightComputerPanel.h"
#include "panels/FlightPathPanel.h"
#include "panels/KnobTouch.h"
#include "panels/LabeledKnob.h"
#include "panels/MemoryCorePanel.h"
#include "panels/OrbitPanel.h"
#include "panels/PanelFactory.h"
#include "panels/SpectraPanel.h"
#include "panels/ThrusterArrayPanel.h"
#include "panels/TimeRiftPanel.h"
#include "panels/VectorFieldPanel.h"

#include <cmath>
#include <limits>

namespace taviro::test
{
namespace
{

// Builds panels through makePanel on the shared processor, with a recording cable host, and resets
// the appearance before each test.
class PanelDisplays : public SharedProcessorTest
{
protected:
    void SetUp() override { resetAppearance(); }

    template <class P>
    std::unique_ptr<P> make (const juce::String& key)
    {
        // makePanel returns the base panel type, so the cast checks that the key builds a P. On a
        // mismatch the test fails, the panel is freed with its original pointer, and null comes
        // back.
        auto panel = makePanel (*processor, host, key, "1");
        auto* typed = dynamic_cast<P*> (panel.get());
        EXPECT_NE (typed, nullptr) << key;

        if (typed == nullptr)
            return {};

        // Ownership moves to the typed pointer only after the check has passed.
        return std::unique_ptr<P> (static_cast<P*> (panel.release()));
    }

    /** The suffixes (".timeA" …) of the knobs the panel shows. */
    static juce::StringArray visibleKnobs (ModulePanel& panel)
    {
        juce::StringArray shown;

        for (const auto& control : panel.getControls())
            if (dynamic_cast<LabeledKnob*> (control.component) != nullptr && control.component->isVisible())
                shown.add (control.parameterId.fromFirstOccurrenceOf (".", true, false));

        return shown;
    }

    RecordingCableHost host;
};

// Presses default to (5, 5), inside small controls; the strip and slider tests pass their own
// points.
void press (juce::Component& c, juce::Point<float> at = { 5, 5 })
{
    c.mouseDown (mouseAt (c, at, kLeft));
}

void release (juce::Component& c, juce::Point<float> at = { 5, 5 })
{
    c.mouseUp (mouseAt (c, at, kLeft));
}

void click (juce::Component& c)
{
    press (c);
    release (c);
}

// These are the only suffixes whose visibility depends on the switches; every other knob is
// filtered out before comparing.
const juce::StringArray kDelayKnobs { ".timeA", ".timeB", ".divA", ".divB", ".tempo", ".xfeed" };

/** (sync, ping-pong) → the switch-dependent knobs shown. */
const std::tuple<bool, bool, juce::StringArray> kSyncTable[] {
    { false, false, { ".timeA", ".timeB", ".xfeed" } },
    { true, false, { ".divA", ".divB", ".tempo", ".xfeed" } },
    { false, true, { ".timeA", ".timeB" } },
    { true, true, { ".divA", ".divB", ".tempo" } },
};

// It keeps only the switch-dependent suffixes and sorts them, so neither control order nor
// unrelated knobs affect the comparison.
juce::StringArray switchDependent (juce::StringArray shown)
{
    shown.strings.removeIf ([] (const juce::String& s) { return ! kDelayKnobs.contains (s); });
    shown.sort (false);
    return shown;
}

juce::StringArray sorted (juce::StringArray s)
{
    s.sort (false);
    return s;
}

TEST_F (PanelDisplays, DelayKnobsFollowClicksOnTheSwitches)
{
    auto panel = make<TimeRiftPanel> ("dlyA");
    ASSERT_NE (panel, nullptr);

    // A switch is clicked only when its state differs, so each row reaches its (sync, ping-pong)
    // pair starting from the previous row's state.
    for (const auto& [sync, pingPong, shown] : kSyncTable)
    {
        if (panel->getSyncButton().getToggleState() != sync)
            click (panel->getSyncButton());

        if (panel->getPingPongButton().getToggleState() != pingPong)
            click (panel->getPingPongButton());

        touched.push_back ("dlyA.sync");
        touched.push_back ("dlyA.pingpong");
        // The clicks must reach the parameters, which are read as on when above 0.5.
        EXPECT_EQ (raw ("dlyA.sync") > 0.5f, sync);
        EXPECT_EQ (raw ("dlyA.pingpong") > 0.5f, pingPong);
        EXPECT_EQ (switchDependent (visibleKnobs (*panel)), sorted (shown)) << sync << pingPong;
    }
}

TEST_F (PanelDisplays, DelayKnobsFollowTheParametersHoweverTheyChange)
{
    auto panel = make<TimeRiftPanel> ("dlyB");
    ASSERT_NE (panel, nullptr);

    // As RANDOM, undo or a morph would: straight to the parameters.
    for (const auto& [sync, pingPong, shown] : kSyncTable)
    {
        // Values written straight to the parameters, without clicks, must still switch the knobs
        // and the sync button's toggle state.
        set ("dlyB.sync", sync ? 1.0f : 0.0f);
        set ("dlyB.pingpong", pingPong ? 1.0f : 0.0f);
        EXPECT_EQ (switchDependent (visibleKnobs (*panel)), sorted (shown)) << sync << pingPong;
        EXPECT_EQ (panel->getSyncButton().getToggleState(), sync);
    }

    // A panel built on a synced patch starts with the synced knobs.
    set ("dlyB.sync", 1.0f);
    set ("dlyB.pingpong", 0.0f);
    // A fresh panel takes the current switch values when it is built.
    auto later = make<TimeRiftPanel> ("dlyB");
    EXPECT_EQ (switchDependent (visibleKnobs (*later)), sorted ({ ".divA", ".divB", ".tempo", ".xfeed" }));
}

TEST_F (PanelDisplays, TouchStripPicksPadAndPressure)
{
    EXPECT_EQ (ContactPlatePanel::padAt (590.0f), 14);
    EXPECT_EQ (ContactPlatePanel::padAt (57.0f), 0);
    EXPECT_EQ (ContactPlatePanel::padAt (58.0f), 1);
    // Pressure falls linearly from 1 at y = 150 over 170 px, so y = 235 gives 1 − 85/170 = 0.5. At
    // the bottom edge, y = 320, it is held at 0.1 rather than 0.
    EXPECT_FLOAT_EQ (ContactPlatePanel::pressureAt (150.0f), 1.0f);
    EXPECT_FLOAT_EQ (ContactPlatePanel::pressureAt (235.0f), 0.5f);
    EXPECT_FLOAT_EQ (ContactPlatePanel::pressureAt (320.0f), 0.1f);

    auto* module = processor->moduleAs<ContactPlate> ("kbd");
    ASSERT_NE (module, nullptr);
    auto panel = make<ContactPlatePanel> ("kbd");

    // This puts the module into a known state (key 7, pressure 0.25, gate off), so a press that
    // misses the strip shows up as no change at all.
    const auto reset = [module]
    {
        module->touchKey = 7;
        module->touchPressure = 0.25f;
        module->touchGate = false;
        module->touchRetrigger = false;
    };

    // Presses: where, then the key, pressure and whether the gate opened.
    const std::tuple<juce::Point<float>, int, float, bool> presses[] {
        { { 590, 200 }, 14, 1.0f - 50.0f / 170.0f, true },
        { { 20, 150 }, 0, 1.0f, true },
        { { 300, 235 }, 7, 0.5f, true },
        { { 300, 320 }, 7, 0.1f, true },
        { { 10, 200 }, 7, 0.25f, false },   // left of the strip
        { { 300, 321 }, 7, 0.25f, false },  // below it
        { { 300, 149 }, 7, 0.25f, false },  // above it
    };

    // A press inside y 150 … 320 and right of x 10 sets the key, pressure, gate and retrigger
    // together. Any other press leaves all four alone. getHeldPad stays −1 unless the gate opened.
    for (const auto& [at, key, pressure, gate] : presses)
    {
        reset();
        press (*panel, at);
        EXPECT_EQ (module->touchKey.load(), key) << at.toString();
        EXPECT_NEAR (module->touchPressure.load(), pressure, 1.0e-5f) << at.toString();
        EXPECT_EQ (module->touchGate.load(), gate) << at.toString();
        EXPECT_EQ (module->touchRetrigger.load(), gate) << at.toString();
        EXPECT_EQ (panel->getHeldPad(), gate ? key : -1);
        release (*panel, at);
    }

    // A drag on the same pad changes only the pressure; onto another pad it
    // starts that key; outside the strip it changes nothing.
    reset();
    press (*panel, { 100, 160 });
    EXPECT_EQ (module->touchKey.load(), 2);
    // Retrigger is cleared first, so it shows whether the drag sets it again.
    module->touchRetrigger = false;
    // At x = 110 the drag is still on pad 2, so only the pressure follows the new y: 1 − 120/170
    // at y = 270.
    panel->mouseDrag (mouseAt (*panel, { 110, 270 }, kLeft, 1, juce::Point<float> (100, 160)));
    EXPECT_EQ (module->touchKey.load(), 2);
    EXPECT_NEAR (module->touchPressure.load(), 1.0f - 120.0f / 170.0f, 1.0e-5f);
    EXPECT_FALSE (module->touchRetrigger.load());

    // x = 140 is pad 3, so the key changes and retriggers while the gate stays open.
    panel->mouseDrag (mouseAt (*panel, { 140, 200 }, kLeft, 1, juce::Point<float> (100, 160)));
    EXPECT_EQ (module->touchKey.load(), 3);
    EXPECT_TRUE (module->touchGate.load());
    EXPECT_TRUE (module->touchRetrigger.load());

    // y = 400 lies below the strip, so the key stays 3 and the pressure keeps the value from y =
    // 200, 1 − 50/170.
    panel->mouseDrag (mouseAt (*panel, { 140, 400 }, kLeft, 1, juce::Point<float> (100, 160)));
    EXPECT_EQ (module->touchKey.load(), 3);
    EXPECT_NEAR (module->touchPressure.load(), 1.0f - 50.0f / 170.0f, 1.0e-5f);

    // Release closes the gate and zeroes the pressure, and the panel then holds no pad.
    release (*panel, { 140, 400 });
    EXPECT_FALSE (module->touchGate.load());
    EXPECT_EQ (module->touchPressure.load(), 0.0f);
    EXPECT_EQ (panel->getHeldPad(), -1);
}

TEST_F (PanelDisplays, TouchStripLetsGoOnlyOfItsOwnNote)
{
    auto* module = processor->moduleAs<ContactPlate> ("kbd2");
    ASSERT_NE (module, nullptr);

    // The editor's touch plate holds a note on the same module.
    module->touchKey = 5;
    module->touchPressure = 0.7f;
    module->touchGate = true;

    {
        auto panel = make<ContactPlatePanel> ("kbd2");
        // y = 20 hits the header. The note another source holds on the module is left untouched by
        // both the press and the release.
        press (*panel, { 300, 20 });  // on the header: not the strip
        release (*panel, { 300, 20 });
        EXPECT_TRUE (module->touchGate.load());
        EXPECT_FLOAT_EQ (module->touchPressure.load(), 0.7f);
    }

    // The panel's destructor lets go of nothing it did not start ...
    EXPECT_TRUE (module->touchGate.load());

    // ... and of what it did, when destroyed under the finger.
    {
        auto panel = make<ContactPlatePanel> ("kbd2");
        press (*panel, { 300, 200 });
        EXPECT_TRUE (module->touchGate.load());
    }

    EXPECT_FALSE (module->touchGate.load());
    EXPECT_EQ (module->touchPressure.load(), 0.0f);
}

TEST_F (PanelDisplays, PadsOfAPanelWithoutModuleDoNothing)
{
    // kbd13 has no module behind it, so its pads hold nothing when pressed.
    auto panel = make<ContactPlatePanel> ("kbd13");
    ASSERT_NE (panel, nullptr);
    press (*panel, { 300, 200 });
    EXPECT_EQ (panel->getHeldPad(), -1);
    release (*panel, { 300, 200 });

    // envZ has no module, and a pulse press on it must not reach envX's gates.
    auto envelopes = make<ThrusterArrayPanel> ("envZ");
    auto* envX = processor->moduleAs<ThrusterArray> ("envX");
    ASSERT_NE (envX, nullptr);
    press (envelopes->getPulseButton (0));
    EXPECT_FALSE (envX->manualGates[0].load());
    release (envelopes->getPulseButton (0));

    // loopM has no module, and CLEAR leaves the empty-take text.
    auto loop = make<MemoryCorePanel> ("loopM");
    click (loop->getClearButton());
    EXPECT_EQ (loop->noteCountText(), "empty  -  arm REC and play");
}

TEST_F (PanelDisplays, PulseHoldsTheManualGate)
{
    auto* module = processor->moduleAs<ThrusterArray> ("envA");
    ASSERT_NE (module, nullptr);
    auto panel = make<ThrusterArrayPanel> ("envA");

    // Each pulse button drives only its own channel's manual gate, and only while it is held.
    for (int channel = 0; channel < 4; ++channel)
    {
        auto& pulse = panel->getPulseButton (channel);
        press (pulse);

        for (int c = 0; c < 4; ++c)
            EXPECT_EQ (module->manualGates[c].load(), c == channel) << channel << " " << c;

        release (pulse);
        EXPECT_FALSE (module->manualGates[channel].load());
    }

    // Destroyed while held: the gate closes.
    press (panel->getPulseButton (1));
    EXPECT_TRUE (module->manualGates[1].load());
    panel.reset();
    EXPECT_FALSE (module->manualGates[1].load());
}

TEST_F (PanelDisplays, HeldKnobLetsGoWhenItsPanelGoes)
{
    auto panel = make<TimeRiftPanel> ("dlyC");
    LabeledKnob* mix = nullptr;

    for (const auto& control : panel->getControls())
        if (control.parameterId == "dlyC.mix")
            mix = dynamic_cast<LabeledKnob*> (control.component);

    ASSERT_NE (mix, nullptr);
    auto& slider = mix->getSlider();
    // Pressing the slider's centre enters the parameter in knobTouch::active. Destroying the panel
    // mid-press must remove that entry.
    press (slider, slider.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (knobTouch::active.count (params().getParameter ("dlyC.mix")), 1u);
    panel.reset();
    EXPECT_EQ (knobTouch::active.count (params().getParameter ("dlyC.mix")), 0u);
}

TEST_F (PanelDisplays, LoopRecorderTakeDisplay)
{
    auto* module = processor->moduleAs<MemoryCore> ("loopA");
    ASSERT_NE (module, nullptr);
    auto panel = make<MemoryCorePanel> ("loopA");

    EXPECT_EQ (panel->noteCountText(), "empty  -  arm REC and play");
    // The arguments are the play position in 0 … 1, the note count and whether recording is on.
    panel->setTransport (0.25f, 12, false);
    EXPECT_EQ (panel->noteCountText(), "12 notes recorded");

    // The play bar, 2 px wide, red while recording, else in the accent.
    for (auto [position, x] : { std::pair { 0.0f, 19 }, { 0.5f, 292 }, { 1.0f, 565 } })
    {
        // playMarkX maps 0 … 1 onto x = 19 … 565, so 0.5 lands at 19 + 273 = 292.
        EXPECT_FLOAT_EQ (MemoryCorePanel::playMarkX (position), (float) x);

        for (bool recording : { true, false })
        {
            panel->setTransport (position, 3, recording);
            // The bar is red while recording and accent otherwise. x + 3 lies past the 2 px bar.
            const auto image = paintToImage (*panel);
            EXPECT_TRUE (coloursNear (image.getPixelAt (x, 166), recording ? colours::capRed : colours::accent))
                << position << " " << recording;
            EXPECT_FALSE (coloursNear (image.getPixelAt (x + 3, 166), colours::accent, 8)) << position;
        }
    }

    // Small moves are not redrawn; bad values are ignored.
    panel->setTransport (0.5f, 3, false);
    // A move of 0.003 is too small to redraw, so the shown position stays at 0.5.
    panel->setTransport (0.503f, 3, false);
    EXPECT_FLOAT_EQ (panel->getShownPosition(), 0.5f);
    // A NaN position drops the whole update: the count of 9 and the recording flag are ignored
    // too.
    panel->setTransport (std::numeric_limits<float>::quiet_NaN(), 9, true);
    EXPECT_FLOAT_EQ (panel->getShownPosition(), 0.5f);
    EXPECT_EQ (panel->noteCountText(), "3 notes recorded");

    // The note count's text lies inside what setTransport redraws.
    EXPECT_TRUE (MemoryCorePanel::kTransportArea.contains (juce::Rectangle<int> (20, 188, 240, 10)));
    EXPECT_EQ (MemoryCorePanel::kTransportArea, juce::Rectangle<int> (18, 144, 550, 56));

    // CLEAR empties the take.
    module->decode ("0:0.5:1,100:0.5:0,");
    ASSERT_GT (module->getNumEvents(), 0);
    click (panel->getClearButton());
    EXPECT_EQ (module->getNumEvents(), 0);
}

TEST_F (PanelDisplays, VectorFieldDots)
{
    applyTheme (0);
    auto panel = make<VectorFieldPanel> ("rtrA");

    // x and y in −1 … 1 map to 350 … 572 and 270 … 60 around (461, 165), at 111 and 105 px per
    // unit, with y pointing up. The radius grows from 4 at level 0 to 9 at level 1.
    EXPECT_EQ (VectorFieldPanel::dotCentre (1.0f, 1.0f), juce::Point<float> (572.0f, 60.0f));
    EXPECT_FLOAT_EQ (VectorFieldPanel::dotRadius (1.0f), 9.0f);
    EXPECT_EQ (VectorFieldPanel::dotCentre (0.0f, 0.0f), juce::Point<float> (461.0f, 165.0f));
    EXPECT_FLOAT_EQ (VectorFieldPanel::dotRadius (0.0f), 4.0f);
    EXPECT_EQ (VectorFieldPanel::dotCentre (-1.0f, -1.0f), juce::Point<float> (350.0f, 270.0f));

    const auto colour = VectorFieldPanel::channelColours()[2];
    EXPECT_EQ (colour, juce::Colour (0xff5f9e6e));

    // Channel 3 full and in the front-right corner, then back to the
    // centre: the corner it left shows no trail.
    const auto empty = paintToImage (*panel);
    const juce::Point<int> probe (572, 53);  // inside the dot, above its number
    // The arguments are channel index, level, x and y, so channel 2 at (1, 1) puts a 9 px dot at
    // (572, 60).
    panel->setChannelState (2, 1.0f, 1.0f, 1.0f);
    const auto lit = paintToImage (*panel);
    EXPECT_FALSE (coloursNear (lit.getPixelAt (probe.x, probe.y), empty.getPixelAt (probe.x, probe.y), 20));
    EXPECT_TRUE (coloursNear (lit.getPixelAt (probe.x, probe.y), colour, 40));

    panel->setChannelState (2, 0.0f, 0.0f, 0.0f);
    const auto moved = paintToImage (*panel);
    EXPECT_TRUE (coloursNear (moved.getPixelAt (probe.x, probe.y), empty.getPixelAt (probe.x, probe.y), 2));
    // (577, 60) lies inside the level-1 dot, 5 px right of its centre, and must also be back to
    // empty.
    EXPECT_TRUE (coloursNear (moved.getPixelAt (577, 60), empty.getPixelAt (577, 60), 2));

    // Out of range and non-finite values change nothing.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // This sets a valid state to compare against. Each call in the loop that follows has a bad
    // channel or a non-finite value and must leave this state as it is.
    panel->setChannelState (1, 0.5f, 0.25f, -0.5f);

    for (auto [channel, level, x, y] : { std::tuple { -1, 1.0f, 1.0f, 1.0f }, { 4, 1.0f, 1.0f, 1.0f },
                                         { 1, nan, 0.0f, 0.0f }, { 1, 0.0f, INFINITY, 0.0f }, { 1, 0.0f, 0.0f, nan } })
        panel->setChannelState (channel, level, x, y);

    EXPECT_FLOAT_EQ (panel->getChannelState (1).level, 0.5f);
    EXPECT_FLOAT_EQ (panel->getChannelState (1).x, 0.25f);
    EXPECT_FLOAT_EQ (panel->getChannelState (1).y, -0.5f);
}

TEST_F (PanelDisplays, StageLamps)
{
    // There are two rows of 16 lamps, and each row lights only its own active step.
    auto sequencer = make<FlightPathPanel> ("seq");
    sequencer->setActiveStep (0, 3);
    sequencer->setActiveStep (1, 15);

    for (int row = 0; row < 2; ++row)
        for (int stage = 0; stage < 16; ++stage)
            EXPECT_EQ (sequencer->getStageLed (row, stage).getLevel(),
                       (row == 0 && stage == 3) || (row == 1 && stage == 15) ? 1.0f : 0.0f) << row << " " << stage;

    // Rows and steps out of range leave the lamps alone.
    for (auto [row, step] : { std::pair { 2, 0 }, { -1, 3 }, { 1, 16 }, { 0, -1 } })
        sequencer->setActiveStep (row, step);

    // Out-of-range calls leave the earlier lamps lit rather than clearing them.
    EXPECT_EQ (sequencer->getStageLed (1, 15).getLevel(), 1.0f);
    EXPECT_EQ (sequencer->getStageLed (0, 3).getLevel(), 1.0f);

    // The ring has 12 stages, so step 12 is out of range and stage 3 stays lit.
    auto orbit = make<OrbitPanel> ("rotA");
    orbit->setActiveStep (3);

    for (int stage = 0; stage < 12; ++stage)
        EXPECT_EQ (orbit->getStageLed (stage).getLevel(), stage == 3 ? 1.0f : 0.0f);

    orbit->setActiveStep (12);
    EXPECT_EQ (orbit->getStageLed (3).getLevel(), 1.0f);

    // Stage 3 (the fourth, at three o'clock): knob centred at radius 138, lamp at 170.
    EXPECT_EQ (orbit->getStageLed (3).getBounds().getCentre(), juce::Point<int> (540, 226));

    // rotA.s4 is stage 3 counted from one. Its knob centre agrees with the lamp on the ring's
    // centre x: 508 − 138 = 540 − 170 = 370.
    for (const auto& control : orbit->getControls())
    {
        if (control.parameterId == "rotA.s4")
        {
            EXPECT_EQ (control.component->getBounds().getCentre(), juce::Point<int> (508, 226));
        }
    }
}

TEST_F (PanelDisplays, FilterBankBands)
{
    // Below 1000 Hz the label is the whole number of hertz. From 1000 up it shows kilohertz with
    // one decimal and a "k", so 2350 shows as 2.4k.
    for (auto [hertz, text] : { std::pair { 35, "35" }, { 750, "750" }, { 999, "999" }, { 1000, "1.0k" },
                                { 1100, "1.1k" }, { 2350, "2.4k" }, { 5000, "5.0k" }, { 11000, "11.0k" } })
        EXPECT_EQ (SpectraPanel::bandLabel (hertz), juce::String (text)) << hertz;

    auto panel = make<SpectraPanel> ("spcA");
    // Levels above 1 clamp to 1. Bad band indices and non-finite levels are ignored, leaving band
    // 4 at 0.6.
    panel->setBandLevel (4, 0.6f);
    EXPECT_FLOAT_EQ (panel->getBandLed (4).getLevel(), 0.6f);
    panel->setBandLevel (5, 3.0f);
    EXPECT_FLOAT_EQ (panel->getBandLed (5).getLevel(), 1.0f);

    for (auto [band, level] : { std::pair { -1, 1.0f }, { 16, 1.0f }, { 4, std::numeric_limits<float>::quiet_NaN() },
                                { 4, INFINITY } })
        panel->setBandLevel (band, level);

    EXPECT_FLOAT_EQ (panel->getBandLed (4).getLevel(), 0.6f);

    // The band sliders: vertical, without text, on their parameters.
    auto& slider = panel->getBandSlider (15);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    // The slider holds the parameter's real value: 0.75 normalised, converted back, within 1e-3.
    set ("spcA.b16", (float) params().getParameter ("spcA.b16")->convertFrom0to1 (0.75f));
    EXPECT_NEAR (slider.getValue(), params().getParameter ("spcA.b16")->convertFrom0to1 (0.75f), 1.0e-3);
}

TEST_F (PanelDisplays, PatchComputerSlots)
{
    auto* module = processor->moduleAs<FlightComputer> ("prgB");
    ASSERT_NE (module, nullptr);
    // The panel shows the module's applied slot from the moment it is built.
    module->appliedSlot = 2;
    auto panel = make<FlightComputerPanel> ("prgB");
    EXPECT_EQ (panel->getShownSlot(), 2);

    // The shown slot fills its circle in the accent.
    const auto litAt = [&panel] (int slot)
    {
        const auto image = paintToImage (*panel);
        const auto circle = FlightComputerPanel::slotCircle (slot);
        return coloursNear (image.getPixelAt ((int) circle.getX() + 5, (int) circle.getCentreY()), colours::accent, 6);
    };

    // setShownSlot clamps to 0 … 7, so 9 shows 7 and −3 shows 0.
    for (auto [asked, shown] : { std::pair { 3, 3 }, { 9, 7 }, { -3, 0 }, { 7, 7 } })
    {
        panel->setShownSlot (asked);
        EXPECT_EQ (panel->getShownSlot(), shown) << asked;

        // Exactly one of the eight circles is lit, the shown one, probed 5 px inside its left edge
        // at mid-height.
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ (litAt (slot), slot == shown) << asked << " " << slot;
    }

    EXPECT_EQ (FlightComputerPanel::slotCircle (4), juce::Rectangle<float> (26.0f, 288.0f, 26.0f, 26.0f));
    // The module's slot is put back to 0 after the test.
    module->appliedSlot = 0;

    // Without a module the first slot shows.
    auto lone = make<FlightComputerPanel> ("prgZ9");
    EXPECT_EQ (lone->getShownSlot(), 0);
}

} // namespace
} // namespace taviro::test
