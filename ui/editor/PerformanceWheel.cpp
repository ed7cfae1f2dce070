/*
 * Draws and drives a wheel whose value runs from 0 to 1. Drags and the timer that eases the wheel
 * back both go through setValue, so onValueChange hears each step of the return as well. A rest
 * position can be kept in a parameter: the right-click menu writes it through a follower, which
 * also repaints the wheel when the parameter changes. paint works out the notch and the rest marks
 * from the same curve, so the two line up.
 */
#include "ui/editor/PerformanceWheel.h"

#include "BrevalonImages.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Where the wheel lies in the embedded picture.
    const juce::Rectangle<int> wheelArea { 440, 15, 376, 1225 };

    juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }
} // namespace

// Cut out once, on first use, and shared by all wheels. A failed load is kept too, as an invalid
// image, and paint then leaves the picture out.
const juce::Image& PerformanceWheel::picture()
{
    static const juce::Image sub = []
    {
        const auto whole = juce::ImageCache::getFromMemory (brevalonimages::performancewheel_png,
                                                            brevalonimages::performancewheel_pngSize);
        if (! whole.isValid())
            return juce::Image();
        // A clipped image still refers to the pixels of the whole; the copy holds only the wheel's
        // part.
        return whole.getClippedImage (wheelArea).createCopy();
    }();
    return sub;
}

// Wheel 1 starts at the bottom of its travel, the others in the middle.
PerformanceWheel::PerformanceWheel (int wheelIndex)
    : index (wheelIndex), value (wheelIndex == 1 ? 0.0f : 0.5f)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

PerformanceWheel::~PerformanceWheel()
{
    stopTimer();
}

// Limits v first, so 1.3 is stored as 1. An unchanged value neither calls back nor repaints, and
// the new value is in place before the callback runs.
void PerformanceWheel::setValue (float v)
{
    v = juce::jlimit (0.0f, 1.0f, v);
    if (v == value)
        return;
    value = v;
    if (onValueChange != nullptr)
        onValueChange (v);
    repaint();
}

void PerformanceWheel::setStoredRest (juce::RangedAudioParameter* parameter)
{
    storedRest = parameter;
    // The old follower goes before a new one is made, so the wheel never follows two parameters;
    // passing null just ends the following.
    restFollower.reset();
    if (parameter != nullptr)
        restFollower = std::make_unique<ParameterFollower> (*parameter, [this] (float) { repaint(); });
}

juce::StringArray PerformanceWheel::ownedParameterIds() const
{
    if (storedRest == nullptr)
        return {};
    return { storedRest->getParameterID() };
}

void PerformanceWheel::showRestMenu()
{
    if (storedRest == nullptr)
        return;
    // The menu returns at once and answers later, when the wheel may already be gone; the safe
    // pointer is then null and the answer is dropped.
    makeRestMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safe = juce::Component::SafePointer<PerformanceWheel> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->applyRestMenuResult (result);
                        });
}

juce::PopupMenu PerformanceWheel::makeRestMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Set rest here", true);
    // A stored 0 means that no rest is set, so there is nothing to clear.
    menu.addItem (2, "Clear rest", storedRest != nullptr && storedRest->getValue() > 0.0f);
    return menu;
}

// Turns the 0 to 1 position into the parameter's own range before handing it to the follower. A
// menu closed without a choice gives 0 and changes nothing.
void PerformanceWheel::applyRestMenuResult (int result)
{
    if (storedRest == nullptr || restFollower == nullptr)
        return;
    if (result == 1)
        restFollower->setValueAsCompleteGesture (storedRest->convertFrom0to1 (value));
    else if (result == 2)
        restFollower->setValueAsCompleteGesture (storedRest->convertFrom0to1 (0.0f));
}

void PerformanceWheel::mouseDown (const juce::MouseEvent& e)
{
    // Without a stored rest, a right-click starts a drag like any other button.
    if (e.mods.isRightButtonDown() && storedRest != nullptr)
    {
        showRestMenu();
        return;
    }
    dragging = true;
    // A return still under way would otherwise pull against the drag.
    stopTimer();
    dragStartValue = value;
}

void PerformanceWheel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // The distance is measured from the press, not from the last event, so rounding errors do not
    // add up. A full height covers the whole range: on a 120 pixel wheel, 30 pixels upwards add
    // 0.25.
    const float dy = (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y);
    const int h = getHeight() < 2 ? 1 : getHeight();
    setValue (dragStartValue - dy / (float) std::max (h, 1));
}

void PerformanceWheel::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // Wheel 1 stays where it is let go; it returns only on a double click.
    if (index != 1)
        startTimer (16);
}

void PerformanceWheel::mouseDoubleClick (const juce::MouseEvent&)
{
    dragging = false;
    startTimer (16);
}

void PerformanceWheel::timerCallback()
{
    const float target = restingValue();
    // Each tick covers 30 percent of what is left, as in 1, 0.85, 0.745 towards 0.5, which alone
    // would keep creeping closer. Within 0.0006 the value therefore snaps to the target and the
    // timer stops.
    if (std::abs (target - value) < 0.0006f)
    {
        stopTimer();
        setValue (target);
        return;
    }
    setValue (value + (target - value) * 0.3f);
}

void PerformanceWheel::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float iw = w - 3.0f, ih = h - 2.0f;
    if (iw <= 0.0f || ih <= 0.0f)
        return;

    const auto body = palette::tinted (6, juce::Colours::black.withAlpha ((juce::uint8) 204));
    g.setColour (body);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, p.controlCorner);

    const juce::Rectangle<float> face (1.5f, 1.0f, iw, ih);
    if (! g.isClipEmpty() && picture().isValid())
    {
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (picture(), face, juce::RectanglePlacement::stretchToFit);
    }

    // Values 0 to 1 become angles from -1.05 to 1.05 radians, as on a drum seen from the front.
    // The sine moves the notch up or down, and the cosine flattens it from a circle at 0.5 to
    // about half that height at either end.
    const float a = (value - 0.5f) * 2.1f;
    const float ca = std::cos (a), sa = std::sin (a);
    const float nw = 0.74f * iw, nh = ca * nw;
    const float cy = ih / 2.0f + 1.0f;
    const float t = cy - sa * ih * 0.43f - nh / 2.0f;
    const float l = 1.5f + (iw - nw) / 2.0f;

    g.setColour (palette::tinted (7, juce::Colours::black.withAlpha ((juce::uint8) 191)));
    g.fillEllipse (l - 0.45f, t - 0.45f * ca, std::max (0.0f, nw + 0.9f), std::max (0.0f, nh + 0.9f * ca));

    // At full contrast the middle colour stops keep their own shades; as contrast falls they blend
    // towards a common one.
    const float contrastLoss = 1.0f - juce::jlimit (0.0f, 1.0f, p.contrast);
    const auto tint = [] (juce::uint32 c) { return palette::tinted (7, juce::Colour (c)); };
    {
        auto gradient = draw::contrastGradient (tint (0xFF11171C), { l, t }, tint (0xFF7B8790), { l, t + nh });
        gradient.addColour (0.45, tint (argb (0xFF303A42).interpolatedWith (argb (0xFF464E56), contrastLoss).getARGB()));
        g.setGradientFill (gradient);
        g.fillEllipse (l, t, nw, nh);
    }
    {
        const float ix = l + 0.9f, iy = t + 0.9f * ca;
        const float iwid = std::max (0.0f, nw - 1.8f), ihei = std::max (0.0f, nh - 1.8f * ca);
        auto gradient = draw::contrastGradient (tint (0xFF040709), { ix, iy }, tint (0xFF3B474F), { ix, iy + ihei });
        const auto towards = argb (0xFF1F2A2C);
        gradient.addColour (0.35, tint (argb (0xFF0C1217).interpolatedWith (towards, contrastLoss).getARGB()));
        gradient.addColour (0.7, tint (argb (0xFF202B33).interpolatedWith (towards, contrastLoss).getARGB()));
        g.setGradientFill (gradient);
        g.fillEllipse (ix, iy, iwid, ihei);
    }

    if (p.wheelShadeAlpha > 0.005f)
    {
        g.setColour (p.wheelShade.withAlpha (std::min (p.wheelShadeAlpha, 1.0f)));
        g.fillRoundedRectangle (face, p.controlCorner);
    }

    if (storedRest != nullptr)
    {
        const float r = storedRest->getValue();
        if (r > 0.0f)
        {
            // The same curve as the notch centre, less 1 to centre the 2 pixel mark on it.
            const float y = cy - std::sin ((r - 0.5f) * 2.1f) * ih * 0.43f - 1.0f;
            g.setColour (p.accentWarm);
            g.fillRect (0.0f, y, 4.0f, 2.0f);
            g.fillRect (w - 4.0f, y, 4.0f, 2.0f);
        }
    }

    if (index == 0)
    {
        g.setColour (p.accentWarm.withAlpha ((juce::uint8) 204));
        // Half the height is exactly where the notch centre lies at 0.5.
        g.fillRect (0.0f, h / 2.0f - 0.5f, 2.0f, 1.0f);
        g.fillRect (w - 2.0f, h / 2.0f - 0.5f, 2.0f, 1.0f);
    }
}
} // namespace brevalon
