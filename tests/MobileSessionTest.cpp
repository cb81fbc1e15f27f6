/*
 * Checks that MobileSession writes the fixture processor's patch to a file and reads it back,
 * using a path inside a fresh temporary folder for each test. A round trip restores parameters and
 * case size, and marks the state with "mobileOpened". Files that are not patches change nothing. A
 * save that cannot write, or is stopped before its final move, leaves the earlier file as it was.
 * A named pipe is refused without hanging. A save writes through a symbolic link but leaves alone
 * any path that is not a writable regular file.
 */
#include "engine/PatchFile.h"
#include "mobile/MobileSession.h"
#include "TemporaryFolder.h"
#include "ProcessorFixture.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace taviro;
using mobile::MobileSession;

namespace
{
// The processor, setParameter and patchText come from ProcessorFixture; gtest builds a new fixture
// for every test, so no state carries over between tests.
class MobileSessionTest : public test::ProcessorFixture
{
protected:
    // Fails the test early if the temporary folder was not created, since every later step assumes
    // it exists.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }

    // Some tests make the folder read-only; give it back for the clean-up.
    void TearDown() override { folder.setReadOnly (false, true); }

    // Members are initialised in declaration order: folder reads temp and file reads folder, so
    // moving temp below them would read an object not yet constructed.
    test::TemporaryFolder temp { "TaviroSessionTest" };
    juce::File folder = temp.get();
    juce::File file = folder.getChildFile ("Session.k700k");
};
} // namespace

TEST_F (MobileSessionTest, SaveAndLoadRestoreThePatch)
{
    setParameter ("out.master", 2.5f);
    // The case size is set so the round trip also proves it is stored alongside the parameters.
    processor.setCaseSize (10);
    ASSERT_TRUE (MobileSession::save (processor, file));
    // The root tag is PARAMS, the same tag that readPatchFile is asked for in the later tests.
    EXPECT_EQ (juce::XmlDocument::parse (file)->getTagName(), "PARAMS");

    // A second, untouched processor, so the restored values can only have come from the file.
    TaviroProcessor restored;
    ASSERT_TRUE (MobileSession::load (restored, file));
    EXPECT_FLOAT_EQ (restored.parameters.getRawParameterValue ("out.master")->load(), 2.5f);
    EXPECT_EQ (restored.getCaseSize(), 10);
    // The default of 0 makes a missing property fail the check; only a successful load is expected
    // to set it to 1.
    EXPECT_EQ ((int) restored.parameters.state.getProperty ("mobileOpened", 0), 1);

    // Saving again with nothing changed writes the same bytes.
    const auto first = file.loadFileAsString();
    ASSERT_TRUE (MobileSession::save (processor, file));
    EXPECT_EQ (file.loadFileAsString(), first);
}

TEST_F (MobileSessionTest, FilesThatAreNotPatchesChangeNothing)
{
    setParameter ("out.master", 4.0f);
    // The patch text is taken once, before any load, and every case below must leave it exactly
    // equal.
    const auto before = patchText();

    // A null content means no file is written, which tests the missing-file case; the other cases
    // are plain text, well-formed XML with another root, XML cut off mid-element, and an empty
    // file.
    const struct { const char* name; const char* content; } cases[] = {
        { "missing", nullptr },
        { "text", "not a patch" },
        { "other root", "<?xml version=\"1.0\"?><SESSION><PARAM id=\"out.master\" value=\"1\"/></SESSION>" },
        { "truncated", "<?xml version=\"1.0\"?><PARAMS><PARAM id=\"out.master\" value=\"1\"" },
        { "empty", "" },
    };

    for (const auto& c : cases)
    {
        // Each case starts with no file at the path, so one case's content cannot leak into the
        // next.
        file.deleteFile();
        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        EXPECT_FALSE (MobileSession::load (processor, file)) << c.name;
        EXPECT_EQ (patchText(), before) << c.name;
    }

    // Not one of the failed loads may set the marker that a successful load writes.
    EXPECT_FALSE (processor.parameters.state.hasProperty ("mobileOpened"));
}

TEST_F (MobileSessionTest, AnUnwritableFolderFailsAndKeepsTheOldFile)
{
    if (geteuid() == 0)
    {
        // Root writes through permissions; a folder below a regular file
        // cannot be created by anyone.
        const auto blocker = folder.getChildFile ("blocker");
        ASSERT_TRUE (blocker.replaceWithText ("a file, not a folder"));
        EXPECT_FALSE (MobileSession::save (processor, blocker.getChildFile ("Session.k700k")));
        EXPECT_EQ (blocker.loadFileAsString(), "a file, not a folder");
        return;
    }

    ASSERT_TRUE (file.replaceWithText ("old session"));
    // 0555 takes write permission on the folder away from everyone, so no file at all, temporary
    // or final, can be created in it; ASSERT stops the test if chmod itself fails.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    EXPECT_FALSE (MobileSession::save (processor, file));
    // Write permission is given back before the check, so the check and TearDown can work in the
    // folder.
    chmod (folder.getFullPathName().toRawUTF8(), 0755);
    EXPECT_EQ (file.loadFileAsString(), "old session");
}

TEST_F (MobileSessionTest, ASaveCutShortLeavesTheOldSessionIntact)
{
    ASSERT_TRUE (file.replaceWithText ("old session"));

    juce::File written;
    // The third argument is called with the written temporary file before it replaces the target;
    // returning false stops the save at that point, and save then reports failure.
    EXPECT_FALSE (MobileSession::save (processor, file, [&] (const juce::File& temporary)
    {
        written = temporary;
        EXPECT_TRUE (temporary.existsAsFile());
        // The test requires the temporary file to sit in the same folder as the file it will
        // replace.
        EXPECT_EQ (temporary.getParentDirectory(), file.getParentDirectory());
        EXPECT_EQ (juce::XmlDocument::parse (temporary)->getTagName(), "PARAMS");
        return false;  // cut short before the move
    }));

    EXPECT_EQ (file.loadFileAsString(), "old session");
    // written was captured by reference inside the callback, so here it still names the temporary
    // file, which must be gone.
    EXPECT_FALSE (written.existsAsFile());  // the half-done file is cleaned up
}

TEST_F (MobileSessionTest, APipeNamedLikeAPatchIsRefusedWithoutBlocking)
{
    // Places a named pipe, readable and writable by its owner, at the session path.
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    // Under POSIX, opening a FIFO for reading waits until a writer opens it, so a reader that
    // simply opened the path would hang here rather than return null.
    EXPECT_EQ (taviro::readPatchFile (file, "PARAMS"), nullptr);
    EXPECT_FALSE (MobileSession::load (processor, file));
}

TEST_F (MobileSessionTest, ASaveWritesThroughALinkAndReplacesOnlyAWritableRegularFile)
{
    // Through a symbolic link (relative, as users make them): the link stays.
    const auto target = folder.getChildFile ("kept").getChildFile ("Real.k700k");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    // A relative link target is resolved from the link's own folder, so this points at
    // folder/kept/Real.k700k.
    ASSERT_EQ (symlink ("kept/Real.k700k", file.getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (MobileSession::save (processor, file));
    // The save must not have turned the link into a regular file.
    EXPECT_TRUE (file.isSymbolicLink());
    // The patch data must have gone to the link's target.
    EXPECT_NE (taviro::readPatchFile (target, "PARAMS"), nullptr);
    EXPECT_TRUE (MobileSession::load (processor, file));
    ASSERT_TRUE (file.deleteFile());

    // What is not a writable regular file is left exactly as it was.
    auto readOnly = [this]
    {
        EXPECT_TRUE (file.replaceWithText ("read-only session"));
        EXPECT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    };
    // Creating a child below file turns the session path into a folder.
    auto folderInPlace = [this] { EXPECT_TRUE (file.getChildFile ("inside").create().wasOk()); };
    auto pipeInPlace = [this] { EXPECT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); };

    const struct { const char* name; std::function<void()> make; } cases[] = {
        { "read-only file", readOnly },
        { "folder", folderInPlace },
        { "pipe", pipeInPlace },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.make();
        // lstat does not follow links, so inode and mode describe the entry at the path itself; if
        // either one changed, the entry was replaced or had its permissions changed.
        struct stat before {};
        ASSERT_EQ (lstat (file.getFullPathName().toRawUTF8(), &before), 0);

        EXPECT_FALSE (MobileSession::save (processor, file));

        struct stat after {};
        ASSERT_EQ (lstat (file.getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ (after.st_ino, before.st_ino);
        EXPECT_EQ (after.st_mode, before.st_mode);
        // No temporary file matching "Session_temp*" may be left behind after a refused save.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "Session_temp*").size(), 0);

        // Gives write permission back so the read-only file can be deleted before the next case
        // reuses the path.
        chmod (file.getFullPathName().toRawUTF8(), 0644);
        // A folder needs a recursive delete; each case must leave the path empty for the next
        // maker.
        ASSERT_TRUE (file.isDirectory() ? file.deleteRecursively() : file.deleteFile());
    }
}
