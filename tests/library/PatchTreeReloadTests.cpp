// Every folder and sound operation done the way the browser does it (the disk
// step, then the same change in its copy) leaves that copy equal to what a
// fresh load reads.

#include "tests/library/PatchLibraryFixture.h"

namespace
{
using namespace brevalon;
using brevalon::test::canonical;
using brevalon::test::PatchLibraryTest;

class PatchTreeReload : public PatchLibraryTest
{
protected:
    // The tree holds pairs where one name begins another, Pads and Padsx, Old and Older, so a
    // change matched by bare text prefix would reach the wrong folder. The load comes last because
    // it has to read what the writes put there.
    void SetUp() override
    {
        markBankInstalled();
        write ("Factory/Pad/Glass.brevalonpatch", document ("name=\"Glass\" tags=\"Glassy\""));
        write ("User/Pads/a.brevalonpatch", document ("name=\"Pad A\" category=\"Pad\" tags=\"Warm\""));
        write ("User/Pads/Soft/b.brevalonpatch", document ("name=\"Pad B\" category=\"Pad\""));
        write ("User/Padsx/c.brevalonpatch", document ("name=\"C\" category=\"x\""));
        write ("User/Old/Deep/d.brevalonpatch", document ("name=\"D\" category=\"d\""));
        write ("User/Older/e.brevalonpatch", document ("name=\"E\" category=\"e\""));
        library = patchstorage::load();
    }

    void expectInStep (const char* after)
    {
        EXPECT_EQ (canonical (library), canonical (patchstorage::load())) << "after " << after;
    }

    // Returns a pointer into library.sounds for the first exact match, or null. A push_back or
    // erase on that vector can invalidate it, so look the sound up again after such a change.
    PatchEntry* sound (const juce::String& name)
    {
        for (auto& s : library.sounds)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    // The browser's steps for each operation.
    bool addFolder (const juce::String& parent, const juce::String& wanted)
    {
        // The free name is worked out before library.addFolder changes the folder list it is
        // checked against. The copy is given wanted, not name, so it has to reach the same name by
        // itself, and expectInStep shows when the two differ. A failed disk step returns before
        // the copy is touched.
        const auto name = patchstorage::uniqueFolderName (library.folders, parent, wanted);
        if (! patchstorage::makeFolder (parent + "/" + name))
            return false;
        library.addFolder (parent, wanted);
        return true;
    }

    bool renameFolder (const juce::String& path, const juce::String& wanted)
    {
        const auto parent = patchstorage::parentOf (path);
        // A top-level folder has an empty parent, and joining with a slash there would give a path
        // that starts with one. For User/Pads and Bright the target is User/Bright.
        const auto name = patchstorage::uniqueFolderName (library.folders, parent, wanted);
        if (! patchstorage::moveFolder (path, parent.isEmpty() ? name : parent + "/" + name))
            return false;
        library.renameFolder (path, wanted);
        return true;
    }

    bool removeFolder (const juce::String& path)
    {
        if (! patchstorage::deleteFolder (path))
            return false;
        library.removeFolder (path);
        return true;
    }

    bool saveSound (const PatchEntry& e)
    {
        if (! patchstorage::save (e, test::smallPatch))
            return false;
        // Appends without looking for an entry of the same name, so it suits new sounds. The
        // library's tags are a list without repeats, hence the check for each one.
        library.sounds.push_back (e);
        for (const auto& tag : e.tags)
            library.tags.addIfNotAlreadyThere (tag);
        return true;
    }

    PatchLibrary library;
};

TEST_F (PatchTreeReload, TheFirstLoadIsStable)
{
    expectInStep ("nothing");
}

TEST_F (PatchTreeReload, AddingFolders)
{
    // Each name is added on top of the earlier ones, so "new" meets "New" in other letters and
    // "Pads" meets the folder from SetUp.
    for (const char* wanted : { "New", "new", "  ", "a/b:c", "..", "../User", "Pads" })
    {
        ASSERT_TRUE (addFolder ("User", wanted)) << wanted;
        expectInStep (wanted);
    }
    ASSERT_TRUE (addFolder ("User/Pads/Soft", "Deeper"));
    expectInStep ("a nested folder");
}

TEST_F (PatchTreeReload, RenamingFolders)
{
    ASSERT_TRUE (renameFolder ("User/Pads", "Bright"));
    expectInStep ("Pads to Bright");
    // Depends on the rename before it, which made User/Bright.
    ASSERT_TRUE (renameFolder ("User/Bright", "PADSX"));
    expectInStep ("Bright to a name another folder has in other letters");
    ASSERT_TRUE (renameFolder ("User/Old/Deep", "x/y"));
    expectInStep ("a name with a slash");
}

TEST_F (PatchTreeReload, RemovingFolders)
{
    ASSERT_TRUE (removeFolder ("User/Old"));
    expectInStep ("User/Old");
    ASSERT_TRUE (removeFolder ("User/Pads/Soft"));
    expectInStep ("User/Pads/Soft");
}

TEST_F (PatchTreeReload, SavingRenamingAndRemovingSounds)
{
    auto fresh = entry ("User", "Pads", "Fresh");
    fresh.category = "Pad";
    fresh.tags = { "Brand New" };
    fresh.rating = 4;
    ASSERT_TRUE (saveSound (fresh));
    expectInStep ("a new sound");

    // The disk step is given the entry under its old name, so the copy takes the new one
    // afterwards.
    ASSERT_TRUE (patchstorage::rename (*sound ("Fresh"), "Renamed"));
    sound ("Fresh")->name = "Renamed";
    expectInStep ("a rename");

    ASSERT_TRUE (patchstorage::rename (*sound ("Renamed"), "RENAMED"));
    sound ("Renamed")->name = "RENAMED";
    expectInStep ("a rename in other letters");

    // A copy, so the library keeps the old metadata until the save has succeeded. The patch state
    // is read back from the stored sound, so the save changes the metadata alone.
    auto edited = *sound ("Pad A");
    edited.notes = "Softer now";
    edited.favourite = true;
    edited.tags = { "Warm", "Edited" };
    ASSERT_TRUE (patchstorage::save (edited, patchstorage::readPatchState (edited)));
    *sound ("Pad A") = edited;
    library.tags.addIfNotAlreadyThere ("Edited");
    expectInStep ("new metadata");

    ASSERT_TRUE (patchstorage::remove (*sound ("C")));
    std::erase_if (library.sounds, [] (const PatchEntry& e) { return e.name == "C"; });
    expectInStep ("a removal");
}
} // namespace
