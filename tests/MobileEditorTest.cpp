/*
 * Drives a MobileEditor on the fixture's own processor and patches folder to pin down what a user
 * sees: timed status messages, page switching and layout, the header's controls, RANDOM, REPATCH
 * and REKNOB with their history steps and appearance changes, saving and recalling files, the
 * first-opening welcome rack, batched notifications and listener cleanup, and touch targets and
 * painting across device sizes. Presses go through the fixture's press, which calls onClick only
 * on an enabled button, and ticks call timerCallback directly, so every tick count here is exact.
 * The shown appearance is read from globals such as gThemeIndex and gCableWay, which the fixture
 * resets around each test.
 */
#include "MobileEditorFixture.h"
#include "PanelTestSupport.h"
#include "TemporaryFolder.h"

#include "engine/StateSettings.h"
#include "engine/TaviroProcessor.h"
#include "generation/KnobOptOut.h"
#include "mobile/MobileAudit.h"
#include "mobile/MobileEditor.h"
#include "mobile/MobileEditorImpl.h"
#include "panels/Colours.h"
#include "panels/Finishes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <tuple>

using taviro::mobile::MobileEditor;
using taviro::test::TemporaryFolder;
using namespace taviro;

namespace
{
// The status RANDOM shows; several tests compare against it after a press.
const char* const kRandomDone = "New discovery / Back keeps your last patch";
// The status every refused recall must show, whatever the reason for refusing.
const char* const kCouldNotOpen = "This patch could not be opened.";

using MobileEditorTest = test::MobileEditorFixture;
} // namespace

//==============================================================================
TEST_F (MobileEditorTest, StatusMessagesStayAHundredTicksAndTheRestingTextFollows)
{
    makeEditor();
    editor->setAudioStatus ("Audio unavailable: no device");
    EXPECT_EQ (statusLine(), "Audio unavailable: no device") << "with no message showing it shows at once";

    press ("RANDOM");
    EXPECT_EQ (statusLine(), kRandomDone);
    // A message holds for exactly 100 ticks: after 99 it still shows, and the hundredth brings
    // back the resting audio status.
    tick (99);
    EXPECT_EQ (statusLine(), kRandomDone);
    tick();
    EXPECT_EQ (statusLine(), "Audio unavailable: no device");

    // A second message restarts the count.
    press ("RANDOM");
    tick (60);
    // REKNOB arrives 60 ticks into RANDOM's message, replaces it and restarts the count, so 99
    // ticks later, 159 after RANDOM, its own text still shows.
    press ("REKNOB");
    tick (99);
    EXPECT_EQ (statusLine(), "New knob positions / same connections");

    // The audio status arriving now waits for the message's time to end.
    editor->setAudioStatus ("Audio setup: buffer refused");
    // A new audio status becomes the resting text but does not cut a running message short.
    EXPECT_EQ (statusLine(), "New knob positions / same connections");
    // The hundredth tick since REKNOB ends its message and the waiting audio status appears.
    tick();
    EXPECT_EQ (statusLine(), "Audio setup: buffer refused");
    // Resting text has no timeout; it stays until something replaces it.
    tick (200);
    EXPECT_EQ (statusLine(), "Audio setup: buffer refused");
}

//==============================================================================
TEST_F (MobileEditorTest, PagesFollowTabsHeaderButtonsAndTaps)
{
    makeEditor();

    // One step: an action, the page expected after it, and the empty rack slot expected in
    // targetSlot, -1 when none is remembered.
    struct Step
    {
        const char* what;
        std::function<void()> action;
        const char* page;
        int targetSlot;
    };

    // Library and Settings toggle: pressing the one whose page is showing returns to the rack.
    // Tapping an empty slot opens the module browser and remembers the slot; the Modules tab keeps
    // the browser but clears the slot, and any other page clears it too. Tapping a panel opens its
    // knobs.
    const Step steps[] = {
        { "Library opens the library", [&] { press ("Library"); }, "library", -1 },
        { "Library again returns to the rack", [&] { press ("Library"); }, "rack", -1 },
        { "Settings opens the settings", [&] { press ("Settings"); }, "settings", -1 },
        { "Library from the settings", [&] { press ("Library"); }, "library", -1 },
        { "Settings from the library", [&] { press ("Settings"); }, "settings", -1 },
        { "Settings again returns to the rack", [&] { press ("Settings"); }, "rack", -1 },
        { "an empty space tapped", [&] { impl().emptySlotTapped (4); }, "modules", 4 },
        { "the tab keeps the browser but forgets the space", [&] { press ("Modules"); }, "modules", -1 },
        { "another empty space", [&] { impl().emptySlotTapped (6); }, "modules", 6 },
        { "any other page forgets the space", [&] { press ("Knobs"); }, "knobs", -1 },
        { "Cables tab", [&] { press ("Cables"); }, "cables", -1 },
        { "Rack tab", [&] { press ("Rack"); }, "rack", -1 },
        { "a panel tapped", [&] { impl().moduleTapped ("osc1"); }, "knobs", -1 },
        { "the browser's bar", [&] { editor->showPage ("modules"); press ("Done / View rack"); }, "rack", -1 },
    };

    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (editor->currentPage(), step.page) << step.what;
        EXPECT_EQ (impl().targetSlot, step.targetSlot) << step.what;
        // The rack canvas is visible and the Rack tab lit only on the rack page, and the Modules
        // tab is lit only on the browser, checked after every step.
        EXPECT_EQ (impl().canvas.isVisible(), juce::String (step.page) == "rack") << step.what;
        EXPECT_EQ (button ("Rack").getToggleState(), juce::String (step.page) == "rack") << step.what;
        EXPECT_EQ (button ("Modules").getToggleState(), juce::String (step.page) == "modules") << step.what;
    }

    // After the whole sequence the tapped panel stays selected and the browser is in add mode
    // showing every category.
    EXPECT_EQ (impl().selectedModule, "osc1");
    EXPECT_EQ (impl().browserMode, "add");
    EXPECT_EQ (impl().browserCategory, "All");

    // A page name outside the list builds nothing and breaks nothing.
    editor->showPage ("nowhere");
    // showPage stores any name, even one outside the list; such a page builds no items, hides the
    // canvas and blanks the heading, and later ticks run without trouble.
    EXPECT_EQ (editor->currentPage(), "nowhere");
    EXPECT_TRUE (impl().pageItems.isEmpty());
    EXPECT_FALSE (impl().canvas.isVisible());
    EXPECT_EQ (impl().heading.getText(), "");
    tick (3);
    press ("Rack");
    // Returning to the rack rebuilds its heading, so the unknown page left no lasting damage.
    EXPECT_EQ (impl().heading.getText(), "MODULAR RACK     /     Tap a panel to edit");
}

TEST_F (MobileEditorTest, TheRackComesBackScrolledWhereTheSpaceWasTappedOnce)
{
    makeEditor();
    // 844 x 390 with its landscape insets leaves a page shorter than the rack, so the viewport
    // scrolls, as the next assertion requires.
    editor->safeArea = mobile::simulatedSafeArea (844, 390);
    editor->setSize (844, 390);  // a short page: the rack scrolls
    auto& viewport = impl().viewport;
    ASSERT_GT (impl().content.getHeight(), viewport.getHeight());

    viewport.setViewPosition (0, 20);
    // Tapping an empty slot saves the rack's scroll position 20 and opens the browser at its top.
    impl().emptySlotTapped (3);
    EXPECT_EQ (impl().savedScroll, 20);
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "the browser starts at its top";

    // Leaving the browser by its bar restores the saved 20 and sets savedScroll back to -1.
    press ("Done / View rack");
    EXPECT_EQ (viewport.getViewPositionY(), 20);
    EXPECT_EQ (impl().savedScroll, -1);

    // The saved position is used up, so any later showing of the rack starts at the top.
    editor->showPage ("rack");
    EXPECT_EQ (viewport.getViewPositionY(), 0) << "restored once only";
}

TEST_F (MobileEditorTest, PageItemsAskForTheirPageAndTheNextTickBuildsIt)
{
    makeEditor();
    editor->showPage ("library");
    auto* item = impl().pageItems.getFirst();
    const auto builds = impl().pageBuilds;

    // requestPage switches currentPage at once but defers the build: the current items, including
    // the one that asked, stay in place until the next tick builds the settings page exactly once.
    impl().requestPage ("settings");
    EXPECT_EQ (editor->currentPage(), "settings");
    EXPECT_EQ (impl().pageItems.getFirst(), item) << "the item that asked is still there";
    EXPECT_EQ (impl().pageBuilds, builds);

    tick();
    EXPECT_EQ (impl().pageBuilds, builds + 1);
    EXPECT_EQ (impl().heading.getText(), "Shape the next discovery");

    // Buttons are found by their names; lines of text have none.
    auto* save = impl().button ("Save it", [] {});
    EXPECT_EQ (save->getName(), "Save it");
    EXPECT_EQ (mobile::findNamed (*editor, "Save it"), save);
    EXPECT_TRUE (impl().label ("Save it")->getName().isEmpty());
}

TEST_F (MobileEditorTest, AnimationSelectionHoldsAllNoneOrKeepsTheChoice)
{
    makeEditor();
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };

    // "none" holds every knob: the opt-out is off for all of them, the stored knobHeld matches
    // knobOptOut's storage form, the mode is recorded and the page is marked for a rebuild.
    editor->selectAnimation ("none");
    EXPECT_FALSE (knobOptOut::isOn ("osc1.coarse"));
    EXPECT_FALSE (knobOptOut::isOn ("envA1.attack"));
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), knobOptOut::toStorage());
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "none");
    EXPECT_TRUE (impl().pageDirty);

    // A single knob switched on by hand has to survive the switch to custom.
    knobOptOut::set ("osc1.coarse", true);
    editor->selectAnimation ("custom");
    EXPECT_TRUE (knobOptOut::isOn ("osc1.coarse")) << "custom keeps the choice";
    EXPECT_FALSE (knobOptOut::isOn ("envA1.attack"));
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "custom");

    // "all" clears the opt-out storage to an empty string both in knobOptOut and in the state.
    editor->selectAnimation ("all");
    EXPECT_EQ (knobOptOut::toStorage(), "");
    EXPECT_EQ (state().getProperty ("knobHeld").toString(), "");

    // "some" is no known mode and the stored mode stays "all"; the four selections raised
    // onSessionChanged three times.
    editor->selectAnimation ("some");
    EXPECT_EQ (state().getProperty ("animKnobMode").toString(), "all");
    EXPECT_EQ (sessionChanges, 3);
}

TEST_F (MobileEditorTest, LayoutPageStacksItemsAndGridsCardsAndKnobs)
{
    makeEditor();
    editor->showPage ("library");
    auto& in = impl();

    // Rebuilds the page as one label, the given numbers of cards and knobs tagged by their
    // pageGrid property, and one closing button; cards come out 112 high and knobs 152 whatever
    // height is passed to add.
    const auto build = [&in] (int cards, int knobs)
    {
        while (! in.pageItems.isEmpty())
            in.pageItems.removeLast();

        in.itemHeights.clear();
        in.label ("first");

        for (int i = 0; i < cards; ++i)
            in.add (std::make_unique<juce::Component>(), 0)->getProperties().set ("pageGrid", MobileEditor::Impl::kModuleCardGrid);

        for (int i = 0; i < knobs; ++i)
            in.add (std::make_unique<juce::Component>(), 0)->getProperties().set ("pageGrid", MobileEditor::Impl::kTouchKnobGrid);

        in.button ("last", [] {});
    };

    using Rect = juce::Rectangle<int>;

    // 400 wide: one card per row, knobs two per row (fewer than three fit).
    build (3, 3);
    // At 400 wide the inner width is 384 after 8 on each side. The 42-high label sits at y 8;
    // cards follow at 58, 178 and 298, each 376 wide with 8 between rows; knobs split 384 into two
    // 192 columns without a gap at 418 and 578; the 52-high button lands at 738 and the content
    // ends 8 below it at 798.
    in.layoutPage (400);
    EXPECT_EQ (in.pageItems[0]->getBounds(), Rect (8, 8, 384, 42));
    EXPECT_EQ (in.pageItems[1]->getBounds(), Rect (8, 58, 376, 112));
    EXPECT_EQ (in.pageItems[3]->getBounds(), Rect (8, 298, 376, 112));
    EXPECT_EQ (in.pageItems[4]->getBounds(), Rect (8, 418, 192, 152));
    EXPECT_EQ (in.pageItems[5]->getBounds(), Rect (200, 418, 192, 152));
    EXPECT_EQ (in.pageItems[6]->getBounds(), Rect (8, 578, 192, 152));
    EXPECT_EQ (in.pageItems[7]->getBounds(), Rect (8, 738, 384, 52));
    EXPECT_EQ (in.content.getBounds(), Rect (0, 0, 400, 798));

    // 700 wide: two cards and four knobs per row.
    in.layoutPage (700);
    // At 700 the inner width is 684: two cards of 334 start at 8 and 350, knobs take four columns
    // of 684 / 4 = 171 so the third starts at 8 + 2 x 171 = 350, and the single knob row at 298
    // puts the button at 298 + 152 + 8 = 458.
    EXPECT_EQ (in.pageItems[2]->getBounds(), Rect (350, 58, 334, 112));
    EXPECT_EQ (in.pageItems[3]->getBounds(), Rect (8, 178, 334, 112));
    EXPECT_EQ (in.pageItems[4]->getBounds(), Rect (8, 298, 171, 152));
    EXPECT_EQ (in.pageItems[6]->getBounds(), Rect (350, 298, 171, 152));
    EXPECT_EQ (in.pageItems[7]->getBounds(), Rect (8, 458, 684, 52));

    // A short page still scrolls 100 high.
    build (0, 0);
    // Only the label remains, whose natural height would be 8 + 42 + 8 = 58, yet the content is
    // kept 100 high.
    in.pageItems.removeLast();
    in.itemHeights.pop_back();
    in.layoutPage (300);
    EXPECT_EQ (in.content.getHeight(), 100);

    // A viewport narrower than 205 still lays the page out 200 wide.
    editor->setSize (200, 880);
    EXPECT_EQ (in.content.getWidth(), 200);
}

//==============================================================================
TEST_F (MobileEditorTest, HeaderShowsNameCountsArrowsAndSwitches)
{
    makeEditor();
    // A fresh processor's patch gives these counts, and the name field starts with the host
    // program's name.
    EXPECT_EQ (impl().info.getText(), "17 modules  /  8 cables");
    EXPECT_EQ (impl().patchName.getText(), processor.getProgramName (processor.getCurrentProgram()));

    state().setProperty ("patchName", "Glass Harbour", nullptr);
    tick();
    // A patch name set in the state reaches the header by the next tick.
    EXPECT_EQ (impl().patchName.getText(), "Glass Harbour");

    const auto arrows = [this] { return std::make_pair (button ("Patch history back").isEnabled(),
                                                        button ("Patch history forward").isEnabled()); };
    // Each arrow is enabled only when a history step that way exists: none at first, back after
    // RANDOM, forward after stepping back.
    EXPECT_EQ (arrows(), std::make_pair (false, false)) << "no history yet";
    press ("RANDOM");
    EXPECT_EQ (arrows(), std::make_pair (true, false));
    press ("Patch history back");
    EXPECT_EQ (arrows(), std::make_pair (false, true));
    press ("Patch history forward");
    EXPECT_EQ (arrows(), std::make_pair (true, false));
    // The arrow's text is a fixed symbol while its name stays "Patch history back", which is how
    // the presses above find it.
    EXPECT_EQ (button ("Patch history back").getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x90")));

    // The sound switch reports each change once and keeps its name.
    std::vector<bool> reports;
    editor->onMuteChanged = [&reports] (bool muted) { reports.push_back (muted); };
    // The button keeps the name "Sound on" while its text shows Muted, and onMuteChanged receives
    // true and then false, one report per press.
    press ("Sound on");
    EXPECT_EQ (button ("Sound on").getButtonText(), "Muted");
    press ("Sound on");
    EXPECT_EQ (button ("Sound on").getButtonText(), "Sound on");
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    // ANIMATE shows the animator's state and keeps its name too.
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    // Each ANIMATE press toggles the processor's animator, shows the state in the text and the
    // toggle, and reports one session change.
    press ("ANIMATE");
    EXPECT_TRUE (processor.isAnimating());
    EXPECT_EQ (button ("ANIMATE").getButtonText(), "ANIMATE ON");
    EXPECT_TRUE (button ("ANIMATE").getToggleState());
    press ("ANIMATE");
    EXPECT_FALSE (processor.isAnimating());
    EXPECT_EQ (button ("ANIMATE").getButtonText(), "ANIMATE");
    EXPECT_EQ (sessionChanges, 2);
}

//==============================================================================
TEST_F (MobileEditorTest, ActionsReportAndStepThroughHistory)
{
    makeEditor();
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    auto& history = processor.getHistory();

    const auto before = patch();
    press ("RANDOM");
    EXPECT_EQ (statusLine(), kRandomDone);
    // From an empty history the first RANDOM leaves two entries, the patch before and the new one,
    // which is why back can return to before.
    EXPECT_EQ (history.size(), 2);
    EXPECT_FALSE (samePatch (*patch(), *before));
    const auto rolled = patch();

    press ("Patch history back");
    EXPECT_EQ (statusLine(), "Previous patch restored");
    EXPECT_TRUE (samePatch (*patch(), *before));

    press ("Patch history forward");
    EXPECT_EQ (statusLine(), "Next patch restored");
    EXPECT_TRUE (samePatch (*patch(), *rolled));

    const auto placements = processor.getPlacements();
    const auto cables = processor.getGraph().copyCables();
    press ("REKNOB");
    EXPECT_EQ (statusLine(), "New knob positions / same connections");
    // REKNOB keeps every placement and every cable, changing knob positions only.
    EXPECT_EQ (processor.getPlacements(), placements);
    EXPECT_EQ (processor.getGraph().copyCables(), cables);

    // Both module lists are sorted so REPATCH is checked for the same set of modules whatever
    // their order.
    auto modules = processor.getPlacedModules();
    modules.sort (false);
    press ("REPATCH");
    EXPECT_EQ (statusLine(), "New connections / same modules");
    auto repatched = processor.getPlacedModules();
    repatched.sort (false);
    EXPECT_EQ (repatched, modules);
    // RANDOM made 2 entries and REKNOB and REPATCH one each, while back and forward added none;
    // RANDOM, back, forward, REKNOB and REPATCH each reported one session change.
    EXPECT_EQ (history.size(), 4);
    EXPECT_EQ (sessionChanges, 5);

    // QUICK SAVE files the patch under its new name, outside the history.
    press ("QUICK SAVE");
    // QUICK SAVE names the patch and writes name.k700k into My Patches under the editor's folder;
    // it reports a session change but adds no history entry.
    const auto saved = processor.parameters.state.getProperty ("patchName").toString();
    EXPECT_EQ (statusLine(), "Saved: " + saved);
    EXPECT_TRUE (folder.get().getChildFile ("My Patches").getChildFile (saved + ".k700k").existsAsFile());
    EXPECT_EQ (impl().patchName.getText(), saved);
    EXPECT_EQ (history.size(), 4);
    EXPECT_EQ (sessionChanges, 6);

    // A back step that cannot be taken does nothing at all.
    while (processor.stepPatchHistory (-1)) {}
    editor->refresh();
    tick (100);
    const auto resting = statusLine();
    // At the start of the history a back step changes neither the status nor the session count.
    impl().stepHistory (-1);
    EXPECT_EQ (statusLine(), resting);
    EXPECT_EQ (sessionChanges, 6);
}

TEST_F (MobileEditorTest, QuickSaveReportsAStorageFailure)
{
    // "My Patches" cannot be made inside a file.
    const auto blocker = folder / "blocker";
    ASSERT_TRUE (blocker.replaceWithText ("in the way"));
    editor = std::make_unique<MobileEditor> (processor, blocker, 1);
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };

    EXPECT_EQ (editor->quickSave(), juce::File());
    EXPECT_EQ (statusLine(), "Could not save. Please check available storage.");
    EXPECT_EQ (sessionChanges, 0);
    EXPECT_EQ (processor.getHistory().size(), 0);
}

TEST_F (MobileEditorTest, RecallOpensPatchesAndRefusesEverythingElse)
{
    makeEditor();
    state().setProperty ("theme", 2, nullptr);
    // The saved file carries theme 2 and the fixture's reset cable colours, which the changes
    // below move away from so recall has an appearance to restore.
    const auto good = editor->quickSave();
    state().setProperty ("theme", 8, nullptr);
    state().setProperty ("cableway", 5, nullptr);
    editor->refresh();
    ASSERT_EQ (std::make_pair (gThemeIndex, gCableWay), std::make_pair (8, 5));
    // Reads the saved file back as XML to compare the recalled patch with it.
    const auto saved = juce::parseXML (good);
    ASSERT_NE (saved, nullptr);
    // RANDOM moves the patch away from the saved one so recall has something to undo.
    press ("RANDOM");

    EXPECT_TRUE (editor->recall (good));
    EXPECT_EQ (statusLine(), "Saved patch restored");
    EXPECT_TRUE (samePatch (*patch(), *saved));
    EXPECT_EQ (std::make_pair (gThemeIndex, gCableWay), std::make_pair (2, 0)) << "the appearance comes with it";

    // Hostile or wrong files: a clear status, the patch and history untouched.
    const auto notPatch = folder / "text.k700k";
    ASSERT_TRUE (notPatch.replaceWithText ("not a patch"));
    const auto otherRoot = folder / "other.k700k";
    ASSERT_TRUE (otherRoot.replaceWithText ("<OTHER size=\"1\"/>"));
    const auto nested = folder / "nested.k700k";
    // A PARAMS root wrapping 100000 nested elements.
    ASSERT_TRUE (nested.replaceWithText ("<PARAMS>" + juce::String::repeatedString ("<a>", 100000)
                                         + juce::String::repeatedString ("</a>", 100000) + "</PARAMS>"));
    const auto huge = folder / "huge.k700k";
    ASSERT_TRUE (huge.create());
    // truncate grows the empty file to 64 << 20 bytes, 64 MiB, without writing any data.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 64 << 20), 0);
    const auto pipe = folder / "pipe.k700k";
    // mkfifo makes a named pipe, which has the right extension but is no regular file.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto directory = folder / "directory.k700k";
    ASSERT_TRUE (directory.createDirectory());

    // Each bad file, and one that does not exist, must return false, show kCouldNotOpen, and leave
    // the patch and the history size as they were; clearing the status first means the message
    // must come from this call.
    for (const auto& file : { notPatch, otherRoot, nested, huge, pipe, directory, folder / "missing.k700k" })
    {
        const auto before = patch();
        const auto entries = processor.getHistory().size();
        impl().showStatus ("");

        EXPECT_FALSE (editor->recall (file)) << file.getFileName();
        EXPECT_EQ (statusLine(), kCouldNotOpen) << file.getFileName();
        EXPECT_TRUE (samePatch (*patch(), *before)) << file.getFileName();
        EXPECT_EQ (processor.getHistory().size(), entries) << file.getFileName();
    }
}

//==============================================================================
// RANDOM and REPATCH roll a new finish and cable colours exactly when their
// switches are on, never the one showing, inside the roll's one history step.
TEST_F (MobileEditorTest, RollMatrixForFinishAndCableColours)
{
    makeEditor();

    // Mode 0 is RANDOM with switches under the "rand" prefix, mode 1 REPATCH with "rp"; the two
    // bits of switches turn the finish and cable-colour switches on in all four combinations, six
    // rounds each.
    for (const auto& [mode, prefix] : { std::make_pair (0, juce::String ("rand")), std::make_pair (1, juce::String ("rp")) })
        for (int switches = 0; switches < 4; ++switches)
            for (int round = 0; round < 6; ++round)
            {
                const bool theme = (switches & 1) != 0, cables = (switches & 2) != 0;
                const auto where = prefix + " theme " + juce::String ((int) theme) + " cables "
                                   + juce::String ((int) cables) + " round " + juce::String (round);

                state().setProperty (prefix + "Theme", theme, nullptr);
                state().setProperty (prefix + "CableWay", cables, nullptr);
                // Round r starts from theme 3r and cableway r, and round 5 from 16 and 6, the top
                // of the ranges 0 to 16 and 0 to 6 checked below.
                const int theme0 = round == 5 ? 16 : round * 3, way0 = round == 5 ? 6 : round;
                state().setProperty ("theme", theme0, nullptr);
                state().setProperty ("cableway", way0, nullptr);
                const auto index = processor.getHistory().getIndex();

                editor->roll (mode);
                // jmax treats a negative index as 0, so the first roll lands at 1 and each later
                // roll one further: exactly one step per roll.
                EXPECT_EQ (processor.getHistory().getIndex(), juce::jmax (index, 0) + 1) << where << ": one step";
                const int theme1 = state().getProperty ("theme"), way1 = state().getProperty ("cableway");

                // A value whose switch is on must differ from the one showing; one whose switch is
                // off must stay.
                EXPECT_EQ (theme1 != theme0, theme) << where;
                EXPECT_EQ (way1 != way0, cables) << where;
                EXPECT_TRUE (juce::isPositiveAndBelow (theme1, 17) && juce::isPositiveAndBelow (way1, 7)) << where;
                EXPECT_EQ (std::make_pair (gThemeIndex, gCableWay), std::make_pair (theme1, way1)) << where << ": shown";

                // One step back restores both values and what is shown, so the appearance change
                // belongs to the roll's single history step.
                press ("Patch history back");
                EXPECT_EQ ((int) state().getProperty ("theme"), theme0) << where;
                EXPECT_EQ ((int) state().getProperty ("cableway"), way0) << where;
                EXPECT_EQ (std::make_pair (gThemeIndex, gCableWay), std::make_pair (theme0, way0)) << where << ": shown";
            }

    // REKNOB never touches the appearance.
    state().setProperty ("rpTheme", true, nullptr);
    state().setProperty ("randTheme", true, nullptr);
    state().setProperty ("theme", 4, nullptr);
    // Even with both theme switches on, REKNOB leaves the finish alone.
    editor->roll (MobileEditor::rollReknob);
    EXPECT_EQ ((int) state().getProperty ("theme"), 4);
}

TEST_F (MobileEditorTest, NextCaseSizeAppliesOnlyToRandomAndOnlyWhenOffered)
{
    makeEditor();

    struct Case
    {
        juce::var nextCase;
        int expected;  // 0: the case size stays
    };

    // Values 4, 10, 24 and the string "12" take effect; 2, 7, 26, 240, 10.5, "ten" and no property
    // leave the case size at 16.
    const Case table[] = {
        { 10, 10 }, { 4, 4 }, { 24, 24 }, { "12", 12 }, { 240, 0 }, { 7, 0 }, { 2, 0 }, { 26, 0 },
        { 10.5, 0 }, { "ten", 0 }, { juce::var(), 0 },
    };

    for (const auto& row : table)
    {
        // Each row starts from the same case size so a change can only come from that row's
        // RANDOM.
        processor.setCaseSize (16);

        if (row.nextCase.isVoid())
            state().removeProperty ("mobileNextCase", nullptr);
        else
            state().setProperty ("mobileNextCase", row.nextCase, nullptr);

        press ("RANDOM");
        EXPECT_EQ (processor.getCaseSize(), row.expected == 0 ? 16 : row.expected) << row.nextCase.toString();

        if (! row.nextCase.isVoid())
        {
            // RANDOM does not consume the setting.
            EXPECT_EQ (state().getProperty ("mobileNextCase"), row.nextCase) << "it stays for the next RANDOM";
        }
    }

    state().setProperty ("mobileNextCase", 10, nullptr);
    processor.setCaseSize (16);

    // With a next case of 10 waiting, neither REPATCH nor REKNOB applies it.
    for (const auto* action : { "REPATCH", "REKNOB" })
    {
        press (action);
        EXPECT_EQ (processor.getCaseSize(), 16) << action;
    }

    press ("RANDOM");
    press ("RANDOM");
    // The setting was still there after the other rolls, and a repeated RANDOM gives 10 again.
    EXPECT_EQ (processor.getCaseSize(), 10);
}

TEST_F (MobileEditorTest, TheShownFinishFollowsThePatchAndAuroraMovesEachTick)
{
    makeEditor();

    // Theme 99 shows as 16 and cableway -4 as 0, each held to its range; a theme that is not a
    // number shows 0.
    for (const auto& [theme, way, shownTheme, shownWay] : { std::make_tuple (juce::var (5), juce::var (3), 5, 3),
                                                           std::make_tuple (juce::var (99), juce::var (-4), 16, 0),
                                                           std::make_tuple (juce::var ("dull"), juce::var (6), 0, 6) })
    {
        state().setProperty ("theme", theme, nullptr);
        state().setProperty ("cableway", way, nullptr);
        editor->refresh();
        EXPECT_EQ (std::make_pair (gThemeIndex, gCableWay), std::make_pair (shownTheme, shownWay)) << theme.toString();
    }

    state().setProperty ("theme", kAuroraFinish, nullptr);
    editor->refresh();
    const auto phase = gAuroraPhase;
    tick (2);
    // Aurora's phase advances 1 / 720 each tick, so two ticks add 2 / 720.
    EXPECT_NEAR (gAuroraPhase, phase + 2.0f / 720.0f, 1.0e-6f);

    state().setProperty ("theme", 1, nullptr);
    editor->refresh();
    tick (2);
    // With another finish the phase stays where it was.
    EXPECT_NEAR (gAuroraPhase, phase + 2.0f / 720.0f, 1.0e-6f) << "only Aurora moves";
}

//==============================================================================
TEST_F (MobileEditorTest, FirstOpeningRollsAWelcomeRackOnce)
{
    // Without the mark, the editor rolls a welcome rack: case size 8, the mark set, the
    // randCaseSize and randCaseVary switches turned off, more than one placed module, and no
    // history entry.
    state().removeProperty ("mobileOpened", nullptr);
    state().setProperty ("randCaseSize", true, nullptr);
    makeEditor();

    EXPECT_EQ (processor.getCaseSize(), 8);
    EXPECT_EQ ((int) state().getProperty ("mobileOpened"), 1);
    EXPECT_FALSE (taviro::readFlagSetting (state(), "randCaseSize", true));
    EXPECT_FALSE (taviro::readFlagSetting (state(), "randCaseVary", true));
    EXPECT_GT (processor.getPlacedModules().size(), 1);
    EXPECT_EQ (processor.getHistory().size(), 0) << "the welcome rack is no undo step";

    // A second editor finds the mark and leaves the patch alone.
    const auto welcome = patch();
    // The second editor finds the mark the first one set and neither changes the patch nor adds
    // history.
    MobileEditor second (processor, folder.get(), 99);
    EXPECT_TRUE (samePatch (*patch(), *welcome));
    EXPECT_EQ (processor.getHistory().size(), 0);
}

TEST_F (MobileEditorTest, NotificationsInOneTurnRebuildThePageOnce)
{
    makeEditor();
    tick();
    const auto builds = impl().pageBuilds;

    // Three notifications before a tick only mark the page; the next tick builds it once and later
    // ticks build nothing more.
    processor.notifyPatchChanged();
    processor.notifyCabinetChanged();
    processor.notifyPatchChanged();
    EXPECT_EQ (impl().pageBuilds, builds) << "nothing is rebuilt before the tick";

    tick();
    EXPECT_EQ (impl().pageBuilds, builds + 1);
    tick (3);
    EXPECT_EQ (impl().pageBuilds, builds + 1);
}

TEST_F (MobileEditorTest, AnEditorLetsGoOnlyOfItsOwnNotifications)
{
    makeEditor();
    auto second = std::make_unique<MobileEditor> (processor, folder.get(), 7);
    const auto secondBuilds = second->impl->pageBuilds;

    // Destroying one editor must leave the processor's callbacks in place while another still
    // listens, and that editor's tick rebuilds after the cabinet notification.
    editor = nullptr;  // the first goes; the second keeps listening
    ASSERT_TRUE (processor.onPatchChanged != nullptr);
    ASSERT_TRUE (processor.onCabinetChanged != nullptr);
    processor.notifyCabinetChanged();
    second->timerCallback();
    EXPECT_EQ (second->impl->pageBuilds, secondBuilds + 1);

    second = nullptr;
    // Once the last editor is gone both callbacks are empty, so a later notification calls
    // nothing.
    EXPECT_TRUE (processor.onPatchChanged == nullptr);
    EXPECT_TRUE (processor.onCabinetChanged == nullptr);
    processor.notifyPatchChanged();  // nobody to call: no crash
}

//==============================================================================
// Eight window sizes, each with the device's safe area, six pages: every
// visible button of the shell is a finger-sized target inside the safe part
// and the page stays usable.
TEST_F (MobileEditorTest, EveryDeviceSizeAndPageKeepsTouchTargetsInsideTheSafeArea)
{
    makeEditor();
    // The sizes cover each device class of the safe-area table plus 320 x 568 and 568 x 320, which
    // get no insets.
    const juce::Point<int> sizes[] = { { 320, 568 }, { 390, 844 }, { 430, 932 }, { 568, 320 },
                                       { 844, 390 }, { 768, 1024 }, { 1024, 768 }, { 600, 800 } };

    for (const auto& size : sizes)
    {
        editor->safeArea = mobile::simulatedSafeArea (size.x, size.y);
        editor->setSize (size.x, size.y);
        const auto safe = editor->safeBounds();

        for (const auto* page : { "rack", "knobs", "cables", "modules", "settings", "library" })
        {
            editor->showPage (page);
            const auto where = size.toString() + " " + page;

            // Only the editor's direct children are checked: its shell buttons and viewports, not
            // the page items inside the viewport.
            for (auto* child : editor->getChildren())
            {
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->isVisible())
                {
                    // 44 is the smallest width and height a visible shell button may have, and its
                    // bounds must lie within the safe part.
                    EXPECT_TRUE (b->getWidth() >= 44 && b->getHeight() >= 44) << where << " " << b->getName();
                    EXPECT_TRUE (safe.contains (b->getBounds())) << where << " " << b->getName();
                }

                if (auto* v = dynamic_cast<juce::Viewport*> (child))
                {
                    EXPECT_GE (v->getHeight(), 44) << where;
                }
            }
        }
    }
}

//==============================================================================
// The shell painted at a phone, phone with notch, landscape and tablet size:
// RANDOM's amber face where the layout puts it, the dark page around it.
TEST_F (MobileEditorTest, PaintsTheShellAtEveryForm)
{
    makeEditor();
    // When TAVIRO_PICTURE_FOLDER is set the pictures are kept there; otherwise they go into the
    // test's temporary folder.
    const auto keep = juce::SystemStats::getEnvironmentVariable ("TAVIRO_PICTURE_FOLDER", {});
    const auto out = keep.isNotEmpty() ? juce::File (keep) : folder.get();
    out.createDirectory();

    struct Form
    {
        const char* name;
        int width, height;
        bool safeArea;
    };

    for (const auto& form : { Form { "Editor-phone", 420, 880, false }, Form { "Editor-phone-notch", 390, 844, true },
                              Form { "Editor-landscape", 844, 390, true }, Form { "Editor-tablet", 1194, 834, true } })
    {
        // Each form starts without insets so Editor-phone is painted with none.
        editor->safeArea.reset();

        if (form.safeArea)
            editor->safeArea = mobile::simulatedSafeArea (form.width, form.height);

        editor->setSize (form.width, form.height);
        editor->showPage ("rack");

        const auto file = out.getChildFile (juce::String (form.name) + ".png");
        ASSERT_TRUE (mobile::writeEditorPicture (*editor, file)) << form.name;
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (image.getWidth(), form.width * 2) << form.name;
        ASSERT_EQ (image.getHeight(), form.height * 2) << form.name;

        // Two colours count as near when each channel differs by less than 24.
        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24
                && std::abs (a.getBlue() - b.getBlue()) < 24;
        };

        const auto random = button ("RANDOM").getBounds();
        // Samples 7 pixels in from RANDOM's left edge at its vertical centre, doubled because the
        // picture is taken at scale two.
        const auto face = image.getPixelAt ((random.getX() + 7) * 2, random.getCentreY() * 2);
        EXPECT_TRUE (near (face, mobile::kAmber)) << form.name << " " << face.toDisplayString (false);
        // Pixel (1, 1) must show the page's dark background.
        EXPECT_TRUE (near (image.getPixelAt (1, 1), juce::Colour (0xff22262a))) << form.name;
    }
}
