// The patch browser's library edits driven through its action bar: save and
// save as, rename and delete sounds, their metadata, and the folder edits.
// After each, a fresh read of the disk gives the library the browser holds.

#include "BrowserTestSupport.h"

#include "tests/ui/UiTestSupport.h"

#include <functional>

namespace brevalon
{
// Runs the browser's edits without an editor, over the small library on disk, with callbacks that
// supply the patch text and count the saves. A test picks a shelf or a sound, opens the action bar
// in a mode, types a name and commits, then checks the selection, the loaded sound and the files.
// After an edit the held library is compared with a fresh read of the disk, so a change made in
// only one of the two shows up. Some tests also call the edit methods directly, past the disabled
// buttons, to check that the methods refuse by themselves.
class BrowserEdits : public test::BrowserTest
{
protected:
    using Target = PatchBrowser::Target;

    void SetUp() override
    {
        // The base makes the library and the browser, so it must run before the browser is sized
        // and given callbacks. The size matters because the clicks below aim at rectangles of the
        // layout.
        BrowserTest::SetUp();
        browser->setSize (1000, 600);
        // Reads the member at the time of the save, so a test changes what gets stored by
        // assigning to patch.
        browser->capturePatch = [this] { return patch; };
        browser->onSoundSaved = [this] { ++saves; };
        // Does the host's part after a load, which is to declare the state unedited.
        browser->onSoundLoaded = [this] (juce::String) { browser->setEdited (false); };
    }

    // The library as text: folder paths, then each sound with its metadata.
    static juce::String described (const PatchLibrary& library)
    {
        juce::StringArray lines;
        // A std::function rather than a plain lambda, because it calls itself for the children.
        // Each level adds its name to the parent's path: "User", then "User/Keys", then
        // "User/Keys/B".
        const std::function<void (const std::vector<PatchFolder>&, const juce::String&)> walk =
            [&] (const std::vector<PatchFolder>& folders, const juce::String& parent)
        {
            for (const auto& f : folders)
            {
                const auto path = parent.isEmpty() ? f.name : parent + "/" + f.name;
                lines.add ("folder " + path);
                walk (f.children, path);
            }
        };
        walk (library.folders, {});
        for (const auto& e : library.sounds)
            lines.add ("sound " + e.shelfPath() + "|" + e.name + " rating " + juce::String (e.rating) + " tags "
                       + e.tags.joinIntoString (",") + " notes " + e.notes + (e.favourite ? " favourite" : ""));
        lines.add ("tags " + library.tags.joinIntoString (","));
        return lines.joinIntoString ("\n");
    }

    // Compares the held library with one read anew, both in canonical form. On a mismatch both are
    // printed as text, so the differing line can be found.
    void expectDiskAgrees (const juce::String& what)
    {
        // The vocabulary keeps the tags of deleted sounds until the next read.
        auto fresh = test::canonical (patchstorage::load ({}));
        const auto held = test::canonical (browser->library);
        // With the held vocabulary copied over, a difference in it cannot fail this check; the
        // tags on the sounds themselves are still compared.
        fresh.tags = held.tags;
        EXPECT_TRUE (fresh == held) << what << "\non disk:\n" << described (fresh) << "\nheld:\n" << described (held);
    }

    // Needs the sound to be listed under the current shelf and search. The assertion leaves only
    // this helper, so the calling test carries on after a failure.
    void select (const juce::String& sound)
    {
        const int row = rowOf (sound);
        ASSERT_GE (row, 0) << sound;
        // Keeps the preview setting off during the selection only; the earlier value comes back
        // when this goes out of scope.
        const juce::ScopedValueSetter<bool> quiet (browser->previewOn, false);
        browser->selectRow (row, {});
    }

    // The path is set directly, so the tree and the list have to be rebuilt here before row
    // numbers fit the new shelf. An empty path stands for no selected shelf and lists the whole
    // library.
    void chooseShelf (const juce::String& path)
    {
        browser->shelfPath = path;
        browser->rebuildTree();
        browser->applyFilter();
    }

    // Opens the bar in a mode, types the text and commits it in one of the
    // three ways a user can.
    void act (ActionMode mode, const juce::String& typed, int how = 0)
    {
        browser->openAction (mode);
        // Stops here if the bar did not open in this mode, before anything is typed or committed.
        ASSERT_EQ (browser->actionMode, (int) mode);
        browser->actionField.setText (typed, false);
        commit (how);
    }

    // 0 sends the Return key to the browser, 1 fires Return in the text field, and any other value
    // clicks the second action button. The bar must close in each case, even when the typed name
    // is then refused.
    void commit (int how)
    {
        if (how == 0)
            browser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (how == 1)
            browser->actionField.onReturnKey();
        else
            click (browser->layout.actionButtons[1].getCentre());
        EXPECT_EQ (browser->actionMode, (int) ActionMode::None) << "the bar closes on commit";
    }

    // Press and release at the same point, as a click without a drag.
    void click (juce::Point<int> at)
    {
        browser->mouseDown (test::mouseAt (*browser, at.toFloat()));
        browser->mouseUp (test::mouseAt (*browser, at.toFloat()));
    }

    // True for a file or a folder at a path relative to the patch folder.
    bool onDisk (const juce::String& relative) const { return root.getChildFile (relative).exists(); }

    // Writes the loaded sound in the same "shelf|name" form as entryOf takes: "User/Keys/B|Bee",
    // or "User|Plain" when it has no folder. Empty when nothing is loaded.
    juce::String loadedSound() const
    {
        return browser->loaded ? (browser->loadedFolder.isEmpty() ? browser->loadedBank : browser->loadedBank + "/" + browser->loadedFolder)
                                     + "|" + browser->loadedName
                               : juce::String();
    }

    juce::String selected() const
    {
        const auto* s = browser->selectedSound();
        return s != nullptr ? s->shelfPath() + "|" + s->name : juce::String();
    }

    // The value 0.75 is looked for later in the stored file, to show that this text reached it.
    juce::String patch { "<PARAMS><PARAM id=\"cutoff\" value=\"0.75\"/></PARAMS>" };
    int saves = 0;
};

TEST_F (BrowserEdits, SaveAsStoresOnTheShelfInViewOrTheLoadedSoundsAndSelectsTheSound)
{
    struct Case
    {
        const char* shelf;
        const char* loaded; // "" for the init patch
        bool overlay;
        const char* typed;
        const char* stored;
        const char* file; // relative to the patch folder
    };
    // The shelf in view decides first, and the loaded sound's folder is used when no shelf is
    // selected. The overlay turns this round: with "User/Keys" in view and a sound from
    // "Factory/Bass" loaded, it stores in "User/Bass". A factory folder becomes the folder of that
    // name under User, "Factory" alone becomes "User", and a name of blanks becomes "New Sound".
    const std::vector<Case> cases {
        { "Factory/Bass", "", false, "Fat", "User/Bass|Fat", "User/Bass/Fat.brevalonpatch" },
        { "", "Factory/Pad|Glow", false, "Mine", "User/Pad|Mine", "User/Pad/Mine.brevalonpatch" },
        { "", "", false, "Plain", "User|Plain", "User/Plain.brevalonpatch" },
        { "User/Keys", "", false, "  ", "User/Keys|New Sound", "User/Keys/New Sound.brevalonpatch" },
        { "User/Keys", "Factory/Bass|Deep Sub", true, "Over", "User/Bass|Over", "User/Bass/Over.brevalonpatch" },
        { "", "User/Keys/B|Bee", false, "Bee Two", "User/Keys/B|Bee Two", "User/Keys/B/Bee Two.brevalonpatch" },
        { "Factory", "", false, "Top", "User|Top", "User/Top.brevalonpatch" },
    };
    int how = 0;
    for (const auto& c : cases)
    {
        // Shelf and loaded sound are both set anew, because the save in the case before has made
        // its own sound the loaded one.
        chooseShelf (c.shelf);
        if (juce::String (c.loaded).isEmpty())
            browser->clearLoadedSoundAsEdited();
        else
            browser->setLoadedSound (browser->library.sounds[(size_t) entryOf (c.loaded)]);
        // Set last, so that a false value after the save can only come from the save.
        browser->setEdited (true);
        const int savesBefore = saves;
        if (c.overlay)
        {
            browser->openForSaveAs();
            ASSERT_TRUE (browser->isSaveAsOpen());
            browser->actionField.setText (c.typed, false);
            // The counter takes the three ways of committing in turn over the cases; the overlay
            // is the fifth case, so 4 % 3 = 1 commits it with Return in the field.
            commit (how++ % 3);
            EXPECT_FALSE (browser->isSaveAsOpen()) << c.stored;
        }
        else
        {
            act (ActionMode::SaveAs, c.typed, how++ % 3);
        }
        EXPECT_TRUE (onDisk (c.file)) << c.stored;
        EXPECT_EQ (loadedSound(), c.stored) << "the new sound is the loaded one";
        EXPECT_FALSE (browser->isEdited()) << c.stored;
        EXPECT_EQ (saves, savesBefore + 1) << c.stored;
        // The new sound may lie on a shelf that is not in view, as when "Factory/Bass" stores to
        // "User/Bass". The selection is checked only if the sound has a row.
        if (rowOf (c.stored) >= 0)
        {
            EXPECT_EQ (selected(), c.stored) << "and selected";
        }
        expectDiskAgrees (c.stored);
    }
    EXPECT_NE (patchstorage::findFolder (browser->library, "User/Bass"), nullptr) << "made in the tree";
    EXPECT_TRUE (browser->expandedPaths.contains ("User/Bass"));

    // Over a sound of that name: its metadata goes with the old file.
    chooseShelf ("User");
    // The library already holds this name under User with rating 3 and author Hal. Saving over it
    // must leave one entry with fresh metadata; the factory's "Acid Line" differs in case and does
    // not enter the count.
    act (ActionMode::SaveAs, "acid line");
    const auto& replaced = browser->library.sounds[(size_t) entryOf ("User|acid line")];
    EXPECT_EQ (replaced.rating, 0);
    EXPECT_EQ (replaced.author, "You");
    EXPECT_EQ (replaced.description, "Saved from the current settings.");
    EXPECT_EQ (std::count_if (browser->library.sounds.begin(), browser->library.sounds.end(),
                              [] (const PatchEntry& e) { return e.name == "acid line"; }),
               1);
    expectDiskAgrees ("overwritten");
}

TEST_F (BrowserEdits, NothingIsStoredWithoutAPatchOrAName)
{
    chooseShelf ("User");
    browser->setEdited (true);
    // Taken from the disk, so the comparison below would also notice a file that was written but
    // never listed.
    const auto before = patchstorage::load ({});

    // An empty capture has to stop the save even though the typed name is good.
    patch.clear();
    act (ActionMode::SaveAs, "Empty");
    EXPECT_EQ (logged ("Nothing was stored: the patch could not be read out of the instrument"), 1);
    patch = "<PARAMS/>";
    act (ActionMode::SaveAs, "..");
    // Neither ".." nor "|?*" leaves a usable name once cleaned, so the two attempts together give
    // two log lines.
    act (ActionMode::SaveAs, "|?*");
    EXPECT_EQ (logged ("makes no sound name"), 2);
    EXPECT_TRUE (browser->isEdited()) << "nothing was saved";
    EXPECT_EQ (saves, 0);
    EXPECT_EQ (test::canonical (patchstorage::load ({})), test::canonical (before));

    // The typed name and the file name are one: "a/b" and "ab" are one sound.
    act (ActionMode::SaveAs, "a/b");
    // The slash is dropped from "a/b", which makes it "ab"; this second save then replaces the
    // first instead of adding a sound.
    act (ActionMode::SaveAs, "ab");
    EXPECT_EQ (std::count_if (browser->library.sounds.begin(), browser->library.sounds.end(),
                              [] (const PatchEntry& e) { return e.name == "ab"; }),
               1);
    EXPECT_EQ (entryOf ("User|a/b"), -1);
    expectDiskAgrees ("two typed names of one file");
}

TEST_F (BrowserEdits, SaveRewritesTheLoadedUserSoundOnly)
{
    select ("User/Keys/B|Bee");
    browser->setEdited (true);
    ASSERT_TRUE (browser->canRunSoundButton (2));
    click (browser->layout.soundButtons[2].getCentre());
    // Finds the captured value in the file of the sound itself, so the save went into the old
    // place and not into a new sound.
    EXPECT_TRUE (patchstorage::readPatchState (browser->library.sounds[(size_t) entryOf ("User/Keys/B|Bee")]).contains ("0.75"));
    EXPECT_FALSE (browser->isEdited());
    EXPECT_EQ (saves, 1);
    expectDiskAgrees ("saved in place");

    select ("Factory/Pad|Glow");
    browser->setEdited (true);
    EXPECT_FALSE (browser->canRunSoundButton (2)) << "a factory sound is never rewritten";
    EXPECT_EQ (browser->targetAt (browser->layout.soundButtons[2].getCentre()), Target {});
    // Called past the disabled button: the method must refuse too, leaving the edited flag set and
    // the count at 1.
    browser->saveEditedSound();
    EXPECT_TRUE (browser->isEdited());
    EXPECT_EQ (saves, 1);
}

TEST_F (BrowserEdits, RenameAndDelete)
{
    // Renames: the same name, a clash on the shelf, a name used elsewhere, a
    // change of case that renames the file.
    select ("User|acid line");
    // A sound does not clash with itself, so keeping the name is accepted without a log line.
    act (ActionMode::RenameSound, "acid line");
    EXPECT_EQ (selected(), "User|acid line");
    // This name is taken on the same shelf, so the sound keeps its old one and the clash is
    // logged.
    act (ActionMode::RenameSound, "Big Warm Pad");
    EXPECT_EQ (logged ("There is already a sound called Big Warm Pad on that shelf"), 1);
    EXPECT_EQ (selected(), "User|acid line");
    select ("User/Keys/B|Bee");
    browser->setLoadedSound (*browser->selectedSound());
    // "Deep Sub" exists in "Factory/Bass" and in "User/Keys/B/C", but not in "User/Keys/B" itself.
    // Only the sound's own shelf counts for a clash, so the rename goes through.
    act (ActionMode::RenameSound, "Deep Sub", 2);
    EXPECT_EQ (selected(), "User/Keys/B|Deep Sub");
    EXPECT_EQ (loadedSound(), "User/Keys/B|Deep Sub") << "the loaded sound follows its rename";
    expectDiskAgrees ("renamed");
    select ("User/Keys/BC|Beecee");
    // Only the case changes, and this must not be taken for a clash with the sound itself. The
    // file, stored as "beecee", takes the new spelling as well.
    act (ActionMode::RenameSound, "BeeCee");
    EXPECT_EQ (selected(), "User/Keys/BC|BeeCee");
    EXPECT_TRUE (root.getChildFile ("User/Keys/BC").getChildFile ("BeeCee.brevalonpatch").existsAsFile());
    expectDiskAgrees ("renamed by case");

    select ("Factory/Pad|Glow");
    EXPECT_FALSE (browser->canRunSoundButton (4)) << "factory sounds keep their names";
    browser->renameSelectedSound ("Mine");
    EXPECT_EQ (selected(), "Factory/Pad|Glow");

    // Five picked, two of them factory sounds: the three user sounds go.
    search ("");
    const auto rowBefore = rowOf ("Factory/Pad|Glow");
    // Picks are entry indexes into the library while selectedRow counts rows of the list, so the
    // two are filled from different lookups.
    browser->picked.clear();
    for (const auto* s : { "User|acid line", "Factory/Pad|Glow", "User|Big Warm Pad", "Factory/Bass|Deep Sub", "User/Keys/BC|BeeCee" })
        browser->picked.push_back (entryOf (s));
    browser->selectedRow = rowBefore;
    ASSERT_TRUE (browser->canRunSoundButton (5));
    browser->openAction (ActionMode::DeleteSounds);
    EXPECT_FALSE (browser->actionField.isVisible());
    commit (2);
    // Nine sounds less the three user sounds leave six; the two factory sounds among the picks are
    // passed over.
    EXPECT_EQ (browser->library.sounds.size(), 6u);
    EXPECT_EQ (entryOf ("User|acid line"), -1);
    EXPECT_NE (entryOf ("Factory/Pad|Glow"), -1);
    EXPECT_FALSE (onDisk ("User/big.brevalonpatch"));
    EXPECT_TRUE (onDisk ("Factory/Pad/glow.brevalonpatch"));
    // The selection keeps its row number and not its sound, limited to the last row when the list
    // has become too short.
    EXPECT_EQ (browser->selectedRow, std::min (rowBefore, (int) browser->visible.size() - 1)) << "the row at the old place";
    // The old picks are indexes that the deletion has shifted, so they must be replaced by the
    // entry of the row now selected.
    EXPECT_EQ (browser->picked, (std::vector<int> { browser->visible[(size_t) browser->selectedRow] }));
    expectDiskAgrees ("deleted");

    const auto count = browser->library.sounds.size();
    browser->picked = { entryOf ("Factory/Pad|Glow") };
    EXPECT_FALSE (browser->canRunSoundButton (5));
    browser->deletePickedSounds();
    EXPECT_EQ (browser->library.sounds.size(), count) << "factory sounds only: nothing";

    chooseShelf ("User");
    // Two user sounds are left, both in folders below User: a shelf lists the sounds of its
    // subfolders too.
    ASSERT_EQ (browser->visible.size(), 2u);
    // With no picks the delete falls back on the selected row. Removing row 1 of two leaves one
    // row, so the selection moves to 0.
    browser->picked.clear();
    browser->selectedRow = 1;
    browser->deletePickedSounds();
    EXPECT_EQ (browser->selectedRow, 0) << "the last row when the list got shorter";
    expectDiskAgrees ("the last row deleted");
}

TEST_F (BrowserEdits, MetadataGoesToThePatchFileOrTheFactoryNotes)
{
    // Clicks the star with index s, counted from 0, in a sound's row. It works out the star size
    // from the column width: a width of 60 gives (60 - 10) / 5 = 10, so star 3 is hit 30 + 5 = 35
    // pixels in. rowBounds counts from the first visible row, so the scroll position is taken off.
    // The row must be in view.
    const auto star = [this] (const juce::String& sound, int s)
    {
        const int row = rowOf (sound);
        const auto& rating = browser->layout.sortHeaders[3];
        const int size = std::max (std::min ((rating.getWidth() - 10) / 5, 10), 1);
        click ({ rating.getX() + size * s + size / 2, browser->rowBounds (row - browser->firstVisibleRow).getY() + 10 });
    };
    // Index 3 is the fourth star and gives a rating of 4.
    star ("User/Keys/B|Bee", 3);
    EXPECT_EQ (browser->library.sounds[(size_t) entryOf ("User/Keys/B|Bee")].rating, 4);
    expectDiskAgrees ("a user sound's rating in its file");
    EXPECT_FALSE (patchstorage::factoryNotesFile().exists());

    // Two stars differ from the shipped rating of 5, so the notes gain one record while the
    // factory file is left as it was.
    star ("Factory/Pad|Glow", 1);
    const auto notes = juce::parseXML (patchstorage::factoryNotesFile());
    ASSERT_NE (notes, nullptr);
    EXPECT_EQ (notes->getNumChildElements(), 1);
    expectDiskAgrees ("a factory sound's rating in the notes");
    // The fifth star brings the shipped rating back. The record must go when it no longer differs,
    // though the notes file itself stays and still parses.
    star ("Factory/Pad|Glow", 4);
    EXPECT_EQ (browser->library.sounds[(size_t) entryOf ("Factory/Pad|Glow")].rating, 5) << "back to its shipped rating";
    EXPECT_EQ (juce::parseXML (patchstorage::factoryNotesFile())->getNumChildElements(), 0) << "no record is left";
    EXPECT_TRUE (onDisk ("Factory/Pad/glow.brevalonpatch"));

    select ("Factory/Pad|Haze");
    // Haze ships with "Pad" and "Warm", so taking one away leaves a difference that the reset can
    // undo.
    browser->removeTagFromSelectedSound ("Warm");
    EXPECT_TRUE (browser->canResetTags());
    click (browser->resetTagsBounds().getCentre());
    EXPECT_EQ (browser->library.sounds[(size_t) entryOf ("Factory/Pad|Haze")].tags, juce::StringArray ("Pad", "Warm"));
    expectDiskAgrees ("tags reset");
    EXPECT_EQ (logged ("Could not write"), 0);
}

TEST_F (BrowserEdits, FolderEdits)
{
    // Made behind the browser's back, so the library has to be reloaded before the tree knows
    // these folders.
    root.getChildFile ("User/New Folder").createDirectory();
    root.getChildFile ("User/New Folder 2").createDirectory();
    root.getChildFile ("User/Bass").createDirectory();
    browser->reloadLibrary();

    struct Case
    {
        const char* what;
        const char* shelf; // the selected tree row, "" for none
        ActionMode mode;
        const char* typed;
        const char* shelfAfter;
        const char* onDiskAfter;
    };
    // A taken name gets the next free number: with "New Folder" and "New Folder 2" present, an
    // empty name gives "New Folder 3". Case is ignored, so "bass" beside "Bass" becomes "bass 2".
    // A folder also counts as a clash with itself, unlike a sound: "BC" renamed to "bc" ends as
    // "bc 2".
    const std::vector<Case> cases {
        { "a new folder with no name", "User", ActionMode::NewFolder, "", "User/New Folder 3", "User/New Folder 3" },
        { "a name that differs by case", "User", ActionMode::NewFolder, "bass", "User/bass 2", "User/bass 2" },
        { "no row selected: under User", "", ActionMode::NewFolder, "Loose", "User/Loose", "User/Loose" },
        { "a hostile name is cleaned", "User", ActionMode::NewFolder, "../x", "User/..x", "User/..x" },
        { "a rename keeps the folders below expanded", "User/Keys/B", ActionMode::RenameFolder, "Bees", "User/Keys/Bees",
          "User/Keys/Bees/C/deep.brevalonpatch" },
        { "a rename onto its own name", "User/Keys/BC", ActionMode::RenameFolder, "bc", "User/Keys/bc 2", "User/Keys/bc 2" },
    };
    // Expanded rows are remembered by path, so a rename has to rewrite the folder's own path and
    // those below it; the checks after the loop look for both.
    browser->expandedPaths.add ("User/Keys");
    browser->expandedPaths.add ("User/Keys/B");
    browser->expandedPaths.add ("User/Keys/B/C");
    for (const auto& c : cases)
    {
        chooseShelf (c.shelf);
        act (c.mode, c.typed);
        // The tree selection follows the folder to its new or changed name.
        EXPECT_EQ (browser->shelfPath, c.shelfAfter) << c.what;
        EXPECT_TRUE (onDisk (c.onDiskAfter)) << c.what;
        expectDiskAgrees (c.what);
    }
    EXPECT_TRUE (browser->expandedPaths.contains ("User/Keys/Bees"));
    EXPECT_TRUE (browser->expandedPaths.contains ("User/Keys/Bees/C"));
    EXPECT_FALSE (browser->expandedPaths.contains ("User/Keys/B"));
    EXPECT_GE (entryOf ("User/Keys/Bees/C|Deep Sub"), 0) << "the sounds moved with their folder";

    // A delete below an expanded child.
    chooseShelf ("User/Keys/Bees");
    // Selects a sound inside the folder to be deleted, so that the selection has something to
    // lose; afterwards no row may be selected.
    select ("User/Keys/Bees|Bee");
    ASSERT_TRUE (browser->canRunFolderButton (2));
    act (ActionMode::DeleteFolder, {}, 2);
    // The selection moves up to the parent, as its own folder is gone.
    EXPECT_EQ (browser->shelfPath, "User/Keys");
    EXPECT_FALSE (browser->expandedPaths.contains ("User/Keys/Bees"));
    EXPECT_FALSE (browser->expandedPaths.contains ("User/Keys/Bees/C"));
    EXPECT_EQ (browser->selectedRow, -1);
    EXPECT_FALSE (onDisk ("User/Keys/Bees"));
    expectDiskAgrees ("deleted below an expanded child");

    // The doubled slash makes an empty part, which must be skipped and not turned into a folder.
    // Both missing levels are made and expanded.
    browser->ensureFolderPath ("User//Pads/Soft");
    EXPECT_TRUE (onDisk ("User/Pads/Soft"));
    EXPECT_TRUE (browser->expandedPaths.contains ("User/Pads"));
    EXPECT_TRUE (browser->expandedPaths.contains ("User/Pads/Soft"));
    expectDiskAgrees ("a path made on demand");
}

TEST_F (BrowserEdits, TheFactoryShelfAndTopLevelShelvesStayAsTheyAre)
{
    const auto before = patchstorage::load ({});
    struct Case
    {
        const char* shelf;
        bool canNew, canRename, canDelete;
    };
    // New folders are allowed under User and with no shelf selected. Renaming and deleting need a
    // folder below User, so the shelf "User" itself refuses both.
    const std::vector<Case> cases {
        { "Factory", false, false, false },
        { "Factory/Bass", false, false, false },
        { "User", true, false, false },
        { "User/Keys", true, true, true },
        { "", true, false, false },
    };
    for (const auto& c : cases)
    {
        chooseShelf (c.shelf);
        EXPECT_EQ (browser->canRunFolderButton (0), c.canNew) << c.shelf;
        EXPECT_EQ (browser->canRunFolderButton (1), c.canRename) << c.shelf;
        EXPECT_EQ (browser->canRunFolderButton (2), c.canDelete) << c.shelf;
        EXPECT_TRUE (browser->canRunFolderButton (3)) << c.shelf;
        // A disabled button must not be found under the mouse either, otherwise a click would
        // still reach it.
        EXPECT_EQ (browser->targetAt (browser->layout.folderButtons[1].getCentre()).kind,
                   c.canRename ? Target::FolderButton : Target::None)
            << c.shelf;
    }

    // Committed anyway, the edits are refused with a line in the log.
    for (const auto* path : { "Factory", "Factory/Bass", "User" })
    {
        // Goes past the disabled buttons. Each of the three paths must give one refusal for the
        // rename and one for the delete, which makes the counts of 3 below.
        browser->commitRenameFolder ("Mine", path);
        browser->commitDeleteFolder (path);
    }
    browser->commitNewFolder ("Mine", "Factory/Pad");
    EXPECT_EQ (logged ("Not renaming"), 3);
    EXPECT_EQ (logged ("Not deleting"), 3);
    EXPECT_EQ (logged ("Not making a folder under Factory/Pad"), 1);
    // The disk and the held library are each compared with the earlier state, so a refusal that
    // changed only one of them would fail.
    EXPECT_EQ (test::canonical (patchstorage::load ({})), test::canonical (before));
    EXPECT_EQ (test::canonical (browser->library), test::canonical (before));
    EXPECT_TRUE (onDisk ("Factory/Bass/deep.brevalonpatch"));

    // A folder the disk refuses leaves no node behind.
    root.getChildFile ("User/Blocked").replaceWithText ("a file where the folder would go");
    chooseShelf ("User");
    // A file already has this name, so the directory cannot be made. The tree must then gain no
    // node and the selection must stay on User.
    act (ActionMode::NewFolder, "Blocked");
    EXPECT_EQ (logged ("Could not make the folder User/Blocked"), 1);
    EXPECT_EQ (patchstorage::findFolder (browser->library, "User/Blocked"), nullptr);
    EXPECT_EQ (browser->shelfPath, "User");
}

TEST_F (BrowserEdits, HostileNamesStayInsideThePatchFolder)
{
    // Lists what lies in the Documents folder but outside the patch folder, without following
    // links. The relative paths are sorted so that the order of the directory listing cannot cause
    // a difference; names are compared, not contents.
    const auto outside = [this]
    {
        juce::StringArray files;
        for (const auto& f : documents.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (! f.isAChildOf (root) && f != root)
                files.add (f.getRelativePathFrom (documents));
        files.sort (false);
        return files;
    };
    const auto before = outside();
    // Covers relative path parts, both kinds of slash, a control character, a name of 300 letters,
    // shell syntax and the home sign. Some are cleaned into a usable name and others are refused,
    // so the loop has to cope with both.
    const juce::StringArray names { "..", ".", "a/b", "a\\b", juce::String ("nul") + juce::String::charToString (1) + "x",
                                    juce::String::repeatedString ("n", 300), "$(touch x)", "../../escape", "~" };
    for (const auto& name : names)
    {
        chooseShelf ("User/Keys");
        act (ActionMode::SaveAs, name);
        expectDiskAgrees ("saved as " + name);
        chooseShelf ("User");
        select ("User|acid line");
        act (ActionMode::RenameSound, name);
        expectDiskAgrees ("renamed to " + name);
        // A refused name leaves the sound as it was. An accepted one takes it away from this row,
        // and the next round needs it here again.
        if (rowOf ("User|acid line") < 0)
        {
            // Renamed: give it its name back for the next name.
            browser->renameSelectedSound ("acid line");
        }
        chooseShelf ("User/Keys");
        act (ActionMode::NewFolder, name);
        expectDiskAgrees ("a folder named " + name);
        // The shelf moves only when a folder was really made. After a refusal it is still
        // "User/Keys", and the rename below would hit that folder instead.
        if (browser->shelfPath != "User/Keys")
        {
            act (ActionMode::RenameFolder, name + "!");
            expectDiskAgrees ("a folder renamed to " + name);
        }
    }
    // Compared once after all names, so a stray file from any of them would show.
    EXPECT_EQ (outside(), before) << "nothing outside the patch folder changed";
    // The name "$(touch x)" would leave a file "x" in the working directory if it were ever run by
    // a shell.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("x").exists());
}
} // namespace brevalon
