// The patch browser in a real editor: the factory install, loading into the
// processor, the identity the processor keeps and the library's rescan.

#include "tests/ui/editor/EditorTestSupport.h"

#include "engine/processor/DiagnosticsLog.h"
#include "library/PatchStorage.h"
#include "platform/Platform.h"
#include "support/TestEnvironment.h"
#include "tests/engine/processor/ProcessorTestsSupport.h"

namespace brevalon
{
// Drives the browser inside a live editor and processor, and checks what a load or a save leaves
// behind: the patch and identity in the processor, the loaded sound in the browser and the edited
// state in browser and editor. The base fixture opens an editor on construction; the one derived
// from it closes that editor and opens another over a temporary Documents folder. The load checks
// edit a parameter first, load by one route, then compare the result with a second processor given
// the same stored text.
class BrowserInEditor : public test::EditorTest
{
protected:
    BrowserInEditor() { open(); }

    PatchBrowser& browser() { return *editor->getPatchBrowser(); }
};

// The same over a Documents folder of its own, where the browser installs the
// factory bank.
class BrowserOverTheFactoryBank : public BrowserInEditor
{
protected:
    BrowserOverTheFactoryBank()
    {
        // The base constructor has already opened an editor, so it is closed before the folder
        // changes and a new one is opened after, whose browser then reads its library from the new
        // place.
        close();
        platform::testing::setDocumentsFolder (documents.folder());
        open();
    }

    ~BrowserOverTheFactoryBank() override
    {
        // The editor closes while its folder is still there: the temporary folder is a member, so
        // it is destroyed only after this body has run.
        close();
        platform::testing::setDocumentsFolder ({});
    }

    // The first factory sound filed in a folder.
    const PatchEntry& factorySoundInAFolder()
    {
        // The result refers into the library's own vector, so a caller that goes on to load, save
        // or reopen should keep a copy.
        for (const auto& sound : browser().library.sounds)
            if (sound.isFactory() && sound.folder.isNotEmpty())
                return sound;
        ADD_FAILURE() << "no factory sound in a folder";
        return browser().library.sounds.front();
    }

    // The patch a fresh processor holds once it is given the sound's text.
    static juce::String patchAfterApplying (const PatchEntry& sound)
    {
        // The stored text is not compared directly: passing it through apply and capture gives the
        // form in which the live processor writes out the same patch.
        BrevalonProcessor fresh;
        fresh.applyPatchXml (patchstorage::readPatchState (sound));
        return fresh.capturePatchXml();
    }

    // Marks the state edited the way a change in the editor does.
    void editSomething()
    {
        tick();
        // Picks the far side of the range so that the value really moves: 0.7 goes to 0.1 and 0.3
        // goes to 0.9, a change of at least 0.4 from any start.
        parameter ("cutoff")->setValueNotifyingHost (parameter ("cutoff")->getValue() > 0.5f ? 0.1f : 0.9f);
        tick();
        ASSERT_TRUE (browser().isEdited());
    }

    // Checks the whole result of one load; the text in how names the route, since several routes
    // share these checks.
    void expectLoaded (const PatchEntry& sound, const char* how)
    {
        EXPECT_EQ (processor->capturePatchXml(), patchAfterApplying (sound)) << how;
        const auto identity = processor->getPatchIdentity();
        EXPECT_TRUE (identity.have) << how;
        EXPECT_EQ (identity.name, sound.name) << how;
        EXPECT_EQ (identity.bank, sound.bank) << how << ": the bank, not a shelf path";
        EXPECT_EQ (identity.folder, sound.folder) << how;
        EXPECT_FALSE (identity.edited) << how;
        EXPECT_FALSE (browser().isEdited()) << how;
        EXPECT_FALSE (editor->isPatchEdited()) << how;
    }

    test::ScopedTempFolder documents;
};

TEST_F (BrowserOverTheFactoryBank, AFreshLibraryInstallsTheFactorySoundsAndARescanFindsNewOnes)
{
    EXPECT_EQ (browser().library.sounds.size(), 542u);
    EXPECT_EQ (browser().visible.size(), 542u) << "everything is listed";
    for (const auto* name : { "One", "Two" })
        writeSound ("User", name, processor->capturePatchXml());
    browser().shelfPath.clear();
    browser().applyFilter();
    EXPECT_EQ (browser().visible.size(), 544u);
}

TEST_F (BrowserOverTheFactoryBank, ARowAStepAndThePatchCommandApplyTheSoundAndSetItsIdentity)
{
    // A copy, because it is still read after the editor and its library have been closed and
    // reopened.
    const auto sound = factorySoundInAFolder();
    ASSERT_EQ (sound.bank, "Factory");

    editSomething();
    browser().shelfPath = sound.shelfPath();
    browser().applyFilter();
    // Rows 1 and 2 are read below, so the shelf must list at least three sounds.
    ASSERT_GE (browser().visible.size(), 3u);
    const auto& sounds = browser().library.sounds;
    // Rows hold indexes into the library's sounds, hence the double lookup.
    const auto second = sounds[(size_t) browser().visible[1]];
    const auto third = sounds[(size_t) browser().visible[2]];

    browser().selectedRow = 1;
    browser().loadSelectedSound();
    expectLoaded (second, "the selected row");

    // Editing again before each route gives the edited flags something to clear; without it they
    // would already be false from the load before.
    editSomething();
    // One step on from row 1 should land on row 2, the third sound.
    editor->stepPreset (1);
    expectLoaded (third, "a step");

    editSomething();
    EXPECT_EQ (editor->runCaptureCommand ("patch " + sound.shelfPath() + "|" + sound.name), "ok");
    expectLoaded (sound, "the capture command");

    // Only the editor is replaced. The processor lives on, and the new browser has to take its
    // loaded sound from the identity kept there.
    close();
    open();
    EXPECT_TRUE (browser().hasLoadedSound()) << "a new editor shows the sound the processor holds";
    EXPECT_EQ (browser().currentSoundName(), sound.name);
    EXPECT_EQ (browser().loadedBank, "Factory");
    EXPECT_EQ (browser().loadedFolder, sound.folder);
    // The chip shows the bank and the top folder only: a folder "Bass/Sub" would read "Factory /
    // Bass".
    EXPECT_EQ (editor->getPresetChip().getOrigin(), "Factory / " + sound.folder.upToFirstOccurrenceOf ("/", false, false));
    EXPECT_FALSE (browser().isEdited());
}

// The header's save-as opens the overlay that stores a new user sound; its
// save button then rewrites that sound with the edited state.
TEST_F (BrowserOverTheFactoryBank, TheHeadersSaveButtonsStoreForReal)
{
    editSomething();
    EXPECT_FALSE (editor->getSaveButton().isEnabled()) << "nothing of the user's is loaded";
    editor->getSaveAsButton().onClick();
    ASSERT_TRUE (browser().isSaveAsOpen());
    EXPECT_EQ (browser().actionField.getText(), "New Sound");
    browser().actionField.setText ("Header Sound", false);
    browser().actionField.onReturnKey();
    EXPECT_FALSE (browser().isSaveAsOpen());
    EXPECT_FALSE (browser().isVisible()) << "the overlay closes with the bar";
    const auto file = patchstorage::rootFolder().getChildFile ("User/Header Sound.brevalonpatch");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->getPatchIdentity().name, "Header Sound");
    EXPECT_FALSE (browser().isEdited());
    EXPECT_FALSE (editor->isPatchEdited());

    const auto before = file.loadFileAsString();
    editSomething();
    EXPECT_TRUE (browser().isEditedUserSound());
    EXPECT_TRUE (editor->getSaveButton().isEnabled());
    editor->getSaveButton().onClick();
    EXPECT_NE (file.loadFileAsString(), before) << "rewritten with the edited state";
    EXPECT_EQ (patchAfterApplying (browser().library.sounds[(size_t) browser().indexOfLoadedSound()]), processor->capturePatchXml())
        << "the stored patch is the current state";
    EXPECT_FALSE (browser().isEdited());
    EXPECT_FALSE (editor->isPatchEdited());
}

TEST_F (BrowserInEditor, AnUnreadablePatchChangesNothingButTheLog)
{
    test::ScopedLogging logging (juce::String ("1"));
    DiagnosticsLog::install();
    // The sound is stored properly first so that it gets a row; its file is then overwritten
    // without the browser knowing, and the load fails at the read.
    auto& b = writeSound (testShelf ("User"), "Broken", processor->capturePatchXml());
    patchstorage::folderFile (testShelf ("User")).getChildFile ("Broken.brevalonpatch").replaceWithText ("<BREVALONPATCH/>");
    const auto before = processor->capturePatchXml();
    const auto identity = processor->getPatchIdentity();

    b.selectedRow = 0;
    b.loadSelectedSound();
    EXPECT_EQ (test::ScopedLogging::countLinesContaining ("Could not read the patch for Broken"), 1);
    EXPECT_EQ (processor->capturePatchXml(), before);
    EXPECT_EQ (processor->getPatchIdentity().have, identity.have);
    EXPECT_FALSE (b.hasLoadedSound());
    EXPECT_EQ (editor->runCaptureCommand ("patch " + testShelf ("User") + "|Broken"), "missing");
}

// The editor's own handler may start another load; the browser ignores it.
TEST_F (BrowserInEditor, ALoadFromWithinTheEditorsHandlerReturns)
{
    auto& b = writeSound (testShelf ("User"), "First", processor->capturePatchXml());
    // Moves the cutoff between the two saves so that the second is captured from a changed state.
    parameter ("cutoff")->setValueNotifyingHost (0.9f);
    writeSound (testShelf ("User"), "Second", processor->capturePatchXml());
    // Copied before it is replaced, so the wrapper below can still hand the text to the editor.
    const auto editorsHandler = b.onPatchRead;
    int reads = 0;
    b.onPatchRead = [&] (const juce::String& text)
    {
        ++reads;
        // Asks for "Second" while "First" is still being delivered. Were the inner load accepted,
        // this handler would run again and the count would pass 1.
        b.selectedRow = 1;
        b.loadSelectedSound();
        editorsHandler (text);
    };
    b.selectedRow = 0;
    b.loadSelectedSound();
    EXPECT_EQ (reads, 1);
    // The identity belongs to the sound that started the load, even though the selected row has
    // since moved to 1.
    EXPECT_EQ (processor->getPatchIdentity().name, "First");
}
} // namespace brevalon
