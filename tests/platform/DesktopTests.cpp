/*
 * Tests the desktop services against a real file system: opening a folder in the file browser,
 * making and guarding private folders, and the display scale. Apart from the last test, each works
 * in a temporary folder of its own and changes what is on disk between calls, by mode, by moving
 * or by linking, to see whether the next call notices. The tests of a folder already taken share a
 * fixture that takes it before the body runs. Refusals leave their reason in a string, which is
 * searched for a telling word so that the right check is known to have refused.
 */
#include "platform/Desktop.h"
#include "support/FakeOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace brevalon;

// A shell given this name would run the command inside it and create a file called pwned. The name
// has to reach the opener unchanged and as a single argument.
TEST (Desktop, AFolderNameIsNeverReadByAShell)
{
    test::FakeOpener opener;
    const test::ScopedTempFolder work;
    const auto folder = work.folder().getChildFile ("$(touch pwned)");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // A relative file name in such a command would land here, which is where the test looks for it
    // afterwards.
    work.folder().setAsCurrentWorkingDirectory();

    EXPECT_TRUE (platform::openInFileBrowser (folder));
    const auto arguments = opener.waitForArguments();
    // Restored before the next ASSERT, which could otherwise leave the function with the whole
    // process still in the temporary folder.
    previous.setAsCurrentWorkingDirectory();

    ASSERT_EQ (arguments.size(), 1) << arguments.joinIntoString ("|");
    EXPECT_EQ (arguments[0], folder.getFullPathName()) << "the path arrives as one argument, as written";
    EXPECT_FALSE (work.folder().getChildFile ("pwned").exists()) << "no command in the name ran";
    EXPECT_FALSE (opener.temp.folder().getChildFile ("pwned").exists());

    EXPECT_FALSE (platform::openInFileBrowser (work.folder().getChildFile ("missing"))) << "only folders that exist";
}

TEST (Desktop, APrivateFolderIsMadeClosedAndOthersAreRefused)
{
    const test::ScopedTempFolder work;
    juce::String why;
    // Neither a nor b exists yet, so the folders above have to be made as well.
    const auto made = work.folder().getChildFile ("a/b/private");
    ASSERT_TRUE (platform::ensurePrivateFolder (made, why)) << why;
    struct stat info {};
    ASSERT_EQ (stat (made.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type, which st_mode holds too. Only the owner may read, write and
    // enter.
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_TRUE (platform::ensurePrivateFolder (made, why)) << "an existing private folder is taken";

    const auto open = work.folder().getChildFile ("open");
    ASSERT_TRUE (open.createDirectory().wasOk());
    // Set explicitly, so that the umask of whoever runs the tests does not decide the mode. The
    // folder is refused, not tightened.
    chmod (open.getFullPathName().toRawUTF8(), 0755);
    EXPECT_FALSE (platform::ensurePrivateFolder (open, why));
    EXPECT_TRUE (why.contains ("0700")) << why;

    const auto file = work.folder().getChildFile ("file");
    file.replaceWithText ("x");
    EXPECT_FALSE (platform::ensurePrivateFolder (file, why));
    EXPECT_FALSE (platform::ensurePrivateFolder (file.getChildFile ("below"), why)) << "nothing is made under a file";
    // A default File has an empty path and must not be taken for some folder.
    EXPECT_FALSE (platform::ensurePrivateFolder (juce::File(), why));
}

// A private folder taken in a temporary folder of its own.
class PrivateFolder : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running on a folder that was not taken.
    void SetUp() override { ASSERT_TRUE (folder.isTaken()) << why; }

    // The order of these members matters: path is built from work, and folder is built from path
    // and writes its reason into why, so why has to be constructed before it.
    const test::ScopedTempFolder work;
    const juce::File path = work.folder().getChildFile ("private");
    juce::String why;
    platform::PrivateFolder folder { path, why };
};

// A private folder taken once stays taken only while it is the same folder.
TEST_F (PrivateFolder, IsCheckedAgainOnEveryUse)
{
    EXPECT_TRUE (folder.isStillPrivate (why)) << why;
    EXPECT_TRUE (folder.holds (path.getChildFile ("a.png")));
    // Only direct children are held, not files further down.
    EXPECT_FALSE (folder.holds (path.getChildFile ("below/a.png")));
    EXPECT_FALSE (folder.holds (work.folder().getChildFile ("a.png")));

    // Read and enter for the group is already too open.
    chmod (path.getFullPathName().toRawUTF8(), 0750);
    EXPECT_FALSE (folder.isStillPrivate (why));
    EXPECT_TRUE (why.contains ("0700")) << why;
    chmod (path.getFullPathName().toRawUTF8(), 0700);
    // A refusal is not remembered: once the mode is right again, so is the answer.
    EXPECT_TRUE (folder.isStillPrivate (why)) << why;

    // Moved away and replaced: by another folder, by a link to the first.
    const auto moved = work.folder().getChildFile ("moved");
    ASSERT_TRUE (path.moveFileTo (moved));
    EXPECT_FALSE (folder.isStillPrivate (why));
    ASSERT_TRUE (path.createDirectory().wasOk());
    // Name and mode now match the first folder, so only its identity can tell the two apart.
    chmod (path.getFullPathName().toRawUTF8(), 0700);
    EXPECT_FALSE (folder.isStillPrivate (why)) << "another folder of the same name";
    ASSERT_TRUE (path.deleteRecursively());
    ASSERT_TRUE (moved.createSymbolicLink (path, true));
    EXPECT_FALSE (folder.isStillPrivate (why)) << "a link to the very folder";
    EXPECT_TRUE (why.contains ("link")) << why;

    // A folder above swapped for a link to a copy of the tree.
    ASSERT_TRUE (path.deleteFile());
    ASSERT_TRUE (moved.moveFileTo (path));
    const auto parent = work.folder().getChildFile ("parent");
    const auto inner = parent.getChildFile ("private");
    platform::PrivateFolder nested (inner, why);
    ASSERT_TRUE (nested.isTaken()) << why;
    const auto away = work.folder().getChildFile ("away");
    // The whole tree moves, and its old name becomes a link to it. The path therefore still
    // reaches the very folder that was taken, with its mode unchanged, and looking at the last
    // folder alone would not notice.
    ASSERT_TRUE (parent.moveFileTo (away));
    ASSERT_TRUE (away.createSymbolicLink (parent, true));
    EXPECT_FALSE (nested.isStillPrivate (why)) << "its path leads elsewhere";
}

// Only a regular file directly in the folder is read, to a cap; a pipe is
// refused at once instead of waiting for a writer.
TEST_F (PrivateFolder, ReadsOnlyPlainFiles)
{

    ASSERT_TRUE (path.getChildFile ("plain.txt").replaceWithText ("12345"));
    // The cap is inclusive: five bytes are read with a cap of 5 and refused with 4, never
    // shortened.
    const auto plain = folder.readRegularFile ("plain.txt", 5, why);
    ASSERT_TRUE (plain) << why;
    EXPECT_EQ (plain->toString(), "12345");
    EXPECT_FALSE (folder.readRegularFile ("plain.txt", 4, why)) << "over the cap";
    EXPECT_TRUE (why.contains ("larger")) << why;

    ASSERT_EQ (mkfifo (path.getChildFile ("pipe").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (folder.readRegularFile ("pipe", 100, why));
    EXPECT_TRUE (why.contains ("not a plain file")) << why;

    const auto outside = work.folder().getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("secret"));
    ASSERT_TRUE (outside.createSymbolicLink (path.getChildFile ("link"), true));
    // The target is a plain file within the cap, so being a link is the only reason to refuse it.
    EXPECT_FALSE (folder.readRegularFile ("link", 100, why));
    EXPECT_TRUE (why.contains ("link")) << why;

    ASSERT_TRUE (path.getChildFile ("folder").createDirectory().wasOk());
    EXPECT_FALSE (folder.readRegularFile ("folder", 100, why));
    EXPECT_FALSE (folder.readRegularFile ("missing", 100, why));
    // This file exists and is small enough; the name is refused because it leads out of the
    // folder.
    EXPECT_FALSE (folder.readRegularFile ("../outside.txt", 100, why)) << "not in the folder";
}

TEST (Desktop, PhysicalPixelsAndTheFileBrowsersName)
{
   #if JUCE_LINUX
    // JUCE's display scale on Linux already holds the desktop's global factor.
    EXPECT_DOUBLE_EQ (platform::physicalPixelScale (1.5, 1.5), 1.5);
    EXPECT_EQ (platform::fileBrowserName(), "the file manager");
   #else
    // Elsewhere the two factors are multiplied: 1.25 * 1.5 = 1.875. On Linux the same product
    // would count the global factor twice, giving 2.25 for 1.5 and 1.5.
    EXPECT_DOUBLE_EQ (platform::physicalPixelScale (1.25, 1.5), 1.875);
   #endif
   #if JUCE_WINDOWS
    EXPECT_EQ (platform::fileBrowserName(), "Explorer");
   #endif
}
} // namespace
