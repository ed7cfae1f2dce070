// The program's main window in this process: JUCE's holder with the processor,
// the editor as its content, on whatever audio device the machine has (none in
// the test runs).

#include "VirtualDesktop.h"
#include "app/standalone/BrevalonStandaloneWindow.h"
#include "app/standalone/WindowPlacement.h"
#include "ui/editor/SettingsDialog.h"
#include "engine/processor/SettingsFile.h"
#include "support/TestEnvironment.h"
#include "ui/editor/BrevalonEditor.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace brevalon;

template <typename Type>
std::vector<Type*> findAll (juce::Component& parent)
{
    std::vector<Type*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<Type*> (child))
            found.push_back (match);
        const auto deeper = findAll<Type> (*child);
        found.insert (found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

// Runs the message loop until the window has kept its bounds for quietMs.
bool settle (const juce::Component& window, int quietMs, int timeoutMs = 30000)
{
    const auto start = juce::Time::getMillisecondCounter();
    auto last = window.getBounds();
    auto since = start;
    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto now = juce::Time::getMillisecondCounter();
        if (window.getBounds() != last)
        {
            last = window.getBounds();
            since = now;
        }
        else if (now - since >= (juce::uint32) quietMs)
            return true;
        if (now - start >= (juce::uint32) timeoutMs)
            return false;
    }
}

class StandaloneWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { test::ignoreXErrors(); }

    void SetUp() override
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 0;
        settings = std::make_unique<juce::PropertiesFile> (folder.folder().getChildFile ("Brevalon.settings"), options);

        settingsfile::setStandalone (true);
        settingsfile::publishStandaloneFile (settings.get());
        request.settings = settings.get();
    }

    void TearDown() override
    {
        settingsfile::publishStandaloneFile (nullptr);
        settingsfile::setStandalone (false);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    static constexpr int quietMs = 3 * BrevalonStandaloneWindow::frameSettleMs;

    // Plays a window manager that holds the window in its own frame: the held
    // frame goes back whenever the window has left it, answerDelayMs after the
    // manager noticed, and has reached the window before it is looked at again
    // (put back once more if the window's own request overtook it). Counts the
    // frames put back until the window has stood in the held frame for quietMs;
    // false when it keeps asking for its own size.
    static bool holdFrame (BrevalonStandaloneWindow& window, unsigned long handle, const test::WindowBounds& held,
                           int answerDelayMs, int& framesPutBack)
    {
        const auto runFor = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };
        const auto atHeldFrame = [&] { return window.getWidth() == held.width && window.getHeight() == held.height; };
        const auto putBack = [&] {
            for (int attempt = 0; attempt < 20 && ! atHeldFrame(); ++attempt)
            {
                if (! test::applyFrameFromOutside (handle, held))
                    return false;
                for (int waited = 0; waited < 250 && ! atHeldFrame(); waited += 5)
                    runFor (5);
            }
            return atHeldFrame();
        };
        framesPutBack = 0;
        if (! putBack())
            return false;
        const auto start = juce::Time::getMillisecondCounter();
        for (auto since = start; juce::Time::getMillisecondCounter() - since < (juce::uint32) quietMs;)
        {
            runFor (20);
            if (! atHeldFrame())
            {
                if (++framesPutBack >= 10)
                {
                    ADD_FAILURE() << "the window keeps asking for its own size";
                    return false;
                }
                if (answerDelayMs > 0)
                    runFor (answerDelayMs);
                if (! putBack())
                    return false;
                since = juce::Time::getMillisecondCounter();
            }
            if (juce::Time::getMillisecondCounter() - start > 30000u)
                return false;
        }
        return true;
    }

    // Shows the window and lets the window manager place it; gives the X window
    // (0 if the window did not settle or has none), for frames from outside.
    static unsigned long showSettled (BrevalonStandaloneWindow& window)
    {
        window.setVisible (true);
        auto* peer = settle (window, quietMs) ? window.getPeer() : nullptr;
        return peer != nullptr ? (unsigned long) reinterpret_cast<std::uintptr_t> (peer->getNativeHandle()) : 0;
    }

    std::unique_ptr<BrevalonStandaloneWindow> makeWindow()
    {
        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        return std::make_unique<BrevalonStandaloneWindow> ("Brevalon", background, request);
    }

    test::ScopedTempFolder folder;
    std::unique_ptr<juce::PropertiesFile> settings;
    standalone::PluginHolderRequest request;
};

TEST_F (StandaloneWindow, ShowsTheEditorOfItsOwnProcessorAndTheOptionsButton)
{
    auto window = makeWindow();

    auto* processor = window->getAudioProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    auto* editor = dynamic_cast<BrevalonEditor*> (processor->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (window->getContentComponent()->isParentOf (editor));
    // The window is the editor's size plus its own frame; it grows with the editor.
    EXPECT_GE (window->getWidth(), editor->getWidth());
    EXPECT_GT (window->getHeight(), editor->getHeight());

    const auto buttons = findAll<juce::TextButton> (*window);
    const auto options = std::find_if (buttons.begin(), buttons.end(), [] (auto* b) { return b->getButtonText() == "Options"; });
    ASSERT_NE (options, buttons.end());
    EXPECT_EQ ((*options)->getBounds(), juce::Rectangle<int> (8, 6, 60, window->getTitleBarHeight() - 8));

    // Closing keeps the position for the next start.
    window->setTopLeftPosition (40, 30);
    window.reset();
    EXPECT_EQ (settings->getIntValue ("windowX"), 40);
    EXPECT_EQ (settings->getIntValue ("windowY"), 30);
    EXPECT_TRUE (settings->containsKey ("shouldMuteInput"));
}

// The window turns resizable for the editor after it has placed itself: the
// border goes around the editor at its zoom's size, and the window stays centred.
TEST_F (StandaloneWindow, TheResizableEditorKeepsItsSizeAndTheWindowStaysCentred)
{
    auto window = makeWindow();
    auto* editor = dynamic_cast<BrevalonEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (window->isResizable());
    EXPECT_EQ (editor->getWidth(), 1236);
    EXPECT_EQ (editor->getHeight(), 736);
    EXPECT_EQ (settings->getIntValue ("windowWidth"), 1236) << "the size the editor keeps is its own";

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_NEAR (window->getBounds().getCentreX(), display->userArea.getCentreX(), 1);
    EXPECT_NEAR (window->getBounds().getCentreY(), display->userArea.getCentreY(), 1);
}

// The window manager answers each frame the window asks for in turn, and a slow
// one reports an old frame after the window has asked for its final one (the
// first frame, before the resizable border existed and before the window was
// placed). The editor keeps its size, and the size it stores for the next start,
// and the window goes back around it; a size the editor takes itself still
// resizes the window.
TEST_F (StandaloneWindow, AFrameThatDoesNotFitTheEditorNeverResizesIt)
{
    auto window = makeWindow();
    auto* editor = dynamic_cast<BrevalonEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    const auto handle = showSettled (*window);
    ASSERT_NE (handle, 0u);
    ASSERT_EQ (window->getBounds().getWidth(), 1244);
    ASSERT_EQ (window->getBounds().getHeight(), 770);

    const auto here = window->getBounds();
    const struct
    {
        const char* what;
        test::WindowBounds frame;
    } frames[] {
        { "the first frame, at the top left with a 1 px border", { 0, 0, 1238, 764 } },
        { "the border's width narrower, the height following the editor", { here.getX(), here.getY(), 1238, 766 } },
        { "larger", { 20, 10, 1400, 900 } },
        { "smaller than the design size", { here.getX(), here.getY(), 700, 500 } },
    };
    for (const auto& [what, frame] : frames)
    {
        SCOPED_TRACE (what);
        const auto before = window->getBounds();
        ASSERT_TRUE (test::applyFrameFromOutside (handle, frame));
        // The frame arrives, then the window settles.
        for (int waited = 0; waited < 5000 && window->getBounds() == before; waited += 20)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_TRUE (settle (*window, quietMs));

        EXPECT_EQ (window->getWidth(), 1244);
        EXPECT_EQ (window->getHeight(), 770);
        EXPECT_EQ (editor->getWidth(), 1236);
        EXPECT_EQ (editor->getHeight(), 736);
        EXPECT_EQ (settings->getIntValue ("windowWidth"), 1236);
        EXPECT_EQ (settings->getIntValue ("windowHeight"), 736);
    }

    editor->setZoom (125, false);
    EXPECT_TRUE (settle (*window, quietMs));
    EXPECT_EQ (window->getWidth(), 1545 + 8);
    EXPECT_EQ (window->getHeight(), 920 + 34);
    EXPECT_EQ (settings->getIntValue ("windowWidth"), 1545);
    EXPECT_EQ (settings->getIntValue ("windowHeight"), 920);
}

// A window manager that puts its own frame back each time the window asks for its
// size (a screen too small for the editor, say) means it: after asking twice the
// window lays the editor out in that frame and stops asking, so the two never loop.
TEST_F (StandaloneWindow, AManagerThatHoldsItsFrameGetsItsWayAfterTwoRequests)
{
    auto window = makeWindow();
    auto* editor = dynamic_cast<BrevalonEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);
    const auto handle = showSettled (*window);
    ASSERT_NE (handle, 0u);
    const auto border = window->getContentComponentBorder();
    const auto own = window->getBounds();
    const test::WindowBounds held { own.getX(), own.getY(), 1400, 900 };
    ASSERT_NE (own.getWidth(), held.width);

    int framesPutBack = 0;
    ASSERT_TRUE (holdFrame (*window, handle, held, 0, framesPutBack));
    ASSERT_TRUE (settle (*window, quietMs));

    // Two requests of its own size at least, each answered with the held frame (a
    // frame put back later than the window looked again counts as no answer);
    // then the window keeps the frame, the editor takes the largest size its
    // proportions allow inside it, and the size the editor keeps is the one it has.
    EXPECT_GE (framesPutBack, 2);
    EXPECT_EQ (window->getWidth(), held.width);
    EXPECT_EQ (window->getHeight(), held.height);
    const auto area = border.subtractedFrom (window->getLocalBounds());
    const auto shown = window->getLocalArea (editor, editor->getLocalBounds());
    EXPECT_TRUE (area.contains (shown)) << shown.toString() << " in " << area.toString();
    EXPECT_TRUE (shown.getWidth() == area.getWidth() || shown.getHeight() == area.getHeight())
        << shown.toString() << " in " << area.toString();
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1236.0 / 736.0, 0.01);
    EXPECT_EQ (settings->getIntValue ("windowWidth"), editor->getWidth());
    EXPECT_EQ (settings->getIntValue ("windowHeight"), editor->getHeight());

    // The manager lets go; a size the editor takes itself resizes the window again.
    editor->setZoom (125, false);
    EXPECT_TRUE (settle (*window, quietMs));
    EXPECT_EQ (window->getWidth(), 1545 + border.getLeftAndRight());
    EXPECT_EQ (window->getHeight(), 920 + border.getTopAndBottom());
}

// A manager that answers slower than the window looks again (a loaded machine)
// still gets its way: the window standing at its own size before the answer
// came does not count as the manager agreeing, so the requests are not counted
// from nothing again each time.
TEST_F (StandaloneWindow, AManagerThatAnswersLateStillGetsItsWayAfterTwoRequests)
{
    auto window = makeWindow();
    const auto handle = showSettled (*window);
    ASSERT_NE (handle, 0u);
    const auto own = window->getBounds();
    const test::WindowBounds held { own.getX(), own.getY(), 1400, 900 };
    ASSERT_NE (own.getWidth(), held.width);

    int framesPutBack = 0;
    ASSERT_TRUE (holdFrame (*window, handle, held, BrevalonStandaloneWindow::frameSettleMs * 3 / 2, framesPutBack));
    ASSERT_TRUE (settle (*window, quietMs));
    EXPECT_GE (framesPutBack, 2);
    EXPECT_EQ (window->getWidth(), held.width);
    EXPECT_EQ (window->getHeight(), held.height);
}

// Resized by its corner, or zoomed in the settings dialog, then quit and started
// again: the window comes back at the size it was left, and the dialog marks
// the zoom it was left at.
TEST_F (StandaloneWindow, StartedAgainItComesBackAsItWasLeft)
{
    const auto editorOf = [] (BrevalonStandaloneWindow& window)
    { return dynamic_cast<BrevalonEditor*> (window.getAudioProcessor()->getActiveEditor()); };
    // Quits and starts again as the program does: the window goes, and the
    // next start makes the stored placement safe before a new window opens.
    const auto startAgain = [&] (std::unique_ptr<BrevalonStandaloneWindow>& window)
    {
        window.reset();
        standalone::keepStoredWindowOnScreen (*settings, juce::Desktop::getInstance().getDisplays().displays);
        window = makeWindow();
        ASSERT_NE (editorOf (*window), nullptr);
        ASSERT_NE (showSettled (*window), 0u);
    };

    auto window = makeWindow();
    ASSERT_NE (showSettled (*window), 0u);
    for (const int width : { 900, 618, 1545 })
    {
        SCOPED_TRACE ("resized to " + std::to_string (width));
        const int height = (int) std::lround (width * 736.0 / 1236.0);
        auto* editor = editorOf (*window);
        editor->setBoundsConstrained (editor->getBounds().withSize (width, height)); // as the corner does
        ASSERT_TRUE (settle (*window, quietMs));
        ASSERT_EQ (editor->getWidth(), width);
        startAgain (window);
        if (HasFatalFailure())
            return;
        EXPECT_EQ (editorOf (*window)->getWidth(), width);
        EXPECT_EQ (editorOf (*window)->getHeight(), height);
        EXPECT_EQ (window->getWidth(), width + standalone::frameWidth);
    }

    editorOf (*window)->getSettingsDialog()->onInterfaceSize (125);
    ASSERT_TRUE (settle (*window, quietMs));
    startAgain (window);
    if (HasFatalFailure())
        return;
    auto* editor = editorOf (*window);
    EXPECT_EQ (editor->getWidth(), 1545);
    EXPECT_EQ (editor->storedZoom(), 125);
    const auto& sizes = editor->getSettingsDialog()->interfaceSizeButtons();
    for (int i = 0; i < sizes.size(); ++i)
        EXPECT_EQ (sizes[i]->getToggleState(), i == 1) << "size button " << i;
}

TEST_F (StandaloneWindow, ItsBorderNeverTakesTheMouseSoTheSizeFollowsTheEditor)
{
    auto window = makeWindow();
    window->setResizable (true, false); // as it is for a resizable editor
    window->resized();

    const auto borders = findAll<juce::ResizableBorderComponent> (*window);
    ASSERT_FALSE (borders.empty());
    for (auto* border : borders)
    {
        bool clicksOnIt = true, clicksOnChildren = true;
        border->getInterceptsMouseClicks (clicksOnIt, clicksOnChildren);
        EXPECT_FALSE (clicksOnIt);
        EXPECT_FALSE (clicksOnChildren);
    }
}

TEST_F (StandaloneWindow, WithoutAnAudioDeviceTheAudioSettingsSayNoneIsOpen)
{
    auto window = makeWindow();
    if (window->getDeviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "this machine has an audio device";

    // The "Options" menu's "Audio/MIDI Settings..." entry.
    window->handleMenuResult (1);

    juce::DialogWindow* dialog = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            dialog = d;
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio/MIDI Settings");

    juce::StringArray shown;
    for (auto* box : findAll<juce::ComboBox> (*dialog))
        if (box->isVisible())
            shown.add (box->getText());
    EXPECT_TRUE (shown.contains ("<< none >>")) << shown.joinIntoString (" | ");

    dialog->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace
