/*
 * Exercises three small panel controls against a shared processor's parameters. For the semitone
 * stepper it checks the label and the clamped one-step presses. For the mode box it checks the
 * mapping from choices to item ids, and for the hold button the press and release reports. Mouse
 * events go straight to the components, and a parameter listener counts the gesture begin and end
 * edges each press produces.
 */
#include "PanelTestSupport.h"
#include "SharedProcessorTest.h"

#include "panels/HoldButton.h"
#include "panels/ModeBox.h"
#include "panels/SemitoneStepper.h"

namespace taviro::test
{
namespace
{

/** Counts the change gestures a parameter reports. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // The counter registers in its constructor and removes itself in its destructor, so it must
    // not outlive the parameter it watches.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    // Only gesture edges are counted; value changes are ignored.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0;
};

/** A left press and release, delivered as the desktop delivers them. */
void press (juce::Component& b)
{
    // Press and release land at the same point inside the component.
    b.mouseDown (mouseAt (b, { 5, 5 }, kLeft));
    b.mouseUp (mouseAt (b, { 5, 5 }, kLeft));
}

void pressOnly (juce::Component& b) { b.mouseDown (mouseAt (b, { 5, 5 }, kLeft)); }
void releaseOnly (juce::Component& b) { b.mouseUp (mouseAt (b, { 5, 5 }, kLeft)); }

using PanelControls = SharedProcessorTest;

TEST_F (PanelControls, StepperLabelsAndSteps)
{
    SemitoneStepper stepper (params(), "osc1.transpose");
    stepper.setSize (96, 20);
    EXPECT_EQ (stepper.getLabelText(), "0 ST");
    // On a 96 × 20 stepper each button is a 22 px square at one end, and 96 − 22 = 74 gives the up
    // button's x.
    EXPECT_EQ (stepper.getDownButton().getBounds(), juce::Rectangle<int> (0, 0, 22, 20));
    EXPECT_EQ (stepper.getUpButton().getBounds(), juce::Rectangle<int> (74, 0, 22, 20));

    for (auto [value, text] : { std::pair { 3.0f, "+3 ST" }, { 0.0f, "0 ST" }, { -2.0f, "-2 ST" }, { 24.0f, "+24 ST" },
                                { 1.0f, "+1 ST" } })
    {
        set ("osc1.transpose", value);
        EXPECT_EQ (stepper.getLabelText(), juce::String (text)) << value;
    }

    // updateLabel truncates what it is given.
    stepper.updateLabel (2.7f);
    EXPECT_EQ (stepper.getLabelText(), "+2 ST");
    // Truncation toward zero turns −0.5 into 0, which shows with no sign.
    stepper.updateLabel (-0.5f);
    EXPECT_EQ (stepper.getLabelText(), "0 ST");
    set ("osc1.transpose", 1.0f);
}

TEST_F (PanelControls, StepperPressesAreOneGestureAndClamp)
{
    SemitoneStepper stepper (params(), "osc1.transpose");
    stepper.setSize (96, 20);
    GestureCounter gestures (*params().getParameter ("osc1.transpose"));
    touched.push_back ("osc1.transpose");

    press (stepper.getUpButton());
    EXPECT_FLOAT_EQ (raw ("osc1.transpose"), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (stepper.getLabelText(), "+1 ST");

    press (stepper.getDownButton());
    press (stepper.getDownButton());
    EXPECT_FLOAT_EQ (raw ("osc1.transpose"), -1.0f);
    EXPECT_EQ (gestures.begins, 3);

    // Presses at ±24 stay there, and a press up from 23 reaches exactly 24.
    for (auto [start, button, end] : { std::tuple { 24.0f, &stepper.getUpButton(), 24.0f },
                                       { -24.0f, &stepper.getDownButton(), -24.0f },
                                       { 23.0f, &stepper.getUpButton(), 24.0f } })
    {
        set ("osc1.transpose", start);
        press (*button);
        EXPECT_FLOAT_EQ (raw ("osc1.transpose"), end) << start;
    }

    // A stepper on a missing parameter shows "0 ST" and ignores presses.
    SemitoneStepper inert (params(), "osc1.nothing");
    inert.setSize (96, 20);
    press (inert.getUpButton());
    EXPECT_EQ (inert.getLabelText(), "0 ST");
}

TEST_F (PanelControls, ModeBoxListsChoicesFromOne)
{
    // Item ids are choice index + 1, because a juce::ComboBox treats id 0 as no selection.
    ModeBox mode (params(), "envA1.mode", { "TRANSIENT", "SUSTAINED", "CYCLIC" });
    mode.setSize (64, 20);
    auto& box = mode.getComboBox();

    ASSERT_EQ (box.getNumItems(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (box.getItemId (i), i + 1);

    EXPECT_EQ (box.getItemText (1), "SUSTAINED");
    EXPECT_EQ (box.getSelectedId(), 2) << "the parameter's default";

    // A normalised value of 1.0 is the last choice, id 3. Selecting id 1 then writes choice 0 back
    // to the parameter.
    setNormalised ("envA1.mode", 1.0f);
    EXPECT_EQ (box.getSelectedId(), 3) << "follows the parameter";

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (raw ("envA1.mode"), 0.0f) << "and edits it";

    // An unknown id still lists its items, and selecting one has no parameter to write.
    ModeBox inert (params(), "envZ9.mode", { "A", "B" });
    EXPECT_EQ (inert.getComboBox().getNumItems(), 2);
    inert.getComboBox().setSelectedId (2, juce::sendNotificationSync);
}

TEST (HoldButtonGate, ReportsPressAndRelease)
{
    std::vector<bool> reports;

    {
        HoldButton button ("PULSE");
        button.setSize (46, 20);
        button.setVisible (true);  // an invisible button never goes down
        // Each edge is reported: true on press and false on release.
        button.onHoldChanged = [&] (bool down) { reports.push_back (down); };

        pressOnly (button);
        EXPECT_EQ (reports, (std::vector<bool> { true }));
        releaseOnly (button);
        EXPECT_EQ (reports, (std::vector<bool> { true, false }));

        // Destroyed while held, the button lets its gate go.
        pressOnly (button);
    }

    // Leaving the scope destroyed the still-held button, and its destructor reported the final
    // false.
    EXPECT_EQ (reports, (std::vector<bool> { true, false, true, false }));

    // With no onHoldChanged handler set, a press and release still go through without a report.
    HoldButton silent ("PULSE");
    silent.setVisible (true);
    press (silent);
}

} // namespace
} // namespace taviro::test
