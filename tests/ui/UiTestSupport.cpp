#include "UiTestSupport.h"

#include "support/ImageChecks.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace brevalon::test
{
UiTest::UiTest()
{
    theme::switchTo ("dark");
}

UiTest::~UiTest()
{
    for (auto& c : styledComponents)
        if (c != nullptr)
            c->setLookAndFeel (nullptr);
    releaseMouseButtons();
}

juce::Image paintComponent (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

juce::Image paintAtScale (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    c.paintEntireComponent (g, false);
    return image;
}

void expectKeptPictureFollows (juce::Component& kept, const char* picture, const std::vector<PictureChange>& changes,
                               const std::function<juce::Image (float)>& afresh, const std::function<void()>& follow)
{
    for (int i = 0; i < 3; ++i)
        paintAtScale (kept, 1.0f);
    auto previous = paintAtScale (kept, 1.0f);
    float previousScale = 1.0f;
    for (const auto& step : changes)
    {
        step.change();
        if (follow != nullptr)
            follow();
        const auto expected = afresh (step.scale);
        const auto next = paintAtScale (kept, step.scale);
        EXPECT_LE (largestChannelDifference (next, expected), 4) << step.what << ": the kept " << picture << " is stale";
        if (step.scale == previousScale)
            EXPECT_GT (largestChannelDifference (next, previous), 20) << step.what << " changes the picture";
        for (int i = 0; i < 2; ++i)
            EXPECT_LE (largestChannelDifference (paintAtScale (kept, step.scale), expected), 4)
                << step.what << ": the kept " << picture << ", painted again";
        previous = next;
        previousScale = step.scale;
    }
}

juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    painter (g);
    return image;
}

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()) });
}

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not within " << tolerance << " of "
                                         << expected.toDisplayString (true);
}

::testing::AssertionResult nothingOutside (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! area.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") outside "
                                                     << area.toString() << " is painted";
    return ::testing::AssertionSuccess();
}

int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = image.getBounds();
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                ++n;
    return n;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void releaseMouseButtons()
{
    auto& desktop = juce::Desktop::getInstance();
    if (desktop.getNumDraggingMouseSources() > 0)
    {
        // The source's button state changes only through a window's events:
        // a release sent through a window of its own.
        juce::Component stand;
        stand.setBounds (0, 0, 4, 4);
        stand.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        if (auto* peer = stand.getPeer())
        {
            for (int tries = 0; tries < 16 && desktop.getNumDraggingMouseSources() > 0; ++tries)
            {
                if (auto* source = desktop.getDraggingMouseSource (0))
                    peer->handleMouseEvent (source->getType(), {}, {}, juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation,
                                            source->getLastMouseDownTime().toMilliseconds() + 1, {}, source->getIndex());
            }
        }
        stand.removeFromDesktop();
    }
    juce::ModifierKeys::currentModifiers = {};
}

void settlePaints (const int& paints, int quietMs, int timeoutMs)
{
    for (int quiet = 0, waited = 0; quiet < quietMs && waited < timeoutMs; waited += 20)
    {
        const int before = paints;
        pumpMessages (20);
        quiet = paints == before ? quiet + 20 : 0;
    }
}

int paintsAfter (const int& paints, const std::function<void()>& step, bool paintWanted, int lookMs)
{
    const int before = paints;
    step();
    pumpMessages (lookMs);
    for (int waited = lookMs; paintWanted && paints == before && waited < 2000; waited += 20)
        pumpMessages (20);
    const int caused = paints - before;
    settlePaints (paints);
    return caused;
}

bool runPostedMessages (int timeoutMs)
{
    // The message queue is first in, first out: once a marker posted now is
    // delivered, so is everything posted before it.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! delivered->load() && juce::Time::getMillisecondCounterHiRes() - start < (double) timeoutMs)
        pumpMessages (5);
    return delivered->load();
}

bool showOnDesktop (juce::Component& c, int windowStyleFlags, int settleMs, int timeoutMs)
{
    c.addToDesktop (windowStyleFlags);
    c.setVisible (true);
    pumpMessages (settleMs);
    for (int waited = settleMs; ! c.isShowing() && waited < timeoutMs; waited += 20)
        pumpMessages (20);
    return c.isShowing();
}

bool ensureWindowManager()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;
    // openbox quits at once when another window manager runs (the test command
    // starts one for the whole run); otherwise it stays until the X server goes.
    static const bool ready = []
    {
        static juce::ChildProcess windowManager;
        if (! windowManager.start (juce::StringArray { "openbox", "--sm-disable" }, 0))
            return true; // no openbox: rely on whatever the display has
        for (int waited = 0; waited < 400 && windowManager.isRunning(); waited += 10)
            juce::Thread::sleep (10);
        return true;
    }();
    return ready;
}

namespace
{
    // JUCE loads the X libraries at run time and unloads them at shut-down;
    // kept loaded, what they hold for the life of the process is still named
    // at exit, so the leak checker's suppressions for them apply.
    //
    // JUCE installs its X error handler only in an application of its own, so
    // in a test program Xlib's default handler ended the whole program on a
    // protocol error ("BadWindow" for a query about a window the window
    // manager had just torn down, seen with several programs on one loaded
    // display). Like JUCE in its applications, the test programs let X report
    // such an error without ending the process.
    int ignoreXError (void*, void*)
    {
        return 0;
    }

    [[maybe_unused]] const bool xLibrariesPinned = []
    {
        for (const char* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1",
                                  "libXrandr.so.2" })
            dlopen (name, RTLD_NOW | RTLD_NODELETE);
        using Handler = int (*) (void*, void*);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE))
            if (auto* setHandler = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                setHandler (&ignoreXError);
        return true;
    }();

    // JUCE learns the window manager's atoms when it first talks to the X
    // server, so the manager must run before any case of the program does.
    struct WindowManagerEnvironment : ::testing::Environment
    {
        void SetUp() override { ensureWindowManager(); }
    };

    [[maybe_unused]] auto* const windowManagerEnvironment = ::testing::AddGlobalTestEnvironment (new WindowManagerEnvironment);
} // namespace
} // namespace brevalon::test
