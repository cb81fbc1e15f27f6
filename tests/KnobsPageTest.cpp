/*
 * Tests the mobile editor's knobs page. It covers the free helpers that tidy value text, strip
 * module names from captions and step selector values. It then builds a five-module rack and
 * checks, module by module, the knobs, steppers and touch plate, releasing the touch gate, falling
 * back when a module disappears, and the gestures and session notifications that taps, drags and
 * wheel moves produce. The fixture writes the cabinet layout into the state before it builds the
 * editor, and its helpers scan the editor's page items by dynamic type. GestureCount is attached
 * around an action to count its begin and end gesture calls.
 */
#include "PageFixture.h"

#include "mobile/Knob.h"
#include "mobile/ModuleCatalogue.h"
#include "mobile/TouchPlate.h"
#include "modules/ContactPlate.h"
#include "panels/KnobTouch.h"

#include <gtest/gtest.h>

using namespace taviro;
using taviro::mobile::Knob;

namespace
{
/** Counts the change gestures a parameter reports. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // A starting gesture bumps begun and an ending one bumps ended, so a single balanced gesture
    // leaves both at 1.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    int begun = 0, ended = 0;
};

/** The knobs page on a rack of touch keys, oscillator, sequencer, the
    MIDI input and the output. */
class KnobsPageTest : public test::PageFixture
{
protected:
    KnobsPageTest()
    {
        // The cabinet must be in the state before makeEditor runs, because the editor builds its
        // module chooser and pages from this layout.
        auto cabinet = state().getOrCreateChildWithName ("CABINET", nullptr);
        cabinet.setProperty ("size", 12, nullptr);
        // Each entry is a module key followed by a number after "@"; these five keys are the ones
        // the tests show and select.
        cabinet.setProperty ("modules", "kbd@0,osc1@2,seq@4,midi@6,out@7", nullptr);
        makeEditor();
        // Counts every session-change callback, so tests can check that a whole drag or tap saves
        // exactly once.
        editor->onSessionChanged = [this] { ++sessionChanges; };
    }

    // Returns the page's knobs in page order; later tests rely on that order when they take
    // knobs().front().
    std::vector<Knob*> knobs()
    {
        std::vector<Knob*> found;

        for (auto* item : impl().pageItems)
            if (auto* k = dynamic_cast<Knob*> (item))
                found.push_back (k);

        return found;
    }

    /** The stepping buttons: named after their parameter's ID. */
    std::vector<juce::TextButton*> steppers()
    {
        std::vector<juce::TextButton*> found;

        for (auto* item : impl().pageItems)
            if (auto* b = dynamic_cast<juce::TextButton*> (item); b != nullptr && b->getName().containsChar ('.'))
                found.push_back (b);

        return found;
    }

    // Counts the page items of one dynamic type; it is used to check that a touch plate appears
    // only on the keys page.
    template <typename T>
    int countOf()
    {
        int n = 0;

        for (auto* item : impl().pageItems)
            n += dynamic_cast<T*> (item) != nullptr ? 1 : 0;

        return n;
    }

    // Dereferences the lookup without a null check, so the ID must name an existing parameter.
    juce::RangedAudioParameter& param (const char* id) { return *processor.parameters.getParameter (id); }

    int sessionChanges = 0;
};

//==============================================================================
TEST (KnobValueText, NumbersAreTidiedOtherTextIsLeftAlone)
{
    // Trailing zeros are dropped ("0.5000000" gives "0.5"), long decimals are rounded ("12.345"
    // gives "12.35", "261.6299438" gives "261.6"), a tiny negative becomes "0" with no sign, and
    // non-numeric or empty text passes through unchanged.
    const std::pair<const char*, const char*> rows[] = {
        { "0.5000000", "0.5" }, { "-0.0001", "0" },   { "261.6299438", "261.6" }, { "800.0001221", "800" },
        { "0.0030000", "0.003" }, { "0.9999999", "1" }, { "4 bars", "4 bars" },   { "12.345", "12.35" },
        { "-440", "-440" },     { "", "" },          { "Saw", "Saw" },
    };

    // Streaming the input into the failure message shows which row failed.
    for (const auto& [text, shown] : rows)
        EXPECT_EQ (mobile::tidyValueText (text), shown) << text;
}

TEST (KnobCaption, TheModuleNameIsTakenOffTheFront)
{
    EXPECT_EQ (mobile::stripCaption ("Waveform Reactor A Frequency", "Waveform Reactor"), "A Frequency");
    // The match ignores case and trims the doubled space that follows the stripped name.
    EXPECT_EQ (mobile::stripCaption ("waveform reactor  Fine", "Waveform Reactor"), "Fine");
    // Utility bays and the output keep their names: their parameters are
    // named after the class, not the panel.
    EXPECT_EQ (mobile::stripCaption ("Bulkhead A1 Gain", "Utility Bay"), "Bulkhead A1 Gain");
    // "The Bridge" is not a prefix of "Bridge Volume", so the caption is left whole.
    EXPECT_EQ (mobile::stripCaption ("Bridge Volume", "The Bridge"), "Bridge Volume");
}

TEST (KnobStep, TapsStepUpAndWrapAround)
{
    // Each row gives a normalised value, the selector's step count, and the value one tap should
    // produce.
    const struct
    {
        float value;
        int steps;
        float next;
    } rows[] = {
        { 1.0f, 4, 0.0f },                      // a 4-choice selector at its last choice wraps
        { 1.0f / 3.0f, 4, 2.0f / 3.0f },
        { 0.0f, 2, 1.0f },  { 1.0f, 2, 0.0f },  // a switch toggles
        { 0.0f, 0, 1.0f },  { 1.0f, 1, 0.0f },  // 0 or 1 steps count as 2
        { 0.5f, 1000, 65.0f / 127.0f },         // capped at 128 steps
    };

    // A value of 1/3 with 4 steps is the second of four choices, so the next is 2/3. The capped
    // row's 65/127 shows that 128 steps leave 127 intervals between 0 and 1.
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (mobile::nextStepValue (row.value, row.steps), row.next) << row.value << " of " << row.steps;
}

//==============================================================================
TEST_F (KnobsPageTest, EachModuleShowsItsKnobsAndSteppers)
{
    // Expected counts per module key; the MIDI input has no knobs or steppers, and only the touch
    // keys get a plate.
    const struct
    {
        const char* key;
        int knobs, steppers;
        bool plate;
    } rows[] = {
        { "osc1", 6, 4, false },
        { "seq", 38, 8, false },
        { "out", 9, 0, false },
        { "kbd", 1, 1, true },
        { "midi", 0, 0, false },
    };

    for (const auto& row : rows)
    {
        // Showing a module rebuilds the page, so every count below is taken fresh for that module.
        editor->showModule (row.key);
        EXPECT_EQ ((int) knobs().size(), row.knobs) << row.key;
        // The editor's own pageKnobs list must agree with the knobs found among the page items.
        EXPECT_EQ ((int) impl().pageKnobs.size(), row.knobs) << row.key;
        EXPECT_EQ ((int) steppers().size(), row.steppers) << row.key;
        EXPECT_EQ (countOf<mobile::TouchPlate>(), row.plate ? 1 : 0) << row.key;
        // The chooser shows the module's name, two spaces, a slash, two spaces, then the key in
        // capitals.
        EXPECT_EQ (find<juce::ComboBox> ("Module")->getText(),
                   mobile::moduleName (row.key) + "  /  " + juce::String (row.key).toUpperCase());
        EXPECT_NE (find<juce::Button> ("Choose animator knobs"), nullptr) << row.key;

        // Every knob on a page must belong to the module being shown.
        for (auto* k : knobs())
            EXPECT_EQ (processor.ownerKeyForParam (k->param.getParameterID()), row.key);
    }

    // The keys page also carries two instruction labels, compared here in page order.
    editor->showModule ("kbd");
    juce::StringArray labels;

    for (auto* item : impl().pageItems)
        if (auto* l = dynamic_cast<juce::Label*> (item))
            labels.add (l->getText());

    EXPECT_EQ (labels, juce::StringArray ({ "Play the pads / slide up for more expression",
                                            "PITCH to oscillator CV; PULSE to envelope trigger; PRESS to modulation." }));
}

TEST_F (KnobsPageTest, LeavingThePageClosesTheTouchKeysGate)
{
    auto* keys = processor.moduleAs<ContactPlate> ("kbd");
    ASSERT_NE (keys, nullptr);

    // Each pass presses a pad and then leaves the page by one of these routes; "knobs" stands for
    // rebuilding the same page for another module.
    for (const auto* page : { "rack", "modules", "cables", "library", "settings", "knobs" })
    {
        editor->showModule ("kbd");
        mobile::TouchPlate* plate = nullptr;

        for (auto* item : impl().pageItems)
            if (auto* p = dynamic_cast<mobile::TouchPlate*> (item))
                plate = p;

        ASSERT_NE (plate, nullptr) << page;
        // Pressing pad 0 near the plate's top-left corner must open the module's gate before the
        // page is left.
        plate->press (0, { 10.0f, 10.0f });
        ASSERT_TRUE (keys->touchGate.load()) << page;

        // "knobs" again: the same page rebuilt for another module.
        if (juce::String (page) == "knobs")
            editor->showModule ("osc1");
        else
            editor->showPage (page);

        // Leaving must reset both the gate and the pressure to 0; otherwise the module would keep
        // a press whose plate no longer exists.
        EXPECT_FALSE (keys->touchGate.load()) << page;
        EXPECT_EQ (keys->touchPressure.load(), 0.0f) << page;
    }
}

TEST_F (KnobsPageTest, AModuleNoLongerPlacedFallsBackToTheFirst)
{
    editor->showModule ("osc1");
    // The page follows the removal only on the next tick, and then selects the first module still
    // placed, which is kbd.
    processor.removeFromCase ("osc1");
    tick();
    EXPECT_EQ (impl().selectedModule, "kbd");

    auto cabinet = state().getChildWithName ("CABINET");
    // With no modules placed at all, the selection, the chooser and the knob list all end up
    // empty, even though osc1 is asked for.
    cabinet.setProperty ("modules", "", nullptr);
    editor->showModule ("osc1");
    EXPECT_EQ (impl().selectedModule, "");
    EXPECT_EQ (find<juce::ComboBox> ("Module")->getNumItems(), 0);
    EXPECT_TRUE (knobs().empty());
}

TEST_F (KnobsPageTest, ChooserAndSteppersEditTheModule)
{
    editor->showModule ("osc1");
    auto* chooser = find<juce::ComboBox> ("Module");
    // Chooser IDs follow the rack order here, so ID 3 is the third module, seq.
    chooser->setSelectedId (3, juce::sendNotificationSync);
    tick();
    EXPECT_EQ (impl().selectedModule, "seq");

    editor->showModule ("osc1");
    auto& transpose = param ("osc1.transpose");
    // Setting normalised 1.0 puts transpose at its top value, which shows as 24.
    transpose.setValueNotifyingHost (1.0f);
    tick();
    auto* stepper = find<juce::TextButton> ("osc1.transpose");
    ASSERT_NE (stepper, nullptr);
    // A stepper reads the parameter name, a newline, and then its value.
    EXPECT_EQ (stepper->getButtonText(), transpose.getName (100) + "\n24");

    GestureCount gestures;
    transpose.addListener (&gestures);
    // A tap at the top value wraps to the bottom, -24, as one begin/end gesture pair and one
    // session change.
    stepper->onClick();
    transpose.removeListener (&gestures);

    EXPECT_EQ (transpose.getCurrentValueAsText(), "-24");
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (sessionChanges, 1);
    // The button text is refreshed only on the tick, so the new value appears only after it.
    tick();
    EXPECT_EQ (stepper->getButtonText(), transpose.getName (100) + "\n-24");
}

TEST_F (KnobsPageTest, DraggingAKnobIsOneGestureAndSavesTheSession)
{
    editor->showModule ("osc1");
    auto* knob = knobs().front();
    auto& p = knob->param;
    // Starting from 0.5 makes the drag's result easy to predict.
    p.setValueNotifyingHost (0.5f);
    tick();

    GestureCount gestures;
    p.addListener (&gestures);
    const juce::Point<float> at (70.0f, 70.0f);

    // Pressing registers the parameter in knobTouch::active for the length of the touch.
    knob->mouseDown (test::mouseAt (*knob, at, test::kLeft));
    EXPECT_EQ (knobTouch::active.count (&p), 1u);
    // Nothing is saved while the finger is still down; the save waits for mouse-up.
    knob->mouseDrag (test::mouseAt (*knob, at.translated (0.0f, -40.0f), test::kLeft, 1, at));
    EXPECT_EQ (sessionChanges, 0);
    knob->mouseUp (test::mouseAt (*knob, at.translated (0.0f, -40.0f), test::kLeft, 1, at));

    // In this layout a 40-pixel drag upward adds 0.25, taking 0.5 to 0.75, inside a single
    // gesture.
    EXPECT_NEAR (p.getValue(), 0.75f, 1.0e-4f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (knobTouch::active.count (&p), 0u);
    EXPECT_EQ (sessionChanges, 1);

    // A double tap does not reset it.
    knob->mouseDoubleClick (test::mouseAt (*knob, at, test::kLeft, 2));
    EXPECT_NEAR (p.getValue(), 0.75f, 1.0e-4f);

    // The wheel is a change like a drag.
    knob->mouseWheelMove (test::mouseAt (*knob, at, {}), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    EXPECT_GT (p.getValue(), 0.75f);
    EXPECT_EQ (sessionChanges, 2);
    p.removeListener (&gestures);
}

TEST_F (KnobsPageTest, AKnobRemovedMidDragClosesItsGesture)
{
    editor->showModule ("osc1");
    auto* knob = knobs().front();
    auto& p = knob->param;

    GestureCount gestures;
    p.addListener (&gestures);
    knob->mouseDown (test::mouseAt (*knob, { 70.0f, 70.0f }, test::kLeft));
    knob->mouseDrag (test::mouseAt (*knob, { 70.0f, 60.0f }, test::kLeft, 1, juce::Point<float> (70.0f, 70.0f)));
    ASSERT_EQ (knobTouch::active.count (&p), 1u);

    // Rebuilding the page must close the open gesture and clear the active entry; otherwise the
    // begin would never get a matching end.
    editor->showModule ("seq");  // the page is rebuilt under the finger
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_EQ (knobTouch::active.count (&p), 0u);
    p.removeListener (&gestures);
}

TEST_F (KnobsPageTest, ChoosingModeTapsSelectInsteadOfTurning)
{
    editor->showModule ("osc1");
    // Choosing mode is turned on by pressing the button, and the page then offers a button to
    // finish choosing.
    press ("Choose animator knobs");
    tick();
    EXPECT_TRUE (impl().choosingKnobs);
    EXPECT_NE (find<juce::Button> ("Done choosing knobs"), nullptr);

    auto* knob = knobs().front();
    auto& p = knob->param;
    const auto id = p.getParameterID();
    const auto before = p.getValue();
    const juce::Point<float> at (70.0f, 70.0f);

    // In choosing mode a press does not register as a touch, and the drag that follows leaves the
    // value untouched.
    knob->mouseDown (test::mouseAt (*knob, at, test::kLeft));
    EXPECT_EQ (knobTouch::active.count (&p), 0u);
    knob->mouseDrag (test::mouseAt (*knob, at.translated (0.0f, -60.0f), test::kLeft, 1, at));
    knob->mouseUp (test::mouseAt (*knob, at.translated (0.0f, -60.0f), test::kLeft, 1, at));

    EXPECT_EQ (p.getValue(), before);
    // The first tap holds the parameter: it is no longer opted out, knobHeld names it, and the
    // mode switches to custom.
    EXPECT_FALSE (knobOptOut::isOn (id));
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), id);
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "custom");
    EXPECT_EQ (sessionChanges, 1);

    // A second tap on the same knob toggles it back, so it is opted out again and knobHeld is
    // emptied.
    knob->mouseDown (test::mouseAt (*knob, at, test::kLeft));
    knob->mouseUp (test::mouseAt (*knob, at, test::kLeft));
    EXPECT_TRUE (knobOptOut::isOn (id));
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), "");
}

TEST_F (KnobsPageTest, AnimationSelectionModes)
{
    // Only float parameters count as animatable knobs here; choice parameters are excluded.
    int floats = 0;

    for (auto* p : processor.getParameters())
        floats += dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr ? 1 : 0;

    // Both "none" and "custom" leave one entry per float parameter in copyHeld, while "all"
    // empties it and clears knobHeld.
    editor->selectAnimation ("none");
    EXPECT_EQ ((int) knobOptOut::copyHeld().size(), floats);
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "none");

    editor->selectAnimation ("custom");
    EXPECT_EQ ((int) knobOptOut::copyHeld().size(), floats);
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "custom");

    editor->selectAnimation ("all");
    EXPECT_TRUE (knobOptOut::copyHeld().empty());
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), "");
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "all");

    const int changes = sessionChanges;
    // An unknown mode name changes neither the stored mode nor the session count.
    editor->selectAnimation ("bogus");
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "all");
    EXPECT_EQ (sessionChanges, changes);

    editor->toggleAnimationKnob ("osc1.fine");
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), "osc1.fine");
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "custom");

    // A choice parameter and an unknown ID are both ignored, so knobHeld still names only
    // osc1.fine.
    editor->toggleAnimationKnob ("osc1.order");  // a choice: not a knob
    editor->toggleAnimationKnob ("nothing.here");
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), "osc1.fine");

    // Writing knobHeld directly and refreshing reloads it; the stored form comes back sorted, with
    // coarse before fine.
    state().setProperty ("knobHeld", "osc1.fine,osc1.coarse", nullptr);
    editor->refresh();
    EXPECT_FALSE (knobOptOut::isOn ("osc1.fine"));
    EXPECT_FALSE (knobOptOut::isOn ("osc1.coarse"));
    EXPECT_EQ (knobOptOut::toStorage(), "osc1.coarse,osc1.fine");
}

} // namespace
