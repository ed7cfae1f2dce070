/*
 * Refreshes registered controls from two singleton timers that share one removal helper and one
 * list walk. A pass raises its ticker's iterating flag, so a control that leaves in the middle of
 * it only blanks its slot, and the blanks are swept out when the outermost pass ends. While a pass
 * runs, a file-level pointer leads to a cache of window and parent visibility, which
 * isShowingOnScreen fills and reads. The ghost pass first gathers the controls whose ghost moved,
 * then repaints them grouped by parent.
 */
#include "ui/controls/ControlTickers.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ParameterControl.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // What a ticker pass has learnt: each window's answer (asking a window is a
    // round trip to the window system) and each parent's (controls mostly share
    // a few parents, whose ancestry is walked once).
    struct PassAnswers
    {
        std::vector<std::pair<const juce::ComponentPeer*, bool>> windows;
        std::vector<std::pair<const juce::Component*, bool>> parents;
    };
    // Null outside a pass, which makes the lookups ask afresh; answers kept longer than one pass
    // would go stale.
    PassAnswers* answersOfThePass = nullptr;

    // Installs an empty cache for its scope and puts the former one back on exit, so a pass nested
    // in another leaves the outer answers intact.
    struct PassWindows
    {
        PassWindows() : previous (answersOfThePass) { answersOfThePass = &answers; }
        ~PassWindows() { answersOfThePass = previous; }

        PassAnswers answers;
        PassAnswers* previous;
    };

    // A null peer, from a component tree that is in no window, counts as not shown.
    bool windowShown (const juce::ComponentPeer* peer)
    {
        if (peer == nullptr)
            return false;
        if (answersOfThePass == nullptr)
            return ! peer->isMinimised();
        for (const auto& [window, shown] : answersOfThePass->windows)
            if (window == peer)
                return shown;
        const bool shown = ! peer->isMinimised();
        answersOfThePass->windows.push_back ({ peer, shown });
        return shown;
    }

    // Whether a component and all its ancestors are visible in a shown window.
    bool showingUpTheTree (const juce::Component& component)
    {
        const juce::Component* top = &component;
        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            if (! c->isVisible())
                return false;
            // Trails c by one step, because c is null when the loop ends and the root is still
            // needed to find the window.
            top = c;
        }
        return windowShown (top->getPeer());
    }

    // Nulls the entry during a pass, erases it otherwise; true when the list
    // is empty afterwards.
    bool removeFrom (std::vector<ParameterControl*>& controls, bool iterating, ParameterControl* control)
    {
        const auto found = std::find (controls.begin(), controls.end(), control);
        if (found != controls.end())
        {
            // Erasing here would shift the later entries under the index in walk, and one control
            // would miss its visit.
            if (iterating)
                *found = nullptr;
            else
                controls.erase (found);
        }
        // Nulled entries still count, so a removal during a pass answers false and the timer is
        // stopped by the pass itself, after its sweep.
        return controls.empty();
    }

    // Runs a pass over the list, visiting controls added meanwhile, then erases
    // the entries removed during it; true when the list is then empty.
    template <class Visit>
    bool walk (std::vector<ParameterControl*>& controls, bool& iterating, Visit&& visit)
    {
        const PassWindows windows;
        // Saved rather than simply cleared afterwards: an inner pass over the same list must leave
        // the flag up, or it would erase entries under the outer loop.
        const bool wasIterating = iterating;
        iterating = true;
        // Indexed, with the size read on each turn, since a visit may add a control and the
        // push_back may move the storage.
        for (size_t i = 0; i < controls.size(); ++i)
            if (auto* c = controls[i])
                visit (*c);
        iterating = wasIterating;
        if (! iterating)
            controls.erase (std::remove (controls.begin(), controls.end(), nullptr), controls.end());
        return controls.empty();
    }
} // namespace

bool isShowingOnScreen (const juce::Component& component)
{
    // Siblings differ in their own flag, so it is tested here and the cache holds the parent's
    // answer alone.
    if (! component.isVisible())
        return false;
    auto* parent = component.getParentComponent();
    if (parent == nullptr || answersOfThePass == nullptr)
        return showingUpTheTree (component);
    for (const auto& [known, shown] : answersOfThePass->parents)
        if (known == parent)
            return shown;
    const bool shown = showingUpTheTree (*parent);
    answersOfThePass->parents.push_back ({ parent, shown });
    return shown;
}

//==============================================================================
ControlTicker& ControlTicker::instance()
{
    static ControlTicker ticker;
    return ticker;
}

int ControlTicker::period()
{
    // A rate of 60 gives 1000 / 20 = 50 ms, a rate of 10 gives 100 ms. The rate must be at least
    // 1, which add checks before calling.
    return 1000 / std::min (frameRate(), 20);
}

void ControlTicker::add (ParameterControl* control)
{
    if (control == nullptr)
        return;
    controls.push_back (control);
    if (! isTimerRunning())
    {
        // With a rate below 1 the control is still listed, and a later add tries the timer again.
        if (frameRate() < 1)
            stopTimer();
        else
            startTimer (period());
    }
}

void ControlTicker::remove (ParameterControl* control)
{
    if (removeFrom (controls, iterating, control))
        stopTimer();
}

void ControlTicker::timerCallback()
{
    // Read once, so the whole pass works with the same pointer position.
    const auto mouse = juce::Desktop::getMousePosition();
    if (walk (controls, iterating, [mouse] (ParameterControl& c) { c.tick (mouse); }))
        stopTimer();
}

//==============================================================================
GhostTicker& GhostTicker::instance()
{
    static GhostTicker ticker;
    return ticker;
}

void GhostTicker::add (ParameterControl* control)
{
    if (control == nullptr)
        return;
    controls.push_back (control);
    if (! isTimerRunning())
        start();
}

void GhostTicker::remove (ParameterControl* control)
{
    if (removeFrom (controls, iterating, control))
        stopTimer();
}

void GhostTicker::onFrame()
{
    moved.clear();
    const juce::uint32 now = controlMilliseconds();
    const bool empty = walk (controls, iterating, [this, now] (ParameterControl& c)
    {
        // Hidden and unrouted controls leave before the matrix is asked, so no peak is taken on
        // their behalf.
        if (c.incomingRoutes.empty() || c.processor == nullptr || ! isShowingOnScreen (c))
            return;
        const int d = c.destinationIndex;
        const float v = d >= 0 && d < modulationDestinationCount ? c.processor->matrix.takeModulationPeak (d) : 0.0f;
        // A non-finite peak becomes 0, because a NaN would pass through follow into the stored
        // ghost value. Repainting is left to repaintMoved, which can merge areas.
        if (follow (c, std::isfinite (v) ? v : 0.0f, now, false))
            moved.push_back (&c);
    });
    repaintMoved();
    if (empty)
        stopTimer();
}

void GhostTicker::repaintMoved()
{
    constexpr size_t manyInOneParent = 8;
    // Puts siblings next to each other for the run search below; std::less gives a valid order
    // even for unrelated pointers.
    std::stable_sort (moved.begin(), moved.end(), [] (const ParameterControl* a, const ParameterControl* b)
                      { return std::less<const juce::Component*>() (a->getParentComponent(), b->getParentComponent()); });
    for (size_t i = 0; i < moved.size();)
    {
        auto* parent = moved[i]->getParentComponent();
        size_t j = i;
        juce::Rectangle<int> area;
        while (j < moved.size() && moved[j]->getParentComponent() == parent)
            area = area.getUnion (moved[j++]->getBounds());
        // A run of 8 siblings costs one repaint of their union, a run of 7 costs seven small ones.
        // Controls without a parent repaint themselves.
        if (parent != nullptr && j - i >= manyInOneParent)
            parent->repaint (area);
        else
            for (size_t k = i; k < j; ++k)
                moved[k]->repaint();
        i = j;
    }
    moved.clear();
}

// The held peak glides in a straight line to v over 200 ms. With a peak of 0.8 and v at 0.2, 50 ms
// give t = 0.25 and a ghost of 0.65.
bool GhostTicker::follow (ParameterControl& c, float v, juce::uint32 now, bool repaintNow)
{
    // The unsigned difference stays right when the millisecond counter wraps round to 0.
    const float t = std::min ((float) (juce::uint32) (now - c.ghostPeakTime) / 200.0f, 1.0f);
    float decayed = c.ghostPeak + t * (v - c.ghostPeak);
    // A value at least as large as the decayed peak, or one of opposite sign, takes over at once
    // and restarts the hold.
    if (std::abs (v) >= std::abs (decayed) || c.ghostPeak * v < 0.0f)
    {
        c.ghostPeak = v;
        c.ghostPeakTime = now;
        decayed = v;
    }
    // A smaller step is not stored, so slow drift adds up until it passes the limit.
    if (std::abs (decayed - c.ghostValue) <= 1.0e-4f)
        return false;
    c.ghostValue = decayed;
    if (repaintNow)
        c.repaint();
    return true;
}
} // namespace brevalon
