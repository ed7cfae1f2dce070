#include "EditorTestSupport.h"

#include "ui/controls/ModRouteMenus.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/Popover.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/routing/RoutingPages.h"
#include "ui/pages/sources/StandingPanel.h"

namespace brevalon
{
namespace
{
    // What a preset chip of that size shows with a name and an origin.
    juce::Image chipShowing (juce::LookAndFeel& lookAndFeel, const juce::String& name, const juce::String& bank,
                             juce::Rectangle<int> bounds)
    {
        PresetChip chip;
        chip.setLookAndFeel (&lookAndFeel);
        chip.setOrigin (bank, {});
        chip.setPresetName (name);
        chip.setSize (bounds.getWidth(), bounds.getHeight());
        auto image = test::paintComponent (chip);
        chip.setLookAndFeel (nullptr);
        return image;
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
} // namespace

class EditorLifetime : public test::EditorTest
{
protected:
    // The factory sound "Rubber Floor" (rated 4) loaded from the browser, and
    // the baseline snapshot taken.
    PatchBrowser& loadRatedFactorySound()
    {
        auto& browser = *editor->getPatchBrowser();
        browser.entries.push_back ({ "Rubber Floor", "Factory", {}, processor->capturePatchXml(), 4 });
        browser.applyFilter();
        browser.selectedRow = 0;
        browser.loadSelectedSound();
        tick();
        return browser;
    }
};

TEST_F (EditorLifetime, OpensWithEveryPartAndTellsTheProcessorWhileItLives)
{
    EXPECT_FALSE (processor->editorOpen.load());
    auto& e = open();
    EXPECT_TRUE (processor->editorOpen.load());
    EXPECT_EQ (platform::timerResolutionRequests(), 1);
    EXPECT_EQ (e.getWidth(), 1236);
    EXPECT_EQ (e.getHeight(), 736);
    EXPECT_EQ (&e.getLookAndFeel(), &e.getBrevalonLookAndFeel());
    EXPECT_EQ (e.getContent().getParentComponent(), &e);

    ASSERT_NE (e.getStandingPanel(), nullptr);
    ASSERT_NE (e.getDrawerTabs(), nullptr);
    EXPECT_EQ (e.getDrawerTabs()->tabCount(), 7);
    for (juce::Component* page : { (juce::Component*) e.getModRoutesBridge(), (juce::Component*) e.getRoutingBridge(),
                                   (juce::Component*) e.getMixBridge(), (juce::Component*) e.getPatternPage(),
                                   (juce::Component*) e.getFxRackPage(), (juce::Component*) e.getLfoPanel(),
                                   (juce::Component*) e.getEnvelopePanel(), (juce::Component*) e.getTrackerPanel() })
    {
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getParentComponent(), &e.getDrawerHost());
        EXPECT_TRUE (onDrawerSurface (page));
        EXPECT_TRUE (onLowerPanel (page));
    }
    EXPECT_EQ (e.getDrawerPage(), 0) << "a new plug-in state opens on the first tab";
    EXPECT_TRUE (e.getLfoPanel()->isVisible());
    EXPECT_FALSE (e.getUndoButton().isEnabled());
    EXPECT_FALSE (e.getRedoButton().isEnabled());
    EXPECT_TRUE (e.isResizable());

    close();
    EXPECT_FALSE (processor->editorOpen.load());
    EXPECT_EQ (platform::timerResolutionRequests(), 0);
}

// Notes from the on-screen keyboard and the browser's audition, and computer
// keys held in the standalone program, all end when the editor closes.
TEST_F (EditorLifetime, ClosingReleasesEveryNoteTheEditorStarted)
{
    test::StandaloneProgram standalone;
    test::FakeKeyboard keys;
    auto& e = open();
    e.getKeyboardState().noteOn (1, 60, 0.8f);
    e.auditionNote (64, 1000);
    keys.press ('z');
    tick();
    auto started = test::notesOn (takeEditorMidi());
    std::sort (started.begin(), started.end());
    ASSERT_EQ (started, (std::vector<int> { 48, 60, 64 }));

    close();
    auto released = test::notesOff (takeEditorMidi());
    std::sort (released.begin(), released.end());
    EXPECT_EQ (released, (std::vector<int> { 48, 60, 64 }));

    // The audition's own release comes after the editor has gone: it does nothing.
    test::pumpMessages (1100);
    EXPECT_TRUE (takeEditorMidi().empty());
}

// Open and close many times: no note, hook, popover, look-and-feel, listener or
// timer request is left behind, and each new editor works again.
TEST_F (EditorLifetime, RepeatedOpenAndCloseLeavesNothingBehind)
{
    const int lookAndFeels = BrevalonLookAndFeel::liveCount(); // the fixture's own
    for (int round = 0; round < 25; ++round)
    {
        auto& e = open();
        e.getKeyboardState().noteOn (1, 50 + round % 10, 0.5f);
        e.getDrawerTabs()->selectTab (round % 7);
        tick (3);
        close();
        const auto messages = takeEditorMidi();
        EXPECT_EQ (test::notesOn (messages), test::notesOff (messages));
    }
    EXPECT_EQ (platform::timerResolutionRequests(), 0);
    EXPECT_FALSE (processor->editorOpen.load());
    EXPECT_FALSE ((bool) showSourceHook());
    EXPECT_EQ (Popover::liveCount(), 0);
    EXPECT_EQ (BrevalonLookAndFeel::liveCount(), lookAndFeels);

    // A parameter change after the last close reaches no editor.
    parameter ("cutoff")->setValueNotifyingHost (0.3f);
}

// Two instances with an editor each: a route menu's "Go to source" moves the
// drawer of the menu's own editor, whichever editor opened first and whichever
// closes first, and the editor left keeps the item.
TEST_F (EditorLifetime, GoToSourceMovesTheDrawerOfTheMenusOwnEditor)
{
    for (const bool olderClosesFirst : { true, false })
    {
        SCOPED_TRACE (olderClosesFirst ? "the older editor closes first" : "the newer editor closes first");
        BrevalonProcessor other;
        BrevalonProcessor* processors[2] { processor.get(), &other };
        std::unique_ptr<BrevalonEditor> editors[2];
        std::unique_ptr<ParameterControl> controls[2];
        for (int i = 0; i < 2; ++i)
        {
            editors[i].reset (dynamic_cast<BrevalonEditor*> (processors[i]->createEditor()));
            ASSERT_NE (editors[i], nullptr);
            ControlSpec spec;
            spec.parameterId = "cutoff";
            spec.label = "Cutoff";
            controls[i] = std::make_unique<ParameterControl> (processors[i]->parameters, spec);
            editors[i]->getContent().addAndMakeVisible (*controls[i]);
            processors[i]->matrix.setRouteAmount ("lfo4", controls[i]->getDestinationId(), 0.5f);
        }

        // The route menu of editor i's cutoff control, and its "Go to source"
        // for the only route (lfo4); false when the menu offers none.
        const auto goToLfo4 = [&] (int i)
        {
            auto built = buildModDestinationRouteMenu (*processors[i], controls[i]->getDestinationId(), controls[i].get());
            bool offered = false;
            for (juce::PopupMenu::MenuItemIterator it (built.menu, false); it.next();)
                offered = offered || it.getItem().text == "Go to source";
            if (offered)
                built.onResult (100);
            return offered;
        };

        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE ("editor " + std::to_string (i + 1));
            editors[0]->getDrawerTabs()->selectTab (3);
            editors[1]->getDrawerTabs()->selectTab (3);
            ASSERT_TRUE (goToLfo4 (i));
            EXPECT_EQ (editors[i]->getDrawerPage(), 0);
            EXPECT_EQ (editors[i]->getLfoPanel()->currentPage(), 3);
            EXPECT_EQ (editors[1 - i]->getDrawerPage(), 3) << "the other editor's drawer stays";
        }

        const int first = olderClosesFirst ? 0 : 1, last = 1 - first;
        controls[first].reset();
        editors[first].reset();
        editors[last]->getDrawerTabs()->selectTab (3);
        ASSERT_TRUE (goToLfo4 (last)) << "the editor left keeps its item";
        EXPECT_EQ (editors[last]->getDrawerPage(), 0);

        controls[last].reset();
        editors[last].reset();
        EXPECT_FALSE ((bool) showSourceHook()) << "nothing left to call";
    }
}

TEST_F (EditorLifetime, StandaloneRestoresAStoredSizeOfTheDesignAspectOnly)
{
    test::StandaloneProgram standalone;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    for (const auto& c : { Case { 1545, 920, { 0, 0, 1545, 920 } }, Case { 1400, 700, { 0, 0, 1236, 736 } },
                           Case { -1545, -920, { 0, 0, 1236, 736 } },
                           // Any size between the editor's own limits, which bound the rest.
                           Case { 900, 536, { 0, 0, 900, 536 } }, Case { 3000, 1786, { 0, 0, 3000, 1786 } },
                           Case { 618, 368, { 0, 0, 618, 368 } }, Case { 500, 298, { 0, 0, 618, 368 } },
                           Case { 100000, 59547, { 0, 0, 4944, 2944 } } })
    {
        standalone.settings().setValue ("windowWidth", c.width);
        standalone.settings().setValue ("windowHeight", c.height);
        auto& e = open();
        test::pumpMessages (50);
        EXPECT_EQ (e.getLocalBounds(), c.expected) << c.width << " x " << c.height;
        EXPECT_EQ (standalone.settings().getIntValue ("windowWidth"), c.expected.getWidth()) << "the size it has is kept";
        close();
    }
}

// The standalone program starts with a fresh processor state every time: the
// zoom chosen in the dialog comes back from the settings file, and the dialog
// marks it.
TEST_F (EditorLifetime, StandaloneKeepsItsZoomInTheSettingsFile)
{
    test::StandaloneProgram standalone;
    open().getSettingsDialog()->onInterfaceSize (150);
    EXPECT_EQ (standalone.settings().getIntValue ("uiZoomPercent"), 150);
    close();

    processor = std::make_unique<BrevalonProcessor>();
    auto& e = open();
    EXPECT_EQ (e.storedZoom(), 150);
    EXPECT_EQ (e.getWidth(), 1854);
    const auto& sizes = e.getSettingsDialog()->interfaceSizeButtons();
    ASSERT_EQ (sizes.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (sizes[i]->getToggleState(), i == 2) << "size button " << i;

    // A stored value that is no zoom step reads as 100 %.
    standalone.settings().setValue ("uiZoomPercent", 130);
    close();
    EXPECT_EQ (open().storedZoom(), 100);
}

TEST_F (EditorLifetime, PluginIgnoresAStoredWindowSize)
{
    auto& e = open();
    auto* file = settingsfile::current();
    ASSERT_NE (file, nullptr) << "the plug-in's shared settings file";
    file->setValue ("windowWidth", 1545);
    file->setValue ("windowHeight", 920);
    close();
    open();
    test::pumpMessages (50);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1236, 736));
    juce::ignoreUnused (e);
}

// "Load init values" without an init patch keeps the sound, and the header and
// the browser keep saying which sound is loaded.
TEST_F (EditorLifetime, LoadInitValuesWithoutAnInitPatchReportsNothingLoaded)
{
    processor->initPatch.clear();
    auto& e = open();
    auto& browser = loadRatedFactorySound();
    parameter ("cutoff")->setValueNotifyingHost (0.25f);
    const auto before = processor->capturePatchXml();

    e.loadInitPatch();
    EXPECT_EQ (processor->capturePatchXml(), before) << "the sound is unchanged";
    EXPECT_TRUE (browser.hasLoadedSound()) << "the browser still marks the loaded sound";
    EXPECT_EQ (browser.currentSoundName(), "Rubber Floor");
    EXPECT_TRUE (processor->getPatchIdentity().have);
    EXPECT_EQ (e.getRatingStars().getRating(), 4);
    EXPECT_TRUE (sameImage (test::paintComponent (e.getPresetChip()),
                            chipShowing (e.getBrevalonLookAndFeel(), "Rubber Floor", "Factory", e.getPresetChip().getBounds())))
        << "the preset chip does not claim the init patch";
}

TEST_F (EditorLifetime, LoadInitValuesGoesBackToTheInitPatchAsAnEdit)
{
    auto& e = open();
    auto& browser = loadRatedFactorySound();
    parameter ("cutoff")->setValueNotifyingHost (0.25f);
    tick (9);
    ASSERT_EQ (e.undoSteps(), 1);

    e.loadInitPatch();
    EXPECT_EQ (processor->capturePatchXml(), processor->initPatch);
    EXPECT_FALSE (browser.hasLoadedSound());
    EXPECT_FALSE (processor->getPatchIdentity().have);
    EXPECT_EQ (e.getRatingStars().getRating(), -1);
    EXPECT_TRUE (sameImage (test::paintComponent (e.getPresetChip()), chipShowing (e.getBrevalonLookAndFeel(), "Init Patch", {}, e.getPresetChip().getBounds())));
    tick (9);
    EXPECT_EQ (e.undoSteps(), 2) << "going back to the init values is an undo step";
    EXPECT_TRUE (e.isPatchEdited());
}
} // namespace brevalon
