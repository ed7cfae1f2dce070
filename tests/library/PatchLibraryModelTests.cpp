// The in-memory patch library: folder lookup, free names and the tree
// operations, with the comparison rules each one uses.

#include "library/PatchLibrary.h"
#include "library/SafeNames.h"

#include <gtest/gtest.h>

namespace
{
using namespace brevalon;

// Builds small libraries in memory and checks what lookups return and what tree edits leave
// behind, without touching the disk. Tests of whole-tree edits start from a fresh sampleLibrary,
// since the edits change the library in place, and compare the result with a copy or with the flat
// list from shelves. The folder tree and the sound list are separate, so an edit of a folder has
// to keep both in step.
PatchEntry sound (const juce::String& bank, const juce::String& folder, const juce::String& name)
{
    return { .name = name, .bank = bank, .folder = folder };
}

// Padsx and Older begin with the names of their siblings Pads and Old, so code that matches
// shelves by plain text prefix would catch them too. The order of the sounds matters, as tests
// pick them by index: 0 is A in User/Pads, 3 is D directly in User, 7 is H in Factory/Pad.
PatchLibrary sampleLibrary()
{
    PatchLibrary library;
    library.folders = {
        { "Factory", { { "Bass", { { "Sub", {} } } }, { "Pad", {} } } },
        { "User", { { "Pads", { { "Soft", {} } } }, { "Padsx", {} }, { "Old", { { "Deep", {} } } }, { "Older", {} } } },
    };
    library.sounds = {
        sound ("User", "Pads", "A"),
        sound ("User", "Pads/Soft", "B"),
        sound ("User", "Padsx", "C"),
        sound ("User", "", "D"),
        sound ("User", "Old", "E"),
        sound ("User", "Old/Deep", "F"),
        sound ("User", "Older", "G"),
        sound ("Factory", "Pad", "H"),
    };
    return library;
}

// Keeps the library's order, so a comparison also fails when an edit reorders the sounds.
std::vector<juce::String> shelves (const PatchLibrary& library)
{
    std::vector<juce::String> result;
    for (const auto& s : library.sounds)
        result.push_back (s.shelfPath() + "/" + s.name);
    return result;
}

// With an empty folder the path is the bank alone, without a trailing slash. The factory test is
// case-sensitive.
TEST (PatchLibraryModel, EntryShelfPathAndFactoryFlag)
{
    EXPECT_EQ (sound ("User", "", "x").shelfPath(), "User");
    EXPECT_EQ (sound ("Factory", "Bass/Sub", "x").shelfPath(), "Factory/Bass/Sub");
    EXPECT_TRUE (sound ("Factory", "", "x").isFactory());
    EXPECT_FALSE (sound ("factory", "", "x").isFactory());
}

// "User/Padsx" starts with "User/Pads", but the match must end at a slash or at the end of the
// path. Letter case counts here, unlike in uniqueFolderName.
TEST (PatchLibraryModel, IsUnderShelfNeedsAWholeComponent)
{
    EXPECT_TRUE (patchstorage::isUnderShelf (sound ("User", "Pads", "x"), "User/Pads"));
    EXPECT_TRUE (patchstorage::isUnderShelf (sound ("User", "Pads/Soft", "x"), "User/Pads"));
    EXPECT_TRUE (patchstorage::isUnderShelf (sound ("User", "Pads", "x"), "User"));
    EXPECT_FALSE (patchstorage::isUnderShelf (sound ("User", "Padsx", "x"), "User/Pads"));
    EXPECT_FALSE (patchstorage::isUnderShelf (sound ("User", "pads", "x"), "User/Pads"));
}

// A trailing slash is ignored and an empty path finds nothing. The walk commits to the first
// folder that matches each part: the second User does hold Second, but the first does not, so the
// lookup ends in null.
TEST (PatchLibraryModel, FindFolderWalksExactNamesFromTheFirstMatch)
{
    auto library = sampleLibrary();
    EXPECT_EQ (patchstorage::findFolder (library, ""), nullptr);
    ASSERT_NE (patchstorage::findFolder (library, "Factory/"), nullptr);
    EXPECT_EQ (patchstorage::findFolder (library, "Factory/")->name, "Factory");
    EXPECT_EQ (patchstorage::findFolder (library, "factory"), nullptr);
    ASSERT_NE (patchstorage::findFolder (library, "Factory/Bass/Sub"), nullptr);
    EXPECT_EQ (patchstorage::findFolder (library, "Factory/Bass/Sub")->name, "Sub");
    EXPECT_EQ (patchstorage::findFolder (library, "Factory/Bass/Missing"), nullptr);

    // Later siblings of the same name are never tried.
    library.folders.push_back ({ "User", { { "Second", {} } } });
    EXPECT_EQ (patchstorage::findFolder (library, "User/Second"), nullptr);
}

TEST (PatchLibraryModel, ParentListOfTopLevelAndNestedPaths)
{
    auto library = sampleLibrary();
    EXPECT_EQ (library.parentList ("User"), &library.folders);
    // The last part need not exist, since the list is where a new folder would go. It is the
    // library's own vector and not a copy, so the pointer may dangle once the list that holds the
    // parent grows.
    EXPECT_EQ (library.parentList ("User/Pads/New"), &patchstorage::findFolder (library, "User/Pads")->children);
    EXPECT_EQ (library.parentList ("Missing/New"), nullptr);
}

TEST (PatchLibraryModel, UniqueFolderNameComparesIgnoringCase)
{
    std::vector<PatchFolder> folders { { "User", { { "New Folder", {} }, { "new folder 2", {} }, { "Pads", {} } } } };
    // A blank wish becomes "New Folder", which is taken; "new folder 2" blocks number 2 despite
    // its case, so 3 is the first free number.
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "User", "   "), "New Folder 3");
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "User", " Leads "), "Leads");
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "User", "PADS"), "PADS 2");
    // A missing parent has no children to clash with, so the trimmed wish comes back as it is.
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "Missing", " Pads "), "Pads");
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "Missing", ""), "New Folder");
    // An empty parent path means the top level, where User already stands.
    EXPECT_EQ (patchstorage::uniqueFolderName (folders, "", "user"), "user 2");
}

// A name at the length limit makes room for its number, so the name the tree
// keeps is the name the disk keeps.
TEST (PatchLibraryModel, UniqueFolderNameKeepsItsNumberAtTheLengthLimit)
{
    const auto longest = safenames::cleanComponent (juce::String::repeatedString ("n", 300));
    ASSERT_EQ (longest.length(), 128);
    // Both siblings are 128 characters long: 128 times n, and 126 times n plus " 2". The wish of
    // 129 characters comes down to the first of them, number 2 is taken too, and the result is
    // again 126 times n plus " 3".
    const std::vector<PatchFolder> folders { { "User", { { longest, {} }, { longest.dropLastCharacters (2) + " 2", {} } } } };
    const auto name = patchstorage::uniqueFolderName (folders, "User", longest + "!");
    EXPECT_EQ (name, longest.dropLastCharacters (2) + " 3");
    EXPECT_TRUE (safenames::isCleanComponent (name));
}

TEST (PatchLibraryModel, UniqueFolderNameGivesOneSafeComponent)
{
    const std::vector<PatchFolder> folders { { "User", { { "ab", {} } } } };
    const struct
    {
        const char* wanted;
        const char* expected;
    } cases[] = {
        { "..", "New Folder" }, { ".", "New Folder" }, { " . . ", "New Folder" }, { "/", "New Folder" },
        { "../User", "..User" }, { "a/b", "ab 2" }, { "a\\b", "ab 2" }, { "A:B", "AB 2" }, { "x :", "x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (patchstorage::uniqueFolderName (folders, "User", c.wanted), c.expected) << c.wanted;
}

TEST (PatchLibraryModel, AddFolderAppendsOrRefusesAMissingParent)
{
    auto library = sampleLibrary();
    const auto before = library;
    // An empty string reports the refusal; on success the return value is the full path of the new
    // folder, with any number it was given.
    EXPECT_EQ (library.addFolder ("Missing", "X"), "");
    EXPECT_EQ (library, before);

    EXPECT_EQ (library.addFolder ("User", "Aaa"), "User/Aaa");
    // New folders go to the end of the list and are not sorted in: Aaa comes after Pads and Older.
    EXPECT_EQ (patchstorage::findFolder (library, "User")->children.back().name, "Aaa");
    EXPECT_EQ (library.addFolder ("User", "aaa"), "User/aaa 2");
    EXPECT_EQ (library.addFolder ("", "Extra"), "Extra");
    EXPECT_EQ (library.folders.back().name, "Extra");
    EXPECT_EQ (library.sounds, before.sounds);
}

TEST (PatchLibraryModel, RenameFolderRefilesTheSoundsBelowIt)
{
    auto library = sampleLibrary();
    // The folder's own present name counts as taken, so renaming it to the same name adds a
    // number.
    EXPECT_EQ (library.renameFolder ("User/Pads", "Pads"), "User/Pads 2");

    library = sampleLibrary();
    EXPECT_EQ (library.renameFolder ("User/Pads", "Bright"), "User/Bright");
    EXPECT_NE (patchstorage::findFolder (library, "User/Bright/Soft"), nullptr);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ (shelves (library), (std::vector<juce::String> { "User/Bright/A", "User/Bright/Soft/B", "User/Padsx/C", "User/D",
                                                                "User/Old/E", "User/Old/Deep/F", "User/Older/G", "Factory/Pad/H" }));

    library = sampleLibrary();
    EXPECT_EQ (library.renameFolder ("User", "Mine"), "Mine");
    // Renaming a top-level folder changes the bank of its sounds and leaves their folder part
    // alone, even where that is empty.
    EXPECT_EQ (library.sounds[0].bank, "Mine");
    EXPECT_EQ (library.sounds[0].folder, "Pads");
    EXPECT_EQ (library.sounds[3].bank, "Mine");
    EXPECT_EQ (library.sounds[3].folder, "");
    EXPECT_EQ (library.sounds[7].bank, "Factory");
}

TEST (PatchLibraryModel, RenameFolderOfAMissingNodeChangesNothing)
{
    auto library = sampleLibrary();
    const auto before = library;
    // The path given comes back unchanged, whereas addFolder answers a missing parent with an
    // empty string.
    EXPECT_EQ (library.renameFolder ("User/Missing", "X"), "User/Missing");
    EXPECT_EQ (library, before);
}

TEST (PatchLibraryModel, RemoveFolderDropsItsSoundsOnly)
{
    auto library = sampleLibrary();
    const auto before = library;
    // First the parent is missing, then only the folder itself; neither may touch a sound.
    library.removeFolder ("Missing/Old");
    EXPECT_EQ (library, before);
    library.removeFolder ("User/Nothing");
    EXPECT_EQ (library, before);

    // E in Old and F in Old/Deep go, while G stays because Older is a different component.
    library.removeFolder ("User/Old");
    EXPECT_EQ (patchstorage::findFolder (library, "User/Old"), nullptr);
    EXPECT_NE (patchstorage::findFolder (library, "User/Older"), nullptr);
    EXPECT_EQ (shelves (library), (std::vector<juce::String> { "User/Pads/A", "User/Pads/Soft/B", "User/Padsx/C", "User/D",
                                                                "User/Older/G", "Factory/Pad/H" }));
}
} // namespace
