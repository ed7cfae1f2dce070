// Names typed by a user or read from a file, tried on every operation that
// makes, moves, writes or deletes: none may touch anything outside the patch
// folder.

#include "tests/library/PatchLibraryFixture.h"

#include <map>
#include <unistd.h>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

// Plants real files around the patch folder, feeds names that try to climb out of it to the
// storage calls, and compares the surroundings before and after. SetUp keeps a snapshot in
// outsideBefore, and the tests that loop over hostileNames compare against it after each name, so
// a failure tells which name did it. Many return values are ignored, because a name may be either
// refused or cleaned into one that stays inside; what counts is that nothing outside changes.
class PatchHostileNames : public PatchLibraryTest
{
protected:
    void SetUp() override
    {
        // Things a climbing name could reach: beside the patch folder, beside
        // Documents, and a folder named like a shelf one level up.
        for (const char* path : { "Brevalon/User/keep.brevalonpatch", "Brevalon/keep.txt", "User/keep.brevalonpatch",
                                  "Brevalon/Src/keep.txt", "keep.brevalonpatch" })
        {
            const auto file = documents.getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("outside"));
        }
        ASSERT_TRUE (temp.folder().getChildFile ("beside-documents.txt").replaceWithText ("outside"));
        outsideBefore = outsideState();
        // Five folders (Documents, Brevalon, Brevalon/User, Brevalon/Src, User) and six files, the
        // five from the loop and beside-documents.txt. Another count means the snapshot misses
        // something or takes in the patch folder.
        ASSERT_EQ (outsideBefore.size(), 11u);
    }

    // Every file and folder of the test's private tree outside the patch
    // folder, with the content of each file.
    std::map<juce::String, juce::String> outsideState() const
    {
        std::map<juce::String, juce::String> state;
        for (const auto& item : juce::RangedDirectoryIterator (temp.folder(), true, "*", juce::File::findFilesAndDirectories))
        {
            const auto& f = item.getFile();
            // The log can grow when a call is refused, so comparing it would report a correct
            // refusal as a change.
            if (f == root || f.isAChildOf (root) || f.getFileName() == "brevalon.log")
                continue;
            // Folders get a fixed text, so even an empty one made or deleted outside shows up in
            // the comparison.
            state[f.getFullPathName()] = f.isDirectory() ? juce::String ("<folder>") : f.loadFileAsString();
        }
        return state;
    }

    void expectNothingOutsideChanged (const juce::String& what)
    {
        EXPECT_EQ (outsideState(), outsideBefore) << what.toStdString();
    }

    std::map<juce::String, juce::String> outsideBefore;
};

juce::StringArray hostileNames()
{
    juce::StringArray names { "../User", "../../User", "../..", "..", ".", "a/b", "a\\b", "..\\..\\x", "/etc/passwd",
                              "~", "~root", "../Patches/../Src", "./..", " .. ", "..." };
    const char withNul[] = { '.', '.', '\0', '/', 'x' };
    names.add (juce::String::fromUTF8 (withNul, (int) sizeof (withNul)));
    // The first part is not yet ".." but becomes so once the control character is dropped, so the
    // climb must also be caught after cleaning.
    names.add (juce::String::charToString (0x1b) + "../x");
    return names;
}

TEST_F (PatchHostileNames, MakingFoldersStaysInside)
{
    for (const auto& name : hostileNames())
    {
        patchstorage::makeFolder ("User/" + name);
        patchstorage::makeFolder (name);
        patchstorage::makeFolder (name + "/" + name);
        expectNothingOutsideChanged ("makeFolder " + name);
    }
}

TEST_F (PatchHostileNames, SavingStaysInside)
{
    for (const auto& name : hostileNames())
    {
        // The name serves in turn as sound name, folder and bank, then as all three, since each
        // takes part in the path.
        patchstorage::save (entry ("User", "", name), test::smallPatch);
        patchstorage::save (entry ("User", name, "sound"), test::smallPatch);
        patchstorage::save (entry (name, "", "sound"), test::smallPatch);
        patchstorage::save (entry (name, name, name), test::smallPatch);
        expectNothingOutsideChanged ("save " + name);
    }
}

TEST_F (PatchHostileNames, RenamingStaysInside)
{
    const auto victim = entry ("User", "", "Victim");
    for (const auto& name : hostileNames())
    {
        // Saved again on every pass, because a successful rename and the removal after it leave no
        // Victim.
        ASSERT_TRUE (patchstorage::save (victim, test::smallPatch));
        // A refusal is a valid outcome. After a success the uncleaned name must still lead fileFor
        // to a file below User, and removing that file keeps it out of the next pass.
        if (patchstorage::rename (victim, name))
        {
            auto renamed = victim;
            renamed.name = name;
            const auto file = patchstorage::fileFor (renamed);
            EXPECT_TRUE (file.isAChildOf (root.getChildFile ("User"))) << name << " -> " << file.getFullPathName();
            EXPECT_TRUE (patchstorage::remove (renamed)) << name;
        }
        expectNothingOutsideChanged ("rename " + name);
    }
}

TEST_F (PatchHostileNames, MovingFoldersStaysInside)
{
    for (const auto& name : hostileNames())
    {
        write ("User/Src/x.brevalonpatch", document ("name=\"x\""));
        // Climbing targets come first, then climbing sources. The juce::String casts give all four
        // pairs one type, which the braced list needs.
        for (const auto& [from, to] : { std::pair { juce::String ("User/Src"), "User/" + name },
                                        std::pair { juce::String ("User/Src"), name },
                                        std::pair { name, juce::String ("User/Dst") },
                                        std::pair { "User/" + name, juce::String ("User/Dst") } })
        {
            // Moved back at once, so that the next pair finds User/Src again.
            if (patchstorage::moveFolder (from, to))
                patchstorage::moveFolder (to, from);
        }
        expectNothingOutsideChanged ("moveFolder " + name);
        // A move onto an existing folder is refused, so a leftover Dst would make later moves fail
        // for the wrong reason.
        root.getChildFile ("User/Dst").deleteRecursively();
    }
}

TEST_F (PatchHostileNames, DeletingStaysInside)
{
    for (const auto& name : hostileNames())
    {
        patchstorage::deleteFolder ("User/" + name);
        patchstorage::deleteFolder (name);
        patchstorage::remove (entry ("User", "", name));
        patchstorage::remove (entry ("User", name, "keep"));
        // With "../User" as the bank, an unchecked path would be Brevalon/User/keep.brevalonpatch,
        // one of the planted files.
        patchstorage::remove (entry (name, "", "keep"));
        expectNothingOutsideChanged ("delete " + name);
    }
    // "User/.." resolves to the patch folder itself, which the outside snapshot leaves out.
    EXPECT_TRUE (root.isDirectory());
}

// By its text User/Link lies inside the patch folder, so only following the link shows that it
// leads to Brevalon/Src.
TEST_F (PatchHostileNames, ALinkOutOfThePatchFolderIsRefusedForEveryWrite)
{
    const auto outside = documents.getChildFile ("Brevalon/Src");
    root.getChildFile ("User").createDirectory();
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("User/Link").getFullPathName().toRawUTF8()), 0);

    EXPECT_FALSE (patchstorage::save (entry ("User", "Link", "sound"), test::smallPatch));
    EXPECT_FALSE (patchstorage::makeFolder ("User/Link/New"));
    EXPECT_FALSE (patchstorage::remove (entry ("User", "Link", "keep")));
    EXPECT_FALSE (patchstorage::moveFolder ("User/Link", "User/Moved"));
    EXPECT_FALSE (patchstorage::deleteFolder ("User/Link"));
    expectNothingOutsideChanged ("through a link");
    EXPECT_GE (logged ("Refusing to write outside the patch folder: "), 1);
}
} // namespace
