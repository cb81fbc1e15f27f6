/*
 * Drives the mobile editor's settings page through its controls as a user would, and checks what
 * they write into the patch state, the history and the session callback. A chooser picks one of
 * five sections: Random, Repatch, Reknob, Animate and Appearance. Each test opens a section, moves
 * sliders, flips switches or picks combo items, then calls tick() so the page follows. Most
 * settings go into the patch without a history entry, while panel finish and cable colours each
 * become an undoable step. Stored values that are not numbers, or are out of range, must show what
 * is actually used, and animation depth is applied at most once per tick.
 */
#include "PageFixture.h"

#include "engine/StateSettings.h"
#include "generation/Animator.h"
#include "panels/Colours.h"
#include "panels/Finishes.h"

#include <gtest/gtest.h>

using namespace taviro;
using taviro::mobile::MobileEditor;

namespace
{
class SettingsPageTest : public test::PageFixture
{
protected:
    SettingsPageTest() { makeEditor(); }

    /** Opens a section through the chooser, as a finger picks it. */
    void openSection (const juce::String& section)
    {
        editor->showPage ("settings");
        // ComboBox ids start at 1, so list position 0 becomes id 1. A section not in the list
        // gives indexOf -1 and so id 0, which selects nothing.
        choose ("Action settings", juce::StringArray ("Random", "Repatch", "Reknob", "Animate", "Appearance").indexOf (section) + 1);
    }

    /** Picks item `id` of a combo box of the page, then lets the page follow. */
    void choose (const juce::String& name, int id)
    {
        auto* box = find<juce::ComboBox> (name);
        ASSERT_NE (box, nullptr) << name;
        // Synchronous notification runs the box's change handler before tick(), as a user's pick
        // would.
        box->setSelectedId (id, juce::sendNotificationSync);
        tick();
    }

    /** Flips a switch as a click does, then lets the page follow. */
    void flip (const juce::String& name)
    {
        auto* b = find<juce::Button> (name);
        ASSERT_NE (b, nullptr) << name;
        // Sets the new state quietly, then calls onClick itself, the order a click uses, so the
        // handler already sees the flipped state.
        b->setToggleState (! b->getToggleState(), juce::dontSendNotification);
        b->onClick();
        tick();
    }

    juce::Slider* slider (const juce::String& name) { return find<juce::Slider> (name); }

    juce::String shown (const juce::String& name)
    {
        auto* s = slider (name);
        // A missing slider yields "(missing)", so the comparison fails with a readable value
        // instead of dereferencing null.
        return s == nullptr ? "(missing)" : s->getTextFromValue (s->getValue());
    }

    juce::StringArray labels()
    {
        juce::StringArray texts;

        // Only Label items count, in the page's order; buttons, sliders and boxes are skipped.
        for (auto* item : impl().pageItems)
            if (auto* l = dynamic_cast<juce::Label*> (item))
                texts.add (l->getText());

        return texts;
    }
};

//==============================================================================
// Every section shows its settings with their defaults until they are set.
TEST_F (SettingsPageTest, SectionsShowTheirDefaults)
{
    struct Slider
    {
        const char* section;
        const char* name;
        const char* text;
    };

    const Slider sliders[] = {
        { "Random", "Minimum cable density", "35 %" }, { "Random", "Maximum cable density", "90 %" },
        { "Repatch", "Cable density", "60 %" },         { "Repatch", "Shared and stacked modulation", "45 %" },
        { "Repatch", "Knob variation", "25 %" },        { "Reknob", "How far knobs move", "45 %" },
        { "Animate", "Animation speed", "50 %" },       { "Animate", "Animation depth", "35 %" },
    };

    for (const auto& s : sliders)
    {
        openSection (s.section);
        EXPECT_EQ (shown (s.name), s.text) << s.section << " " << s.name;
        ASSERT_NE (slider (s.name), nullptr);
        EXPECT_TRUE (slider (s.name)->isEnabled()) << s.name;
        // With this flag set, a drag that starts on the slider does not scroll the page's
        // viewport.
        EXPECT_TRUE (slider (s.name)->getViewportIgnoreDragFlag()) << s.name;
    }

    struct Switch
    {
        const char* section;
        const char* name;
        bool on;
    };

    const Switch switches[] = {
        { "Random", "Vary case size each time", false }, { "Random", "Vary how full the case is", false },
        { "Random", "Change panel finish", false },      { "Random", "Change cable colours", false },
        { "Random", "Include delay", true },             { "Random", "Include reverb", true },
        { "Repatch", "Roll density each time", false },  { "Repatch", "Use every module", false },
        { "Repatch", "Use animator knob selection", false }, { "Repatch", "Include reverb", true },
        { "Reknob", "Keep the result musical", true },   { "Reknob", "Use animator knob selection", false },
        { "Animate", "Custom selection", true },         { "Animate", "All knobs", false },
    };

    for (const auto& s : switches)
    {
        openSection (s.section);
        auto* b = find<juce::Button> (s.name);
        ASSERT_NE (b, nullptr) << s.section << " " << s.name;
        EXPECT_EQ (b->getToggleState(), s.on) << s.section << " " << s.name;
    }

    openSection ("Random");
    // Random case size starts at the processor's current case size, shown with the word "spaces".
    EXPECT_EQ (slider ("Random case size")->getValue(), processor.getCaseSize());
    EXPECT_EQ (shown ("Random case size"), juce::String (processor.getCaseSize()) + " spaces");

    openSection ("Appearance");
    // The Appearance section has exactly these three labels, in this order.
    EXPECT_EQ (labels(), juce::StringArray ("Panel finish", "Cable colours",
                                            "Saved with your patch. Random and Repatch can optionally change these too."));
    EXPECT_EQ (find<juce::ComboBox> ("Panel finish")->getText(), "Classic Silver");
    EXPECT_EQ (find<juce::ComboBox> ("Cable colours")->getText(), "Match the finish");
}

TEST_F (SettingsPageTest, TheChooserFollowsTheSection)
{
    editor->showPage ("settings");
    // Without openSection the page shows Repatch first.
    EXPECT_EQ (impl().heading.getText(), "Shape the next discovery");
    EXPECT_EQ (find<juce::ComboBox> ("Action settings")->getText(), "Repatch") << "the first section shown";

    openSection ("Reknob");
    EXPECT_EQ (impl().settingsSection, "reknob");
    EXPECT_EQ (find<juce::ComboBox> ("Action settings")->getSelectedId(), 3);

    // A section outside the list: no item, and the animation settings.
    impl().settingsSection = "somewhere";
    editor->refresh();
    EXPECT_EQ (find<juce::ComboBox> ("Action settings")->getSelectedId(), 0);
    EXPECT_NE (find<juce::Button> ("Choose knobs by touch"), nullptr);
}

//==============================================================================
TEST_F (SettingsPageTest, SwitchesAndSlidersWriteThePatchOutsideTheHistory)
{
    // Counts session-change callbacks. Each of the four edits below must fire exactly one: two
    // flips, one slider and the case size.
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    openSection ("Repatch");

    flip ("Use every module");
    EXPECT_EQ (state().getProperty ("rpAllModules"), juce::var (1));
    flip ("Include delay");
    // Include delay starts on, so a single flip writes 0.
    EXPECT_EQ (state().getProperty ("rpDelay"), juce::var (0));
    EXPECT_FALSE (find<juce::Button> ("Include delay")->getToggleState()) << "rebuilt from the patch";

    slider ("Knob variation")->setValue (0.72, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) state().getProperty ("rpKnobVar"), 0.72);
    EXPECT_EQ (shown ("Knob variation"), "72 %");

    openSection ("Random");
    slider ("Random case size")->setValue (13, juce::sendNotificationSync);
    // 13 is stored as 14; the test's message says only whole, even sizes are kept.
    EXPECT_EQ (state().getProperty ("mobileNextCase"), juce::var (14)) << "whole, even sizes only";

    // None of these edits adds a history entry.
    EXPECT_EQ (processor.getHistory().size(), 0);
    EXPECT_EQ (sessionChanges, 4);
}

// Turning a roll-each-time flag on disables the slider whose value it replaces, and turning it off
// enables it again. Each case flips twice, so it ends as it began.
TEST_F (SettingsPageTest, SlidersAreDisabledWhileTheirSizeOrDensityIsRolled)
{
    struct Case
    {
        const char* section;
        const char* flag;
        const char* key;
        const char* slider;
    };

    for (const auto& c : { Case { "Random", "Vary case size each time", "randCaseSize", "Random case size" },
                           Case { "Repatch", "Roll density each time", "rpDensityRandom", "Cable density" } })
    {
        openSection (c.section);
        EXPECT_TRUE (slider (c.slider)->isEnabled()) << c.slider;
        flip (c.flag);
        EXPECT_TRUE (readFlagSetting (state(), c.key, false)) << c.key;
        EXPECT_FALSE (slider (c.slider)->isEnabled()) << c.slider;
        flip (c.flag);
        EXPECT_TRUE (slider (c.slider)->isEnabled()) << c.slider;
    }
}

TEST_F (SettingsPageTest, TheLastRollLineShowsOnlyAfterARoll)
{
    openSection ("Repatch");
    EXPECT_FALSE (labels().joinIntoString ("|").contains ("Last roll"));

    // 0.555 × 100 = 55.5 appears as 56%.
    state().setProperty ("rpLastDensity", 0.555, nullptr);
    state().setProperty ("rpLastCableCount", 14, nullptr);
    editor->refresh();
    EXPECT_TRUE (labels().contains ("Last roll: 56% / 14 cables"));

    // A real roll writes its own density and cable count, and the line is rebuilt from them. The
    // expected text rounds the stored density the same way.
    editor->roll (MobileEditor::rollRepatch);
    const auto density = juce::roundToInt ((double) state().getProperty ("rpLastDensity") * 100.0);
    EXPECT_TRUE (labels().contains ("Last roll: " + juce::String (density) + "% / "
                                    + state().getProperty ("rpLastCableCount").toString() + " cables"))
        << labels().joinIntoString ("|");
}

// Values a damaged or hand-edited patch may hold show what the generators
// and the panels make of them.
TEST_F (SettingsPageTest, StrangeStoredValuesShowWhatIsUsed)
{
    // The strings "nan" and "inf" fall back to the defaults, 60 % and 45 %. A "nan" last density
    // hides the line, as if no roll had happened.
    state().setProperty ("rpDensity", "nan", nullptr);
    state().setProperty ("rpStack", "inf", nullptr);
    state().setProperty ("rpLastDensity", "nan", nullptr);
    openSection ("Repatch");
    EXPECT_EQ (shown ("Cable density"), "60 %");
    EXPECT_EQ (shown ("Shared and stacked modulation"), "45 %");
    EXPECT_FALSE (labels().joinIntoString ("|").contains ("Last roll"));

    // An odd stored next case of 7 is not shown; the slider follows the processor's size of 12
    // instead.
    state().setProperty ("mobileNextCase", 7, nullptr);
    processor.setCaseSize (12);
    openSection ("Random");
    EXPECT_EQ (slider ("Random case size")->getValue(), 12.0) << "a size RANDOM would not apply";

    // Theme 99 shows as the seventeenth and last finish, index 16, and that is what is drawn. A
    // cable way of "inf" shows the default.
    state().setProperty ("theme", 99, nullptr);
    state().setProperty ("cableway", "inf", nullptr);
    openSection ("Appearance");
    EXPECT_EQ (find<juce::ComboBox> ("Panel finish")->getText(), "Abduction Beam");
    EXPECT_EQ (gThemeIndex, 16) << "as drawn";
    EXPECT_EQ (find<juce::ComboBox> ("Cable colours")->getText(), "Match the finish");
}

//==============================================================================
TEST_F (SettingsPageTest, EveryFinishAndPaletteIsOneUndoableStep)
{
    // There are 17 finishes and 7 palettes. A pick changes the drawn finish or cables at once and
    // goes through the history, so Patch history back restores finish 0.
    openSection ("Appearance");
    EXPECT_EQ (find<juce::ComboBox> ("Panel finish")->getNumItems(), 17);
    EXPECT_EQ (find<juce::ComboBox> ("Cable colours")->getNumItems(), 7);

    // Item 6 is theme 5, since ids start at 1.
    choose ("Panel finish", 6);
    EXPECT_EQ (find<juce::ComboBox> ("Panel finish")->getText(), "Aurora");
    EXPECT_EQ (state().getProperty ("theme"), juce::var (5));
    EXPECT_EQ (gThemeIndex, kAuroraFinish);
    EXPECT_EQ (processor.getHistory().size(), 2) << "one step";
    // Aurora's phase moves on each tick.
    const auto phase = gAuroraPhase;
    tick();
    EXPECT_NE (gAuroraPhase, phase) << "Aurora moves";

    press ("Patch history back");
    EXPECT_EQ (gThemeIndex, 0);

    for (int id = 1; id <= 17; ++id)
    {
        choose ("Panel finish", id);
        EXPECT_EQ (gThemeIndex, id - 1);
        EXPECT_EQ (find<juce::ComboBox> ("Panel finish")->getSelectedId(), id);
    }

    choose ("Panel finish", 3);
    choose ("Cable colours", 1);
    // own holds the cables of finish index 2 (item 3). Every palette id above 1 must differ from
    // them.
    const auto own = colours::cables;

    for (int id = 1; id <= 7; ++id)
    {
        choose ("Cable colours", id);
        EXPECT_EQ (gCableWay, id - 1);
        EXPECT_EQ (colours::cables != own, id > 1) << id;
    }

    choose ("Cable colours", 1);
    // Only Match the finish (id 1) gives back the finish's own cables.
    EXPECT_TRUE (colours::cables == own) << "Match the finish brings the finish's own back";
}

TEST_F (SettingsPageTest, TheAnimateSectionChoosesKnobs)
{
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    openSection ("Animate");

    // "No knobs" stores the mode "none", turns "Custom selection" off and leaves knobOptOut::isOn
    // false for osc1.coarse. Three session changes are expected in all: the mode and the two
    // sliders.
    press ("No knobs");
    tick();
    EXPECT_EQ (state().getProperty ("animKnobMode"), juce::var ("none"));
    EXPECT_TRUE (find<juce::Button> ("No knobs")->getToggleState());
    EXPECT_FALSE (find<juce::Button> ("Custom selection")->getToggleState());
    EXPECT_FALSE (knobOptOut::isOn ("osc1.coarse"));

    state().setProperty ("animOn", true, nullptr);
    editor->refresh();
    slider ("Animation speed")->setValue (0.9, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) state().getProperty ("animSpeed"), 0.9);
    slider ("Animation depth")->setValue (0.1, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) state().getProperty ("animAmount"), 0.1);
    EXPECT_EQ (sessionChanges, 3);

    auto* touch = find<juce::Button> ("Choose knobs by touch");
    EXPECT_EQ (touch->findColour (juce::TextButton::buttonColourId), mobile::kViolet);
    // Clicking "Choose knobs by touch" starts knob choosing and moves to the knobs page.
    touch->onClick();
    tick();
    EXPECT_TRUE (impl().choosingKnobs);
    EXPECT_EQ (editor->currentPage(), "knobs");
}

} // namespace

namespace
{
// While animating, depth changes are held until the next tick and then applied with one animator
// rebuild, however many came between. A tick with nothing pending rebuilds nothing. Ending the
// drag and leaving the page each apply a held change at once.
TEST_F (SettingsPageTest, AnimationDepthIsAppliedOncePerTickAndWhenTheDragEnds)
{
    processor.setAnimating (true);
    openSection ("Animate");
    auto* animator = processor.getAnimator();
    ASSERT_NE (animator, nullptr);

    // A drag moves the slider many times between two ticks: one rebuild.
    int rebuilds = animator->rebuilds;

    for (auto value : { 0.4, 0.5, 0.6, 0.7 })
        slider ("Animation depth")->setValue (value, juce::sendNotificationSync);

    EXPECT_EQ (animator->rebuilds, rebuilds);
    // The property is written on every move; only the rebuild waits.
    EXPECT_DOUBLE_EQ ((double) state().getProperty ("animAmount"), 0.7);
    tick();
    EXPECT_EQ (animator->rebuilds, rebuilds + 1);
    tick();
    EXPECT_EQ (animator->rebuilds, rebuilds + 1);

    // The end of the drag applies at once.
    slider ("Animation depth")->setValue (0.2, juce::sendNotificationSync);
    slider ("Animation depth")->onDragEnd();
    EXPECT_EQ (animator->rebuilds, rebuilds + 2);

    // A change still waiting when the page goes is not lost.
    slider ("Animation depth")->setValue (0.3, juce::sendNotificationSync);
    editor->showPage ("rack");
    EXPECT_EQ (animator->rebuilds, rebuilds + 3);
}
} // namespace
