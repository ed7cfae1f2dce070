// The patch library on disk: where shelf paths and sounds lie, the folder
// operations, and what a load builds from a real folder tree.

#include "tests/library/PatchLibraryFixture.h"

#include "library/SafeNames.h"

#include <unistd.h>

namespace
{
using namespace brevalon;
using brevalon::test::PatchLibraryTest;

using PatchFolders = PatchLibraryTest;
using PatchLoad = PatchLibraryTest;

// Builds real folder trees below a temporary Documents folder, runs the path helpers, folder
// operations and load on them, and checks both the answer and what is left on disk. The two suite
// names are aliases of one fixture, so each test starts with its own empty patch folder. Path
// helpers turn a shelf path or entry into a file, and the disk can decide the result, as existing
// folders and stored names are looked at first. Each load test calls markBankInstalled before
// load, so that its sounds are the ones the test wrote.
TEST_F (PatchFolders, PatchFolderLiesInTheDocumentsFolder)
{
    EXPECT_EQ (root, documents.getChildFile ("Brevalon/Patches"));
    EXPECT_TRUE (root.isDirectory());
    root.deleteRecursively();
    EXPECT_TRUE (patchstorage::rootFolder().isDirectory()) << "every call makes it again";
    EXPECT_EQ (patchstorage::factoryFolder(), root.getChildFile ("Factory"));
    EXPECT_EQ (patchstorage::factoryNotesFile(), documents.getChildFile ("Brevalon/factory-notes.xml"));
    EXPECT_EQ (patchstorage::tagsFile(), documents.getChildFile ("Brevalon/tags.txt"));
}

// Looks for empty parts and for parts that are exactly "." or "..", so "...x" passes. It does not
// ask for clean names: "User/A:B" passes here although folderFile turns it into "User/AB". It is
// also stricter than folderFile, which accepts an empty path and doubled or trailing slashes.
TEST_F (PatchFolders, SafeShelfPaths)
{
    for (const char* bad : { "", "Factory/", "/User", "User//Pads", "User/./Pads", "User/..", "..", "." })
        EXPECT_FALSE (patchstorage::isSafeShelfPath (bad)) << bad;
    for (const char* good : { "Factory/Pad", "User", "User/...x", "User/A:B" })
        EXPECT_TRUE (patchstorage::isSafeShelfPath (good)) << good;
}

TEST_F (PatchFolders, FolderFileCleansEachPartAndRefusesClimbing)
{
    EXPECT_EQ (patchstorage::folderFile (""), root);
    EXPECT_EQ (patchstorage::folderFile ("User//Pads/"), root.getChildFile ("User/Pads"));
    EXPECT_EQ (patchstorage::folderFile ("User/A:B"), root.getChildFile ("User/AB"));
    EXPECT_EQ (patchstorage::folderFile ("User/a\\b"), root.getChildFile ("User/ab"));
    // juce reads a path starting with "~" as the home folder, so here it must stay an ordinary
    // name below User.
    EXPECT_EQ (patchstorage::folderFile ("User/~"), juce::File (root.getFullPathName() + "/User/~"));
    // A refused path gives the empty juce::File, which callers have to test for. "./User" is
    // refused although it would stay inside, and ". ." is refused rather than cleaned to nothing
    // and skipped.
    for (const char* climbing : { "..", "User/..", "User/../..", "./User", "User/. ." })
        EXPECT_EQ (patchstorage::folderFile (climbing), juce::File()) << climbing;
}

TEST_F (PatchFolders, AFolderMadeOutsideTheProgramKeepsItsName)
{
    // A name that cleaning would change names the folder as it is when it exists.
    root.getChildFile ("User/Bass, Sub").createDirectory();
    EXPECT_EQ (patchstorage::folderFile ("User/Bass, Sub"), root.getChildFile ("User/Bass, Sub"));
    // No folder of this name exists, so the cleaned name is used and the comma goes.
    EXPECT_EQ (patchstorage::folderFile ("User/Keys, Soft"), root.getChildFile ("User/Keys Soft"));
}

TEST_F (PatchFolders, RelativePathUsesSlashesAndKeepsBackslashesOfNames)
{
    EXPECT_EQ (patchstorage::relativePath (root.getChildFile ("User/Pads/x.brevalonpatch")), "User/Pads/x.brevalonpatch");
    // On this platform a backslash is an ordinary character of a file name, so the path keeps two
    // parts and does not turn into three.
    EXPECT_EQ (patchstorage::relativePath (juce::File (root.getFullPathName() + "/User/a\\b")), "User/a\\b");
}

// The files of the folder are searched for the stored name first, so a file renamed by hand is
// still found. Only when none matches is the path made from the cleaned name, and that file need
// not exist: "A/B" leads to AB.brevalonpatch.
TEST_F (PatchFolders, FileForFindsASoundByItsNameAttribute)
{
    write ("User/Pads/renamed by hand.brevalonpatch", document ("name=\"Glass\""));
    write ("User/Pads/other.brevalonpatch", document ("name=\"Other\""));
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "Pads", "Glass")), root.getChildFile ("User/Pads/renamed by hand.brevalonpatch"));
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "Pads", "New")), root.getChildFile ("User/Pads/New.brevalonpatch"));
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "Pads", "A/B")), root.getChildFile ("User/Pads/AB.brevalonpatch"));
    // Not in sub-folders.
    write ("User/Pads/Deeper/elsewhere.brevalonpatch", document ("name=\"Deep\""));
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "Pads", "Deep")), root.getChildFile ("User/Pads/Deep.brevalonpatch"));
}

TEST_F (PatchFolders, FileForTakesTheFirstOfTwoFilesInDirectoryOrder)
{
    write ("User/one.brevalonpatch", document ("name=\"Twin\""));
    write ("User/two.brevalonpatch", document ("name=\"Twin\""));
    juce::File first;
    // The file system decides which twin comes first, so the expected file is read with the same
    // kind of iteration and not assumed to be one.brevalonpatch.
    for (const auto& item : juce::RangedDirectoryIterator (root.getChildFile ("User"), false, "*.brevalonpatch"))
    {
        first = item.getFile();
        break;
    }
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "", "Twin")), first);
}

TEST_F (PatchFolders, FileForOfANameThatMakesNoFileName)
{
    // Neither a name nor a folder of ".." gives a usable path, so both end in the empty file.
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "", "..")), juce::File());
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "..", "x")), juce::File());
    write ("User/nameless.brevalonpatch", document ("name=\"\""));
    // An empty name makes no file name either, but the search by stored name still finds the
    // sound, so it can be reached.
    EXPECT_EQ (patchstorage::fileFor (entry ("User", "", "")), root.getChildFile ("User/nameless.brevalonpatch"));
}

TEST_F (PatchFolders, MakeAndDeleteFolders)
{
    EXPECT_TRUE (patchstorage::makeFolder ("User/New/Deeper"));
    EXPECT_TRUE (root.getChildFile ("User/New/Deeper").isDirectory());
    write ("User/New/Deeper/x.brevalonpatch", document ("name=\"x\""));

    // Deleting a folder that is not there counts as success, since the wanted state already holds.
    EXPECT_TRUE (patchstorage::deleteFolder ("User/Missing"));
    EXPECT_TRUE (patchstorage::deleteFolder ("User/New"));
    EXPECT_FALSE (root.getChildFile ("User/New").exists());

    write ("User/Blocked", "a file");
    // A file of that name blocks the folder and is neither replaced nor removed.
    EXPECT_FALSE (patchstorage::makeFolder ("User/Blocked"));
    EXPECT_TRUE (root.getChildFile ("User/Blocked").existsAsFile());
}

TEST_F (PatchFolders, DeleteFolderRefusesThePatchFolderAndWhatLiesOutside)
{
    write ("User/keep.brevalonpatch", document ("name=\"keep\""));
    // The empty path and "/" both mean the patch folder itself, and "User/.." climbs; each must be
    // refused before anything is deleted.
    EXPECT_FALSE (patchstorage::deleteFolder (""));
    EXPECT_FALSE (patchstorage::deleteFolder ("/"));
    EXPECT_FALSE (patchstorage::deleteFolder ("User/.."));
    // Counted before the link is tried, so the number covers exactly the three calls above.
    EXPECT_EQ (logged ("Refusing to delete outside the patch folder: "), 3);
    EXPECT_TRUE (root.getChildFile ("User/keep.brevalonpatch").existsAsFile());

    const auto outside = documents.getChildFile ("Outside");
    outside.getChildFile ("precious.txt").create();
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), root.getChildFile ("User/Link").getFullPathName().toRawUTF8()), 0);
    // The path lies below User by its text but leads to Outside. A recursive delete that followed
    // the link would take precious.txt with it.
    EXPECT_FALSE (patchstorage::deleteFolder ("User/Link"));
    EXPECT_TRUE (outside.getChildFile ("precious.txt").existsAsFile());
}

// The target has to be free: a file, a full folder, an empty folder and a link each stop the move,
// and the source stays whole. Bright is used as the source throughout, so every refusal also has
// to leave it in place for the next case.
TEST_F (PatchFolders, MoveFolderRenamesAndNeverReplacesWhatIsThere)
{
    write ("User/Pads/a.brevalonpatch", document ("name=\"a\""));
    EXPECT_TRUE (patchstorage::moveFolder ("User/Pads", "User/Bright"));
    EXPECT_TRUE (root.getChildFile ("User/Bright/a.brevalonpatch").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("User/Pads").exists());

    // Onto a file of the same name: the move fails and the file stays.
    write ("User/Keys", "precious");
    EXPECT_FALSE (patchstorage::moveFolder ("User/Bright", "User/Keys"));
    EXPECT_EQ (root.getChildFile ("User/Keys").loadFileAsString(), "precious");
    EXPECT_TRUE (root.getChildFile ("User/Bright/a.brevalonpatch").existsAsFile());
    // The log line names both full paths. It is counted for this pair alone, so the refusals
    // further down do not disturb the number.
    EXPECT_EQ (logged ("Could not rename " + root.getChildFile ("User/Bright").getFullPathName()
                       + " to " + root.getChildFile ("User/Keys").getFullPathName()), 1);

    // Onto a folder that holds something: refused, both kept.
    write ("User/Full/b.brevalonpatch", document ("name=\"b\""));
    EXPECT_FALSE (patchstorage::moveFolder ("User/Bright", "User/Full"));
    EXPECT_TRUE (root.getChildFile ("User/Full/b.brevalonpatch").existsAsFile());

    // Onto an empty folder or a link: refused too.
    root.getChildFile ("User/Empty").createDirectory();
    // A plain POSIX rename replaces an empty folder without an error, so this refusal needs a
    // check of its own before the rename.
    EXPECT_FALSE (patchstorage::moveFolder ("User/Bright", "User/Empty"));
    // The link text is relative to User, so it leads to User/Full inside the patch folder. The
    // move is refused because the name is taken, not because the link leaves the folder.
    ASSERT_EQ (::symlink ("Full", root.getChildFile ("User/Link").getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (patchstorage::moveFolder ("User/Bright", "User/Link"));
    EXPECT_TRUE (root.getChildFile ("User/Empty").isDirectory());
    EXPECT_TRUE (root.getChildFile ("User/Link").isSymbolicLink());
    EXPECT_TRUE (root.getChildFile ("User/Bright/a.brevalonpatch").existsAsFile());

    // A source that is not a folder.
    EXPECT_FALSE (patchstorage::moveFolder ("User/Missing", "User/Other"));
    // Moving a folder onto itself succeeds and changes nothing.
    EXPECT_TRUE (patchstorage::moveFolder ("User/Bright", "User/Bright"));
}

// Where the file system ignores case, the new spelling names the folder being moved, so a plain
// check for a taken target would refuse the rename. The test itself needs a file system that tells
// case apart, as it places pads and PADS side by side.
TEST_F (PatchFolders, MoveFolderChangingOnlyLetterCaseIsARealRename)
{
    write ("User/Pads/a.brevalonpatch", document ("name=\"a\""));
    EXPECT_TRUE (patchstorage::moveFolder ("User/Pads", "User/pads"));
    EXPECT_TRUE (root.getChildFile ("User/pads/a.brevalonpatch").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("User/Pads").exists());

    // When another folder already has the new spelling and holds something,
    // nothing moves.
    write ("User/PADS/b.brevalonpatch", document ("name=\"b\""));
    EXPECT_FALSE (patchstorage::moveFolder ("User/pads", "User/PADS"));
    EXPECT_TRUE (root.getChildFile ("User/pads/a.brevalonpatch").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("User/PADS/b.brevalonpatch").existsAsFile());
    // The two are pads and PADS; a folder left under an intermediate name would make three.
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary left";
}

//==============================================================================
TEST_F (PatchLoad, MakesTheDefaultShelvesOfAnEmptyLibrary)
{
    markBankInstalled(); // else the load installs the factory bank first
    const auto library = patchstorage::load();
    for (const char* path : { "Factory", "Factory/Bass/Sub", "Factory/Bass/Reese", "Factory/Bass/Acid", "Factory/Lead",
                              "Factory/Sequence", "User" })
        EXPECT_TRUE (root.getChildFile (path).isDirectory()) << path;

    // The load lists the real folders, in its own order.
    auto expected = patchstorage::defaultLibrary();
    // load sorts its folders while defaultLibrary has its own order, so both are sorted before
    // comparing. canonical works on copies, which leaves the tags below in their original order
    // for the next check.
    EXPECT_EQ (test::canonical (library).folders, test::canonical (expected).folders);
    EXPECT_EQ (library.tags, expected.tags);
    // The fixed number catches a change of the default tags, which the comparison above would miss
    // because both sides would change together.
    EXPECT_EQ (library.tags.size(), 24);
    EXPECT_TRUE (library.sounds.empty());
}

TEST_F (PatchLoad, ReadsEveryMetadataFieldFromWhereTheFileLies)
{
    markBankInstalled();
    // The path attribute contradicts the place of the file on purpose: bank and folder must come
    // from where the file lies, here User and Pads/Soft.
    write ("User/Pads/Soft/glass.brevalonpatch",
           document ("version=\"1\" name=\"Glass Choir\" path=\"Factory/Elsewhere\" category=\"Pad\" author=\"Me\" "
                     "description=\"Airy\" notes=\"Play slowly\" rating=\"4\" favourite=\"1\" tags=\"Warm|Soft\""));
    write ("User/Pads/Soft/bare.brevalonpatch", document ("name=\"\""));
    write ("User/plain.brevalonpatch", document (""));

    const auto library = patchstorage::load();
    ASSERT_EQ (library.sounds.size(), 3u);

    // The order is that of the load and not of the writes: bare, glass, plain.
    const auto& bare = library.sounds[0];
    // An empty name attribute is kept as an empty name, while plain, which has no such attribute,
    // takes its name from the file.
    EXPECT_EQ (bare.name, "");
    // Without a category the name of the innermost folder is used, so a sound lying directly on
    // its shelf gets an empty one.
    EXPECT_EQ (bare.category, "Soft");

    const auto& glass = library.sounds[1];
    EXPECT_EQ (glass.name, "Glass Choir");
    EXPECT_EQ (glass.bank, "User");
    EXPECT_EQ (glass.folder, "Pads/Soft");
    EXPECT_EQ (glass.category, "Pad");
    EXPECT_EQ (glass.author, "Me");
    EXPECT_EQ (glass.description, "Airy");
    EXPECT_EQ (glass.notes, "Play slowly");
    EXPECT_EQ (glass.rating, 4);
    EXPECT_TRUE (glass.favourite);
    EXPECT_EQ (glass.tags, juce::StringArray ({ "Warm", "Soft" }));
    // The factory fields stay empty for a user sound, even though the file carries tags and a
    // rating.
    EXPECT_TRUE (glass.factoryTags.isEmpty());
    EXPECT_EQ (glass.factoryRating, 0);

    const auto& plain = library.sounds[2];
    EXPECT_EQ (plain.name, "plain");
    EXPECT_EQ (plain.folder, "");
    EXPECT_EQ (plain.category, "");
    EXPECT_EQ (plain.rating, 0);
    EXPECT_FALSE (plain.favourite);
}

// Numbers inside names compare by value and letter case is ignored, so "pad 2" comes before "Pad
// 9" and that before "Pad 10". Plain text order would put 10 before 9.
TEST_F (PatchLoad, SoundsAndFoldersComeInNaturalOrder)
{
    markBankInstalled();
    for (const char* name : { "Pad 10", "Pad 9", "pad 2", "Bass" })
        write (juce::String ("User/") + name + ".brevalonpatch", document (""));
    for (const char* folder : { "Set 10", "Set 9", "set 1" })
        root.getChildFile ("User").getChildFile (folder).createDirectory();
    // The extension matches in any letter case, and a name with a leading dot is loaded like the
    // others; only the .txt file is left out.
    write ("User/Upper.BREVALONPATCH", document (""));
    write ("User/.hidden.brevalonpatch", document (""));
    write ("User/not a patch.txt", document (""));

    const auto library = patchstorage::load();
    EXPECT_EQ (names (library), (std::vector<juce::String> { "User/.hidden", "User/Bass", "User/pad 2", "User/Pad 9",
                                                              "User/Pad 10", "User/Upper" }));
    const auto* user = patchstorage::findFolder (library, "User");
    ASSERT_NE (user, nullptr);
    ASSERT_EQ (user->children.size(), 3u);
    EXPECT_EQ (user->children[0].name, "set 1");
    EXPECT_EQ (user->children[1].name, "Set 9");
    EXPECT_EQ (user->children[2].name, "Set 10");
}

TEST_F (PatchLoad, OnlyKeptShelvesBelongToTheLibrary)
{
    markBankInstalled();
    write ("Extra/e.brevalonpatch", document (""));
    write ("factory/f.brevalonpatch", document (""));
    write ("loose.brevalonpatch", document (""));
    write ("User/u.brevalonpatch", document (""));

    auto library = patchstorage::load();
    // The other three stay out for different reasons: Extra is not a kept shelf, "factory" differs
    // from Factory in case, and the loose file lies on no shelf at all.
    EXPECT_EQ (names (library), (std::vector<juce::String> { "User/u" }));
    EXPECT_EQ (patchstorage::findFolder (library, "Extra"), nullptr);

    library = patchstorage::load ({ "Extra", "User" });
    EXPECT_EQ (names (library), (std::vector<juce::String> { "Extra/e", "User/u" }));
    // Extra, Factory and User: the factory shelf is there although the list passed in does not
    // name it.
    ASSERT_EQ (library.folders.size(), 3u);
    EXPECT_EQ (library.folders[0].name, "Extra");
    EXPECT_EQ (patchstorage::findFolder (library, "factory"), nullptr);
}

TEST_F (PatchLoad, UnreadableFilesAreLoggedAndSkipped)
{
    markBankInstalled();
    // STATE is never closed, so the text is not well-formed XML. One such file costs one log line
    // and must not stop the good one from loading.
    const auto broken = write ("User/broken.brevalonpatch", "<BREVALONPATCH name=\"x\"><STATE></BREVALONPATCH>");
    write ("User/good.brevalonpatch", document ("name=\"Good\""));
    const auto library = patchstorage::load();
    EXPECT_EQ (names (library), (std::vector<juce::String> { "User/Good" }));
    EXPECT_EQ (logged ("Ignoring unreadable patch " + broken.getFullPathName()), 1);
}

// A record is found by shelf path plus name, and the first one for a key wins. Attributes it
// carries replace those of the sound, and the file's own tags and rating stay readable in the
// factory fields.
TEST_F (PatchLoad, FactoryNotesOverrideFactorySoundsOnly)
{
    markBankInstalled();
    write ("Factory/Pad/Glass.brevalonpatch", document ("name=\"Glass\" rating=\"2\" tags=\"Warm|Soft\""));
    write ("Factory/Pad/Plain.brevalonpatch", document ("name=\"Plain\" rating=\"1\" tags=\"Dark\""));
    write ("User/Mine.brevalonpatch", document ("name=\"Mine\" rating=\"3\""));
    patchstorage::factoryNotesFile().replaceWithText (
        "<FactoryNotes>"
        "<Sound key=\"Factory/Pad/Glass\" notes=\"Lovely\" rating=\"9\" favourite=\"1\" tags=\"Bright, bright|Wide\"/>"
        "<Sound key=\"Factory/Pad/Glass\" notes=\"second record is ignored\"/>"
        "<Sound key=\"Factory/Pad/Plain\"/>"
        "<Sound key=\"User/Mine\" notes=\"never applied\" rating=\"5\"/>"
        "</FactoryNotes>");

    const auto library = patchstorage::load();
    ASSERT_EQ (library.sounds.size(), 3u);
    const auto& glass = library.sounds[0];
    EXPECT_EQ (glass.notes, "Lovely");
    // The record asks for 9, and ratings are limited to 5.
    EXPECT_EQ (glass.rating, 5);
    EXPECT_TRUE (glass.favourite);
    // Tags are split at commas as well as bars, and "bright" is dropped as a repeat of "Bright"
    // because case is ignored.
    EXPECT_EQ (glass.tags, juce::StringArray ({ "Bright", "Wide" }));
    EXPECT_EQ (glass.factoryTags, juce::StringArray ({ "Warm", "Soft" }));
    EXPECT_EQ (glass.factoryRating, 2);

    const auto& plain = library.sounds[1];
    EXPECT_EQ (plain.notes, "");
    // The record for Plain has only a key, so missing attributes leave the file's values alone
    // instead of clearing them.
    EXPECT_EQ (plain.rating, 1);
    EXPECT_EQ (plain.tags, juce::StringArray ({ "Dark" }));

    const auto& mine = library.sounds[2];
    // A record with a matching key exists for this sound, but it lies outside the factory shelf.
    EXPECT_EQ (mine.notes, "");
    EXPECT_EQ (mine.rating, 3);
}

TEST_F (PatchLoad, TheTagVocabularyOnlyGrows)
{
    markBankInstalled();
    write ("User/a.brevalonpatch", document ("tags=\"analog|Warm|Glitch\""));
    write ("User/b.brevalonpatch", document ("tags=\"Glitch|Tape\""));
    patchstorage::tagsFile().replaceWithText ("Warm, Bright\r\nwarm\nMine|tape\n\n");

    const auto library = patchstorage::load();
    auto expected = patchstorage::defaultLibrary().tags;
    // New tags follow the defaults, first those of the sounds and then those of the file, so
    // existing ones keep their places. Repeats of Glitch, Warm and Bright add nothing, and neither
    // does "warm" in the file. Its "tape", however, is added beside the "Tape" of a sound, so the
    // list can hold two spellings of one word.
    expected.addArray (juce::StringArray { "analog", "Glitch", "Tape", "Mine", "tape" });
    EXPECT_EQ (library.tags, expected);
}

TEST_F (PatchLoad, TagsFileInUtf16IsRead)
{
    markBankInstalled();
    // The two true arguments write UTF-16 with a byte order mark, by which the reader can tell the
    // encoding.
    patchstorage::tagsFile().replaceWithText ("Alpha\r\nBeta", true, true, "\r\n");
    const auto library = patchstorage::load();
    EXPECT_TRUE (library.tags.contains ("Alpha"));
    EXPECT_TRUE (library.tags.contains ("Beta"));
}

TEST_F (PatchLoad, ASymbolicLinkLoopIsEnteredOnce)
{
    markBankInstalled();
    write ("User/Loop/x.brevalonpatch", document ("name=\"x\""));
    // ".." is resolved from the folder that holds the link, so Back leads to User, which contains
    // Loop again. Without a guard the scan would go on through Loop/Back/Loop and list x again at
    // each level.
    ASSERT_EQ (::symlink ("..", root.getChildFile ("User/Loop/Back").getFullPathName().toRawUTF8()), 0);
    const auto library = patchstorage::load();
    // The link is listed as a folder but not entered again.
    EXPECT_EQ (names (library), (std::vector<juce::String> { "User/Loop/x" }));
    const auto* back = patchstorage::findFolder (library, "User/Loop/Back");
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->children.empty());
}
} // namespace
