/*
 * Drives an open editor directly and checks its header row and the settings behind it through
 * parameters, stored properties and the browser's fields. Sounds are written to test shelves on
 * disk, loaded through the browser or the preset arrows, and then rated, edited or stepped past.
 * An edit shows on the save button only after a tick, so ticks stand before and after a parameter
 * change. Some choices are stored while one editor is open and read by the next, which is why some
 * tests close and reopen it.
 */
#include "EditorTestSupport.h"

#include "ui/editor/InterfaceSettings.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/sources/StandingPanel.h"

namespace brevalon
{
namespace
{
    // The normalised value of noise type position p (of 35).
    float noiseType (int position) { return ((float) position + 0.5f) / 35.0f; }
} // namespace

class EditorHeader : public test::EditorTest
{
protected:
    // These settings are globals that outlive the editor, so they are put back here and the next
    // test starts from the same values.
    ~EditorHeader() override
    {
        DragPointer::applySensitivity (1);
        frameRateChoice = 1;
        trailsEnabled = true;
    }

    // Three user sounds on disk, rated 3, the only ones listed.
    PatchBrowser& withLibrary()
    {
        // The cutoff is set before each capture, so every patch carries its own value and a test
        // can tell from the parameter which sound was really loaded. The loop leaves cutoff at
        // 0.6, the value of Third.
        for (auto [name, cutoff] : { std::pair { "First", 0.2f }, std::pair { "Second", 0.4f }, std::pair { "Third", 0.6f } })
        {
            parameter ("cutoff")->setValueNotifyingHost (cutoff);
            writeSound (testShelf ("User"), name, processor->capturePatchXml(), 3);
        }
        return *editor->getPatchBrowser();
    }

    // Reads the rating the library holds, not what the stars display. The shelf is compared as
    // well as the name, since another shelf may hold the same name; -1 means no such sound, while
    // 0 is a cleared rating.
    int ratingOf (const juce::String& name)
    {
        for (const auto& sound : editor->getPatchBrowser()->library.sounds)
            if (sound.name == name && sound.shelfPath() == testShelf ("User"))
                return sound.rating;
        return -1;
    }

    // Hands the press straight to the editor's own mouseDown, with c as the component it came
    // from. c itself does not receive it, so a test sees only how the editor reacts to where a
    // click landed.
    void clickOn (juce::Component& c, juce::Point<float> at = { 2.0f, 2.0f })
    {
        editor->mouseDown (test::mouseAt (c, at));
    }
};

// Choosing one of the four percussive noise types from another type turns the
// source's one-shot on once; the user may turn it off again meanwhile.
TEST_F (EditorHeader, PercussiveNoiseTypesSwitchOneShotOnOnceWhenChosen)
{
    open();
    auto* type = parameter ("noise2-type");
    auto* oneShot = parameter ("noise2-oneshot");
    ASSERT_NE (type, nullptr);
    ASSERT_NE (oneShot, nullptr);
    ASSERT_LT (oneShot->getValue(), 0.5f);

    type->setValueNotifyingHost (noiseType (31)); // "Floor Tom"
    EXPECT_GE (oneShot->getValue(), 0.5f);
    oneShot->setValueNotifyingHost (0.0f);
    // Moving from 31 to 32 stays inside the percussive group, so the one-shot just switched off
    // must stay off. Only an entry from outside, as from 0 to 30 below, switches it on again.
    type->setValueNotifyingHost (noiseType (32)); // "Gong Low", still in the group
    EXPECT_LT (oneShot->getValue(), 0.5f);
    type->setValueNotifyingHost (noiseType (0));  // "White"
    type->setValueNotifyingHost (noiseType (30)); // "Sub Drop"
    EXPECT_GE (oneShot->getValue(), 0.5f);

    // The first noise source carries no number; the third follows the same rule.
    parameter ("noise3-type")->setValueNotifyingHost (noiseType (29));
    EXPECT_GE (parameter ("noise3-oneshot")->getValue(), 0.5f);
    parameter ("noise-type")->setValueNotifyingHost (noiseType (12));
    EXPECT_LT (parameter ("noise-oneshot")->getValue(), 0.5f);
}

TEST_F (EditorHeader, AnEditorOpenedOnAPercussiveTypeLeavesOneShotAlone)
{
    // The type is set while no editor is open, so the new editor finds 31 as its starting point.
    // The later move to 32 is then a step within the group, not an entry into it.
    parameter ("noise2-type")->setValueNotifyingHost (noiseType (31));
    open();
    parameter ("noise2-type")->setValueNotifyingHost (noiseType (32));
    EXPECT_LT (parameter ("noise2-oneshot")->getValue(), 0.5f) << "a loaded patch's choice stays";
}

TEST_F (EditorHeader, StoredInterfaceSettingsApplyClampedAndAreNotRewritten)
{
    open();
    auto* file = settingsfile::current();
    ASSERT_NE (file, nullptr);
    // Both numbers are out of range: 7 is taken as the highest sensitivity choice and -4 as frame
    // rate choice 0. The clamping happens on reading, so the file still holds 7 at the end.
    file->setValue ("uiMouseSensitivity", 7);
    file->setValue ("uiMaxFps", -4);
    file->setValue ("uiTrails", false);
    close();
    // Puts the global back to choice 1, so the speed-dependent mode seen below can only come from
    // the second open.
    DragPointer::applySensitivity (1);

    open();
    EXPECT_TRUE (DragPointer::speedDependent()) << "7 applies the last choice";
    EXPECT_FLOAT_EQ (DragPointer::gain(), 1.0f);
    EXPECT_EQ (frameRateChoice, 0);
    EXPECT_FALSE (trailsEnabled);
    EXPECT_EQ (settingsfile::current()->getIntValue ("uiMouseSensitivity"), 7) << "reading stores nothing";
}

TEST_F (EditorHeader, TheThemeComesFromTheSettingsFileBeforeThePluginState)
{
    state().setProperty ("uiTheme", "dark", nullptr);
    open();
    EXPECT_EQ (editor->storedThemeName(), "dark");
    settingsfile::current()->setValue ("uiTheme", "no such theme");
    EXPECT_EQ (editor->storedThemeName(), "no such theme");
    // Applying stores the name asked for but shows a theme that exists, so the stored name and the
    // current one may differ.
    editor->applyTheme ("no such theme");
    EXPECT_EQ (theme::currentName(), "dark") << "an unknown theme falls back";
    EXPECT_EQ (state().getProperty ("uiTheme").toString(), "no such theme");
    editor->applyTheme ("dark");
    EXPECT_EQ (settingsfile::current()->getValue ("uiTheme"), "dark");
}

TEST_F (EditorHeader, ThePresetArrowsStepThroughTheListedSoundsAndWrap)
{
    open();
    auto& browser = withLibrary();
    const auto loadedName = [&] { return browser.currentSoundName(); };

    editor->stepPreset (1);
    EXPECT_EQ (loadedName(), "First") << "with nothing loaded, the first listed sound";
    editor->stepPreset (1);
    editor->stepPreset (1);
    EXPECT_EQ (loadedName(), "Third");
    EXPECT_FLOAT_EQ (parameter ("cutoff")->getValue(), 0.6f);
    editor->stepPreset (1);
    EXPECT_EQ (loadedName(), "First") << "forward from the last wraps to the first";
    editor->stepPreset (-1);
    EXPECT_EQ (loadedName(), "Third");
    EXPECT_EQ (browser.selectedRow, 2);
    EXPECT_EQ (browser.picked, (std::vector<int> { browser.visible[2] }));
    EXPECT_EQ (browser.anchorRow, 2);
    // Row 2 minus 8 is -6, which wraps over three listed sounds to row 0. A C++ remainder keeps
    // the sign, so a step of -7 would end at -2 without a correction.
    editor->stepPreset (-8);
    EXPECT_EQ (loadedName(), "First") << "a long step back wraps too";

    editor->stepPreset (2);
    browser.searchField.setText ("econ", false); // the filter hides the loaded sound
    browser.applyFilter();
    ASSERT_EQ (browser.visible.size(), 1u);
    editor->stepPreset (1);
    EXPECT_EQ (loadedName(), "Second");
    EXPECT_FALSE (editor->isPatchEdited()) << "a loaded sound is clean";
}

TEST_F (EditorHeader, ClickingTheShownRatingClearsItAndTheStarsFollowTheLoadedSound)
{
    open();
    auto& browser = withLibrary();
    EXPECT_EQ (editor->getRatingStars().getRating(), -1) << "nothing loaded, nothing to rate";
    editor->rateLoadedSound (4);
    EXPECT_EQ (ratingOf ("First"), 3) << "no sound loaded: no rating changes";

    browser.selectedRow = 1;
    browser.loadSelectedSound();
    EXPECT_EQ (editor->getRatingStars().getRating(), 3);
    editor->rateLoadedSound (3);
    EXPECT_EQ (ratingOf ("Second"), 0);
    EXPECT_EQ (editor->getRatingStars().getRating(), 0);
    editor->rateLoadedSound (3);
    EXPECT_EQ (ratingOf ("Second"), 3);
    editor->rateLoadedSound (9);
    EXPECT_EQ (ratingOf ("Second"), 5) << "clamped to five stars";
    EXPECT_EQ (editor->getRatingStars().getRating(), 5);
}

TEST_F (EditorHeader, ClicksBelowTheHeaderCloseTheUnpinnedBrowserButNotOnTheChipOrStars)
{
    open();
    auto& browser = *editor->getPatchBrowser();
    editor->getPresetChip().onClick (10);
    ASSERT_TRUE (browser.isVisible());

    clickOn (editor->getRatingStars());
    EXPECT_TRUE (browser.isVisible()) << "rating the sound keeps the browser";
    // The chip toggles the browser itself. If the press already closed it here, the chip's click
    // that follows would open it again.
    clickOn (editor->getPresetChip());
    EXPECT_TRUE (browser.isVisible());
    clickOn (browser, { 100.0f, 100.0f });
    EXPECT_TRUE (browser.isVisible()) << "clicks inside the browser";

    browser.pinned = true;
    clickOn (editor->getKeyboard());
    EXPECT_TRUE (browser.isVisible()) << "a pinned browser stays";
    browser.pinned = false;
    clickOn (editor->getKeyboard());
    EXPECT_FALSE (browser.isVisible()) << "a click on the strip closes it";

    editor->getPresetChip().onClick (10);
    clickOn (editor->getMenuButton());
    EXPECT_FALSE (browser.isVisible()) << "elsewhere in the header too";
    editor->getPresetChip().onClick (10);
    editor->getPresetChip().onClick (10);
    EXPECT_FALSE (browser.isVisible()) << "the chip toggles the browser";
}

TEST_F (EditorHeader, SaveIsForAnEditedUserSoundAndTheButtonsFollowTheSound)
{
    open();
    writeSound (testShelf ("User"), "Brass Copy", processor->initPatch);
    auto& browser = writeSound (testShelf ("Factory"), "Brass", processor->initPatch);
    browser.selectedRow = 0;
    browser.loadSelectedSound();
    EXPECT_FALSE (editor->getSaveButton().isEnabled());
    EXPECT_TRUE (editor->getSaveAsButton().isEnabled());

    // The first tick lets the editor take the loaded sound as its baseline; the tick after the
    // change is where the edit is noticed.
    tick();
    parameter ("res")->setValueNotifyingHost (0.8f);
    tick();
    EXPECT_TRUE (editor->isPatchEdited());
    EXPECT_FALSE (editor->getSaveButton().isEnabled()) << "factory sounds are never written over";

    EXPECT_TRUE (browser.loadSoundAt (testShelf ("User"), "Brass Copy"));
    EXPECT_FALSE (editor->getSaveButton().isEnabled()) << "a loaded sound is clean";
    tick();
    parameter ("res")->setValueNotifyingHost (0.3f);
    tick();
    EXPECT_TRUE (editor->getSaveButton().isEnabled()) << "an edited user sound can be saved over";
    EXPECT_TRUE (editor->getSaveAsButton().isEnabled());

    editor->loadInitPatch();
    EXPECT_FALSE (editor->getSaveButton().isEnabled()) << "the init patch is no library sound";
}

TEST_F (EditorHeader, TheLevelSliderAndTheKeysButtonAreBound)
{
    open();
    auto* level = parameter ("level");
    level->setValueNotifyingHost (0.25f);
    // The parameter is set between 0 and 1 while the slider works in the parameter's own units, so
    // the expected value is converted.
    EXPECT_NEAR (editor->getLevelSlider().getValue(), level->convertFrom0to1 (0.25f), 1e-6);
    editor->getKeysButton().triggerClick();
    test::pumpMessages (20);
    EXPECT_FALSE (editor->isComputerKeyboardOn());
    EXPECT_FALSE ((bool) state().getProperty ("uiComputerKeyboardEnabled"));
    close();
    open();
    EXPECT_FALSE (editor->isComputerKeyboardOn()) << "the choice travels with the plug-in state";
}
} // namespace brevalon
