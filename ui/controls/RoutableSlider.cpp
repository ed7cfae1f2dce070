/*
 * A knob that can be limited to a list of stops and that splits mouse presses between value
 * editing and callbacks. Alt and Ctrl presses go to their callbacks when these are set; other
 * presses edit the value, except that the right button starts a route drag or, if the pointer
 * hardly moves, counts as a right click. The press decides the path, and the drag and release
 * handlers follow it through rightButtonDown. Stops act twice, in the slider's range and in
 * snapValue.
 */
#include "ui/controls/RoutableSlider.h"

#include "ui/lookandfeel/Dial.h"

#include <cmath>

namespace brevalon
{
float nearestAllowedStop (const std::vector<float>& stops, float v)
{
    if (stops.empty())
        return v;
    float best = stops.front();
    float distance = std::abs (v - best);
    for (size_t i = 1; i < stops.size(); ++i)
    {
        const float d = std::abs (v - stops[i]);
        // The strict comparison lets the earlier stop win a tie: with stops 0 and 1, a value of
        // 0.5 gives 0.
        if (d < distance)
        {
            distance = d;
            best = stops[i];
        }
    }
    return best;
}

RoutableSlider::RoutableSlider()
{
    dial::configureKnob (*this);
}

RoutableSlider::~RoutableSlider() = default;

void RoutableSlider::setAllowedStops (std::vector<float> stops)
{
    allowedStops = std::move (stops);
    // A mapping needs two stops. With fewer the range stays as it was, though a single stop still
    // takes effect through snapValue.
    if (allowedStops.size() < 2)
        return;

    const double start = getMinimum(), end = getMaximum();
    // The lambdas hold their own copy, so they do not depend on this object's list.
    const auto s = allowedStops;
    const int n = (int) s.size() - 1;
    // Gives each gap between stops equal travel, whatever its size. Stops must ascend and lie
    // within the slider's current minimum and maximum. With 1, 2, 4, 8, position 0.5 gives c = 1.5
    // and a value of 3, and the inverse turns 3 back into 1.5 / 3 = 0.5; snapping 3 then gives 2,
    // the earlier of two equally near stops.
    juce::NormalisableRange<double> range (
        start, end,
        [s, n] (double lo, double hi, double p)
        {
            const double c = juce::jlimit (0.0, (double) n, (double) n * p);
            const int i = (int) std::floor (c);
            // At full travel i equals n and there is no next stop to interpolate towards.
            const double v = i < n ? (double) s[(size_t) i] + (c - i) * ((double) s[(size_t) i + 1] - (double) s[(size_t) i])
                                   : (double) s[(size_t) n];
            return juce::jlimit (lo, hi, v);
        },
        [s, n] (double, double, double v)
        {
            if (v <= s.front())
                return 0.0;
            if (v >= s.back())
                return 1.0;
            for (int i = 0; i < n; ++i)
                if (v <= s[(size_t) i + 1])
                {
                    const double gap = (double) s[(size_t) i + 1] - (double) s[(size_t) i];
                    const double f = gap > 0.0 ? (v - (double) s[(size_t) i]) / gap : 0.0;
                    return juce::jlimit (0.0, 1.0, ((double) i + f) / (double) n);
                }
            return 1.0;
        },
        [s] (double, double, double v) { return (double) nearestAllowedStop (s, (float) v); });
    setNormalisableRange (range);
}

double RoutableSlider::snapValue (double attemptedValue, juce::Slider::DragMode)
{
    return allowedStops.empty() ? attemptedValue : (double) nearestAllowedStop (allowedStops, (float) attemptedValue);
}

void RoutableSlider::mouseDown (const juce::MouseEvent& e)
{
    // Alt is tested before Ctrl. A modifier without a callback falls through to an ordinary press.
    if (e.mods.isAltDown() && onAltClick != nullptr)
    {
        onAltClick();
        return;
    }
    if (e.mods.isCtrlDown() && onCommandClick != nullptr)
    {
        onCommandClick();
        return;
    }
    rightButtonDown = e.mods.isRightButtonDown();
    if (! rightButtonDown)
    {
        dragPointer.begin (e, false);
        juce::Slider::mouseDown (e);
        return;
    }
    movedSincePress = false;
    // The callback may decline by returning false; the press can then still end as a right click.
    routeDragActive = onRouteDragStart != nullptr && onRouteDragStart (e);
    if (routeDragActive)
        dragPointer.begin (e, false);
}

void RoutableSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (rightButtonDown)
    {
        // The distance is rounded first, so 3.4 px is still a click and 3.6 px a move. Once set,
        // the flag stays set even if the pointer returns.
        if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) > 3)
            movedSincePress = true;
        if (routeDragActive && onRouteDrag != nullptr)
            onRouteDrag (dragPointer.follow (e, 160.0f));
        return;
    }
    const auto moved = dragPointer.follow (e, (float) getMouseDragSensitivity());
    if (isEnabled())
        juce::Slider::mouseDrag (moved);
}

void RoutableSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! rightButtonDown)
    {
        juce::Slider::mouseUp (e);
        return;
    }
    // The state is cleared before the callbacks run, so they find the gesture finished. The
    // drag-end callback runs on each right release, even if no route drag began, and comes before
    // the right click.
    const bool moved = movedSincePress;
    routeDragActive = false;
    movedSincePress = false;
    rightButtonDown = false;
    if (onRouteDragEnd != nullptr)
        onRouteDragEnd();
    if (! moved && onRightClick != nullptr)
        onRightClick();
}

void RoutableSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // With a command callback set, a double click calls it without any modifier and replaces the
    // slider's own return to its default.
    if (onCommandClick != nullptr)
    {
        onCommandClick();
        return;
    }
    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

bool RoutableSlider::keyPressed (const juce::KeyPress& key)
{
    const bool step = ! key.getModifiers().isAnyModifierKeyDown()
                      && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey
                          || key == juce::KeyPress::leftKey || key == juce::KeyPress::rightKey);
    if (! step)
        return juce::Slider::keyPressed (key);
    // Wraps the arrow-key step in a drag start and end, so listeners see it as one complete
    // gesture like a mouse drag.
    const ScopedDragNotification drag (*this);
    return juce::Slider::keyPressed (key);
}
} // namespace brevalon
