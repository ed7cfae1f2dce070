// The patch browser's operations on the loaded sound, its commands, loading
// from the disk and the library's reload.

#include "BrowserTestSupport.h"

#include "support/FakeOpener.h"

#include <climits>

namespace brevalon
{
// Checks how the browser tracks the loaded sound by bank, folder and name, separately from the
// selected row. A successful load sets that identity, hands the patch text to onPatchRead and then
// calls onSoundLoaded; most tests record these callbacks in counters or an event list. loadAs()
// goes straight to setLoadedSound(), so a test can start from a known identity. Because the
// library index is looked up from the identity, a loaded sound may be missing from the list or
// even from the library.
class BrowserSound : public test::BrowserTest
{
protected:
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
    // whatever was loaded before. It has to come before the index is used on the library.
    void loadAs (const juce::String& sound)
    {
        const int index = entryOf (sound);
        ASSERT_GE (index, 0) << sound;
        browser->setLoadedSound (browser->library.sounds[(size_t) index]);
    }

    // The loaded sound as "shelf|name" ("" when none).
    juce::String loadedSound() const
    {
        if (! browser->loaded)
            return {};
        return (browser->loadedFolder.isEmpty() ? browser->loadedBank : browser->loadedBank + "/" + browser->loadedFolder)
             + "|" + browser->loadedName;
    }
};

// The Factory shelf lists Acid Line, Deep Sub, Glow, Haze.
TEST_F (BrowserSound, StepSoundWrapsEveryStepAndStartsAtTheFirstRow)
{
    struct Case
    {
        const char* from; // "" for nothing loaded
        int step;
        const char* to;
        int row;
    };
    // Rows wrap modulo the four listed sounds. From Glow, row 2, a step of -7 gives -5, which
    // wraps to 3. INT_MIN is a multiple of 4 and stays on row 2; INT_MAX leaves 3, so 2 + 3 = 5
    // wraps to 1. Adding INT_MAX to the row directly would overflow, so the step must be reduced
    // first. Without a listed sound to start from, any step takes row 0.
    const std::vector<Case> cases {
        { "", 1, "Factory/Bass|Acid Line", 0 },
        { "", -7, "Factory/Bass|Acid Line", 0 },
        { "Factory/Pad|Haze", 1, "Factory/Bass|Acid Line", 0 },
        { "Factory/Bass|Acid Line", -1, "Factory/Pad|Haze", 3 },
        { "Factory/Pad|Glow", -7, "Factory/Pad|Haze", 3 },  // below -(row + count)
        { "Factory/Pad|Glow", -11, "Factory/Pad|Haze", 3 },
        { "Factory/Pad|Glow", INT_MIN, "Factory/Pad|Glow", 2 },
        { "Factory/Pad|Glow", INT_MAX, "Factory/Bass|Deep Sub", 1 },
        { "Factory/Bass|Acid Line", 4001, "Factory/Bass|Deep Sub", 1 },
        { "User/Keys/B|Bee", 1, "Factory/Bass|Acid Line", 0 }, // loaded but not listed
    };
    browser->shelfPath = "Factory";
    browser->applyFilter();
    int soundsLoaded = 0;
    browser->onSoundLoaded = [&soundsLoaded] (juce::String) { ++soundsLoaded; };
    int auditions = 0;
    browser->onPreviewNote = [&auditions] (int, int) { ++auditions; };
    for (const auto& c : cases)
    {
        // A step counts from the loaded sound, so each case first forgets the one before.
        // Otherwise the second case would step -7 from Acid Line, row 0, and land on row 1.
        browser->clearLoadedSound();
        if (juce::String (c.from).isNotEmpty())
            loadAs (c.from);
        const int before = soundsLoaded;
        browser->stepSound (c.step);
        EXPECT_EQ (loadedSound(), c.to) << c.from << " by " << c.step;
        EXPECT_EQ (browser->selectedRow, c.row) << c.from << " by " << c.step;
        EXPECT_EQ (browser->anchorRow, c.row);
        EXPECT_EQ (browser->picked, (std::vector<int> { entryOf (c.to) }));
        EXPECT_EQ (soundsLoaded, before + 1);
    }
    EXPECT_EQ (auditions, 0) << "stepping plays no audition";

    // Wrapping by a row count of 0 would divide by zero, so the empty list has to be caught first.
    // Acid Line is still loaded from the last case.
    search ("nothing matches this");
    browser->stepSound (1);
    EXPECT_EQ (loadedSound(), "Factory/Bass|Acid Line") << "an empty list: nothing happens";
}

TEST_F (BrowserSound, RatingTheLoadedSoundSetsClearsAndClamps)
{
    int libraryChanges = 0;
    browser->onLibraryChanged = [&libraryChanges] { ++libraryChanges; };
    const auto rating = [this] (const char* sound) { return browser->library.sounds[(size_t) entryOf (sound)].rating; };

    browser->rateLoadedSound (2);
    EXPECT_EQ (browser->loadedSoundRating(), -1) << "nothing loaded";
    EXPECT_EQ (libraryChanges, 0);

    loadAs ("User/Keys/BC|Beecee");
    struct Case
    {
        int stars, expected;
    };
    // Repeating the rating a sound already has clears it, and values are held to 0..5: 9 becomes
    // 5, so the 5 after it is a repeat and gives 0. Each of the seven calls reports a library
    // change, even the first -2, which finds the rating at 0 already.
    for (const auto& c : { Case { 3, 3 }, Case { 3, 0 }, Case { 9, 5 }, Case { 5, 0 }, Case { -2, 0 }, Case { 1, 1 }, Case { -2, 0 } })
    {
        browser->rateLoadedSound (c.stars);
        EXPECT_EQ (rating ("User/Keys/BC|Beecee"), c.expected) << c.stars;
        EXPECT_EQ (browser->loadedSoundRating(), c.expected);
    }
    EXPECT_EQ (libraryChanges, 7);

    browser->setLoadedSound ("User", {}, PatchEntry { .name = "Not In The Library" });
    browser->rateLoadedSound (4);
    EXPECT_EQ (browser->loadedSoundRating(), -1);
    EXPECT_EQ (libraryChanges, 7) << "a loaded sound the library lacks is not rated";
    EXPECT_EQ (rating ("Factory/Bass|Deep Sub"), 5);
}

TEST_F (BrowserSound, OnlyAnEditedUserSoundOfTheLibraryCanBeSavedOver)
{
    struct Case
    {
        const char* what;
        std::function<void (PatchBrowser&)> load;
        bool edited;
        bool expected;
    };
    // Saving over needs the edited flag, the User bank and a library entry together. The case with
    // the folder "Gone" borrows the name of a real sound, Bee, so a lookup by name alone would
    // fail it.
    const std::vector<Case> cases {
        { "an edited user sound", [this] (PatchBrowser&) { loadAs ("User/Keys/B/C|Deep Sub"); }, true, true },
        { "an unedited user sound", [this] (PatchBrowser&) { loadAs ("User/Keys/B/C|Deep Sub"); }, false, false },
        { "an edited factory sound", [this] (PatchBrowser&) { loadAs ("Factory/Bass|Deep Sub"); }, true, false },
        { "an edited sound the library lacks", [] (PatchBrowser& b) { b.setLoadedSound ("User", "Gone", PatchEntry { .name = "Bee" }); }, true, false },
        { "the init patch", [] (PatchBrowser& b) { b.clearLoadedSoundAsEdited(); }, true, false },
    };
    for (const auto& c : cases)
    {
        browser->clearLoadedSound();
        // Set before the load, because setLoadedSound() is expected to leave the flag as it was,
        // whichever value it has.
        browser->setEdited (c.edited);
        c.load (*browser);
        EXPECT_EQ (browser->edited, c.edited) << c.what;
        EXPECT_EQ (browser->isEditedUserSound(), c.expected) << c.what;
    }
    EXPECT_EQ (browser->currentSoundName(), "Init Patch");
}

TEST_F (BrowserSound, TheInitPatchForgetsTheLoadedSoundAndCountsAsEdited)
{
    int identityChanges = 0, stateChanges = 0, editedChanges = 0;
    browser->onLoadedSoundChanged = [&identityChanges] { ++identityChanges; };
    browser->onSelectionChanged = [&stateChanges] { ++stateChanges; };
    browser->onEditedChanged = [&editedChanges] { ++editedChanges; };
    loadAs ("Factory/Pad|Glow");
    EXPECT_EQ (browser->currentSoundName(), "Glow");
    EXPECT_EQ (browser->loadedBank, "Factory");
    EXPECT_EQ (browser->loadedFolder, "Pad");

    browser->clearLoadedSoundAsEdited();
    EXPECT_FALSE (browser->loaded);
    EXPECT_TRUE (browser->loadedBank.isEmpty() && browser->loadedFolder.isEmpty() && browser->loadedName.isEmpty());
    EXPECT_TRUE (browser->edited);
    EXPECT_EQ (identityChanges, 2);
    EXPECT_EQ (stateChanges, 1);
    // This call changes nothing, yet onSelectionChanged is told again. It is also the only one
    // told of the edited state here: onEditedChanged still counts 0 below and needs setEdited()
    // with a new value.
    browser->clearLoadedSoundAsEdited();
    EXPECT_EQ (stateChanges, 2) << "told every time";

    browser->setEdited (true);
    EXPECT_EQ (editedChanges, 0) << "no change, no call";
    browser->setEdited (false);
    EXPECT_EQ (editedChanges, 1);
}

TEST_F (BrowserSound, CommandsChooseTheFactoryShelfAndTheFilterTags)
{
    browser->filterTags = { "Warm" };
    browser->runCommand ("factory");
    EXPECT_EQ (browser->shelfPath, "Factory");
    EXPECT_TRUE (browser->filterTags.isEmpty());
    EXPECT_EQ (listed().size(), 4u);
    EXPECT_TRUE (browser->previewOn) << "the quiet selection gives the audition back";

    browser->shelfPath.clear();
    // The two tags are taken by position in the library's list, the third and the fifth. That
    // needs at least five tags, so with the four set below the command leaves both the shelf and
    // the tags alone.
    browser->runCommand ("filter");
    EXPECT_EQ (browser->shelfPath, "Factory");
    EXPECT_EQ (browser->filterTags, juce::StringArray (browser->library.tags[2], browser->library.tags[4]));

    browser->shelfPath = "User";
    browser->filterTags.clear();
    browser->library.tags = { "A", "B", "C", "D" };
    browser->runCommand ("filter");
    EXPECT_EQ (browser->shelfPath, "User") << "four tags: no filter";
    EXPECT_TRUE (browser->filterTags.isEmpty());

    for (const char* ignored : { "Factory", "factory ", "bogus", "" })
    {
        browser->runCommand (ignored);
        EXPECT_EQ (browser->shelfPath, "User") << ignored;
    }
}

TEST_F (BrowserSound, LoadSoundAtMatchesTheShelfPathAndTheNameExactly)
{
    std::vector<juce::String> events;
    browser->onLoadedSoundChanged = [&] { events.push_back ("identity " + browser->loadedBank + " " + browser->loadedFolder); };
    browser->onPatchRead = [&] (const juce::String& text) { events.push_back (text.contains ("cutoff") ? "patch" : "bad patch"); };
    browser->onSoundLoaded = [&] (juce::String name) { events.push_back ("loaded " + name); };

    struct Case
    {
        const char* shelf;
        const char* name;
        bool found;
        const char* bank;
        const char* folder;
    };
    // The shelf must be the sound's own folder: unlike the shelf filter, "User/Keys" does not
    // reach Bee in "User/Keys/B". The path also tells the two sounds named Deep Sub apart.
    for (const auto& c : { Case { "Factory/Bass", "Deep Sub", true, "Factory", "Bass" },
                           Case { "User/Keys/B/C", "Deep Sub", true, "User", "Keys/B/C" },
                           Case { "User", "acid line", true, "User", "" },
                           Case { "User", "Acid Line", false, "", "" },
                           Case { "Factory", "Deep Sub", false, "", "" },
                           Case { "User/Keys", "Bee", false, "", "" },
                           Case { "", "", false, "", "" } })
    {
        events.clear();
        browser->clearLoadedSound();
        // Forgetting the loaded sound can itself report an identity change, which must not count
        // towards the load.
        events.clear();
        EXPECT_EQ (browser->loadSoundAt (c.shelf, c.name), c.found) << c.shelf << "|" << c.name;
        if (c.found)
            EXPECT_EQ (events, (std::vector<juce::String> { juce::String ("identity ") + c.bank + " " + c.folder, "patch",
                                                            juce::String ("loaded ") + c.name }));
        else
            EXPECT_TRUE (events.empty());
    }

    // The library was read before this write and still holds Bee, so the lookup succeeds and it is
    // reading the file that fails.
    write ("User/Keys/B/bee.brevalonpatch", "not a patch any more");
    browser->clearLoadedSound();
    EXPECT_FALSE (browser->loadSoundAt ("User/Keys/B", "Bee")) << "an unreadable patch";
    EXPECT_FALSE (browser->loaded);
    EXPECT_EQ (logged ("Could not read the patch for"), 0) << "this way in logs nothing";
}

TEST_F (BrowserSound, LoadingTheSelectedRowHandsItOverOnceAndNotFromWithin)
{
    int patches = 0;
    // Asks for a second load while the first is still running. Without the busy flag, Haze would
    // load from within and call this handler again, so patches would not stop at 1.
    browser->onPatchRead = [&] (const juce::String&)
    {
        ++patches;
        EXPECT_TRUE (browser->busy);
        EXPECT_EQ (browser->loadedName, "Glow") << "the identity is set first";
        browser->selectedRow = rowOf ("Factory/Pad|Haze");
        browser->loadSelectedSound(); // ignored
    };
    browser->selectedRow = -1;
    browser->loadSelectedSound();
    EXPECT_EQ (patches, 0);
    browser->selectedRow = (int) browser->visible.size();
    browser->loadSelectedSound();
    EXPECT_EQ (patches, 0);

    browser->selectedRow = rowOf ("Factory/Pad|Glow");
    browser->loadSelectedSound();
    EXPECT_EQ (patches, 1);
    EXPECT_EQ (browser->loadedName, "Glow");
    EXPECT_FALSE (browser->busy);

    // The exception reaches the caller, so busy must be cleared during unwinding. If it stayed
    // set, later loads would be ignored like the nested one above.
    browser->onPatchRead = [] (const juce::String&) { throw std::runtime_error ("editor failed"); };
    EXPECT_THROW (browser->loadSelectedSound(), std::runtime_error);
    EXPECT_FALSE (browser->busy) << "cleared on every way out";
}

TEST_F (BrowserSound, AnUnreadablePatchIsLoggedAndChangesNothing)
{
    loadAs ("Factory/Pad|Glow");
    browser->setEdited (true);
    // The library is not reloaded, so Bee is still listed. Its patch has to be read before the
    // identity, the edited flag or a callback is touched, or a failure would leave the browser
    // naming a sound it never handed over.
    write ("User/Keys/B/bee.brevalonpatch", document ("name=\"Bee\"", {}));
    int calls = 0;
    browser->onPatchRead = [&calls] (const juce::String&) { ++calls; };
    browser->onSoundLoaded = [&calls] (juce::String) { ++calls; };
    browser->onLoadedSoundChanged = [&calls] { ++calls; };

    browser->selectedRow = rowOf ("User/Keys/B|Bee");
    browser->loadSelectedSound();
    EXPECT_EQ (calls, 0);
    EXPECT_EQ (loadedSound(), "Factory/Pad|Glow");
    EXPECT_TRUE (browser->edited);
    EXPECT_EQ (logged ("Could not read the patch for Bee"), 1);

    root.getChildFile ("User/Keys/B/bee.brevalonpatch").deleteFile();
    browser->loadSelectedSound();
    EXPECT_EQ (logged ("Could not read the patch for Bee"), 2) << "a file gone since the library was read";
    EXPECT_EQ (loadedSound(), "Factory/Pad|Glow");
}

TEST_F (BrowserSound, AReloadReadsTheDiskAgainAndDropsVanishedFilterTags)
{
    write ("User/zed.brevalonpatch", document (R"(name="Zed" tags="Zeta|Warm")"));
    browser->reloadLibrary();
    ASSERT_TRUE (browser->library.tags.contains ("Zeta"));
    browser->filterTags = { "Warm", "Zeta", "Pad" };
    // Both hold positions that a reload makes stale, picked in the library and selectedRow in the
    // list. applyFilter() carries them over, but a reload drops them.
    browser->picked = { 1, 2 };
    browser->selectedRow = 0;
    int libraryChanges = 0;
    browser->onLibraryChanged = [&libraryChanges] { ++libraryChanges; };

    root.getChildFile ("User/zed.brevalonpatch").deleteFile();
    write ("User/Keys/new.brevalonpatch", document (R"(name="New One" tags="Warm|Pad")"));
    browser->reloadLibrary();
    EXPECT_EQ (browser->filterTags, juce::StringArray ("Warm", "Pad"));
    EXPECT_EQ (listed(), (std::vector<juce::String> { "Factory/Pad|Glow", "Factory/Pad|Haze", "User/Keys|New One" }));
    EXPECT_EQ (browser->selectedRow, -1);
    EXPECT_TRUE (browser->picked.empty());
    EXPECT_EQ (libraryChanges, 1);
    EXPECT_EQ (browser->indexOfLoadedSound(), -1);

    // The loaded sound is kept as bank, folder and name, not as an index, so it stays loaded when
    // the reload finds no entry for it, and only the lookup turns to -1.
    loadAs ("User/Keys|New One");
    root.getChildFile ("User/Keys/new.brevalonpatch").deleteFile();
    browser->reloadLibrary();
    EXPECT_TRUE (browser->loaded) << "the identity outlives its file";
    EXPECT_EQ (browser->indexOfLoadedSound(), -1);
}

// OPEN FOLDER hands the folder to the desktop's opener as one argument, so
// no name can run a command; a shelf without a folder opens the patch folder.
TEST_F (BrowserSound, OpenFolderHandsTheShelfFolderToTheOpenerAsItIs)
{
    test::FakeOpener opener;
    // The folder's name is also a shell command substitution. Run by a shell, it would create a
    // file called pwned, which the checks at the end look for in the working directory and beside
    // the folder.
    const auto hostile = root.getChildFile ("User/$(touch pwned)");
    ASSERT_TRUE (hostile.createDirectory());
    const auto pwned = juce::File::getCurrentWorkingDirectory().getChildFile ("pwned");
    pwned.deleteFile();
    browser->reloadLibrary();

    struct Case
    {
        const char* shelf;
        juce::File expected;
    };
    // A shelf falls back to root when it names no folder inside it: a missing folder, the empty
    // path, and "User/../..", which climbs above root.
    for (const auto& c : { Case { "User/$(touch pwned)", hostile }, Case { "User/Keys/B", root.getChildFile ("User/Keys/B") },
                           Case { "User/No Such Folder", root }, Case { "User/../..", root }, Case { "", root } })
    {
        // Otherwise waitForArguments() could return what the case before left behind.
        opener.arguments().deleteFile();
        browser->shelfPath = c.shelf;
        browser->revealSelectedFolder();
        // Separate arguments would be joined by a line break, so a path split at its space would
        // not compare equal.
        EXPECT_EQ (opener.waitForArguments().joinIntoString ("\n"), c.expected.getFullPathName()) << c.shelf;
    }
    EXPECT_FALSE (pwned.exists()) << "no shell ran the folder's name";
    EXPECT_FALSE (hostile.getParentDirectory().getChildFile ("pwned").exists());
}
} // namespace brevalon
