#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

// Animation without a timer per widget. One process-wide store keeps eased
// levels keyed by (component, channel): a painter asks for the level it wants to
// show and gets the eased value back, and the store's one timer moves every
// level toward its target and repaints its component until all are still. The
// same timer fades the photographs (stills) that make layout changes
// cross-fade. FrameTimer is the base of views that repaint every frame.
//
// Everything here runs on the message thread.
namespace brevalon
{
// The frame-rate choice ("uiMaxFps"): 0 = 30, 1 = 60, 2 = 120 frames per second.
inline int frameRateChoice = 1;
int frameRateFor (int choice); // the choice clamped to 0..2
int frameRate();               // of frameRateChoice
int frameIntervalMs();         // 1000 / frameRate() in integer arithmetic

// The base of widgets that repaint every frame, at the rate of frameRateChoice;
// a running timer follows a changed choice on its next tick.
class FrameTimer : public juce::Timer
{
public:
    void start();
    virtual void onFrame() = 0;
    void timerCallback() override;
};
} // namespace brevalon

namespace brevalon::ease
{
inline constexpr float noStart = std::numeric_limits<float>::quiet_NaN();

// Multiplies every easing and fade time (the capture hook's "motion" command
// sets it, 0.25..8).
inline double animationTimeFactor = 1.0;

// The clock of the store and the stills, in milliseconds (the high-resolution
// counter; tests put a clock of their own here).
inline double (*clockMs)() = &juce::Time::getMillisecondCounterHiRes;

class Still;

class Levels : private juce::Timer
{
public:
    // The one instance, created when none lives; editors keep it through their
    // look-and-feel, so it goes with the last editor.
    static std::shared_ptr<Levels> shared();
    // The living instance, or null.
    static Levels* instance();

    Levels();
    ~Levels() override;

    // Sets the target of (component, channel) and returns its current level. A
    // new entry (or one whose component has gone) starts at start, or at the
    // target when start is NaN; seconds <= 0 jumps to the target.
    float follow (juce::Component* component, int channel, float target, float seconds, float start = noStart);
    float current (juce::Component* component, int channel, float fallback) const;

    // Lays a faded photograph over a component (the StillCapture's end).
    void addStill (juce::Component& over, juce::Rectangle<int> area, juce::Image snapshot, float fadeSeconds);

    // One step of the timer at the given time (the timer calls it with the clock).
    void step (double nowMs);

    bool isAnimating() const { return isTimerRunning(); }
    int levelCount() const { return (int) levels.size(); }
    int stillCount() const { return (int) stills.size(); }

private:
    void timerCallback() override;
    void startIfIdle();

    struct Entry
    {
        juce::Component::SafePointer<juce::Component> component;
        float current = 0.0f;
        float target = 0.0f;
        float seconds = 0.14f;
    };

    std::map<std::pair<const juce::Component*, int>, Entry> levels;
    std::vector<std::unique_ptr<Still>> stills;
    double lastTickMs = 0.0;
};

// Levels::follow on the living instance; the target itself when none lives.
float follow (juce::Component* component, int channel, float target, float seconds, float start = noStart);

// A box that slides toward target, the edge it moves toward leading (0.18 s)
// and the other trailing (0.3 s); at least 4 px each way. Channels 200..203.
juce::Rectangle<float> bounds (juce::Component* component, juce::Rectangle<float> target);

// A photograph of part of a component that fades out over the new content.
class Still : public juce::Component
{
public:
    Still (juce::Image snapshot, double startMs, float fadeSeconds);
    void paint (juce::Graphics& g) override;

    juce::Image snapshot;
    double startMs;
    float fadeSeconds;
    float alpha = 1.0f;
};

// Photographs an area of a component now; when it goes out of scope the
// photograph is laid over the changed component and fades out.
class StillCapture
{
public:
    StillCapture (juce::Component& component, juce::Rectangle<int> area, float fadeSeconds);
    ~StillCapture();

    StillCapture (const StillCapture&) = delete;
    StillCapture& operator= (const StillCapture&) = delete;

private:
    juce::Component::SafePointer<juce::Component> component;
    juce::Rectangle<int> area;
    float fadeSeconds;
    juce::Image snapshot;
};
} // namespace brevalon::ease
