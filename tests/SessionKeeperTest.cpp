// The application's session keeping: an unreadable session is moved aside,
// never lost and never over an earlier one; leftovers of saves cut short
// are removed, and nothing else.

#include "app/SessionKeeper.h"
#include "engine/PatchFile.h"
#include "HostileFiles.h"
#include "ProcessorFixture.h"
#include "TemporaryFolder.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace taviro;

namespace
{
// Each test gets a fresh temporary data folder, the session path inside it and a SessionKeeper on
// that folder, plus the processor from ProcessorFixture. Members are initialised in declaration
// order, so temp must precede folder, and folder must precede session and keeper.
class SessionKeeperTest : public test::ProcessorFixture
{
protected:
    // Gives the folder write permission back after a test made it 0555, so its contents can still
    // be removed.
    void TearDown() override { chmod (folder.getFullPathName().toRawUTF8(), 0755); }

    /** The files in the data folder whose names start with "Session (unreadable". */
    juce::Array<juce::File> keptFiles()
    {
        // Not recursive: only kept sessions directly in the data folder count.
        return folder.findChildFiles (juce::File::findFiles, false, "Session (unreadable*");
    }

    test::TemporaryFolder temp { "TaviroSessionKeeperTest" };
    juce::File folder = temp.get();
    juce::File session = folder.getChildFile ("Session.k700k");
    SessionKeeper keeper { folder };
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

// Each unreadable session must be renamed aside with its bytes unchanged, leave the processor as
// at a first start, and not block the next save. The cases are a cut-short file, noise, a wrong
// root element, hostile nesting and a file over the size limit.
TEST_F (SessionKeeperTest, AnUnreadableSessionIsKeptByteForByteAndTheStartIsAFirstStart)
{
    juce::MemoryBlock random (3000);
    juce::Random (12).fillBitsRandomly (random.getData(), random.getSize());

    const auto patch = patchText();
    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "truncated", juce::MemoryBlock (patch.toRawUTF8(), patch.getNumBytesAsUTF8() / 2) },
        { "random bytes", random },
        { "another root", juce::MemoryBlock ("<SESSION/>", 10) },
        { "70 deep", bytesOf (test::hostileFile ("nested-70-deep.k700k", folder)) },
        { "instruction then text", bytesOf (test::hostileFile ("instruction-then-text.k700k", folder)) },
        { "comment depth", bytesOf (test::hostileFile ("comment-hides-closing-tags-depth-48000.k700k.gz", folder)) },
    };

    // Exactly one kept file is expected, so each case deletes its kept copy at the end; otherwise
    // the next case would find two.
    auto expectKept = [this, &patch] (const juce::MemoryBlock& original)
    {
        const auto status = keeper.restore (processor);
        const auto kept = keptFiles();
        ASSERT_EQ (kept.size(), 1);
        EXPECT_EQ (status, "Saved session could not be opened; kept as " + kept[0].getFileName());
        EXPECT_TRUE (bytesOf (kept[0]) == original);
        // The session is moved, not copied, so nothing is left at its path.
        EXPECT_FALSE (session.exists());

        // The processor keeps its patch, as at a first start.
        EXPECT_EQ (patchText(), patch);
        EXPECT_FALSE (processor.parameters.state.hasProperty ("mobileOpened"));

        // The next save writes a new session beside the kept one.
        EXPECT_EQ (keeper.save (processor), "");
        EXPECT_NE (readPatchFile (session, "PARAMS"), nullptr);
        EXPECT_TRUE (bytesOf (kept[0]) == original);
        ASSERT_TRUE (kept[0].deleteFile());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (session.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        expectKept (c.bytes);
    }

    // Over the size limit: a sparse file, so nothing large is written.
    {
        SCOPED_TRACE ("over the size limit");
        ASSERT_TRUE (session.replaceWithText ("<PARAMS/>"));
        // truncate() extends the file with a hole to one byte past PatchLimits::maxBytes, the
        // smallest size over the limit.
        ASSERT_EQ (truncate (session.getFullPathName().toRawUTF8(), PatchLimits::maxBytes + 1), 0);
        const auto original = bytesOf (session);
        expectKept (original);
    }
}

// keptName(when, n) adds " n" before the extension from the second name on. Name 1 of this minute
// and the next is taken by a file, and name 2 by a dangling link. restore must therefore reach
// name 3: a link counts as taken though its target is missing, and no earlier file is overwritten.
TEST_F (SessionKeeperTest, AKeptSessionNeverReplacesAnEarlierOne)
{
    const auto when = juce::Time (2026, 11, 13, 4, 35);  // months count from 0
    EXPECT_EQ (SessionKeeper::keptName (when, 1), "Session (unreadable 2026-12-13 0435).k700k");
    EXPECT_EQ (SessionKeeper::keptName (when, 2), "Session (unreadable 2026-12-13 0435) 2.k700k");

    // Earlier kept sessions for this minute and the next (the minute may
    // turn during the test), one of them a dangling link.
    juce::Array<juce::File> earlier;
    const auto now = juce::Time::getCurrentTime();

    for (const auto moment : { now, now + juce::RelativeTime::minutes (1) })
    {
        earlier.add (folder.getChildFile (SessionKeeper::keptName (moment, 1)));
        ASSERT_TRUE (earlier.getLast().replaceWithText ("earlier"));
        const auto link = folder.getChildFile (SessionKeeper::keptName (moment, 2));
        ASSERT_EQ (symlink ("nowhere", link.getFullPathName().toRawUTF8()), 0);
    }

    ASSERT_TRUE (session.replaceWithText ("not a patch"));
    const auto status = keeper.restore (processor);
    EXPECT_TRUE (status.endsWith (") 3.k700k")) << status;

    for (const auto& file : earlier)
        EXPECT_EQ (file.loadFileAsString(), "earlier");

    // The status names the kept file after "kept as ", and that file must hold the moved session.
    EXPECT_EQ (folder.getChildFile (status.fromFirstOccurrenceOf ("kept as ", false, false)).loadFileAsString(), "not a patch");
}

// A missing session, a folder at its path and a link to nothing all restore silently with nothing
// kept. A folder cannot be saved over, and restore and save both leave its contents alone.
TEST_F (SessionKeeperTest, NoSessionAFolderOrADanglingLinkIsAFirstStartWithoutAWord)
{
    EXPECT_EQ (keeper.restore (processor), "");

    ASSERT_TRUE (session.createDirectory());
    ASSERT_TRUE (session.getChildFile ("inside").replaceWithText ("kept"));
    EXPECT_EQ (keeper.restore (processor), "");
    EXPECT_EQ (session.getChildFile ("inside").loadFileAsString(), "kept");
    EXPECT_EQ (keeper.save (processor), "Session could not be saved. Check available storage.");
    EXPECT_EQ (session.getChildFile ("inside").loadFileAsString(), "kept");
    ASSERT_TRUE (session.deleteRecursively());

    // A dangling link: its target is written by the first save.
    const auto target = folder.getChildFile ("elsewhere.k700k");
    // The link's target does not exist yet, so restore finds nothing to read.
    ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), session.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (keeper.restore (processor), "");
    EXPECT_TRUE (keptFiles().isEmpty());
    EXPECT_EQ (keeper.save (processor), "");
    // Saving writes through the link rather than replacing it.
    EXPECT_TRUE (session.isSymbolicLink());
    EXPECT_NE (readPatchFile (target, "PARAMS"), nullptr);
}

// For a 0444 session, save returns the read-only message and leaves bytes and mode as they were.
// Once the mode is 0644 the next save writes, and the changed master level makes the bytes differ.
TEST_F (SessionKeeperTest, AReadOnlySessionIsNotReplacedAndSaysSo)
{
    ASSERT_TRUE (keeper.save (processor).isEmpty());
    const auto before = bytesOf (session);
    ASSERT_EQ (chmod (session.getFullPathName().toRawUTF8(), 0444), 0);

    setParameter ("out.master", 3.0f);
    EXPECT_EQ (keeper.save (processor), "Session file is read-only; changes are not saved until it can be written");
    EXPECT_TRUE (bytesOf (session) == before);

    struct stat info {};
    ASSERT_EQ (stat (session.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0444u);

    // Writable again: the next attempt saves.
    ASSERT_EQ (chmod (session.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (keeper.save (processor), "");
    EXPECT_FALSE (bytesOf (session) == before);
}

TEST_F (SessionKeeperTest, ASessionThatCannotBeMovedAsideIsNeverReplaced)
{
    // The superuser ignores the folder's mode, so the rename would succeed and this case would not
    // arise.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser moves files in a read-only folder";

    ASSERT_TRUE (session.replaceWithText ("not a patch"));
    // With the folder 0555 the unreadable session cannot be renamed, so restore reports it left in
    // place. The next save still fails after the folder is writable again, so the unread file is
    // not overwritten.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    EXPECT_EQ (keeper.restore (processor), "Saved session could not be opened; it is left as it is and changes are not saved");
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    // Even with the folder writable again, this run never replaces it.
    EXPECT_FALSE (keeper.save (processor).isEmpty());
    EXPECT_EQ (session.loadFileAsString(), "not a patch");
}

// Only the scratch names of the session and of Quick Save files in the library are removed. Near
// misses in letter case, suffix, extension, prefix, folder or hidden dot stay. Links and folders
// matching the pattern also stay, and the count of 5 shows they are not counted.
TEST_F (SessionKeeperTest, OnlyLeftoversOfOurOwnSavesAreRemoved)
{
    const auto library = folder.getChildFile ("Patches").getChildFile ("My Patches");
    ASSERT_TRUE (library.createDirectory());

    // Names as juce::TemporaryFile makes them for the session and for a
    // Quick Save's scratch file, left behind by a save that was cut short.
    const auto sessionScratch = juce::TemporaryFile (session).getFile();
    const auto quickSaveScratch = juce::TemporaryFile (library.getChildFile ("Velvet Pendulum.part"),
                                                       juce::TemporaryFile::useHiddenFile).getFile();

    const struct { juce::File file; bool removed; } cases[] = {
        { sessionScratch, true },
        { quickSaveScratch, true },
        { folder.getChildFile ("Session_temp1a2b3c4d.k700k"), true },
        { folder.getChildFile ("Session_tempab3_2.k700k"), true },
        { library.getChildFile (".Glass Orbit2_temp9f.part"), true },
        { folder.getChildFile ("Session.k700k"), false },
        { folder.getChildFile ("Session_temp.k700k"), false },
        { folder.getChildFile ("Session_tempxyz.k700k"), false },
        { folder.getChildFile ("Session_temp1234567890abcdef.k700k"), false },
        { folder.getChildFile ("session_temp1a.k700k"), false },
        { folder.getChildFile ("Session_temp1a.k700k.bak"), false },
        { folder.getChildFile ("My Song_temp1a.k700k"), false },
        { folder.getChildFile (".Glass Orbit_temp9f.part"), false },  // not in the library
        { library.getChildFile ("Glass Orbit_temp9f.part"), false },   // not hidden
        { library.getChildFile (".Glass Orbit_temp9f.k700k"), false },
        { library.getChildFile ("Glass Orbit.k700k"), false },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (c.file.replaceWithText ("content")) << c.file.getFullPathName();

    // Links and folders with matching names are not our files.
    const auto userFile = folder.getChildFile ("mine.txt");
    ASSERT_TRUE (userFile.replaceWithText ("the user's"));
    const auto link = folder.getChildFile ("Session_temp77.k700k");
    ASSERT_EQ (symlink (userFile.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto matchingFolder = folder.getChildFile ("Session_temp88.k700k");
    ASSERT_TRUE (matchingFolder.createDirectory());

    EXPECT_EQ (keeper.removeLeftovers(), 5);

    for (const auto& c : cases)
        EXPECT_EQ (c.file.exists(), ! c.removed) << c.file.getFileName();

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (userFile.loadFileAsString(), "the user's");
    EXPECT_TRUE (matchingFolder.isDirectory());
}
