/*
 * Tests zorv::PatchLibrary on the real file system, and the processor's quick save built on it.
 * categories and ensureFolders create and list the category folders under a root, and patches
 * lists one category's .k700k files. saveNew writes a patch into "My Patches" under a legal,
 * unused name; it writes a scratch file first, and the optional BeforeMove hook sees that file and
 * its target just before the move. Each test works inside its own TemporaryFolder. POSIX calls
 * (truncate, chmod, mkfifo, symlink, setenv) set up cases the JUCE file API cannot.
 */
#include "PatchLibraryTestSupport.h"
#include "ProcessorFixture.h"

#include "generation/PatchLibrary.h"
#include "engine/PatchFile.h"
#include "mobile/MobileSession.h"
#include "modules/Bridge.h"
#include "modules/WaveformReactor.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using taviro::test::entryNames;
using taviro::test::seedForDraws;
using taviro::test::TemporaryFolder;
using zorv::PatchLibrary;

namespace
{
// The eight standard folders in the case-insensitive order that categories returns;
// standardFolders gives them in creation order instead.
const juce::StringArray kStandardSorted { "Atmospheric", "FX", "Melodic", "My Patches",
                                          "Rhythmic", "Sequences", "Songlines", "Spectral" };

// File names without their extension, in the order given, so listings compare as plain names.
juce::StringArray stems (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& f : files)
        names.add (f.getFileNameWithoutExtension());

    return names;
}

// Joining with "|" lets a whole listing be compared in one check and printed in full when the
// check fails.
juce::String joined (const juce::StringArray& names)
{
    return names.joinIntoString ("|");
}

/** A small patch-shaped element with a marker telling saves apart. */
std::unique_ptr<juce::XmlElement> markedPatch (const juce::String& marker)
{
    auto xml = std::make_unique<juce::XmlElement> ("PARAMS");
    xml->setAttribute ("marker", marker);
    auto* param = xml->createNewChildElement ("PARAM");
    param->setAttribute ("id", "osc1.coarse");
    param->setAttribute ("value", 3.5);
    return xml;
}

std::unique_ptr<juce::XmlElement> readPatch (const juce::File& file)
{
    // Asks for the root tag PARAMS, so a file with another root, such as "<SOMETHING/>", reads as
    // null.
    return taviro::readPatchFile (file, "PARAMS");
}

void writeText (const juce::File& file, const juce::String& text)
{
    // An ASSERT inside a void helper returns only from the helper, so the calling test keeps
    // running after a failed write.
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

/** Two patches agree: the same root properties, the same cables, loops and
    cabinet, and every parameter at the same value (up to the rounding a
    skewed range adds when a value is read back). */
void expectSamePatch (const juce::XmlElement& actual, const juce::XmlElement& expected)
{
    // Attributes are compared by name, so the order they were written in does not matter. The
    // count is checked first, so an extra attribute also fails.
    ASSERT_EQ (actual.getNumAttributes(), expected.getNumAttributes());

    for (int i = 0; i < expected.getNumAttributes(); ++i)
        EXPECT_EQ (actual.getStringAttribute (expected.getAttributeName (i)), expected.getAttributeValue (i))
            << expected.getAttributeName (i);

    ASSERT_EQ (actual.getNumChildElements(), expected.getNumChildElements());
    int params = 0;

    for (auto* e : expected.getChildIterator())
    {
        if (e->hasTagName ("PARAM"))
        {
            // PARAM children are matched by id, not by position. The tolerance grows with the
            // value: for 440 it is 1e-6 × 441 ≈ 0.00044.
            auto* a = actual.getChildByAttribute ("id", e->getStringAttribute ("id"));
            ASSERT_NE (a, nullptr) << e->getStringAttribute ("id");
            const auto want = e->getDoubleAttribute ("value");
            EXPECT_NEAR (a->getDoubleAttribute ("value"), want, 1.0e-6 * (1.0 + std::abs (want))) << e->getStringAttribute ("id");
            ++params;
        }
        else
        {
            // Other children are looked up by tag, which takes one child of each tag (cables,
            // loops, cabinet) as given.
            auto* a = actual.getChildByName (e->getTagName());
            ASSERT_NE (a, nullptr) << e->getTagName();
            EXPECT_TRUE (a->isEquivalentTo (e, false)) << e->getTagName();
        }
    }

    // Makes sure a full patch was compared, not a near-empty one that would pass trivially.
    EXPECT_GT (params, 4000);
}
} // namespace

//==============================================================================
TEST (PatchLibraryCategories, FreshRootGetsTheEightFoldersSortedAndEmpty)
{
    TemporaryFolder temp;
    const auto root = temp / "deep/er/Patches";  // missing parents are created too

    // categories creates the root and the eight standard folders before it lists them.
    EXPECT_EQ (joined (PatchLibrary::categories (root)), joined (kStandardSorted));

    for (const auto& name : PatchLibrary::standardFolders())
    {
        EXPECT_TRUE (root.getChildFile (name).isDirectory()) << name;
        EXPECT_TRUE (PatchLibrary::patches (root, name).isEmpty()) << name;
    }
}

TEST (PatchLibraryCategories, StandardFoldersAreCreatedInTheirOrder)
{
    EXPECT_EQ (joined (PatchLibrary::standardFolders()),
               "Melodic|Sequences|Songlines|Rhythmic|Atmospheric|FX|Spectral|My Patches");
}

TEST (PatchLibraryCategories, UserFoldersJoinInCaseInsensitiveOrder)
{
    TemporaryFolder temp;
    const auto root = temp / "Patches";
    ASSERT_TRUE (root.getChildFile ("drums").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile ("zz Last").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile (".hidden").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile ("drums/nested").createDirectory().wasOk());  // not a category
    // A patch file lying directly in the root is not a category; only folders are.
    writeText (root.getChildFile ("loose.k700k"), "a file, not a folder");
    ASSERT_TRUE ((temp / "elsewhere").createDirectory().wasOk());
    // The link is a folder entry under the root that points outside it, and it is still listed as
    // a category.
    ASSERT_TRUE ((temp / "elsewhere").createSymbolicLink (root.getChildFile ("linked"), false));

    EXPECT_EQ (joined (PatchLibrary::categories (root)),
               ".hidden|Atmospheric|drums|FX|linked|Melodic|My Patches|Rhythmic|Sequences|Songlines|Spectral|zz Last");
}

TEST (PatchLibraryCategories, ExistingFoldersAndFilesAreLeftAlone)
{
    TemporaryFolder temp;
    const auto root = temp / "Patches";
    const auto kept = root.getChildFile ("Melodic/Kept.k700k");
    ASSERT_TRUE (kept.getParentDirectory().createDirectory().wasOk());
    writeText (kept, "<PARAMS marker=\"kept\"/>");

    // Called twice to show that running it again leaves the existing folder and its patch as they
    // were.
    PatchLibrary::ensureFolders (root);
    PatchLibrary::ensureFolders (root);

    EXPECT_EQ (kept.loadFileAsString(), "<PARAMS marker=\"kept\"/>");
    EXPECT_EQ (joined (stems (PatchLibrary::patches (root, "Melodic"))), "Kept");
}

TEST (PatchLibraryCategories, RootThatCannotBeCreatedListsNothing)
{
    TemporaryFolder temp;
    const auto blocker = temp / "Patches";
    writeText (blocker, "a file where the root should be");

    // With a file standing where the root should be, nothing can be created below it, so both
    // calls return empty lists and the file keeps its text.
    EXPECT_TRUE (PatchLibrary::categories (blocker).isEmpty());
    EXPECT_TRUE (PatchLibrary::categories (blocker.getChildFile ("below")).isEmpty());
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the root should be");
}

//==============================================================================
TEST (PatchLibraryPatches, OnlyPatchFilesDirectlyInsideSortedIgnoringCase)
{
    TemporaryFolder temp;
    const auto root = temp / "Patches";
    const auto folder = root.getChildFile ("Melodic");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Only "Alpha", "beta", "Charlie 2" and ".hidden" are regular .k700k files directly in the
    // folder. ".bak", ".txt", a bare "k700k" with no extension, a file in a subfolder and a folder
    // named like a patch are all left out.
    for (auto name : { "beta.k700k", "Alpha.k700k", ".hidden.k700k", "Charlie 2.k700k",
                       "notes.txt", "beta.k700k.bak", "k700k", "Sub/inner.k700k" })
    {
        // For "Sub/inner.k700k" this creates the subfolder; for every other name the parent is the
        // category folder itself.
        ASSERT_TRUE (folder.getChildFile (name).getParentDirectory().createDirectory().wasOk());
        writeText (folder.getChildFile (name), "<PARAMS/>");
    }

    ASSERT_TRUE (folder.getChildFile ("folder.k700k").createDirectory().wasOk());

    EXPECT_EQ (joined (stems (PatchLibrary::patches (root, "Melodic"))), ".hidden|Alpha|beta|Charlie 2");
}

TEST (PatchLibraryPatches, CategoriesThatAreNotFoldersOfTheRootGiveNothing)
{
    TemporaryFolder temp;
    const auto root = temp / "lib/Patches";
    PatchLibrary::ensureFolders (root);

    // Patch files outside the root, which a category name must never reach.
    for (auto path : { "lib/outside.k700k", "lib/Other/stray.k700k", "top.k700k" })
    {
        ASSERT_TRUE ((temp / path).getParentDirectory().createDirectory().wasOk());
        writeText (temp / path, "<PARAMS/>");
    }

    writeText (root.getChildFile ("FileCategory"), "not a folder");

    // Empty names, dot segments, paths that climb out of the root, an absolute path and a plain
    // file all give empty lists. The check on "Missing" runs after each call, so no reader may
    // create a folder.
    for (auto category : { "Missing", "", ".", "..", "../Other", "../..", "Melodic/../../Other",
                           "/", "FileCategory" })
    {
        EXPECT_TRUE (PatchLibrary::patches (root, category).isEmpty()) << "category '" << category << "'";
        EXPECT_FALSE (root.getChildFile ("Missing").exists());  // readers create nothing
    }

    // A default-constructed File as root lists nothing.
    EXPECT_TRUE (PatchLibrary::patches (juce::File(), "Melodic").isEmpty());
}

TEST (PatchLibraryPatches, HostileEntriesNeverBreakTheListing)
{
    TemporaryFolder temp;
    const auto root = temp / "Patches";
    const auto folder = root.getChildFile ("My Patches");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // One real patch, and files that only pretend to be patches.
    auto real = markedPatch ("real");
    const auto saved = PatchLibrary::saveNew (root, "Real One", *real);
    ASSERT_NE (saved, juce::File());

    writeText (folder.getChildFile ("text.k700k"), "not a patch");
    writeText (folder.getChildFile ("other root.k700k"), "<SOMETHING/>");
    ASSERT_TRUE (folder.getChildFile ("empty.k700k").create().wasOk());

    juce::MemoryBlock junk (4096);
    juce::Random noise (7);
    noise.fillBitsRandomly (junk.getData(), junk.getSize());
    ASSERT_TRUE (folder.getChildFile ("junk.k700k").replaceWithData (junk.getData(), junk.getSize()));

    const auto huge = folder.getChildFile ("huge.k700k");  // sparse, far above any patch
    ASSERT_TRUE (huge.create().wasOk());
    // truncate sets the length to 64 MiB without writing the data, so the file is large on paper
    // but cheap to make.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 64 * 1024 * 1024), 0);

    const auto locked = folder.getChildFile ("locked.k700k");
    writeText (locked, "<PARAMS/>");
    // Mode 0 leaves the file unreadable for most users, but a superuser can still read it; hence
    // the skip in the read loop below.
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    ASSERT_EQ (::mkfifo (folder.getChildFile ("pipe.k700k").getFullPathName().toRawUTF8(), 0644), 0);
    // The link names a file in the temporary folder that was never created, so it is dangling.
    ASSERT_TRUE ((temp / "gone.k700k").createSymbolicLink (folder.getChildFile ("dangling.k700k"), false));
    // A working link to the real patch: it is listed and reads back as the real patch.
    ASSERT_TRUE (saved.createSymbolicLink (folder.getChildFile ("link.k700k"), false));
    ASSERT_TRUE (folder.getChildFile ("dir.k700k").createDirectory().wasOk());

    const auto files = PatchLibrary::patches (root, "My Patches");

    // Folders, dangling links and pipes are not patch files: a pipe would
    // block whoever reads it. Everything regular is listed.
    EXPECT_EQ (joined (stems (files)), "empty|huge|junk|link|locked|other root|Real One|text");

    // Whoever reads a listed file goes through the patch reader, which
    // accepts only the real patch (directly and through the link).
    juce::StringArray accepted;

    for (const auto& f : files)
        if (f != locked)  // readable or not depending on who runs the test
            if (auto xml = readPatch (f))
                accepted.add (f.getFileNameWithoutExtension() + "=" + xml->getStringAttribute ("marker"));

    // The listing is sorted, so "link" comes before "Real One". Every other readable file is
    // refused by the reader.
    EXPECT_EQ (joined (accepted), "link=real|Real One=real");

    ::chmod (locked.getFullPathName().toRawUTF8(), 0644);
}

//==============================================================================
TEST (PatchLibrarySave, NamesAreMadeLegalAndStayInMyPatches)
{
    struct Case
    {
        juce::String name, expected;
    };

    // Path separators, reserved marks, control characters and marks that change the direction of
    // text are removed. Leading dots and spaces and trailing spaces are trimmed. Accented letters
    // and dashes are kept. A name with nothing left becomes "Untitled", so ".." and "///" both end
    // up there.
    const Case cases[] = {
        { "Velvet Pendulum", "Velvet Pendulum" },
        { "a/b\\c:d*e?f\"g<h>i|j", "abcdefghij" },
        { "../../escape", "escape" },
        { ".hidden", "hidden" },  // leading dots would hide the file
        { ". . .dots", "dots" },
        { "..", "Untitled" },
        // Marks that turn the direction of text show a name as another.
        { juce::String::fromUTF8 ("evil\xe2\x80\xaek700k.exe"), "evilk700k.exe" },
        { juce::String::fromUTF8 ("\xe2\x81\xa6Lunar\xe2\x80\x8f Tide\xe2\x81\xa9"), "Lunar Tide" },
        { "/etc/passwd", "etcpasswd" },
        { "tab\there\nnew\rline", "tabherenewline" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x80\x94 N\xc3\xb8rd"), juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x80\x94 N\xc3\xb8rd") },
        { "  spaced out  ", "spaced out" },
        { "", "Untitled" },
        { "///", "Untitled" },
        { "   ", "Untitled" },
    };

    for (const auto& c : cases)
    {
        // A fresh folder for each case, so no earlier save takes the name and adds a number.
        TemporaryFolder temp;
        auto xml = markedPatch (c.name);
        const auto file = PatchLibrary::saveNew (temp.get(), c.name, *xml);

        ASSERT_NE (file, juce::File()) << c.name;
        EXPECT_EQ (file.getParentDirectory(), temp / "My Patches") << c.name;
        EXPECT_EQ (file.getFileName(), c.expected + ".k700k") << c.name;
        // saveNew writes the final name into the passed element's patchName. The marker still
        // holds the raw name, so the read-back shows the file is this case's save.
        EXPECT_EQ (xml->getStringAttribute ("patchName"), c.expected) << c.name;

        auto back = readPatch (file);
        ASSERT_NE (back, nullptr) << c.name;
        EXPECT_EQ (back->getStringAttribute ("patchName"), c.expected) << c.name;
        EXPECT_EQ (back->getStringAttribute ("marker"), c.name) << c.name;
    }
}

TEST (PatchLibrarySave, OverlongNamesAreShortenedToASavableFileName)
{
    // The pieces are one, two and four bytes long in UTF-8, so a cut that splits a character would
    // show as a name that no longer starts the original.
    for (const auto& piece : { juce::String ("x"), juce::String::fromUTF8 ("\xc3\xb6"), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9") })
    {
        TemporaryFolder temp;
        const auto name = juce::String::repeatedString (piece, 300);
        auto xml = markedPatch ("long");

        for (int save = 0; save < 2; ++save)  // the second gets a number on top
        {
            const auto file = PatchLibrary::saveNew (temp.get(), name, *xml);
            ASSERT_NE (file, juce::File()) << piece << " save " << save;
            // 255 bytes is a common file-name limit. The cut has to leave room for ".k700k" and,
            // on the second save, for the number.
            EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 255u);
            // Stripping trailing "2" and "_" characters removes the number the second save adds,
            // which leaves a prefix of the original name.
            EXPECT_TRUE (name.startsWith (file.getFileNameWithoutExtension().trimCharactersAtEnd ("2_")));
            EXPECT_EQ (readPatch (file)->getStringAttribute ("patchName"), file.getFileNameWithoutExtension());
        }
    }
}

TEST (PatchLibrarySave, TakenNamesGetTheNextFreeNumber)
{
    struct Case
    {
        const char* name;
        const char* expected[3];
    };

    // Names get the lowest free number. A plain name gets 2 and then 3 appended. A name ending in
    // a digit gets "_2" so the numbers stay apart. A name ending in "(3)" has that number raised
    // to (4) and then (5).
    const Case cases[] = {
        { "Velvet Pendulum", { "Velvet Pendulum", "Velvet Pendulum2", "Velvet Pendulum3" } },
        { "Mix 7", { "Mix 7", "Mix 7_2", "Mix 7_3" } },  // a name ending in a digit keeps it apart
        { "Take (3)", { "Take (3)", "Take (4)", "Take (5)" } },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder temp;
        juce::MemoryBlock firstBytes;
        juce::File first;

        for (int i = 0; i < 3; ++i)
        {
            auto xml = markedPatch (juce::String (i));
            const auto file = PatchLibrary::saveNew (temp.get(), c.name, *xml);
            ASSERT_NE (file, juce::File());
            EXPECT_EQ (file.getFileNameWithoutExtension(), juce::String (c.expected[i]));
            EXPECT_EQ (xml->getStringAttribute ("patchName"), juce::String (c.expected[i]));

            if (i == 0)
            {
                first = file;
                // The first file's bytes are kept to show that the later saves never rewrite it.
                ASSERT_TRUE (first.loadFileAsData (firstBytes));
            }
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (first.loadFileAsData (after));
        EXPECT_EQ (after, firstBytes) << "the first file was changed";
        EXPECT_EQ (readPatch (first)->getStringAttribute ("marker"), "0");
        // Three separate files exist, one per save.
        EXPECT_EQ (PatchLibrary::patches (temp.get(), "My Patches").size(), 3);
    }
}

TEST (PatchLibrarySave, ADanglingLinkCountsAsTaken)
{
    // Placing a file on a dangling link's name fails; taking the same name
    // again and again spent every attempt and failed the save.
    TemporaryFolder temp;
    const auto folder = temp / "My Patches";
    ASSERT_TRUE (folder.createDirectory());
    const auto link = folder.getChildFile ("Velvet Pendulum.k700k");
    // POSIX symlink takes the link's target as written: a relative "gone.k700k" that does not
    // exist.
    ASSERT_EQ (symlink ("gone.k700k", link.getFullPathName().toRawUTF8()), 0);

    auto xml = markedPatch ("0");
    const auto file = PatchLibrary::saveNew (temp.get(), "Velvet Pendulum", *xml);
    EXPECT_EQ (file.getFileName(), "Velvet Pendulum2.k700k");
    // The link is left in place, and nothing was written through it, since the file it names still
    // does not exist.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_FALSE (folder.getChildFile ("gone.k700k").exists());
}

TEST (PatchLibrarySave, FileIsTheElementAsDefaultFormattedXml)
{
    TemporaryFolder temp;
    auto xml = markedPatch ("format");
    const auto file = PatchLibrary::saveNew (temp.get(), "Glass Bell", *xml);
    ASSERT_NE (file, juce::File());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // The file text is exactly what toString returns with default options, starting with the
    // declaration line ending in CRLF.
    EXPECT_EQ (text, xml->toString());  // JUCE's default text format

    auto back = readPatch (file);
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (xml.get(), false));

    // Only the patch is left in the folder: the scratch file is gone.
    EXPECT_EQ (joined (entryNames (temp / "My Patches")), "Glass Bell.k700k");
}

TEST (PatchLibrarySave, FailedSavesLeaveTheDiskAsItWas)
{
    struct Case
    {
        const char* what;
        std::function<juce::File (const juce::File& temp)> prepareRoot;  // returns the root to save into
        PatchLibrary::BeforeMove beforeMove;
    };

    // The first three cases fail before writing because the root or "My Patches" cannot be a
    // folder there. In the last, the hook checks that the scratch file exists and then returns
    // false, which stops the move.
    const Case cases[] = {
        { "root is a file",
          [] (const juce::File& temp) { temp.getChildFile ("root").replaceWithText ("file"); return temp.getChildFile ("root"); },
          nullptr },
        { "My Patches is a file",
          [] (const juce::File& temp) { temp.getChildFile ("root").createDirectory(); temp.getChildFile ("root/My Patches").replaceWithText ("file"); return temp.getChildFile ("root"); },
          nullptr },
        { "empty root", [] (const juce::File&) { return juce::File(); }, nullptr },
        { "scratch cannot be moved",
          [] (const juce::File& temp) { return temp.getChildFile ("root"); },
          [] (const juce::File& scratch, const juce::File&) { EXPECT_TRUE (scratch.existsAsFile()); return false; } },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder temp;
        const auto root = c.prepareRoot (temp.get());

        // An earlier save of the same name, when the folder can hold one.
        juce::MemoryBlock earlierBytes;
        const auto earlier = root.getChildFile ("My Patches/Velvet Pendulum.k700k");
        // An earlier file is set up only where "My Patches" can be a folder. That rules out the
        // first three cases, because a file blocks the path or the root is empty.
        const bool hasEarlier = root != juce::File() && root.getChildFile ("My Patches").createDirectory().wasOk()
                                && earlier.replaceWithText ("<PARAMS marker=\"earlier\"/>")
                                && earlier.loadFileAsData (earlierBytes);
        // The entries are listed before the save so that any scratch or half-written file left
        // behind would change the listing.
        const auto entriesBefore = entryNames (temp.get());
        const auto myPatchesBefore = root.getChildFile ("My Patches").isDirectory() ? entryNames (root.getChildFile ("My Patches")) : juce::StringArray();

        auto xml = markedPatch ("failed");
        // saveNew reports a failure by returning a default-constructed File.
        EXPECT_EQ (PatchLibrary::saveNew (root, "Velvet Pendulum", *xml, c.beforeMove), juce::File()) << c.what;

        EXPECT_EQ (joined (entryNames (temp.get())), joined (entriesBefore)) << c.what;

        if (root.getChildFile ("My Patches").isDirectory())
        {
            EXPECT_EQ (joined (entryNames (root.getChildFile ("My Patches"))), joined (myPatchesBefore)) << c.what;
        }

        if (hasEarlier)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (earlier.loadFileAsData (after));
            EXPECT_EQ (after, earlierBytes) << c.what;
        }
    }
}

TEST (PatchLibrarySave, NameTakenWhileWritingIsNeverOverwritten)
{
    struct Case
    {
        const char* what;
        bool otherSave;  // else an outside writer drops a plain file on the name
    };

    for (const auto& c : { Case { "another save", true }, Case { "another writer", false } })
    {
        TemporaryFolder temp;
        juce::StringArray targetsSeen;

        // On its first call the hook takes the target name before the move, either with a nested
        // saveNew or a plain write. The outer save must then leave that file alone and go on to
        // the next number, so the hook sees two targets. Returning true lets the move go ahead.
        auto interloper = [&] (const juce::File&, const juce::File& target)
        {
            targetsSeen.add (target.getFileName());

            if (targetsSeen.size() == 1)
            {
                if (c.otherSave)
                {
                    auto other = markedPatch ("other");
                    // The nested save, which has no hook, gets the very name the outer save is
                    // about to use, so that name was still free at that point.
                    EXPECT_EQ (PatchLibrary::saveNew (temp.get(), "Velvet Pendulum", *other), target);
                }
                else
                {
                    target.replaceWithText ("written by someone else");
                }
            }

            return true;
        };

        auto mine = markedPatch ("mine");
        const auto file = PatchLibrary::saveNew (temp.get(), "Velvet Pendulum", *mine, interloper);

        EXPECT_EQ (joined (targetsSeen), "Velvet Pendulum.k700k|Velvet Pendulum2.k700k") << c.what;
        ASSERT_NE (file, juce::File()) << c.what;
        EXPECT_EQ (file.getFileName(), "Velvet Pendulum2.k700k") << c.what;

        auto saved = readPatch (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getStringAttribute ("marker"), "mine");
        EXPECT_EQ (saved->getStringAttribute ("patchName"), "Velvet Pendulum2");

        const auto first = temp / "My Patches/Velvet Pendulum.k700k";

        if (c.otherSave)
            EXPECT_EQ (readPatch (first)->getStringAttribute ("marker"), "other");
        else
            EXPECT_EQ (first.loadFileAsString(), "written by someone else");

        EXPECT_EQ (joined (entryNames (temp / "My Patches")), "Velvet Pendulum.k700k|Velvet Pendulum2.k700k") << c.what;
    }
}

TEST (PatchLibrarySave, ConcurrentSavesOfOneNameKeepEveryFile)
{
    TemporaryFolder temp;
    // 4 threads each save the same name 25 times. All 100 saves must succeed into 100 separate
    // files, each with patchName matching its file name and its own marker.
    constexpr int threads = 4, savesPerThread = 25;
    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            // Every thread waits for go, so the saves start together and overlap.
            while (! go.load())
                std::this_thread::yield();

            for (int i = 0; i < savesPerThread; ++i)
            {
                auto xml = markedPatch (juce::String (t) + "-" + juce::String (i));

                if (PatchLibrary::saveNew (temp.get(), "Velvet Pendulum", *xml) == juce::File())
                    ++failures;
            }
        });

    go = true;

    for (auto& w : workers)
        w.join();

    EXPECT_EQ (failures.load(), 0);

    const auto files = PatchLibrary::patches (temp.get(), "My Patches");
    EXPECT_EQ (files.size(), threads * savesPerThread);

    std::set<juce::String> markers;

    for (const auto& f : files)
    {
        auto xml = readPatch (f);
        ASSERT_NE (xml, nullptr) << f.getFileName();
        EXPECT_EQ (xml->getStringAttribute ("patchName"), f.getFileNameWithoutExtension());
        markers.insert (xml->getStringAttribute ("marker"));
    }

    EXPECT_EQ (markers.size(), (size_t) (threads * savesPerThread)) << "a save replaced another";
    // Counting the raw folder entries as well as the patch listing would also catch leftover
    // scratch files.
    EXPECT_EQ (entryNames (temp / "My Patches").size(), threads * savesPerThread) << "scratch files left behind";
}

//==============================================================================
namespace
{
class QuickSave : public taviro::test::ProcessorFixture
{
protected:
    void SetUp() override
    {
        // The callbacks only count calls, so tests can check that a quick save sends no
        // notifications.
        processor.onPatchChanged = [this] { ++patchNotifications; };
        processor.onCabinetChanged = [this] { ++cabinetNotifications; };
    }

    juce::String patchName() { return processor.parameters.state.getProperty ("patchName").toString(); }

    /** The patch as XML with its name left out. */
    std::unique_ptr<juce::XmlElement> patchWithoutName()
    {
        // patchName is removed so patches can be compared across a rename.
        auto xml = processor.createPatchXml();
        xml->removeAttribute ("patchName");
        return xml;
    }

    TemporaryFolder temp;
    int patchNotifications = 0, cabinetNotifications = 0;
};
} // namespace

TEST_F (QuickSave, SameNameTwiceNumbersTheSecondAndKeepsTheFirst)
{
    // The assertions below expect this seed to make quickSavePatch pick "Velvet Pendulum". Two
    // generators seeded alike then draw the same name twice, which forces the second save to take
    // a number.
    const auto seed = seedForDraws (0, 0);
    ASSERT_GE (seed, 0);

    juce::Random rng1 (seed), rng2 (seed);
    const auto first = processor.quickSavePatch (rng1, temp.get());
    ASSERT_EQ (first, temp / "My Patches/Velvet Pendulum.k700k");
    EXPECT_EQ (patchName(), "Velvet Pendulum");

    juce::MemoryBlock firstBytes;
    ASSERT_TRUE (first.loadFileAsData (firstBytes));

    // A different parameter value makes the second file differ, so an overwrite of the first would
    // show.
    setParameter ("osc1.coarse", 7.0f);  // the second save holds a different patch
    const auto second = processor.quickSavePatch (rng2, temp.get());
    ASSERT_EQ (second, temp / "My Patches/Velvet Pendulum2.k700k");
    EXPECT_EQ (patchName(), "Velvet Pendulum2");

    juce::MemoryBlock firstAfter;
    ASSERT_TRUE (first.loadFileAsData (firstAfter));
    EXPECT_EQ (firstAfter, firstBytes);
    EXPECT_EQ (readPatch (first)->getStringAttribute ("patchName"), "Velvet Pendulum");
    EXPECT_EQ (readPatch (second)->getStringAttribute ("patchName"), "Velvet Pendulum2");

    EXPECT_EQ (joined (stems (PatchLibrary::patches (temp.get(), "My Patches"))), "Velvet Pendulum|Velvet Pendulum2");
}

TEST_F (QuickSave, ChangesNothingButThePatchName)
{
    // A patch with history, a changed knob, a cable and an earlier name.
    processor.performPatchChange ([&] { processor.addCableAndPersist (cable ("osc2", taviro::WaveformReactor::finalOut, "out", taviro::Bridge::in1 + 1)); });
    setParameter ("envA1.attack", 2.5f);
    processor.parameters.state.setProperty ("patchName", "Old Name", nullptr);

    const auto historyIndex = processor.getHistory().getIndex();
    const auto historySize = processor.getHistory().size();
    const auto cablesBefore = processor.getGraph().copyCables();
    const auto before = patchWithoutName();
    // The counters are reset because the setup above may have sent notifications. Only the quick
    // save's own notifications should count.
    patchNotifications = cabinetNotifications = 0;

    juce::Random rng (99);
    const auto file = processor.quickSavePatch (rng, temp.get());
    ASSERT_NE (file, juce::File());

    EXPECT_EQ (patchName(), file.getFileNameWithoutExtension());
    EXPECT_NE (patchName(), "Old Name");
    EXPECT_EQ (processor.getHistory().getIndex(), historyIndex);
    EXPECT_EQ (processor.getHistory().size(), historySize);
    EXPECT_EQ (patchNotifications, 0);
    EXPECT_EQ (cabinetNotifications, 0);
    EXPECT_TRUE (processor.getGraph().copyCables() == cablesBefore);
    EXPECT_FLOAT_EQ (parameterValue ("envA1.attack"), 2.5f);
    EXPECT_TRUE (patchWithoutName()->isEquivalentTo (before.get(), false));

    // The file holds the patch exactly as it stands after the save.
    auto saved = readPatch (file);
    ASSERT_NE (saved, nullptr);
    // The file matches the patch as it stands after the save, new name included.
    EXPECT_TRUE (saved->isEquivalentTo (processor.createPatchXml().get(), false));
}

TEST_F (QuickSave, SavedFileRestoresThePatchWithItsName)
{
    setParameter ("osc1.coarse", 440.0f);
    processor.addCableAndPersist (cable ("osc3", taviro::WaveformReactor::finalOut, "out", taviro::Bridge::in1));
    setCabinet (12, "midi,osc1,osc3,out");
    juce::Random rng (5);
    const auto file = processor.quickSavePatch (rng, temp.get());
    ASSERT_NE (file, juce::File());
    const auto saved = processor.createPatchXml();

    // The processor is cleared and renamed first, so the values checked below must come from the
    // loaded file.
    processor.clearSystem();
    processor.parameters.state.setProperty ("patchName", "Something Else", nullptr);
    ASSERT_TRUE (taviro::mobile::MobileSession::load (processor, file));

    EXPECT_EQ (patchName(), file.getFileNameWithoutExtension());
    EXPECT_FLOAT_EQ (parameterValue ("osc1.coarse"), 440.0f);
    EXPECT_EQ (cabinetModules(), "midi,osc1,osc3,out");

    auto loaded = processor.createPatchXml();
    loaded->removeAttribute ("mobileOpened");  // the session loader marks what it loads
    EXPECT_EQ (loaded->getStringAttribute ("patchName"), file.getFileNameWithoutExtension());
    // The saved patch was captured right after the quick save, so it already carries the new name.
    expectSamePatch (*loaded, *saved);
}

TEST_F (QuickSave, FailureReturnsNothingAndChangesNothing)
{
    processor.parameters.state.setProperty ("patchName", "Old Name", nullptr);
    const auto blocker = temp / "root";
    writeText (blocker, "a file where the library should be");
    const auto historySize = processor.getHistory().size();

    juce::Random rng (3);
    // A file as library root and an empty File both fail with a default-constructed File. The same
    // generator is reused for both calls.
    EXPECT_EQ (processor.quickSavePatch (rng, blocker), juce::File());
    EXPECT_EQ (processor.quickSavePatch (rng, juce::File()), juce::File());

    EXPECT_EQ (patchName(), "Old Name");
    EXPECT_EQ (processor.getHistory().size(), historySize);
    EXPECT_EQ (patchNotifications, 0);
    EXPECT_EQ (blocker.loadFileAsString(), "a file where the library should be");
    // The blocker is the only entry, so no folder or scratch file was created.
    EXPECT_EQ (joined (entryNames (temp.get())), "root");
}

//==============================================================================
TEST (PatchLibraryRoot, UserLibraryLiesInTheApplicationDataFolder)
{
    // Point the user's folders into a temporary one for the duration, so
    // the real library is never touched.
    TemporaryFolder home ("TaviroLibraryHome");
    // The old values are copied into juce::String before setenv changes the environment.
    const juce::String oldHome (std::getenv ("HOME") != nullptr ? std::getenv ("HOME") : "");
    const char* oldConfig = std::getenv ("XDG_CONFIG_HOME");
    const juce::String oldConfigValue (oldConfig != nullptr ? oldConfig : "");

    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");

    const auto root = PatchLibrary::rootFolder();
    // The expected root is "Application Support/TAVIRO/Patches" under JUCE's user application data
    // folder.
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Application Support/TAVIRO/Patches");

    // The checks run only if the root lies inside the redirected home, so the user's real library
    // is never written.
    if (root.isAChildOf (home.get()))
    {
        EXPECT_EQ (root, expected);
        // The overloads without a root argument use rootFolder.
        EXPECT_EQ (joined (PatchLibrary::categories()), joined (kStandardSorted));
        EXPECT_TRUE (root.getChildFile ("My Patches").isDirectory());

        auto xml = markedPatch ("user");
        const auto file = PatchLibrary::saveNew (root, "Amber Hymn", *xml);
        EXPECT_EQ (joined (stems (PatchLibrary::patches ("My Patches"))), "Amber Hymn");
        EXPECT_EQ (file.getParentDirectory(), root.getChildFile ("My Patches"));
    }
    else
    {
        ADD_FAILURE() << "library root not below the redirected home: " << root.getFullPathName();
    }

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);

    // XDG_CONFIG_HOME is set again only if it was set before; otherwise it stays unset.
    if (oldConfig != nullptr)
        ::setenv ("XDG_CONFIG_HOME", oldConfigValue.toRawUTF8(), 1);
}
