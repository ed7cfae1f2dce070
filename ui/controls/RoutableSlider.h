#pragma once

#include "ui/lookandfeel/DragPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The knob of a parameter control: a rotary slider whose left drag goes through
// a drag pointer, whose values can be held to a list of allowed stops that
// share the travel equally, and which turns a right drag into a modulation
// route drag and Alt, Ctrl and right clicks into callbacks.
namespace brevalon
{
class DragFeelSlider : public juce::Slider
{
public:
    DragPointer dragPointer;
};

class RoutableSlider : public DragFeelSlider
{
public:
    RoutableSlider();
    ~RoutableSlider() override;

    // Asked on a right press; true starts a route drag.
    std::function<bool (const juce::MouseEvent&)> onRouteDragStart;
    // Each move of an active route drag, with the drag pointer's event.
    std::function<void (const juce::MouseEvent&)> onRouteDrag;
    // A right press released within 3 px.
    std::function<void()> onRightClick;
    // Every right release.
    std::function<void()> onRouteDragEnd;
    std::function<void()> onAltClick;
    // Ctrl+press and every double click.
    std::function<void()> onCommandClick;

    // Ascending allowed values; with two or more the knob's travel is shared
    // equally between neighbouring stops. The caller then sets the value.
    void setAllowedStops (std::vector<float> stops);
    const std::vector<float>& getAllowedStops() const noexcept { return allowedStops; }

    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    // Arrow keys step the value as one complete change (JUCE's slider sends no
    // drag notification for them, so a host would see no gesture).
    bool keyPressed (const juce::KeyPress&) override;

    bool isRightButtonDown() const noexcept { return rightButtonDown; }
    bool isRouteDragActive() const noexcept { return routeDragActive; }

private:
    std::vector<float> allowedStops;
    bool rightButtonDown = false;
    bool routeDragActive = false;
    bool movedSincePress = false;
};

// The stop nearest to v; of equally near stops the one nearer the front.
float nearestAllowedStop (const std::vector<float>& stops, float v);
} // namespace brevalon
