#include "ui/controls/ControlTickers.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ParameterControl.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Nulls the entry during a pass, erases it otherwise; true when the list
    // is empty afterwards.
    bool removeFrom (std::vector<ParameterControl*>& controls, bool iterating, ParameterControl* control)
    {
        const auto found = std::find (controls.begin(), controls.end(), control);
        if (found != controls.end())
        {
            if (iterating)
                *found = nullptr;
            else
                controls.erase (found);
        }
        return controls.empty();
    }

    // Runs a pass over the list, visiting controls added meanwhile, then erases
    // the entries removed during it; true when the list is then empty.
    template <class Visit>
    bool walk (std::vector<ParameterControl*>& controls, bool& iterating, Visit&& visit)
    {
        const bool wasIterating = iterating;
        iterating = true;
        for (size_t i = 0; i < controls.size(); ++i)
            if (auto* c = controls[i])
                visit (*c);
        iterating = wasIterating;
        if (! iterating)
            controls.erase (std::remove (controls.begin(), controls.end(), nullptr), controls.end());
        return controls.empty();
    }
} // namespace

//==============================================================================
ControlTicker& ControlTicker::instance()
{
    static ControlTicker ticker;
    return ticker;
}

int ControlTicker::period()
{
    return 1000 / std::min (frameRate(), 20);
}

void ControlTicker::add (ParameterControl* control)
{
    if (control == nullptr)
        return;
    controls.push_back (control);
    if (! isTimerRunning())
    {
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
    const bool empty = walk (controls, iterating, [] (ParameterControl& c)
    {
        if (c.incomingRoutes.empty() || c.processor == nullptr || ! c.isShowing())
            return;
        const juce::uint32 now = controlMilliseconds();
        const int d = c.destinationIndex;
        const float v = d >= 0 && d < modulationDestinationCount ? c.processor->matrix.takeModulationPeak (d) : 0.0f;
        follow (c, std::isfinite (v) ? v : 0.0f, now);
    });
    if (empty)
        stopTimer();
}

void GhostTicker::follow (ParameterControl& c, float v, juce::uint32 now)
{
    const float t = std::min ((float) (juce::uint32) (now - c.ghostPeakTime) / 200.0f, 1.0f);
    float decayed = c.ghostPeak + t * (v - c.ghostPeak);
    if (std::abs (v) >= std::abs (decayed) || c.ghostPeak * v < 0.0f)
    {
        c.ghostPeak = v;
        c.ghostPeakTime = now;
        decayed = v;
    }
    if (std::abs (decayed - c.ghostValue) > 1.0e-4f)
    {
        c.ghostValue = decayed;
        c.repaint();
    }
}
} // namespace brevalon
