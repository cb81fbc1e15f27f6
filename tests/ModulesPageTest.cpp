/*
 * Tests for the mobile editor's modules page: module names, the catalogue, the placement rules for
 * fitting, adding, resizing, moving, removing and emptying, and the cards, heading, tabs and
 * arrange controls the page builds. Every test starts from an editor whose history already holds
 * one entry. The `rack` helper replaces the cabinet with a given case size and placement list, so
 * each table row starts from a known layout. Most checks compare an edit's return value, the
 * status line, the case size, a module's slot and the history length before and after the edit. A
 * history length unchanged by an edit means that edit made no undo step.
 */
#include "PageFixture.h"

#include "mobile/ModuleCard.h"
#include "mobile/ModuleCatalogue.h"
#include "engine/ModuleTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace taviro;
using taviro::mobile::MobileEditor;
using taviro::mobile::ModuleCard;

namespace
{
// Status line expected when no case size leaves room for an added module. It is shared by the
// "full 24" add row and the refusal branch of the factory-rack test.
const char* const kRackFull = "Rack full / remove a module in In my rack";

/** The editor on a rack given as a case size and a placement list
    ("out@0,osc1@3"), without cables. */
class ModulesPageTest : public test::PageFixture
{
protected:
    // Runs before each test body. Every test therefore begins with an editor and a history that
    // already counts its first entry, so the step deltas below start from a settled baseline.
    ModulesPageTest()
    {
        makeEditor();
        // The history starts with a first change; from then on each
        // change is one more entry.
        processor.performPatchChange ({});
    }

    // Replaces the layout: it writes the size and the placement list onto the CABINET child of the
    // state, creating that child if it is absent. It then commits the graph, writes the graph's
    // cables back into the state and refreshes the editor. Tests call it again inside loops to
    // reset the rack for each row, and they read `steps()` only after it, so any history the reset
    // itself adds is not counted against the edit.
    void rack (int size, const juce::String& list)
    {
        auto cabinet = state().getOrCreateChildWithName ("CABINET", nullptr);
        cabinet.setProperty ("size", size, nullptr);
        cabinet.setProperty ("modules", list, nullptr);
        {
            // The commit runs inside this scope, so the graph's edit lock is released before the
            // cables are written back and the editor refreshes.
            const juce::ScopedLock edit (processor.getGraph().getEditLock());
            processor.getGraph().commit ({});
        }
        processor.writeCablesToState();
        editor->refresh();
    }

    /** The keys osc1 … oscN joined into a placement list. */
    static juce::String oscillators (int n)
    {
        // For example, n = 3 gives "osc1,osc2,osc3". The entries carry no "@slot". The tables
        // treat oscillators (n) in a case of n as a full rack: in a case of 8 an added module has
        // to grow the case.
        juce::StringArray keys;

        for (int i = 1; i <= n; ++i)
            keys.add ("osc" + juce::String (i));

        return keys.joinIntoString (",");
    }

    // Linear search over the processor's placements. It returns -1 for a key that is not placed,
    // and the tables use -1 as their "not in the rack" value.
    int slotOf (const juce::String& key)
    {
        for (const auto& [k, slot] : processor.getPlacements())
            if (k == key)
                return slot;

        return -1;
    }

    // Length of the patch history. Tests compare it before and after an edit, so a difference of 1
    // means exactly one undo step and 0 means the edit recorded nothing.
    int steps() { return processor.getHistory().size(); }

    /** A new cable from the first output of `from` that meets an input of
        `to` not yet cabled from it. */
    void cable (const char* from, const char* to)
    {
        const auto* source = moduleTypeFor (from);
        const auto* dest = moduleTypeFor (to);
        // Snapshot of the cables present before this call. Skipping pairs already in it lets the
        // same `from`/`to` call be repeated to lay a second, different cable, as the rack-card
        // test does with envA to osc1.
        const auto existing = cables();

        for (const auto& out : source->outputs)
            for (const auto& in : dest->inputs)
            {
                const Cable c { processor.indexForKey (from), out.index, processor.indexForKey (to), in.index };

                // Outputs are tried in declaration order and inputs within each output. The first
                // kind-compatible pair not already cabled wins.
                if (Port::compatible (out.kind, in.kind) && std::find (existing.begin(), existing.end(), c) == existing.end())
                {
                    processor.addCableAndPersist (c);
                    return;
                }
            }

        // Reached when every compatible pair is taken or none exists. FAIL() marks the test failed
        // and returns from this helper only.
        FAIL() << "no cable from " << from << " to " << to;
    }

    // Keeps only the page items that are ModuleCards, in page order. Labels and other controls are
    // skipped, so an empty rack page yields an empty vector.
    std::vector<ModuleCard*> cards()
    {
        std::vector<ModuleCard*> found;

        for (auto* item : impl().pageItems)
            if (auto* card = dynamic_cast<ModuleCard*> (item))
                found.push_back (card);

        return found;
    }

    // The first card whose title matches exactly, or nullptr. Tests use nullptr to check that a
    // category filter left a module out.
    ModuleCard* card (const juce::String& title)
    {
        for (auto* c : cards())
            if (c->title == title)
                return c;

        return nullptr;
    }

    /** The modules page in a mode, rebuilt as the next tick would. */
    void browse (const juce::String& mode, const juce::String& category = "All")
    {
        // The modes used here are "add", "rack" and "layout". Setting the fields before showPage
        // makes that call rebuild the page with them, so no tick is needed before inspecting the
        // cards.
        impl().browserMode = mode;
        impl().browserCategory = category;
        editor->showPage ("modules");
    }

    juce::String heading() { return impl().heading.getText(); }
};

//==============================================================================
TEST (ModuleNames, KeysAreShownByTheirTypesPanelTitle)
{
    const std::pair<const char*, const char*> rows[] = {
        { "osc12", "Waveform Reactor" }, { "mmA", "Utility Bay" },     { "out", "The Bridge" },
        { "kbd2", "Contact Plate" },     { "rtrL", "Vector Field" },   { "zzz", "zzz" },
        { "midi", "Translator" },        { "seq", "Flight Path" },     { "", "" },
    };

    for (const auto& [key, name] : rows)
        EXPECT_EQ (mobile::moduleName (key), name) << key;

    // Only the first letter of each word stays upper case.
    EXPECT_EQ (titleCase ("THE BRIDGE"), "The Bridge");
}

// Three rules per entry: its prefix names a real module type, its category is one the catalogue
// offers, and its prefix is new. `insert(...).second` is false for a duplicate prefix.
TEST (ModuleCatalogue, EveryModuleTypeIsListedOnceUnderAKnownCategory)
{
    std::set<juce::String> prefixes;

    for (const auto& entry : mobile::moduleCatalogue())
    {
        EXPECT_NE (moduleTypeWithPrefix (entry.prefix), nullptr) << entry.prefix;
        EXPECT_TRUE (mobile::catalogueCategories().contains (entry.category)) << entry.prefix;
        EXPECT_TRUE (prefixes.insert (entry.prefix).second) << entry.prefix;
    }

    // With the uniqueness check above, an equal count means each module type appears exactly once.
    EXPECT_EQ (prefixes.size(), moduleTypes().size());
}

//==============================================================================
TEST_F (ModulesPageTest, ModuleFitsOnlyWhereItsSpacesAreFreeInOneRow)
{
    rack (12, "out@0,osc1@3");

    const struct
    {
        const char* key;
        int slot;
        bool fits;
    } rows[] = {
        { "kbd", 5, false },   // would cross the row edge
        { "kbd", 4, true },    { "osc2", 3, false }, { "osc1", 3, false },  // its own space counts as taken
        { "kbd", 11, false },  // beyond the case
        { "osc2", 11, true },  { "", 4, false },     { "nope7", 4, false }, { "osc2", -1, false },
    };

    for (const auto& row : rows)
        EXPECT_EQ (editor->moduleFitsAt (row.key, row.slot), row.fits) << row.key << " at " << row.slot;
}

// A target of -1 means no chosen space, so the module takes the first free one. For example, out@0
// and osc1@3 leave space 1 first, so envA lands at 1. A full case grows by two spaces and the
// module goes into the new spaces: 8 grows to 10 and envA lands at 8. In the 12-space row, spaces
// 5 and 6 are free but lie in two rows, so kbd grows the case to 14 and lands at 12.
TEST_F (ModulesPageTest, AddPlacesTheModuleGrowingTheCaseWhenNeeded)
{
    const struct
    {
        const char* what;
        int size;
        juce::String list;
        int target;
        const char* key;
        bool added;
        int sizeAfter, slotAfter;
        const char* status;
    } rows[] = {
        { "first free space", 12, "out@0,osc1@3", -1, "envA", true, 12, 1, "Added Thruster Array / tap the back arrow to undo" },
        { "full 8 grows to 10", 8, oscillators (8), -1, "envA", true, 10, 8, "Added Thruster Array / tap the back arrow to undo" },
        { "two free spaces in two rows", 12, "osc1@0,osc2@1,osc3@2,osc4@3,osc5@4,osc6@7,osc7@8,osc8@9,osc9@10,osc10@11",
          -1, "kbd", true, 14, 12, "Added Contact Plate / tap the back arrow to undo" },
        { "full 24", 24, oscillators (24), -1, "envA", false, 24, -1, kRackFull },
        { "target at a row edge", 12, "out@0", 5, "kbd", false, 12, -1, "" },
        { "target that fits", 12, "out@0", 4, "kbd", true, 12, 4, "Added Contact Plate / tap the back arrow to undo" },
        { "already placed", 12, "out@0,osc1@3", -1, "osc1", false, 12, 3, "" },
        { "empty key", 12, "out@0", -1, "", false, 12, -1, "" },
        { "unknown key", 12, "out@0", -1, "osc99", false, 12, -1, "" },
        // A case larger than the chooser offers (read from a file) is
        // searched at its own size.
        { "case of 30", 30, "midi,out", -1, "osc1", true, 30, 2, "Added Waveform Reactor / tap the back arrow to undo" },
    };

    for (const auto& row : rows)
    {
        rack (row.size, row.list);
        impl().targetSlot = row.target;
        // Clearing the status lets each row's status check see only this add's message. Refusals
        // of empty, unknown or placed keys leave the status empty.
        impl().showStatus ("");
        const int before = steps();

        EXPECT_EQ (editor->addModule (row.key), row.added) << row.what;
        EXPECT_EQ (processor.getCaseSize(), row.sizeAfter) << row.what;
        EXPECT_EQ (slotOf (row.key), row.slotAfter) << row.what;
        EXPECT_EQ (statusLine(), row.status) << row.what;
        EXPECT_EQ (steps(), before + (row.added ? 1 : 0)) << row.what;

        // An add into a chosen space also hands control back to the rack page and clears the
        // target, so a later add does not reuse it.
        if (row.added && row.target >= 0)
        {
            EXPECT_EQ (editor->currentPage(), "rack") << row.what;
            EXPECT_EQ (impl().targetSlot, -1) << row.what;
        }
    }
}

// The case growth from 8 to 10 and envA's placement must come back together. One "Patch history
// back" restores both, and the whole patch matches the snapshot.
TEST_F (ModulesPageTest, GrowthAndPlacementAreOneUndoStep)
{
    rack (8, oscillators (8));
    const auto before = patch();

    ASSERT_TRUE (editor->addModule ("envA"));
    ASSERT_EQ (processor.getCaseSize(), 10);

    tick();
    press ("Patch history back");
    EXPECT_EQ (processor.getCaseSize(), 8);
    EXPECT_FALSE (processor.getPlacedModules().contains ("envA"));
    EXPECT_TRUE (samePatch (*patch(), *before));
}

// Preset 48 is listed into a case of 8, so some of its modules have no room. Either outcome
// passes, but an add that reports success must leave the filter inside the case and record one
// step.
TEST_F (ModulesPageTest, ModulesWithoutRoomDoNotTakeTheNewModulesSpace)
{
    // A factory rack listed into a case too small for it: the modules
    // without room take the spaces the case grows by first. The added
    // module is either really placed or refused; never "added" nowhere.
    processor.applyPreset (48);
    processor.setCaseSize (8);
    editor->refresh();

    juce::String filter;

    // The `filter.isEmpty()` condition stops the loop at the first filter instance the preset did
    // not place.
    for (int i = 0; i < moduleTypeWithPrefix ("flt")->instances && filter.isEmpty(); ++i)
        if (! processor.getPlacedModules().contains (moduleTypeWithPrefix ("flt")->key (i)))
            filter = moduleTypeWithPrefix ("flt")->key (i);

    const int before = steps();

    if (editor->addModule (filter))
    {
        const int slot = slotOf (filter);
        EXPECT_GE (slot, 0);
        EXPECT_LE (slot + 1, processor.getCaseSize()) << "the filter has a space of its own";
        EXPECT_EQ (steps(), before + 1);
    }
    else
    {
        EXPECT_EQ (statusLine(), kRackFull);
        EXPECT_EQ (steps(), before);
    }
}

// The case starts at 8 with osc1 at 6. Resizing to 6 would cut osc1 off and gets the status
// message. Sizes 7, 26 and 2 are refused with an empty status, so 2 is turned away before the
// cut-off check, although it would also cut osc1 off. Only a real change (12) records a step.
TEST_F (ModulesPageTest, ResizeRefusesToCutModulesOff)
{
    const struct
    {
        int spaces;
        bool done;
        const char* status;
        int sizeAfter;
    } rows[] = {
        { 6, false, "Move or remove modules beyond the new case size first", 8 },
        { 7, false, "", 8 },
        { 26, false, "", 8 },
        { 2, false, "", 8 },
        { 12, true, "", 12 },
    };

    for (const auto& row : rows)
    {
        rack (8, "out@0,osc1@6");
        impl().showStatus ("");
        const int before = steps();

        EXPECT_EQ (editor->resizeRack (row.spaces), row.done) << row.spaces;
        EXPECT_EQ (statusLine(), row.status) << row.spaces;
        EXPECT_EQ (processor.getCaseSize(), row.sizeAfter) << row.spaces;
        EXPECT_EQ (steps(), before + (row.done ? 1 : 0)) << row.spaces;
    }

    // The size it already has: nothing to undo.
    const int before = steps();
    EXPECT_TRUE (editor->resizeRack (12));
    EXPECT_EQ (steps(), before);
}

// Moving osc1 from 3 to 8 records one step and sets the status. A move to the current space
// returns true without a step. An unplaced kbd is placed directly at 4, while a negative slot or
// an unknown key is refused.
TEST_F (ModulesPageTest, MovingFindsTheNearestFreeSpaceOrReportsNoRoom)
{
    rack (12, "out@0,osc1@3");
    const int before = steps();

    EXPECT_TRUE (editor->rackModule ("osc1", 8));
    EXPECT_EQ (slotOf ("osc1"), 8);
    EXPECT_EQ (statusLine(), "Module placed / Back restores the rack");
    EXPECT_EQ (steps(), before + 1);

    // Choosing the space it is in already changes nothing.
    EXPECT_TRUE (editor->rackModule ("osc1", 8));
    EXPECT_EQ (steps(), before + 1);

    // A module not placed yet is placed.
    EXPECT_TRUE (editor->rackModule ("kbd", 4));
    EXPECT_EQ (slotOf ("kbd"), 4);

    EXPECT_FALSE (editor->rackModule ("osc1", -1));
    EXPECT_FALSE (editor->rackModule ("osc99", 2));

    // With eight oscillators in a case of 8 there is no free space for envA, so the move is
    // refused with a message and no history entry.
    rack (8, oscillators (8));
    impl().showStatus ("");
    const int full = steps();
    EXPECT_FALSE (editor->rackModule ("envA", 2));
    EXPECT_EQ (statusLine(), "No room / enlarge the case or remove a module");
    EXPECT_EQ (steps(), full);
}

// kbd has two cables. Removing it drops the module and both cables in one step. A repeat removal
// of the now-absent module adds nothing. One undo puts kbd back at 0 with exactly the old cable
// list.
TEST_F (ModulesPageTest, RemovingTakesTheCablesAlongAndOneStepBringsBothBack)
{
    rack (12, "kbd@0,osc1@2,envA@3,out@4");
    cable ("kbd", "osc1");
    cable ("kbd", "envA");
    const auto before = cables();
    const int stepsBefore = steps();

    editor->removeRackModule ("kbd");
    EXPECT_FALSE (processor.getPlacedModules().contains ("kbd"));
    EXPECT_TRUE (cables().empty());
    EXPECT_EQ (statusLine(), "Removed Contact Plate / Undo restores it and its cables");
    EXPECT_EQ (steps(), stepsBefore + 1);

    // A stale second tap on the card does nothing.
    editor->removeRackModule ("kbd");
    EXPECT_EQ (steps(), stepsBefore + 1);

    tick();
    press ("Patch history back");
    EXPECT_EQ (slotOf ("kbd"), 0);
    EXPECT_EQ (cables(), before);
}

// Emptying keeps only the output and moves it from 4 to space 0. It also clears the cables, all as
// one undoable step, and a second press records nothing.
TEST_F (ModulesPageTest, EmptyRackLeavesOnlyTheOutputAndUndoesInOneStep)
{
    rack (12, "kbd@0,osc1@2,envA@3,out@4");
    cable ("kbd", "osc1");
    const auto before = patch();
    const int stepsBefore = steps();

    editor->emptyRack();
    EXPECT_EQ (processor.getPlacements(), (std::vector<TaviroProcessor::Placement> { { "out", 0 } }));
    EXPECT_TRUE (cables().empty());
    EXPECT_EQ (statusLine(), "Output-only rack / add modules above, then connect in Cables");
    EXPECT_EQ (steps(), stepsBefore + 1);

    // Pressed again on the empty rack: nothing to undo.
    editor->emptyRack();
    EXPECT_EQ (steps(), stepsBefore + 1);

    tick();
    press ("Patch history back");
    EXPECT_TRUE (samePatch (*patch(), *before));
}

// Each row checks that the session-changed callback fires exactly as often as the history grows:
// once for a real edit and not at all for a no-op such as re-adding osc1 or resizing to the
// current 12.
TEST_F (ModulesPageTest, EveryRackEditThatChangesThePatchAsksForASave)
{
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };

    // The history's first step also records where it started: begin it
    // here, so every edit below adds one entry.
    processor.performPatchChange ([] {});

    const struct
    {
        const char* name;
        std::function<void()> edit;
        int steps;
    } rows[] = {
        { "add", [this] { editor->addModule ("envB"); }, 1 },
        { "add a module already placed", [this] { editor->addModule ("osc1"); }, 0 },
        { "move", [this] { editor->rackModule ("envA", 7); }, 1 },
        { "move to where it is", [this] { editor->rackModule ("envA", 3); }, 0 },
        { "resize", [this] { editor->resizeRack (14); }, 1 },
        { "resize to the size it has", [this] { editor->resizeRack (12); }, 0 },
        { "remove", [this] { editor->removeRackModule ("kbd"); }, 1 },
        { "remove a module not placed", [this] { editor->removeRackModule ("envB"); }, 0 },
        { "empty the rack", [this] { editor->emptyRack(); }, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The rack is rebuilt and the counters are reset per row, so each edit is measured alone.
        // For example, "move" takes envA from 3 to 7, and "remove a module not placed" asks for
        // envB, which this layout lacks.
        rack (12, "kbd@0,osc1@2,envA@3,out@4");
        const int stepsBefore = steps();
        sessionChanges = 0;

        row.edit();

        EXPECT_EQ (steps() - stepsBefore, row.steps);
        EXPECT_EQ (sessionChanges, row.steps);
    }
}

//==============================================================================
TEST_F (ModulesPageTest, CatalogueCardsFollowCategoryRackAndTarget)
{
    rack (12, "out@0,osc1@1,osc2@2,osc3@3");

    browse ("add", "Effects");
    std::vector<juce::String> titles;

    for (auto* c : cards())
        titles.push_back (c->title);

    EXPECT_EQ (titles, (std::vector<juce::String> { "Time Rift", "Void Chamber", "Memory Core", "Warp Core", "Doppler" }));

    browse ("add");
    EXPECT_EQ (cards().size(), mobile::moduleCatalogue().size());
    ASSERT_NE (card ("Waveform Reactor"), nullptr);
    EXPECT_EQ (card ("Waveform Reactor")->info, "Oscillator / your sound source / 3 in rack");
    EXPECT_EQ (card ("The Bridge")->actionButton.getButtonText(), "Added");
    EXPECT_FALSE (card ("The Bridge")->actionButton.isEnabled());
    EXPECT_EQ (heading(), "MODULES  /  4 in your rack");

    // The oscillator card adds the first one not placed yet.
    press ("+ Add Waveform Reactor");
    EXPECT_EQ (slotOf ("osc4"), 4);

    // Target slot 5 is shown as "SPACE 6", which is slot + 1. kbd needs spaces 5 and 6, which lie
    // in two rows, so its card is disabled with a "No room" label and name. The one-space Thruster
    // Array stays enabled.
    impl().targetSlot = 5;
    browse ("add");
    EXPECT_EQ (heading(), "ADD TO SPACE 6");
    auto* keys = card ("Contact Plate");
    ASSERT_NE (keys, nullptr);
    EXPECT_EQ (keys->actionButton.getButtonText(), "No room");
    EXPECT_EQ (keys->actionButton.getName(), "No room Contact Plate");
    EXPECT_EQ (keys->info, "Needs 2 free spaces together");
    EXPECT_FALSE (keys->actionButton.isEnabled());
    EXPECT_TRUE (card ("Thruster Array")->actionButton.isEnabled());
}

// Cards follow slot order, not the list's order, and repeated types are numbered by instance.
// Counts: out has osc1 and osc2 into it, which makes 2. osc1 has two cables from envA and one to
// out, which makes 3. envA has two to osc1 and its self-cable counted once, which makes 3. osc2
// has 1, and the singular "cable" is used for it.
TEST_F (ModulesPageTest, RackCardsNumberSameNamesAndCountCables)
{
    rack (12, "osc2@3,osc1@1,envA@2,out@0");
    cable ("envA", "osc1");
    cable ("envA", "osc1");
    cable ("osc1", "out");
    cable ("envA", "envA");  // to itself: counted once
    cable ("osc2", "out");

    browse ("rack");
    std::vector<std::pair<juce::String, juce::String>> shown;

    for (auto* c : cards())
        shown.emplace_back (c->title, c->info);

    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "The Bridge", "1 spaces / 2 cables" },
        { "Waveform Reactor 1", "1 spaces / 3 cables" },
        { "Thruster Array", "1 spaces / 3 cables" },
        { "Waveform Reactor 2", "1 spaces / 1 cable" },
    };
    EXPECT_EQ (shown, expected);
    EXPECT_TRUE (button ("Remove Waveform Reactor 2").isEnabled());

    // With no modules the page builds no cards, and its last item is a label with the empty-rack
    // hint.
    rack (12, "");
    browse ("rack");
    EXPECT_TRUE (cards().empty());
    auto* empty = dynamic_cast<juce::Label*> (impl().pageItems.getLast());
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getText(), "Your rack is empty. Tap Add modules to start.");
}

// Switching to "In my rack" drops the target chosen in add mode. The rack tab's Undo reverses the
// card removal with its own status. "Arrange" opens layout mode with the case-size chooser, "Done
// arranging" returns to the rack, and the Control category filters the add cards.
TEST_F (ModulesPageTest, TabsSwitchModesAndTheRackUndoStepsBack)
{
    rack (12, "out@0,osc1@1");
    impl().targetSlot = 3;
    browse ("add");

    press ("In my rack");
    tick();
    EXPECT_EQ (impl().browserMode, "rack");
    EXPECT_EQ (impl().targetSlot, -1);
    EXPECT_TRUE (button ("In my rack").getToggleState());

    press ("Remove Waveform Reactor");
    tick();
    EXPECT_FALSE (processor.getPlacedModules().contains ("osc1"));

    press ("Undo");
    tick();
    EXPECT_TRUE (processor.getPlacedModules().contains ("osc1"));
    EXPECT_EQ (statusLine(), "Rack edit undone");

    press ("Arrange");
    tick();
    EXPECT_EQ (impl().browserMode, "layout");
    EXPECT_NE (find<juce::ComboBox> ("Case size"), nullptr);

    press ("Done arranging");
    tick();
    EXPECT_EQ (impl().browserMode, "rack");

    press ("Add modules");
    tick();
    press ("Control");
    tick();
    EXPECT_EQ (impl().browserCategory, "Control");
    EXPECT_NE (card ("Contact Plate"), nullptr);
    EXPECT_EQ (card ("Waveform Reactor"), nullptr);

}

// Case-size item ids are the sizes themselves, so id 12 is selected. Position item texts are slot
// + 1: kbd at slot 2 selects id 3. Slot 1 is offered because kbd's own spaces count as free to it.
// Slots 3 to 5 are not offered, because of osc1@4 and the row edge after 5.
TEST_F (ModulesPageTest, ArrangePageOffersOnlyFreeSpacesAndEditsTheRack)
{
    rack (12, "out@0,kbd@2,osc1@4");
    browse ("layout");

    auto* size = find<juce::ComboBox> ("Case size");
    ASSERT_NE (size, nullptr);
    EXPECT_EQ (size->getNumItems(), 11);
    EXPECT_EQ (size->getSelectedId(), 12);

    auto* keys = find<juce::ComboBox> ("Position kbd");
    ASSERT_NE (keys, nullptr);
    juce::StringArray offered;

    for (int i = 0; i < keys->getNumItems(); ++i)
        offered.add (keys->getItemText (i));

    // Two spaces in one row, clear of out@0 and osc1@4: 2–3 (its own), 6–7 … 10–11.
    EXPECT_EQ (offered, juce::StringArray ({ "Space 2", "Space 3", "Space 7", "Space 8", "Space 9", "Space 10", "Space 11" }));
    EXPECT_EQ (keys->getSelectedId(), 3);
    EXPECT_NE (find<juce::Button> ("Contact Plate / KBD"), nullptr);

    // Id 7 is slot 6, so kbd moves to spaces 6 and 7 as soon as the selection notifies.
    keys->setSelectedId (7, juce::sendNotificationSync);
    EXPECT_EQ (slotOf ("kbd"), 6);

    tick();
    size = find<juce::ComboBox> ("Case size");
    // A case of 4 would cut off osc1@4 and kbd@6, so the resize is refused. After the next tick
    // the rebuilt chooser is back on 12.
    size->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (statusLine(), "Move or remove modules beyond the new case size first");
    tick();
    EXPECT_EQ (find<juce::ComboBox> ("Case size")->getSelectedId(), 12);

    press ("Remove OSC1");
    EXPECT_FALSE (processor.getPlacedModules().contains ("osc1"));
    tick();

    press ("Start with output only");
    EXPECT_EQ (processor.getPlacedModules(), juce::StringArray ("out"));
}

} // namespace

// Card pictures are 120 by 120. Sampling every sixth pixel in x below 83 and every sixth in y
// gives 14 by 20 = 280 points, and more than 4 distinct colours means a drawn panel.
TEST_F (ModulesPageTest, CardsShowTheModulesPanelDrawnOncePerFinish)
{
    rack (12, "out@0,osc1@1,kbd@2");

    browse ("add");
    auto* oscillator = card ("Waveform Reactor");
    ASSERT_NE (oscillator, nullptr);
    const auto first = oscillator->image;
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (0, 0, 120, 120));

    // The panel is drawn into the picture: it is not one flat colour.
    std::set<juce::uint32> colours;

    for (int y = 0; y < 120; y += 6)
        for (int x = 0; x < 83; x += 6)
            colours.insert (first.getPixelAt (x, y).getARGB());

    EXPECT_GT (colours.size(), 4u);

    // A rebuild shows the same picture; a new finish draws it anew.
    browse ("add");
    // juce::Image's == is true only when both refer to the same shared pixel data. This check
    // therefore shows the rebuild reused the picture rather than drawing a copy.
    EXPECT_TRUE (card ("Waveform Reactor")->image == first);

    // The page shows the patch's own finish: Blueprint.
    state().setProperty ("theme", 4, nullptr);
    browse ("add");
    const auto after = card ("Waveform Reactor")->image;
    // After the theme changes, the picture is a different image. Over 100 of the 280 sampled
    // pixels must differ from the first drawing.
    EXPECT_FALSE (after == first);
    int changed = 0;

    for (int y = 0; y < 120; y += 6)
        for (int x = 0; x < 83; x += 6)
            changed += after.getPixelAt (x, y) != first.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (changed, 100);  // of 280 samples: the plate itself changed colour

    browse ("rack");
    ASSERT_NE (card ("Contact Plate"), nullptr);
    EXPECT_TRUE (card ("Contact Plate")->image.isValid());
    // Puts the theme back to 0 and rebuilds the rack page before the test ends.
    state().setProperty ("theme", 0, nullptr);
    browse ("rack");
}
