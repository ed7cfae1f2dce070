#include "platform/Desktop.h"
#include "support/FakeOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace brevalon;

TEST (Desktop, AFolderNameIsNeverReadByAShell)
{
    test::FakeOpener opener;
    const test::ScopedTempFolder work;
    const auto folder = work.folder().getChildFile ("$(touch pwned)");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto previous = juce::File::getCurrentWorkingDirectory();
    work.folder().setAsCurrentWorkingDirectory();

    EXPECT_TRUE (platform::openInFileBrowser (folder));
    const auto arguments = opener.waitForArguments();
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
    const auto made = work.folder().getChildFile ("a/b/private");
    ASSERT_TRUE (platform::ensurePrivateFolder (made, why)) << why;
    struct stat info {};
    ASSERT_EQ (stat (made.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
    EXPECT_TRUE (platform::ensurePrivateFolder (made, why)) << "an existing private folder is taken";

    const auto open = work.folder().getChildFile ("open");
    ASSERT_TRUE (open.createDirectory().wasOk());
    chmod (open.getFullPathName().toRawUTF8(), 0755);
    EXPECT_FALSE (platform::ensurePrivateFolder (open, why));
    EXPECT_TRUE (why.contains ("0700")) << why;

    const auto file = work.folder().getChildFile ("file");
    file.replaceWithText ("x");
    EXPECT_FALSE (platform::ensurePrivateFolder (file, why));
    EXPECT_FALSE (platform::ensurePrivateFolder (file.getChildFile ("below"), why)) << "nothing is made under a file";
    EXPECT_FALSE (platform::ensurePrivateFolder (juce::File(), why));
}
} // namespace
