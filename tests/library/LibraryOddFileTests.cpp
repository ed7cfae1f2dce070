// Names in the libraries that are not files: a link to a device named like a
// patch (reading /dev/zero never ends), a FIFO (opening one waits for a
// writer), a folder link to the root of the file system (walking it lists
// everything). Each is skipped with a log line, nothing waits or reads without
// end, and everything else is still listed.

#include "tests/library/PatchLibraryFixture.h"

#include "library/PatternStorage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

using LibraryOddFiles = PatchLibraryTest;

// The result tells only whether the link itself was made: symlink stores the target as text and
// opens nothing. The call fails when the name is already taken or the parent folder is missing.
bool linkTo (const char* target, const juce::File& at)
{
    return ::symlink (target, at.getFullPathName().toRawUTF8()) == 0;
}

// Making a FIFO does not wait; only opening one does. The signature matches OddName::make, so the
// tables can name this function directly.
bool fifoAt (const juce::File& at)
{
    return ::mkfifo (at.getFullPathName().toRawUTF8(), 0644) == 0;
}

// One thing to put below the patch folder, with the log line that load() must write when it passes
// over it.
struct OddName
{
    const char* label;
    const char* path;                                  // below the patch folder
    std::function<bool (const juce::File&)> make;
    // Joined with the full path, for example "Skipping " followed by the path of
    // User/Zero.brevalonpatch, so a line about some other file does not count.
    const char* logged;                                // the start of the log line, the path follows
};

// Neither symlink nor mkfifo creates parent folders. The last row relies on User/Sub, which the
// test fills with Other.brevalonpatch before it starts on the table.
const OddName oddPatchNames[] = {
    { "a link to /dev/zero named like a patch", "User/Zero.brevalonpatch", [] (const juce::File& f) { return linkTo ("/dev/zero", f); },
      "Skipping " },
    { "a FIFO named like a patch", "User/Pipe.brevalonpatch", fifoAt, "Skipping " },
    { "a folder link to the root folder", "User/Everything", [] (const juce::File& f) { return linkTo ("/", f); },
      "Not following the folder link " },
    { "a folder link deeper down to the root folder", "User/Sub/Everything", [] (const juce::File& f) { return linkTo ("/", f); },
      "Not following the folder link " },
};

TEST_F (LibraryOddFiles, APatchNameThatIsNoFileIsSkippedAndTheRestListed)
{
    markBankInstalled();
    write ("User/Good.brevalonpatch", document ("name=\"Good\""));
    write ("User/Sub/Other.brevalonpatch", document ("name=\"Other\""));

    for (const auto& odd : oddPatchNames)
    {
        // A hang has no message of its own, but a failed check in the loop names its row through
        // this label.
        SCOPED_TRACE (odd.label);
        const auto at = root.getChildFile (odd.path);
        ASSERT_TRUE (odd.make (at));

        const auto line = odd.logged + at.getFullPathName();
        // The log may hold lines from before this row, so the test compares the count before and
        // after the load. A difference of 1 also rules out reporting the same name twice.
        const int before = logged (line);
        const auto library = patchstorage::load();
        // The whole list is compared, so both a lost good sound and an extra one found through a
        // link would show.
        EXPECT_EQ (test::PatchLibraryTest::names (library), (std::vector<juce::String> { "User/Good", "User/Sub/Other" }));
        EXPECT_EQ (logged (line) - before, 1);
        EXPECT_EQ (patchstorage::findFolder (library, juce::String (odd.path)), nullptr) << "not listed as a folder";
        EXPECT_NE (patchstorage::findFolder (library, "User/Sub"), nullptr);

        // On a link this removes the link and leaves its target alone. The next row must find the
        // folder as it was, or its own list and log counts would include this row's entry.
        ASSERT_TRUE (at.deleteFile());
    }
}

// These files sit beside the patches and are read by load() itself, so one that cannot be read
// must cost neither the shipped sound nor the built-in tags.
TEST_F (LibraryOddFiles, FactoryNotesTagsAndTheMarkerThatAreNoFilesAreNotRead)
{
    markBankInstalled();
    write ("Factory/Pad/Shipped.brevalonpatch", document ("name=\"Shipped\""));
    const auto notes = patchstorage::factoryNotesFile();
    const auto tags = patchstorage::tagsFile();

    // Notes and tags each appear twice under the same path, which is why the loop deletes the file
    // at the end of a turn: making the second one would fail on a name still in use.
    const struct
    {
        const char* label;
        juce::File file;
        std::function<bool (const juce::File&)> make;
    } cases[] = {
        { "factory notes linked to /dev/zero", notes, [] (const juce::File& f) { return linkTo ("/dev/zero", f); } },
        { "factory notes as a FIFO", notes, fifoAt },
        { "tags linked to /dev/zero", tags, [] (const juce::File& f) { return linkTo ("/dev/zero", f); } },
        { "tags as a FIFO", tags, fifoAt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (c.make (c.file));

        const auto library = patchstorage::load();
        EXPECT_EQ (test::PatchLibraryTest::names (library), (std::vector<juce::String> { "Factory/Pad/Shipped" }));
        EXPECT_TRUE (library.tags.contains ("Warm")) << "the built-in tags stay";

        // Storing notes has to look at the same file, so it must also refuse. The count starts
        // after load(), which leaves only the line from storeFactoryNotes to be counted.
        if (c.file == notes)
        {
            const auto line = "The factory notes " + notes.getFullPathName() + " are not a regular file";
            const int before = logged (line);
            auto shipped = library.sounds.front();
            shipped.notes = "mine";
            EXPECT_FALSE (patchstorage::storeFactoryNotes (shipped));
            EXPECT_EQ (logged (line) - before, 1);
        }
        ASSERT_TRUE (c.file.deleteFile());
    }

    // The marker of an installed bank: a FIFO in its place says nothing.
    const auto marker = root.getChildFile ("Factory/.installed");
    // markBankInstalled() left a marker here, and mkfifo fails on an existing name.
    ASSERT_TRUE (marker.deleteFile());
    ASSERT_TRUE (fifoAt (marker));
    EXPECT_FALSE (patchstorage::isFactoryBankInstalled());
}

TEST_F (LibraryOddFiles, APatternNameThatIsNoFileIsNeitherListedNorRead)
{
    const auto folder = patternstorage::rootFolder();
    const auto good = folder.getChildFile ("Good.brevalonpattern");
    // A real pattern in the same folder shows that the odd names are skipped one by one and the
    // folder is not given up as a whole.
    ASSERT_TRUE (patternstorage::writeDocument (patternstorage::factoryDocument (patternstorage::factoryPatterns()[0]), good));
    const auto zero = folder.getChildFile ("Zero.brevalonpattern");
    const auto pipe = folder.getChildFile ("Pipe.brevalonpattern");
    ASSERT_TRUE (linkTo ("/dev/zero", zero));
    ASSERT_TRUE (fifoAt (pipe));

    // The list also holds built-in patterns, so only the others are compared with what this test
    // put in the folder.
    juce::StringArray users;
    for (const auto& entry : patternstorage::list())
        if (! entry.builtIn)
            users.add (entry.name);
    EXPECT_EQ (users, juce::StringArray ({ "Good" }));

    // Called directly, without going through list(), so readDocument has to make the check itself.
    // A void result means nothing was read; a real document comes back as an object.
    EXPECT_TRUE (patternstorage::readDocument (zero).isVoid());
    EXPECT_TRUE (patternstorage::readDocument (pipe).isVoid());
    EXPECT_TRUE (patternstorage::readDocument (good).isObject());
}
} // namespace
