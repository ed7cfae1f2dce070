#pragma once

#include "tools/gallery/Gallery.h"
#include "ui/lookandfeel/BrevalonLookAndFeel.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brevalon::test
{
// Widget tests: the dark theme and one look-and-feel, as an editor has them.
class UiTest : public ::testing::Test
{
protected:
    UiTest();
    ~UiTest() override;

    // Installs the look-and-feel on a component (and so on its children).
    template <class ComponentType>
    ComponentType& styled (ComponentType& c)
    {
        c.setLookAndFeel (&lookAndFeel);
        styledComponents.push_back (&c);
        return c;
    }

    BrevalonLookAndFeel lookAndFeel;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> styledComponents;
};

using gallery::hover;
using gallery::mouseAt;

// The component painted into an image of its size (times scale), no desktop.
juce::Image paintComponent (juce::Component& c, float scale = 1.0f);

// The component and its children painted at a scale onto a clear ARGB image of
// its size times the scale, as a window's back buffer receives them (kept
// images see the scale as their pixel scale).
juce::Image paintAtScale (juce::Component& c, float scale);

// One change to what a kept picture is drawn from, and the scale of the paint
// that follows it.
struct PictureChange
{
    const char* what;
    std::function<void()> change;
    float scale;
};

// Walks a component that keeps a picture of its drawing through the changes in
// turn. After each change (and follow, which brings it to the component): the
// next paint matches afresh (a new component in the same state, painted at that
// scale) within four levels, differs clearly from the paint before it at the
// same scale, and two more paints still match. `picture` names the kept picture
// in the failure messages.
void expectKeptPictureFollows (juce::Component& kept, const char* picture, const std::vector<PictureChange>& changes,
                               const std::function<juce::Image (float)>& afresh, const std::function<void()>& follow = {});

// A painter run on a transparent image of width x height.
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& painter);

// Channel-wise distance of two colours, alpha included.
int colourDistance (juce::Colour a, juce::Colour b);

::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3);

// True when no pixel outside area (in image pixels) has any alpha.
::testing::AssertionResult nothingOutside (const juce::Image& image, juce::Rectangle<int> area);

// Counts pixels that are close to a colour.
int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance, juce::Rectangle<int> area = {});

// A clock the test moves by hand (for the easing store and drag pointers).
struct ManualClock
{
    static inline double nowMs = 1000.0;
    static double read() { return nowMs; }
};

// Runs the message loop for a while so that posted work and repaints happen.
void pumpMessages (int milliseconds);

// Runs the message loop until a paint counter has stood still for quietMs
// (or timeoutMs has passed): a loaded machine can deliver an expose late, and
// a late one must not land in the count of the next step.
void settlePaints (const int& paints, int quietMs = 200, int timeoutMs = 3000);

// The paints one step causes on a component that is on screen: the step runs,
// then the loop runs for lookMs; a wanted paint may take a while to arrive, so
// it is waited for (up to two seconds), while an unwanted one is looked for in
// the short window alone. Then the window settles uncounted, so that a late
// expose never lands in the next step's count. (The settling comes after the
// count, not before: a widget whose own frame timer runs would take the step's
// change on its own during it.) The first count after a window shows is
// settled by an uncounted step or by settlePaints.
int paintsAfter (const int& paints, const std::function<void()>& step, bool paintWanted, int lookMs = 60);

// Runs the message loop until every message posted before the call has been
// delivered, however slowly the machine runs; false when that took longer than
// timeoutMs.
bool runPostedMessages (int timeoutMs = 10000);

// Lets go of any mouse button that a mouse source still holds down (a press
// sent to a window that closed before its release), so that the next test does
// not start with a drag under way. Every widget test does this when it ends.
void releaseMouseButtons();

// Makes sure a window manager runs on the X display, starting openbox when none
// does: JUCE needs one to put windows on the desktop. False when there is no
// display to use.
bool ensureWindowManager();

// Puts a component on the desktop in a window of its own and runs the message
// loop for settleMs, and on until the window shows; false when it has not
// shown within timeoutMs. Where a display is set a window that does not show is
// a fault, so callers fail on false (they skip only without a display).
bool showOnDesktop (juce::Component& c, int windowStyleFlags, int settleMs = 300, int timeoutMs = 10000);
} // namespace brevalon::test
