/*
 * Shows a row of vertical faders bound to processor parameters, with two level meters in an extra
 * column at the right. Dragging writes only to the parameter; the drawn position follows when
 * onFrame calls update, which takes host changes the same way and repaints if something moved.
 * dragIndex is -1 when idle, and a valid index means a change gesture is open, which endDrag must
 * close exactly once.
 */
#include "ui/pages/fxrack/BusStrip.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // A drag of 60 pixels upwards thus raises a value of 0.3 to 0.8, whatever the height of the
    // strip.
    constexpr float dragRange = 120.0f; // px of virtual travel over the whole range
    constexpr int firstLaneMeter = 10;  // lanes A and B in the processor's meters
} // namespace

BusStrip::BusStrip (BrevalonProcessor& p, std::vector<Spec> specs) : processor (p)
{
    // A spec whose parameter is not found is left out, so the faders hold no null pointers, but
    // their indices can differ from those of the specs.
    for (const auto& spec : specs)
        if (auto* parameter = processor.parameters.getParameter (spec.parameterId))
            faders.push_back ({ parameter, spec.label, spec.colour, parameter->getValue() });

    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    start();
}

BusStrip::~BusStrip()
{
    // A strip destroyed in the middle of a drag would otherwise leave the host with an open
    // gesture.
    endDrag();
    stopTimer();
}

//==============================================================================
int BusStrip::columnWidth() const
{
    const int n = (int) faders.size();
    // One column more than there are faders, for the meters: 4 faders in 250 pixels get 50 each.
    // The minimum of 1 keeps the division in indexAt valid before the strip has a size.
    return std::max (1, getWidth() / std::max (n + 1, 1));
}

juce::Rectangle<int> BusStrip::columnBounds (int index) const
{
    const int c = columnWidth();
    return { index * c, 0, c, getHeight() };
}

int BusStrip::trackHeight() const
{
    const int h = getHeight();
    // The lowest 27 pixels hold the label and the value, and 6 stay free above and below the
    // track. A height of 200 leaves 161.
    return std::max (0, h - std::min (h, 27) - 12);
}

juce::Rectangle<int> BusStrip::trackBounds (int index) const
{
    const int c = columnWidth();
    // Centres a track of 5 or 6 pixels, depending on whether the column width is odd or even: 51
    // gives 5 and 50 gives 6.
    const int g = (c - 5) / 2;
    return { index * c + g, 6, std::max (0, c - 2 * g), trackHeight() };
}

juce::Rectangle<int> BusStrip::meterArea() const
{
    const int c = columnWidth();
    return { (int) faders.size() * c + 9, 6, std::max (0, c - 18), trackHeight() };
}

int BusStrip::indexAt (juce::Point<int> p) const
{
    // The test for a negative x is needed because integer division rounds towards zero, so -3
    // would land in column 0. The meter column also gives -1.
    if (p.y < 0 || p.y >= getHeight() || p.x < 0)
        return -1;
    const int i = p.x / columnWidth();
    return i < (int) faders.size() ? i : -1;
}

juce::StringArray BusStrip::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const auto& f : faders)
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (f.parameter))
            ids.add (withId->paramID);
    return ids;
}

//==============================================================================
void BusStrip::paint (juce::Graphics& g)
{
    const auto& pal = palette::get();
    const int n = (int) faders.size();
    const int c = columnWidth();
    const int H = getHeight();
    const int th = trackHeight();
    const float thf = (float) th;
    const float smallCorner = pal.smallCorner;
    // Value text gets the bottom 13 pixels and the label up to 14 above it; in a very low strip
    // the label shrinks first.
    const int b = std::min (H, 13);
    const int l = std::min (H - b, 14);
    const bool inkOverridden = palette::isPresent (pal.inkOverride);
    const auto font = fonts::forRole (fonts::Control);
    g.setFont (font);

    for (int i = 0; i < n; ++i)
    {
        const auto& fader = faders[(size_t) i];
        const auto slot = trackBounds (i);
        const float cx = (float) (slot.getX() + slot.getWidth() / 2);
        // The dragged fader stays highlighted even when the pointer has left its column.
        const bool highlighted = i == dragIndex || i == hoverIndex;

        g.setColour (palette::surfaceColour());
        g.fillRoundedRectangle (cx - 2.5f, 6.0f, 5.0f, thf, std::min (2.5f, smallCorner));
        g.setColour (pal.gridLine.withAlpha ((juce::uint8) 115));
        g.drawRoundedRectangle (cx - 2.0f, 6.5f, 4.0f, std::max (0.0f, thf - 1.0f), std::min (2.5f, smallCorner), 1.0f);

        // Value 0 lies at the bottom of the track and 1 at the top, 6 pixels down. With a track of
        // 160, a value of 0.25 puts the cap at 126.
        const float top = (thf + 6.0f) - thf * fader.shownValue;
        const float h = std::max (0.0f, thf * fader.shownValue);
        if (h > 1.0f)
        {
            g.setGradientFill (draw::contrastGradient (fader.colour.withAlpha ((juce::uint8) (highlighted ? 242 : 199)),
                                                       { cx - 1.5f, top },
                                                       fader.colour.withAlpha ((juce::uint8) 71), { cx - 1.5f, top + h }));
            g.fillRoundedRectangle (cx - 1.5f, top, 3.0f, h, std::min (1.5f, smallCorner));
        }

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 76));
        g.fillRoundedRectangle (cx - 12.5f, top - 3.5f, 25.0f, 9.0f, 4.0f);
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) (highlighted ? 255 : 219)));
        g.fillRoundedRectangle (cx - 12.0f, top - 4.0f, 24.0f, 8.0f, 4.0f);
        g.setColour (fader.colour);
        g.fillRect (cx - 8.0f, top - 0.75f, 16.0f, 1.5f);

        g.setColour (highlighted ? palette::brightInk() : palette::mutedInk().withAlpha ((juce::uint8) 184));
        g.drawText (fader.label.toUpperCase(), juce::Rectangle<int> (i * c, H - b - l, c, l), juce::Justification::centred,
                    false);

        auto valueColour = inkOverridden ? fader.colour.interpolatedWith (pal.inkOverride, 0.45f) : fader.colour;
        g.setColour (valueColour.withAlpha ((juce::uint8) (i == dragIndex ? 242 : 140)));
        g.drawFittedText (parameterValueText (*fader.parameter).toUpperCase(), juce::Rectangle<int> (i * c, H - b, c, b),
                          juce::Justification::centred, 1, 0.6f);
    }

    // Two bars with a gap of 4 fill the column inside its margins: a column of 50 gives 14 each.
    // They never get thinner than 4.
    const int m = std::max (4, (std::max (0, c - 18) - 4) / 2);
    const float mf = (float) m;
    const juce::Colour meterColours[2] { pal.accentCool, pal.accentDefault };
    for (int j = 0; j < 2; ++j)
    {
        const float x = (float) (n * c + 9 + j * (m + 4));
        const float corner = std::min (mf * 0.5f, smallCorner);
        g.setColour (palette::surfaceColour());
        g.fillRoundedRectangle (x, 6.0f, mf, thf, corner);
        g.setColour (pal.gridLine.withAlpha ((juce::uint8) 89));
        g.drawRoundedRectangle (x + 0.5f, 6.5f, std::max (0.0f, mf - 1.0f), std::max (0.0f, thf - 1.0f), corner, 1.0f);

        const float level = laneLevels[j];
        // Limited to the full track, so that a level above 1 does not draw beyond its top.
        const float v = std::min (1.0f, level);
        if (level >= 0.0f && v > 0.002f)
        {
            const float span = std::max (0.0f, thf - 3.0f);
            // The fill is inset by 1.5 pixels. With a track of 163 and a level of 0.5 it starts at
            // 87.5 and is 80 high.
            const float top = (1.0f - v) * (thf - 3.0f) + 7.5f;
            const float height = std::max (0.0f, span + 7.5f - top);
            const float w = std::max (0.0f, mf - 3.0f);
            // The gradient spans the whole track and not just the fill, so the warning colour
            // shows only as the level nears the top.
            g.setGradientFill (juce::ColourGradient (pal.destructive.withAlpha ((juce::uint8) 242), 0.0f, 6.0f,
                                                     meterColours[j].withAlpha ((juce::uint8) 230), 0.0f, thf + 6.0f, false));
            g.fillRoundedRectangle (x + 1.5f, top, w, height, std::min (w * 0.5f, smallCorner));
        }

        g.setColour (meterColours[j].withAlpha ((juce::uint8) 166));
        g.drawText (j == 0 ? "A" : "B", juce::Rectangle<int> ((int) x, th + 6, m, 14), juce::Justification::centred, false);
    }

    g.setColour (palette::mutedInk().withAlpha ((juce::uint8) 140));
    g.drawText ("RETURN", juce::Rectangle<int> (n * c, H - b, c, b), juce::Justification::centred, false);
}

//==============================================================================
void BusStrip::onFrame()
{
    if (! isShowing())
    {
        // A strip taken off the screen mid-drag (its page or window hidden)
        // gets no release: close the gesture now.
        endDrag();
        return;
    }
    update();
}

bool BusStrip::update()
{
    bool dirty = false;
    for (auto& fader : faders)
    {
        const float v = fader.parameter->getValue();
        // The shown value is left alone below the threshold, so a slow drift adds up until it is
        // large enough to be drawn.
        if (std::abs (v - fader.shownValue) > 0.0005f)
        {
            fader.shownValue = v;
            dirty = true;
        }
    }

    for (int j = 0; j < 2; ++j)
    {
        // Each level is a number on its own with no other data depending on it, so relaxed
        // ordering is enough.
        const float target = processor.meters.levels[(size_t) (firstLaneMeter + j)].load (std::memory_order_relaxed);
        // Rises at once and falls by 28 percent of the gap per call: after a level of 1 drops to
        // silence, the meter shows 0.72, then about 0.52.
        const float next = target > laneLevels[j] ? target : laneLevels[j] * 0.72f + target * 0.28f;
        if (std::abs (next - laneLevels[j]) > 0.002f)
        {
            laneLevels[j] = next;
            dirty = true;
        }
    }

    if (dirty)
        repaint();
    return dirty;
}

void BusStrip::visibilityChanged()
{
    // Covers the strip itself being hidden. A hidden parent does not trigger this, which is why
    // onFrame checks as well.
    if (! isVisible())
        endDrag();
}

void BusStrip::endDrag()
{
    // Makes repeated calls harmless: release, hiding and destruction may all come here, but the
    // gesture ends once.
    if (dragIndex < 0)
        return;
    faders[(size_t) dragIndex].parameter->endChangeGesture();
    dragIndex = -1;
    repaint();
}

void BusStrip::mouseMove (const juce::MouseEvent& e)
{
    const int i = indexAt (e.getPosition());
    if (i != hoverIndex)
    {
        hoverIndex = i;
        repaint();
    }
}

void BusStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoverIndex >= 0)
    {
        hoverIndex = -1;
        repaint();
    }
}

void BusStrip::mouseDown (const juce::MouseEvent& e)
{
    // A press on the meters gives -1, and the drag and release that follow then do nothing.
    dragIndex = indexAt (e.getPosition());
    if (dragIndex < 0)
        return;
    auto& parameter = *faders[(size_t) dragIndex].parameter;
    dragStartValue = parameter.getValue();
    pointer.begin (e, true);
    // The host has to see the gesture begin before the first value of the drag arrives.
    parameter.beginChangeGesture();
    if (onTouched)
        onTouched();
    repaint();
}

void BusStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;
    const auto moved = pointer.follow (e, dragRange);
    // Worked out from the value and position at the press, not from the previous event, so
    // rounding does not build up. Moving up lowers y and therefore raises the value.
    const float value = juce::jlimit (0.0f, 1.0f, dragStartValue - (moved.position.y - pointer.startPosition().y) / dragRange);
    faders[(size_t) dragIndex].parameter->setValueNotifyingHost (value);
}

void BusStrip::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void BusStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int i = indexAt (e.getPosition());
    if (i < 0)
        return;
    if (onTouched)
        onTouched();
    auto& parameter = *faders[(size_t) i].parameter;
    // JUCE calls this after the mouseUp of the second click, when the gesture of that press has
    // already ended, so the reset needs a pair of its own.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getDefaultValue());
    parameter.endChangeGesture();
}
} // namespace brevalon
