#pragma once

#include "ui/lookandfeel/Ease.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The two process-wide timers that keep every parameter control live: the
// control ticker (50 ms: hover, value text and route refresh, done by the
// control's tick) and the ghost ticker (every frame: the newest modulated
// value of each modulated control, with a 200 ms peak hold). Controls register
// in their constructor and leave in their destructor; a list is never shrunk
// while a pass walks it (a removed entry is nulled and erased after the pass),
// and a ticker stops when its list is empty. Message thread only.
namespace brevalon
{
class ParameterControl;

// The millisecond counter of the controls' hover holds and ghosts (tests put a
// clock of their own here).
inline juce::uint32 (*controlMilliseconds)() = &juce::Time::getMillisecondCounter;

// Whether a component is visible and on screen (its window shown, not
// minimised). During a ticker pass each window is asked once, not once per
// control (asking a window is a round trip to the window system), and each
// parent's ancestry is walked once for all the controls it holds.
bool isShowingOnScreen (const juce::Component& component);

class ControlTicker : public juce::Timer
{
public:
    static ControlTicker& instance();

    void add (ParameterControl* control);
    void remove (ParameterControl* control);
    // One pass (the timer's callback).
    void timerCallback() override;

    // 1000 / min (frame rate, 20) ms.
    static int period();

    std::vector<ParameterControl*> controls;
    bool iterating = false;

private:
    ControlTicker() = default;
};

class GhostTicker : public FrameTimer
{
public:
    static GhostTicker& instance();

    void add (ParameterControl* control);
    void remove (ParameterControl* control);
    // One pass (every frame).
    void onFrame() override;

    // The ghost of one control for the newest modulated value v at a time;
    // true when it moved (and the control was repainted, with repaintNow).
    static bool follow (ParameterControl& control, float value, juce::uint32 now, bool repaintNow = true);

    std::vector<ParameterControl*> controls;
    bool iterating = false;

private:
    GhostTicker() = default;
    // Repaints the controls whose ghost moved in a pass: a parent with many of
    // them repaints their union once (a window's list of areas to repaint
    // grows slowly with many small areas).
    void repaintMoved();

    std::vector<ParameterControl*> moved;
};
} // namespace brevalon
