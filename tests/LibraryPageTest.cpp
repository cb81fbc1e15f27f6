/*
 * Tests the library page of the mobile editor. An empty or missing folder should show a hint to
 * quick-save above the factory list. Saved patches found in any subfolder should be listed newest
 * first, filtered by extension, and symlinks must not make the folder walk run forever. The
 * listing is capped in size, and tapping a saved or factory patch recalls it, adds history and
 * notifies a session change. The fixture reads the page as text, writes patch files with chosen
 * modification times, and taps buttons found by their text.
 */
#include "PageFixture.h"

#include "generation/Presets.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace taviro;
using taviro::mobile::MobileEditor;

namespace
{
class LibraryPageTest : public test::PageFixture
{
protected:
    /** The page's items as text: labels as they read, buttons in brackets. */
    juce::StringArray items()
    {
        // Labels appear as plain text and buttons in brackets, so a whole page can be compared
        // with one expected array.
        juce::StringArray texts;

        for (auto* item : impl().pageItems)
        {
            if (auto* l = dynamic_cast<juce::Label*> (item))
                texts.add (l->getText());
            else if (auto* b = dynamic_cast<juce::Button*> (item))
                texts.add ("[" + b->getButtonText() + "]");
        }

        return texts;
    }

    juce::StringArray factoryButtons()
    {
        juce::StringArray names;

        // Factory names are bracketed to match the way items() shows buttons.
        for (const auto& def : presets::factory())
            names.add ("[" + def.name + "]");

        return names;
    }

    /** A patch file holding the current patch, written at `time`. */
    juce::File writePatch (const juce::String& path, juce::Time time)
    {
        const auto file = folder / path;
        // Creating the parent folder lets tests write nested paths such as "Drones/Deep/Oldest
        // Hum.k700k".
        file.getParentDirectory().createDirectory();
        // Every file holds the processor's current patch, so only the names and times tell the
        // files apart.
        const auto xml = processor.createPatchXml();
        EXPECT_TRUE (xml->writeTo (file));
        // The modification time decides the list order, so it is set explicitly rather than left
        // as the write time.
        EXPECT_TRUE (file.setLastModificationTime (time));
        return file;
    }

    // Returns the first button whose text matches exactly, or nullptr if none does.
    juce::Button* pageButton (const juce::String& text)
    {
        for (auto* item : impl().pageItems)
            if (auto* b = dynamic_cast<juce::Button*> (item); b != nullptr && b->getButtonText() == text)
                return b;

        return nullptr;
    }

    void tap (juce::Button* b)
    {
        // A missing button fails the test and returns from tap before onClick is called through a
        // null pointer.
        ASSERT_NE (b, nullptr);
        b->onClick();
    }
};

//==============================================================================
TEST_F (LibraryPageTest, AnEmptyFolderInvitesAQuickSaveAndListsTheFactory)
{
    // Both an existing empty folder and a folder that does not exist must give the same page.
    for (const auto& where : { folder.get(), folder / "not there" })
    {
        editor = std::make_unique<MobileEditor> (processor, where, 1);
        editor->showPage ("library");
        auto expected = juce::StringArray ("Tap Quick Save to keep your first discovery.", "FACTORY PATCHES");
        expected.addArray (factoryButtons());
        EXPECT_EQ (items(), expected) << where.getFullPathName();
        // The factory list is expected to hold 112 presets.
        EXPECT_EQ (factoryButtons().size(), 112);
        EXPECT_EQ (impl().heading.getText(), "Library  /  your saved discoveries");
    }
}

TEST_F (LibraryPageTest, SavedPatchesComeNewestFirstFromEveryFolder)
{
    const auto now = juce::Time::getCurrentTime();
    writePatch ("My Patches/Middle Moon.k700k", now - juce::RelativeTime::hours (2));
    writePatch ("Drones/Deep/Oldest Hum.k700k", now - juce::RelativeTime::days (3));
    writePatch ("Newest Glow.k700k", now - juce::RelativeTime::minutes (5));
    // This file, the .bak file and the upper-case .K700K file are all newer than the rest, yet
    // none of them may be listed.
    writePatch ("My Patches/Notes.txt", now);
    writePatch ("My Patches/Backup.k700k.bak", now);
    writePatch ("My Patches/Shouting.K700K", now);
    makeEditor();
    editor->showPage ("library");

    // The three patches are ordered 5 minutes, 2 hours and 3 days old, regardless of the folder
    // each sits in.
    auto expected = juce::StringArray ("MY PATCHES", "[Newest Glow]", "[Middle Moon]", "[Oldest Hum]", "FACTORY PATCHES");
    expected.addArray (factoryButtons());
    EXPECT_EQ (items(), expected);

    // A quick save while the page shows is first once the page follows.
    const auto saved = editor->quickSave();
    tick();
    EXPECT_EQ (items()[1], "[" + saved.getFileNameWithoutExtension() + "]");
}

TEST_F (LibraryPageTest, FolderLinksAreFollowedButNeverRoundACycle)
{
    const auto now = juce::Time::getCurrentTime();
    writePatch ("A/One.k700k", now - juce::RelativeTime::minutes (2));
    writePatch ("A/B/Two.k700k", now - juce::RelativeTime::minutes (1));
    const auto elsewhere = test::TemporaryFolder ("TaviroLibraryLinked");
    writePatch ("C/Three.k700k", now);
    // Three lies outside the library folder and can be reached only through the "away" link.
    ASSERT_TRUE ((folder / "C/Three.k700k").moveFileTo (elsewhere / "Three.k700k"));

    // Links back up the tree, to the folder itself, and out of it.
    ASSERT_EQ (::symlink ((folder / "A").getFullPathName().toRawUTF8(), (folder / "A/B/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("..", (folder / "A/B/parent").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (".", (folder / "A/self").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink (elsewhere.get().getFullPathName().toRawUTF8(), (folder / "away").getFullPathName().toRawUTF8()), 0);

    juce::StringArray names;

    for (const auto& patch : mobile::savedPatches (folder.get()))
        names.add (patch.file.getFileNameWithoutExtension());

    // Each file once through its own folder; a cycle may show a file again
    // under a longer path, but the walk always ends.
    EXPECT_EQ (names[0], "Three");
    EXPECT_TRUE (names.contains ("One"));
    EXPECT_TRUE (names.contains ("Two"));
    // The bound checks that the walk ended; the exact count may include repeats found through a
    // cycle.
    EXPECT_LT (names.size(), 20);
}

TEST_F (LibraryPageTest, ListsAtMostTwoThousandPatches)
{
    const auto many = folder / "Many";
    ASSERT_TRUE (many.createDirectory());

    // Five more files than the cap; empty files are enough, because listing them does not depend
    // on their content.
    for (int i = 0; i < mobile::kMostSavedPatchesListed + 5; ++i)
        ASSERT_TRUE (many.getChildFile ("P" + juce::String (i) + ".k700k").create());

    EXPECT_EQ ((int) mobile::savedPatches (folder.get()).size(), mobile::kMostSavedPatchesListed);
}

//==============================================================================
TEST_F (LibraryPageTest, TappingAPatchRecallsItAndRefusesWhatIsNotOne)
{
    int sessionChanges = 0;
    const auto kept = writePatch ("My Patches/Kept.k700k", juce::Time::getCurrentTime());
    const auto keptXml = juce::parseXML (kept);
    // This file has the patch extension but holds plain text, so opening it must be refused.
    const auto text = folder / "My Patches/Not A Patch.k700k";
    ASSERT_TRUE (text.replaceWithText ("just some words"));
    makeEditor();
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    // Rolling a random patch makes the current patch differ from the saved one, so the restore can
    // be seen.
    editor->roll (MobileEditor::rollRandom);
    editor->showPage ("library");

    const auto before = patch();
    const auto entries = processor.getHistory().size();
    // A refused file leaves the patch and the history exactly as they were and sets a status
    // message.
    tap (pageButton ("Not A Patch"));
    EXPECT_EQ (statusLine(), "This patch could not be opened.");
    EXPECT_TRUE (samePatch (*patch(), *before));
    EXPECT_EQ (processor.getHistory().size(), entries);

    tap (pageButton ("Kept"));
    EXPECT_EQ (statusLine(), "Saved patch restored");
    EXPECT_TRUE (samePatch (*patch(), *keptXml));
    EXPECT_EQ (processor.getHistory().size(), entries + 1);
    // A restore only marks the page dirty; the rebuild happens on the next tick and stays on the
    // library page.
    EXPECT_TRUE (impl().pageDirty) << "the page follows at the next tick";
    tick();
    EXPECT_EQ (editor->currentPage(), "library");
    EXPECT_EQ (sessionChanges, 2);
}

TEST_F (LibraryPageTest, AFactoryTapIsOneStep)
{
    makeEditor();
    int sessionChanges = 0;
    editor->onSessionChanged = [&sessionChanges] { ++sessionChanges; };
    editor->showPage ("library");
    // Any valid index would do; the test checks that getCurrentProgram reports this same index.
    const auto index = 37;
    const auto& def = presets::factory()[index];
    const auto before = patch();

    tap (pageButton (def.name));
    EXPECT_EQ (statusLine(), "Factory patch loaded");
    // The factory load adds exactly one history entry, so a single "back" returns to the patch
    // from before the tap.
    EXPECT_EQ (processor.getHistory().size(), 2);
    EXPECT_EQ (processor.getCurrentProgram(), index);
    EXPECT_EQ (sessionChanges, 1);
    tick();
    EXPECT_TRUE (impl().patchName.getText().endsWith (def.name)) << impl().patchName.getText();

    press ("Patch history back");
    EXPECT_TRUE (samePatch (*patch(), *before));
}

} // namespace
