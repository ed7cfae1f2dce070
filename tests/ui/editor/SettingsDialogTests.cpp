/*
 * Tests the settings dialog twice over: alone, and wired to an editor. Alone, it must place its
 * rows, turn clicks into callbacks and take values through setters without calling back. With an
 * editor, those callbacks must change the running program and store the choice, either in the
 * settings file or in the processor's state, and the next editor must push the stored values back
 * into a new dialog. Some values outlive the editor, so the second fixture puts them back to their
 * defaults after each test.
 */
#include "EditorTestSupport.h"

#include "support/FakeOpener.h"
#include "platform/Platform.h"

#include "ui/controls/SelectionPanel.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/editor/LibraryAccess.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"

namespace brevalon
{
namespace
{
    juce::KeyPress escape (juce::ModifierKeys mods = {})
    {
        return juce::KeyPress (juce::KeyPress::escapeKey, mods, 0);
    }

    // A dialog at the editor's design size, as the editor lays it out.
    struct DialogHost
    {
        // addChildComponent leaves the dialog hidden, so a test that needs it on screen has to
        // call show() first. The bounds are set once here, because nothing lays the plain parent
        // out again.
        DialogHost()
        {
            parent.setSize (1236, 736);
            parent.addChildComponent (dialog);
            dialog.setBounds (parent.getLocalBounds());
        }

        juce::Component parent;
        SettingsDialog dialog;
    };

    void click (juce::Button& b)
    {
        // The click arrives as a message, so without the pumping below the callbacks would not
        // have run when this helper returns.
        b.triggerClick();
        // triggerClick posts the click; run it now.
        test::pumpMessages (5);
    }
} // namespace

class SettingsDialogTest : public test::UiTest
{
protected:
    // The style is set on the parent, so the dialog inside it picks it up as a child would in the
    // editor.
    SettingsDialogTest() { styled (host.parent); }
    SettingsDialog& dialog() { return host.dialog; }
    DialogHost host;
};

TEST_F (SettingsDialogTest, RowsSitWhereTheLayoutPutsThem)
{
    auto& d = dialog();
    // The card is centred with integer division: cx = 558 / 2 = 279 and cy = 291 / 2 = 145, the
    // odd half pixel being dropped.
    const int cx = (1236 - 678) / 2, cy = (736 - 445) / 2;
    EXPECT_EQ (d.cardBounds(), juce::Rectangle<int> (cx, cy, 678, 445));
    EXPECT_EQ (d.closeButton().getBounds(), juce::Rectangle<int> (cx + 642, cy + 16, 24, 24));
    ASSERT_EQ (d.tabButtons().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (d.tabButtons()[i]->getBounds(), juce::Rectangle<int> (cx + 12 + 163 * i, cy + 44, 163, 30));

    // GENERAL with the one theme there is: size, mouse, computer keyboard, no gap.
    ASSERT_EQ (d.rowBackgrounds().size(), 3u);
    // Rows are 93 px high with 10 px between them, hence the step of 103, and 654 is the card's
    // 678 less 12 on either side.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (d.rowBackgrounds()[(size_t) i], juce::Rectangle<int> (cx + 12, cy + 88 + 103 * i, 654, 93));
    const auto& sizes = d.interfaceSizeButtons();
    ASSERT_EQ (sizes.size(), 5);
    // The row has 638 px inside its padding of 8 and the five buttons take 5 x 60 + 6 = 306, so
    // the track starts (638 - 306) / 2 = 166 px in, at x = 279 + 20 + 166 = 465.
    const int trackX = cx + 12 + 8 + (638 - (5 * 60 + 6)) / 2;
    EXPECT_EQ (sizes[0]->getBounds(), juce::Rectangle<int> (trackX + 4, cy + 88 + 10 + 39 + 3, 58, 26));
    // Button 4 is four steps of 60 px, 240 in all, to the right of button 0.
    EXPECT_EQ (sizes[4]->getX(), trackX + 4 + 240);
    EXPECT_FALSE (d.lookButtons()[0]->isVisible()) << "LOOK shows only with two themes or more";
    EXPECT_TRUE (d.computerKeyboardRow().on.isVisible());
    EXPECT_FALSE (d.trailsRow().on.isVisible());

    d.selectTab ("DISPLAY");
    EXPECT_EQ (d.currentTab(), 1);
    ASSERT_EQ (d.rowBackgrounds().size(), 2u);
    // Two rows share the line here: 322 + 10 + 322 = 654, the width of one row on the first tab,
    // so the second starts at 12 + 322 + 10 = 344.
    EXPECT_EQ (d.rowBackgrounds()[0], juce::Rectangle<int> (cx + 12, cy + 88, 322, 93));
    EXPECT_EQ (d.rowBackgrounds()[1], juce::Rectangle<int> (cx + 344, cy + 88, 322, 93));
    EXPECT_TRUE (d.trailsRow().off.isVisible());
    EXPECT_FALSE (d.computerKeyboardRow().on.isVisible());

    d.selectTab ("LIBRARY");
    ASSERT_EQ (d.rowBackgrounds().size(), 4u);
    // Rows 1 and 3 are both on the second line, 88 + 103 = 191 below the top of the card.
    EXPECT_EQ (d.rowBackgrounds()[1].getY(), cy + 191);
    EXPECT_EQ (d.rowBackgrounds()[3].getY(), cy + 191);
    EXPECT_EQ (d.counts().getWidth(), 240);
    EXPECT_EQ (d.counts().getHeight(), 26);

    d.selectTab ("nothing");
    EXPECT_EQ (d.currentTab(), 2) << "an unknown tab name changes nothing";
    EXPECT_EQ (d.footer().getText(), "BUILD  v1.1.19");
}

TEST_F (SettingsDialogTest, EscapeWithoutModifiersAndPressesOutsideTheCardDismiss)
{
    auto& d = dialog();
    d.show();
    ASSERT_TRUE (d.isVisible());
    // The dialog takes Escape only when no modifier is held. For the others keyPressed returns
    // false, which lets JUCE offer the key to the parent components.
    for (auto mods : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (d.keyPressed (escape (mods)));
        EXPECT_TRUE (d.isVisible());
    }
    EXPECT_FALSE (d.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (d.keyPressed (escape()));
    EXPECT_FALSE (d.isVisible());

    const auto card = d.cardBounds();
    d.show();
    // getRight() is the first column past the card, so one less is its last column and still
    // counts as inside.
    d.mouseDown (test::mouseAt (d, { (float) card.getRight() - 1.0f, (float) card.getY() }));
    EXPECT_TRUE (d.isVisible()) << "the card's edge pixel is inside";
    d.mouseDown (test::mouseAt (d, { (float) card.getRight(), (float) card.getY() }));
    EXPECT_FALSE (d.isVisible()) << "one unit outside is the scrim";
}

TEST_F (SettingsDialogTest, ChoiceButtonsReportTheirValuesAndOnlySizeCloses)
{
    auto& d = dialog();
    // The start values are ones no button reports. Rate and mouse begin at -1 because 0 is a real
    // choice there, while sizes are percentages from 100 up.
    int size = 0, rate = -1, mouse = -1;
    d.onInterfaceSize = [&] (int percent) { size = percent; };
    d.onFrameRate = [&] (int choice) { rate = choice; };
    d.onMouseSensitivity = [&] (int choice) { mouse = choice; };
    // Lists rather than single flags, so that the checks at the end can tell a repeated call from
    // no call.
    std::vector<bool> keyboard, trails;
    d.onComputerKeyboard = [&] (bool on) { keyboard.push_back (on); };
    d.onTrails = [&] (bool on) { trails.push_back (on); };

    d.show();
    click (*d.mouseButtons()[3]);
    EXPECT_EQ (mouse, 3);
    click (d.computerKeyboardRow().off);
    EXPECT_EQ (keyboard, std::vector<bool> { false });
    EXPECT_FALSE (d.computerKeyboardRow().on.getToggleState());
    d.selectTab (1);
    click (*d.frameRateButtons()[1]);
    EXPECT_EQ (rate, 1);
    EXPECT_TRUE (d.isVisible()) << "60 FPS leaves the dialog open";
    click (d.trailsRow().off);
    EXPECT_EQ (trails, std::vector<bool> { false });

    d.selectTab (0);
    // The size buttons stand for 100, 125, 150, 175 and 200, so index 2 reports 150. The other
    // choices report their index.
    click (*d.interfaceSizeButtons()[2]);
    EXPECT_EQ (size, 150);
    EXPECT_FALSE (d.isVisible()) << "a size closes the dialog";

    // The setters mark buttons and rows without calling anything.
    d.setInterfaceSize (175);
    d.setFrameRate (2);
    d.setMouseSensitivity (0);
    d.setComputerKeyboard (true);
    d.setTrails (true);
    EXPECT_TRUE (d.interfaceSizeButtons()[3]->getToggleState());
    EXPECT_FALSE (d.interfaceSizeButtons()[2]->getToggleState());
    EXPECT_TRUE (d.frameRateButtons()[2]->getToggleState());
    EXPECT_TRUE (d.mouseButtons()[0]->getToggleState());
    EXPECT_TRUE (d.computerKeyboardRow().on.getToggleState());
    EXPECT_FALSE (d.trailsRow().off.getToggleState());
    // Each list still holds only the one click made above. A setter that reported its value would
    // have made it 2, and loading stored settings would then write them back.
    EXPECT_EQ (keyboard.size(), 1u);
    EXPECT_EQ (trails.size(), 1u);
}

TEST_F (SettingsDialogTest, ReinstallAsksFirstAndATabChangeDisarmsIt)
{
    auto& d = dialog();
    int installs = 0;
    d.onReinstallFactory = [&] { ++installs; };
    d.selectTab (2);
    auto& row = d.factoryRow();

    // The first click only arms the row and changes its label; the callback runs on the second.
    click (row.button);
    EXPECT_EQ (row.button.getButtonText(), "SURE?");
    EXPECT_TRUE (row.armed);
    EXPECT_EQ (installs, 0);

    d.selectTab (1);
    d.selectTab (2);
    EXPECT_EQ (row.button.getButtonText(), "REINSTALL");
    click (row.button);
    EXPECT_EQ (installs, 0) << "after a tab change the next click arms again";
    // Tab 2 is already current, so this shows that disarming belongs to every selection, not just
    // to a change of tab.
    d.selectTab (2);
    EXPECT_FALSE (row.armed) << "selecting the current tab still disarms";

    click (row.button);
    click (row.button);
    // One call from two clicks, after which the row is back in its first state and would ask
    // again.
    EXPECT_EQ (installs, 1);
    EXPECT_EQ (row.button.getButtonText(), "REINSTALL");
}

TEST_F (SettingsDialogTest, TheFactoryResultTellsNoSoundsFromFailedWrites)
{
    auto& d = dialog();
    auto& text = d.factoryRow().description;
    // The two numbers are sounds written and sounds the build carries. With nothing written,
    // carried decides between the two messages; with fewer written than carried, both numbers are
    // named; and exactly 1 takes the singular.
    const struct
    {
        int written, carried;
        const char* expected;
    } cases[] {
        { 1, 1, "Wrote 1 factory sound." },
        { 542, 542, "Wrote 542 factory sounds." },
        { 0, 0, "Nothing written: this build carries no factory sounds." },
        { 0, 542, "Nothing written: the factory sounds could not be saved." },
        { 500, 542, "Wrote 500 of 542 factory sounds; the rest failed." },
    };
    for (const auto& c : cases)
    {
        d.showFactoryResult (c.written, c.carried);
        EXPECT_EQ (text.getText(), c.expected) << c.written << " of " << c.carried;
    }
    // With a single argument the count is reported as complete, in the same words as 542 of 542.
    d.showFactoryResult (542);
    EXPECT_EQ (text.getText(), "Wrote 542 factory sounds.");

    d.selectTab (2);
    // reset() also puts the row's own description back, so an old result does not stay there.
    d.factoryRow().reset();
    EXPECT_EQ (text.getText(), "Restore it as shipped. User is never touched.");
}

TEST_F (SettingsDialogTest, TheLibraryTabCountsBothBanksWhenSelected)
{
    const auto patches = library::patchFolder();
    ASSERT_TRUE (patches.getChildFile ("Factory/Pads").createDirectory().wasOk());
    ASSERT_TRUE (patches.getChildFile ("User").createDirectory().wasOk());
    // One sound is in the bank itself and one in a subfolder, so a factory count of 2 shows that
    // the search goes down into folders.
    for (const char* name : { "Factory/One.brevalonpatch", "Factory/Pads/Two.brevalonpatch", "User/Mine.brevalonpatch" })
        ASSERT_TRUE (patches.getChildFile (name).replaceWithText ("<BREVALONPATCH/>"));
    // The ending decides what counts as a sound, so this file must not raise the user count.
    patches.getChildFile ("User/notes.txt").replaceWithText ("not a sound");

    auto& d = dialog();
    d.selectTab (2);
    EXPECT_EQ (d.counts().factoryCount, 2);
    EXPECT_EQ (d.counts().userCount, 1);

    patches.getChildFile ("User/Second.brevalonpatch").replaceWithText ("<BREVALONPATCH/>");
    EXPECT_EQ (d.counts().userCount, 1) << "counts are taken on selection, not while the tab stays";
    // Rescan counts again without leaving the tab, which picks up the second user sound.
    click (d.rescanRow().button);
    EXPECT_EQ (d.counts().userCount, 2);
    patches.deleteRecursively();
    d.selectTab (2);
    EXPECT_EQ (d.counts().factoryCount, 0) << "a missing bank counts 0";
}

TEST_F (SettingsDialogTest, OpenFolderHandsThePatchFolderToTheFileBrowserAsOneArgument)
{
    // The row names the file browser this desktop has.
   #if JUCE_WINDOWS
    EXPECT_EQ (dialog().folderRow().description.getText(), "Show it in Explorer.");
   #else
    EXPECT_EQ (dialog().folderRow().description.getText(), "Show it in the file manager.");
   #endif

    test::FakeOpener opener;
    const test::ScopedTempFolder documents;
    // The name holds a space and characters a shell would act on. If the path went through a
    // shell, the part in brackets would run as a command and create a file named "pwned".
    const auto typed = documents.folder().getChildFile ("$(touch pwned)");
    platform::testing::setDocumentsFolder (typed);
    const auto previous = juce::File::getCurrentWorkingDirectory();
    // Such a file would appear in the working directory, so that is moved into the temporary
    // folder, where the last check looks.
    documents.folder().setAsCurrentWorkingDirectory();

    auto& d = dialog();
    d.selectTab (2);
    ASSERT_TRUE (library::patchFolder().createDirectory().wasOk());
    click (d.folderRow().button);
    // The opener has to be waited for before the working directory and the documents folder are
    // put back, as both must still apply while the click is carried out.
    const auto arguments = opener.waitForArguments();
    previous.setAsCurrentWorkingDirectory();
    // Read before the next line takes the documents folder away, because the patch folder depends
    // on it.
    const auto expected = library::patchFolder().getFullPathName();
    platform::testing::setDocumentsFolder ({});

    // A path split at its space would arrive as two arguments and show a "|" here.
    EXPECT_EQ (arguments.joinIntoString ("|"), expected);
    EXPECT_FALSE (documents.folder().getChildFile ("pwned").exists());
}

//==============================================================================
// The editor's side: what each setting changes and where it is kept.
class EditorSettings : public test::EditorTest
{
protected:
    EditorSettings() { clearSettings(); }
    ~EditorSettings() override
    {
        // The editor goes first, while its settings are still in place. The file is then emptied
        // and the values that outlive an editor return to their defaults, or the next test would
        // start from this one's choices.
        close();
        clearSettings();
        DragPointer::applySensitivity (1);
        frameRateChoice = 1;
        trailsEnabled = true;
    }

    static void clearSettings()
    {
        if (auto* file = settingsfile::current())
        {
            file->clear();
            // Saving writes the emptied file to disk at once; clearing alone would leave the old
            // values for fileOnDisk to find.
            file->save();
        }
    }

    // Needs an open editor. The reference is good only until close(), so it has to be fetched
    // again after each open().
    SettingsDialog& dialog() { return *editor->getSettingsDialog(); }

    // The settings file as a new process would read it.
    static std::unique_ptr<juce::PropertiesFile> fileOnDisk()
    {
        // A new object loads its values from disk, so it sees only what has really been saved, not
        // what current() merely holds in memory.
        return std::make_unique<juce::PropertiesFile> (settingsfile::options());
    }
};

TEST_F (EditorSettings, EveryChoiceIsStoredAndReadBackByTheNextEditorAndAfterARestart)
{
    open();
    auto& d = dialog();
    ASSERT_NE (settingsfile::current(), nullptr);
    // The callbacks are called directly, as the dialog's buttons would, which tests the editor's
    // handlers alone and allows values no button offers, such as 7.
    d.onMouseSensitivity (0);
    d.onFrameRate (7);
    d.onTrails (false);
    d.onComputerKeyboard (false);
    d.onLook ("dark");
    d.onInterfaceSize (125);

    EXPECT_FLOAT_EQ (DragPointer::gain(), 0.45f);
    EXPECT_EQ (frameRateChoice, 2) << "a choice past the end is clamped";
    EXPECT_FALSE (trailsEnabled);
    EXPECT_FALSE (editor->isComputerKeyboardOn());
    // 1236 x 1.25 = 1545.
    EXPECT_EQ (editor->getWidth(), 1545);

    {
        const auto disk = fileOnDisk();
        EXPECT_EQ (disk->getIntValue ("uiMouseSensitivity", -1), 0);
        EXPECT_EQ (disk->getIntValue ("uiMaxFps", -1), 2);
        EXPECT_FALSE (disk->getBoolValue ("uiTrails", true));
        EXPECT_EQ (disk->getValue ("uiTheme"), "dark");
        EXPECT_FALSE (disk->containsKey ("computerKeyboardEnabled")) << "the plug-in keeps it in its state only";
    }
    EXPECT_EQ ((int) state().getProperty ("uiZoomPercent"), 125);
    EXPECT_FALSE ((bool) state().getProperty ("uiComputerKeyboardEnabled"));

    // A second editor starts from what the first stored.
    close();
    // The live values are set to something other than what was stored, so the checks below pass
    // only if opening the editor reads the stored ones.
    DragPointer::applySensitivity (1);
    frameRateChoice = 1;
    trailsEnabled = true;
    open();
    EXPECT_FLOAT_EQ (DragPointer::gain(), 0.45f);
    EXPECT_TRUE (dialog().mouseButtons()[0]->getToggleState());
    EXPECT_EQ (frameRateChoice, 2);
    EXPECT_TRUE (dialog().frameRateButtons()[2]->getToggleState());
    EXPECT_FALSE (trailsEnabled);
    EXPECT_TRUE (dialog().trailsRow().off.getToggleState());
    EXPECT_FALSE (dialog().computerKeyboardRow().on.getToggleState());
    EXPECT_TRUE (dialog().interfaceSizeButtons()[1]->getToggleState());
    EXPECT_EQ (editor->getWidth(), 1545);

    // A restart: a new processor from the saved plug-in state, and the shared
    // settings file opened again from disk.
    juce::MemoryBlock saved;
    // The state is taken while the processor exists. The editor is then closed before the
    // processor is destroyed, since an editor must not outlive its processor.
    processor->getStateInformation (saved);
    close();
    processor.reset();
    DragPointer::applySensitivity (1);
    frameRateChoice = 1;
    trailsEnabled = true;
    processor = std::make_unique<BrevalonProcessor>();
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    open();
    EXPECT_FLOAT_EQ (DragPointer::gain(), 0.45f);
    EXPECT_EQ (frameRateChoice, 2);
    EXPECT_FALSE (trailsEnabled);
    EXPECT_FALSE (editor->isComputerKeyboardOn());
    EXPECT_EQ (editor->getWidth(), 1545);
}

TEST_F (EditorSettings, StoredValuesArePushedIntoTheDialogQuietlyAndClamped)
{
    open();
    settingsfile::current()->setValue ("uiMaxFps", 7);
    settingsfile::current()->setValue ("uiMouseSensitivity", 3);
    settingsfile::current()->setValue ("uiTrails", false);
    // 130 lies between two offered sizes. It is not rounded to 125 but falls back to 100, hence
    // the width of 1236 below.
    state().setProperty ("uiZoomPercent", 130, nullptr);
    close();

    open();
    EXPECT_EQ (frameRateChoice, 2);
    EXPECT_TRUE (dialog().frameRateButtons()[2]->getToggleState());
    // Choice 3 differs in kind from the others: it makes the pointer depend on speed and leaves
    // the gain at 1.
    EXPECT_TRUE (DragPointer::speedDependent());
    EXPECT_FLOAT_EQ (DragPointer::gain(), 1.0f);
    EXPECT_TRUE (dialog().mouseButtons()[3]->getToggleState());
    EXPECT_TRUE (dialog().trailsRow().off.getToggleState());
    EXPECT_FALSE (trailsEnabled);
    EXPECT_TRUE (dialog().interfaceSizeButtons()[0]->getToggleState()) << "130 reads as 100";
    EXPECT_EQ (editor->getWidth(), 1236);
    EXPECT_EQ (settingsfile::current()->getIntValue ("uiMaxFps"), 7) << "reading stores nothing";

    // The lower end of the clamp: -3 becomes 0, as 7 became 2 above.
    settingsfile::current()->setValue ("uiMaxFps", -3);
    close();
    open();
    EXPECT_EQ (frameRateChoice, 0);
    EXPECT_TRUE (dialog().frameRateButtons()[0]->getToggleState());
}

TEST_F (EditorSettings, TheStandaloneKeepsTheComputerKeyboardInItsSettingsFileToo)
{
    // Made before open(), so that the editor starts up as part of a standalone program.
    test::StandaloneProgram program;
    open();
    dialog().onComputerKeyboard (false);
    EXPECT_FALSE (program.settings().getBoolValue ("computerKeyboardEnabled", true));
    EXPECT_FALSE (editor->getKeysButton().getToggleState());
    editor->setComputerKeyboardEnabled (true);
    EXPECT_TRUE (dialog().computerKeyboardRow().on.getToggleState()) << "the keys button and Alt+K update the row";
    // Closed by hand because "program" is destroyed at the end of this body, before the fixture's
    // destructor would close the editor.
    close();
}

TEST_F (EditorSettings, TheOverflowMenuShowsTheDialogOverTheWholeContent)
{
    open();
    auto& d = dialog();
    EXPECT_FALSE (d.isVisible());
    EXPECT_EQ (d.getParentComponent(), &editor->getContent());
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 1236, 736));
    // The dialog is a child of the scaled content, so its own bounds stay at 1236 x 736 while the
    // window doubles.
    editor->setZoom (200, false);
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (0, 0, 1236, 736)) << "in design units at any zoom";
    EXPECT_TRUE (d.interfaceSizeButtons()[4]->getToggleState());
    EXPECT_FALSE (state().hasProperty ("uiZoomPercent")) << "only the dialog's choice stores the zoom";

    editor->showOverflowMenu();
    auto* panel = editor->getSelectionPanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isOpen());
    // Passing a time 5 seconds ahead takes the panel past any opening motion, so the press on item
    // 0 meets it in its final place.
    panel->step (juce::Time::getMillisecondCounterHiRes() + 5000.0);
    panel->mouseDown (test::mouseAt (*panel, panel->itemBounds (0).getCentre()));
    EXPECT_TRUE (d.isVisible()) << "\"Settings...\" shows the dialog";
}

TEST_F (EditorSettings, AFactoryResetReportsWhatItWrote)
{
    open();
    dialog().selectTab (2);
    editor->factoryReset();
    // The bank is written a second time just to learn the counts, so the check relies on both runs
    // writing the same number.
    const auto expected = library::reinstallFactoryBank();
    if (expected.carried == 0)
        EXPECT_EQ (dialog().factoryRow().description.getText(), "Nothing written: this build carries no factory sounds.");
    else
        EXPECT_EQ (dialog().factoryRow().description.getText(),
                   "Wrote " + juce::String (expected.written) + (expected.written == 1 ? " factory sound." : " factory sounds."));
}
} // namespace brevalon
