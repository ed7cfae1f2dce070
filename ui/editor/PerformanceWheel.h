#pragma once

#include "ui/controls/OwnsParameters.h"
#include "ui/controls/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The pitch wheel (index 0) and the mod wheel (index 1) of the performance
// strip: a ribbed wheel seen edge-on with a dimple that rides up and down as it
// turns. The pitch wheel springs back to its centre when released; the mod
// wheel stays, returns to 0 on a double-click and can keep a rest position in
// a parameter, set from its right-click menu.
namespace brevalon
{
class PerformanceWheel : public juce::Component,
                         public audit::OwnsParameters,
                         private juce::Timer
{
public:
    explicit PerformanceWheel (int index);
    ~PerformanceWheel() override;

    // Called with each new value (0..1).
    std::function<void (float)> onValueChange;

    void setValue (float v);
    float getValue() const noexcept { return value; }
    int getIndex() const noexcept { return index; }

    // The parameter that keeps the rest position (null: no rest features).
    void setStoredRest (juce::RangedAudioParameter* parameter);
    juce::RangedAudioParameter* getStoredRest() const noexcept { return storedRest; }
    // The rest parameter, which the rest menu sets and clears.
    juce::StringArray ownedParameterIds() const override;
    void showRestMenu();
    // The rest menu: 1 "Set rest here", 2 "Clear rest" (only with a rest set).
    juce::PopupMenu makeRestMenu() const;
    // What the rest menu's items do (1 "Set rest here", 2 "Clear rest").
    void applyRestMenuResult (int result);

    // The wheel picture's sub-image, decoded and cut once per process.
    static const juce::Image& picture();

    bool isReturning() const { return isTimerRunning(); }
    // One 16 ms step of the return toward the wheel's resting value.
    void timerCallback() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    float restingValue() const noexcept { return index == 1 ? 0.0f : 0.5f; }

    juce::RangedAudioParameter* storedRest = nullptr;
    std::unique_ptr<ParameterFollower> restFollower;
    int index;
    float value;
    bool dragging = false;
    float dragStartValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceWheel)
};
} // namespace brevalon
