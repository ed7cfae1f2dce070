// Reading only regular files, never more than asked for, and replacing a file
// so that the old one stays whole until the new one is complete.

#include "platform/Files.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace
{
using namespace brevalon;

// Each kind of entry a path can lead to is made once, then looked up by name in the table. Links
// are followed here, and what they lead to decides.
TEST (PlatformFiles, OnlyRegularFilesAreReadAndNeverPastTheCap)
{
    const test::ScopedTempFolder temp;
    const auto& folder = temp.folder();
    const auto at = [&folder] (const char* name) { return folder.getChildFile (name); };

    ASSERT_TRUE (at ("ten").replaceWithText ("0123456789"));
    ASSERT_TRUE (at ("empty").create());
    // A relative target is resolved from the link's own folder, so this finds its neighbour.
    ASSERT_EQ (::symlink ("ten", at ("link to ten").getFullPathName().toRawUTF8()), 0);
    // A device that never runs out of bytes: a reader relying on the end of the file would not
    // stop.
    ASSERT_EQ (::symlink ("/dev/zero", at ("zero").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("missing", at ("broken").getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ (::mkfifo (at ("fifo").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (at ("folder").createDirectory());

    const struct
    {
        const char* name;
        // Does not depend on the cap: a file too large to be read is still regular.
        bool regular;
        juce::int64 cap;
        const char* read; // null when nothing is read
    } cases[] = {
        { "ten", true, 10, "0123456789" },
        { "ten", true, 9, nullptr },
        { "ten", true, 1000000000, "0123456789" },
        { "empty", true, 0, "" },
        { "link to ten", true, 10, "0123456789" },
        { "zero", false, 1024, nullptr },
        { "broken", false, 1024, nullptr },
        { "fifo", false, 1024, nullptr },
        { "folder", false, 1024, nullptr },
        { "missing", false, 1024, nullptr },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (platform::isRegularFile (at (c.name)), c.regular) << c.name;
        const auto bytes = platform::readRegularFile (at (c.name), c.cap);
        // Nothing read and an empty file differ: "empty" gives a value holding no bytes, while
        // "ten" with a cap of 9 gives no value rather than its first nine bytes. The assertion
        // stops the test before a missing value could be used.
        ASSERT_EQ (bytes.has_value(), c.read != nullptr) << c.name << " within " << c.cap;
        if (bytes.has_value())
            EXPECT_EQ (bytes->toString(), juce::String (c.read)) << c.name;
    }
}

TEST (PlatformFiles, AReplacementIsWholeOrNothing)
{
    const test::ScopedTempFolder temp;
    const auto target = temp.folder().getChildFile ("target.txt");
    // The length leaves out the terminating zero, so the file holds just the characters.
    const auto write = [&target] (const char* text) { return platform::replaceFileDurably (target, text, std::strlen (text)); };

    ASSERT_TRUE (write ("first"));
    EXPECT_EQ (target.loadFileAsString(), "first");
    // An unusual mode that a new file would hardly get by default, so finding it again below shows
    // that it was carried over to the replacement.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0604), 0);
    ASSERT_TRUE (write ("second, longer"));
    EXPECT_EQ (target.loadFileAsString(), "second, longer");
    struct stat info {};
    ASSERT_EQ (::stat (target.getFullPathName().toRawUTF8(), &info), 0);
    // The wider mask also covers the set-user, set-group and sticky bits, none of which may
    // appear.
    EXPECT_EQ (info.st_mode & 07777, 0604u);
    EXPECT_EQ (temp.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file is left";

    // Into a folder that is not there, or over a folder: refused.
    EXPECT_FALSE (platform::replaceFileDurably (temp.folder().getChildFile ("missing/target.txt"), "x", 1));
    const auto folder = temp.folder().getChildFile ("folder");
    ASSERT_TRUE (folder.createDirectory());
    // The parent exists this time, so the folder standing at the target is what makes it fail. It
    // has to survive the attempt.
    EXPECT_FALSE (platform::replaceFileDurably (folder, "x", 1));
    EXPECT_TRUE (folder.isDirectory());
    // The target and the folder: the failed attempts left nothing behind either.
    EXPECT_EQ (temp.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}
} // namespace
