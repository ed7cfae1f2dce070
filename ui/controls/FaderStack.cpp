/*
 * Shows a row of vertical faders in equal columns, each with its value, incoming modulation routes
 * and label, and edits them with the mouse. A plain press drags the value inside one host gesture,
 * while a right press drags the amount of the picked source's route or, if the pointer hardly
 * moves, opens the route menu. dragging and pressColumn tell these two presses apart, with -1 for
 * neither. The frame callback compares parameters and routes with the state kept in each fader and
 * asks for a repaint on a change or a highlight; paint draws mainly from that kept state.
 */
#include "ui/controls/FaderStack.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/HoveredRoute.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Counted from the last time the bubble was shown, and applied by update when no button action
    // is under way.
    constexpr double bubbleHoldMs = 900.0;
}

FaderStack::FaderStack (juce::AudioProcessorValueTreeState& tree, const std::vector<FaderSpec>& specs)
{
    processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
    for (const auto& spec : specs)
    {
        auto* parameter = spec.parameterId != nullptr ? tree.getParameter (juce::String::fromUTF8 (spec.parameterId)) : nullptr;
        // Specs without a known parameter get no column, so a column number is an index into
        // faders, not into specs: with the second of three missing, the third becomes column 1.
        if (parameter == nullptr)
            continue;
        Fader f;
        f.parameter = parameter;
        f.label = spec.label != nullptr ? juce::String::fromUTF8 (spec.label) : juce::String();
        f.title = spec.title != nullptr ? juce::String::fromUTF8 (spec.title) : juce::String();
        // An empty destination marks a fader that takes no routes; drops, route drags and outlines
        // all test for it.
        f.destination = modDestinationForParameter (parameter->getParameterID());
        f.centred = spec.centred;
        f.value = parameter->getValue();
        faders.push_back (std::move (f));
    }
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    start();
}

FaderStack::~FaderStack()
{
    // A fader dragged when the stack goes (the editor closed mid-drag) ends
    // its host gesture.
    if (dragging >= 0)
        faders[(size_t) dragging].parameter->endChangeGesture();
    // The frame callback uses the bubble, so it is stopped before the bubble goes.
    stopTimer();
    bubble.reset();
    entry.reset();
}

//==============================================================================
int FaderStack::columnAt (float x) const
{
    const int n = (int) faders.size();
    // The sole case that gives -1; otherwise a position outside is held to the nearest column.
    if (n == 0 || getWidth() <= 0)
        return -1;
    const float cw = (float) getWidth() / (float) n;
    // Three faders over 120 px are 40 px each: x = 85 gives column 2, and x = -5 gives -1 before
    // the clamp and 0 after it.
    return juce::jlimit (0, n - 1, (int) std::floor (x / cw));
}

juce::Rectangle<float> FaderStack::columnBounds (int i) const
{
    // The lower limit of 1 avoids a division by zero in an empty stack.
    const float cw = (float) getWidth() / (float) std::max ((int) faders.size(), 1);
    return { (float) i * cw, 0.0f, cw, (float) getHeight() };
}

float FaderStack::trackHeight() const
{
    const float H = (float) getHeight();
    // Leaves 12 px for the label and 4 px above and below the track: a height of 120 gives 100.
    return std::max (H - std::min (H, 12.0f) - 8.0f, 0.0f);
}

juce::Rectangle<float> FaderStack::trackBounds (int i) const
{
    const float cw = (float) getWidth() / (float) std::max ((int) faders.size(), 1);
    // A track 7 px wide in the middle of its column, 16.5 px in when the column is 40 px wide.
    return { (float) i * cw + (cw - 7.0f) / 2.0f, 4.0f, 7.0f, trackHeight() };
}

juce::Rectangle<float> FaderStack::routeBarBounds (int i) const
{
    const auto t = trackBounds (i);
    // A bar 2 px wide, 1.5 px to the right of the track.
    return { t.getX() + 8.5f, 4.0f, 2.0f, trackHeight() };
}

//==============================================================================
juce::Point<int> FaderStack::bubbleAnchor (const juce::MouseEvent& e) const
{
    // During a captured drag the bubble stays where the press began instead of following the
    // pointer.
    if (pointer.isCaptured())
        return localPointToGlobal (pointer.startPosition()).roundToInt();
    return e.getScreenPosition();
}

void FaderStack::showBubble (int column, const juce::MouseEvent& e)
{
    if (column < 0 || column >= (int) faders.size())
        return;
    // Made on first use; later calls reuse it until something resets it.
    if (bubble == nullptr)
        bubble = makeDragBubble();
    const auto& f = faders[(size_t) column];
    bubble->show (f.title + ": " + parameterValueText (*f.parameter), bubbleAnchor (e));
    bubbleShownMs = ease::clockMs();
}

void FaderStack::resetColumn (int column)
{
    // Unlike showBubble, this does not check the column, so callers must pass a valid one.
    auto& p = *faders[(size_t) column].parameter;
    setParameterAsGesture (p, p.getDefaultValue());
}

void FaderStack::openTypedValue (int column)
{
    if (column < 0 || column >= (int) faders.size())
        return;
    auto* parameter = faders[(size_t) column].parameter;
    // The entry spans the whole stack, not one column, and is 18 px high around the middle.
    openValueEntry (entry, *this, { 0, juce::roundToInt ((float) getHeight()) / 2 - 9, getWidth(), 18 },
                    parameter->getCurrentValueAsText(),
                    [safe = juce::Component::SafePointer<FaderStack> (this), parameter] (const juce::String& text)
                    {
                        // The callback may outlive the stack; in that case the text is dropped and
                        // the parameter is left alone.
                        if (safe != nullptr)
                            applyTypedValue (*parameter, text.trim());
                    });
}

void FaderStack::mouseMove (const juce::MouseEvent& e)
{
    const int c = columnAt (e.position.x);
    if (c != hovered)
    {
        hovered = c;
        repaint();
    }
}

void FaderStack::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void FaderStack::mouseDown (const juce::MouseEvent& e)
{
    const int c = columnAt (e.position.x);
    // The right button is tested first, so Alt and Ctrl have no effect on a right press.
    if (e.mods.isRightButtonDown())
    {
        dragging = -1;
        // Kept even when no route can be dragged, because the release may still open the menu.
        pressColumn = c;
        pressPoint = e.getPosition();
        movedSincePress = false;
        if (c < 0)
            return;
        const auto source = pickedModSourceName (processor);
        const auto& destination = faders[(size_t) c].destination;
        if (processor != nullptr && source.isNotEmpty() && destination.isNotEmpty())
        {
            // Read once at the press; the drag works out each amount from this start, so errors do
            // not add up.
            startAmount = processor->matrix.getRouteAmount (source, destination);
            pointer.begin (e, true);
        }
        return;
    }
    if (c >= 0 && e.mods.isAltDown())
    {
        bubble.reset();
        // With dragging at -1 the drag and release that follow this press change nothing. The
        // reset below does the same.
        dragging = -1;
        openTypedValue (c);
        return;
    }
    if (c >= 0 && e.mods.isCtrlDown())
    {
        resetColumn (c);
        dragging = -1;
        repaint();
        return;
    }
    dragging = c;
    if (c < 0)
        return;
    auto& f = faders[(size_t) c];
    // The drag is measured from this value, not from the last one set, so a parameter that snaps
    // to steps does not hold it back.
    startValue = f.parameter->getValue();
    pointer.begin (e, true);
    // Closed by mouseUp, or by the destructor if the stack goes first; a host expects each begin
    // to have its end.
    f.parameter->beginChangeGesture();
    if (onPressed != nullptr)
        onPressed();
    showBubble (c, e);
    repaint();
}

void FaderStack::mouseDrag (const juce::MouseEvent& e)
{
    if (pressColumn >= 0)
    {
        const auto source = pickedModSourceName (processor);
        const auto& destination = faders[(size_t) pressColumn].destination;
        if (processor == nullptr || source.isEmpty() || destination.isEmpty())
            return;
        // Up to 3 px, after rounding, still counts as a click. Once passed, movedSincePress stays
        // true, so coming back to the start goes on editing and opens no menu.
        if (! movedSincePress && juce::roundToInt (e.position.getDistanceFrom (pressPoint.toFloat())) <= 3)
            return;
        movedSincePress = true;
        // Travel in whole pixels, positive downwards, applied to the amount found at the press.
        const float amount = modAmountFromDrag (startAmount, (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y), 160.0f);
        processor->matrix.setRouteAmount (source, destination, amount);
        showRouteAmountBubble (bubble, processor, destination, source, amount, bubbleAnchor (e));
        repaint();
        return;
    }
    if (dragging < 0)
        return;
    const auto moved = pointer.follow (e, 120.0f);
    auto& f = faders[(size_t) dragging];
    // A travel of 120 px covers the full range whatever the track's height: from 0.5, 30 px
    // upwards gives 0.5 + 30 / 120 = 0.75.
    const float value = juce::jlimit (0.0f, 1.0f, startValue - (moved.position.y - pointer.startPosition().y) / 120.0f);
    f.parameter->setValueNotifyingHost (value);
    showBubble (dragging, e);
}

void FaderStack::mouseUp (const juce::MouseEvent& e)
{
    bubble.reset();
    if (pressColumn >= 0)
    {
        const int column = pressColumn;
        // Cleared before the menu opens, so the press is over for update and for any later drag.
        pressColumn = -1;
        if (! movedSincePress && juce::roundToInt (e.position.getDistanceFrom (pressPoint.toFloat())) <= 3)
            showModDestinationRouteMenu (*this, processor, faders[(size_t) column].destination);
        return;
    }
    if (dragging >= 0)
    {
        faders[(size_t) dragging].parameter->endChangeGesture();
        dragging = -1;
        repaint();
    }
}

void FaderStack::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int c = columnAt (e.position.x);
    if (c < 0)
        return;
    resetColumn (c);
    // Comes after the release, so no mouseUp takes this bubble away; update does so by the clock.
    showBubble (c, e);
}

//==============================================================================
bool FaderStack::isInterestedInDragSource (const SourceDetails& details)
{
    if (processor == nullptr || details.description.toString().isEmpty())
        return false;
    // One fader with a destination is enough to accept the drag; itemDragMove then sorts out the
    // single columns.
    for (const auto& f : faders)
        if (f.destination.isNotEmpty())
            return true;
    return false;
}

void FaderStack::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void FaderStack::itemDragMove (const SourceDetails& details)
{
    int c = columnAt ((float) details.localPosition.x);
    // A column that takes no routes counts as none, so it gets neither highlight nor drop.
    if (c >= 0 && faders[(size_t) c].destination.isEmpty())
        c = -1;
    if (c != dropHover)
    {
        dropHover = c;
        repaint();
    }
}

void FaderStack::itemDragExit (const SourceDetails&)
{
    dropHover = -1;
    repaint();
}

void FaderStack::itemDropped (const SourceDetails& details)
{
    // Brings dropHover up to the place of the drop, which is then copied before the highlight is
    // cleared.
    itemDragMove (details);
    const int column = dropHover;
    dropHover = -1;
    repaint();
    const auto source = details.description.toString();
    if (column < 0 || processor == nullptr || source.isEmpty())
        return;
    const auto& destination = faders[(size_t) column].destination;
    if (destination.isEmpty())
        return;
    // A dropped source starts with a route amount of 0.5.
    processor->matrix.setRouteAmount (source, destination, 0.5f);
    const int index = modSourceIndex (source);
    // The dropped source also becomes the selected one; a name without an index leaves the
    // selection as it was.
    if (index >= 0)
        processor->selectedModSource.exchange (index);
}

//==============================================================================
juce::StringArray FaderStack::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const auto& f : faders)
        ids.add (f.parameter->getParameterID());
    return ids;
}

void FaderStack::onFrame()
{
    // A hidden stack does no work; its kept values go stale, and the first frame after it shows
    // again finds the difference.
    if (! isShowing())
        return;
    update();
}

void FaderStack::update()
{
    // A bubble left by a double click goes after a while.
    if (bubble != nullptr && dragging < 0 && pressColumn < 0
        && ease::clockMs() - bubbleShownMs > bubbleHoldMs)
        bubble.reset();

    bool refreshed = false;
    if (processor != nullptr)
    {
        const auto revision = routeRevisionOf (processor);
        const auto focus = pickedModSourceName (processor);
        // Collecting routes for each fader is kept to frames where the routes, the picked source
        // or the hovered route changed. routesSeen forces the first collection, when there is
        // nothing to compare with.
        if (! routesSeen || revision != routeRevisionSeen || focus != focusSourceSeen
            || hoveredRoute.changes != hoverChangesSeen)
        {
            routesSeen = true;
            routeRevisionSeen = revision;
            hoverChangesSeen = hoveredRoute.changes;
            focusSourceSeen = focus;
            for (auto& f : faders)
                f.routes = collectIncomingModRoutes (processor, f.destination);
            refreshed = true;
        }
    }

    bool changed = refreshed;
    for (auto& f : faders)
    {
        const float v = f.parameter->getValue();
        // Takes its own last answer as input, so the shown source is carried from frame to frame
        // in the fader.
        f.shownSource = nextShownModSource (processor, f.destination, f.shownSource);
        const float a = processor != nullptr && f.shownSource.isNotEmpty() && f.destination.isNotEmpty()
                            ? processor->matrix.getRouteAmount (f.shownSource, f.destination)
                            : 0.0f;
        bool highlighted = false;
        for (const auto& r : f.routes)
            highlighted = highlighted || r.hovered || (modSourcesPageShown.load() && r.shown);
        // Value and amount are stored only together with a repaint, so tiny changes add up against
        // what was last drawn. A highlighted fader counts as changed on each frame, which keeps
        // its pulse redrawn.
        if (refreshed || std::abs (v - f.value) > 1.0e-5f || std::abs (a - f.shownAmount) > 1.0e-6f || highlighted)
        {
            f.value = v;
            f.shownAmount = a;
            changed = true;
        }
    }
    if (changed)
    {
        ++repaints;
        repaint();
    }
}

//==============================================================================
void FaderStack::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float th = trackHeight();
    const float H = (float) getHeight();
    const float band = std::min (H, 12.0f);
    // Position 0 is the bottom of the track and 1 the top: with a track of 100 px, 0.25 lies at 4
    // + 100 - 25 = 79.
    const auto yAt = [th] (float position) { return 4.0f + th - th * position; };

    for (int i = 0; i < (int) faders.size(); ++i)
    {
        const auto& f = faders[(size_t) i];
        const bool active = i == dragging || i == hovered;
        const auto track = trackBounds (i);
        const float corner = std::min (3.5f, p.smallCorner);
        g.setColour (palette::wellColour());
        g.fillRoundedRectangle (track, corner);

        {
            // Ends the rounded clip with this block; the route bar lies outside the track and
            // would be cut away.
            const juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (track, corner);
            g.reduceClipRegion (clip);
            auto c = accentFor (this);
            if (active)
                c = c.brighter (0.12f);
            // A centred fader fills from the middle. At 0.25 on a 100 px track, zero is 54 and top
            // is 79, so the fill hangs 25 px below the centre.
            const float zero = 4.0f + (f.centred ? th / 2.0f : th);
            const float top = yAt (f.value);
            g.setGradientFill (juce::ColourGradient (c.darker (0.45f), 0.0f, zero, c, 0.0f, top, false));
            g.fillRect (juce::Rectangle<float> (track.getX(), std::min (zero, top), 7.0f, std::abs (zero - top)));
            g.setColour (p.textPrimary.withAlpha ((juce::uint8) (active ? 255 : 217)));
            g.fillRect (juce::Rectangle<float> (track.getX(), top - 1.0f, 7.0f, 2.0f));
        }

        const auto bar = routeBarBounds (i);
        for (const auto& r : f.routes)
        {
            if (std::abs (r.amount) <= 1.0e-6f)
                continue;
            const float weight = r.shown ? 1.0f : 0.52f;
            const auto colour = modSourceColourFor (r.source, r.hovered);
            const auto span = modulationSpan (r.amount, r.source, processor, r.min, r.max);
            // Offsets from the value, cut so that value plus offset stays within 0 to 1: at 0.8, a
            // span up to 0.5 is cut to 0.2.
            const float lo = std::max (-f.value, span.x), hi = std::min (1.0f - f.value, span.y);
            if (hi - lo >= 1.0e-4f && r.shown)
            {
                // A dark backing, half a pixel larger on each side, sets the shown route off from
                // those drawn before it.
                g.setColour (palette::tinted (5, juce::Colours::black.withAlpha ((juce::uint8) 128)));
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (bar.getX(), yAt (f.value + hi), bar.getRight(), yAt (f.value + lo))
                                .expanded (0.5f));
            }
            // Routes other than the shown one keep to a strip 1.16 px wide at the right of the
            // bar.
            const float inset = r.shown ? 0.0f : 0.84f;
            float mn = r.min, mx = r.max;
            if (isSourceBipolar (processor, modSourceIndex (r.source)))
            {
                // Maps 0 to 1 onto -1 to 1, so a lower limit of 0.25 becomes -0.5.
                mn = 2.0f * mn - 1.0f;
                mx = 2.0f * mx - 1.0f;
            }
            const float P = r.amount * mx, Q = r.amount * mn;
            // Splits the reach at zero into a part below and a part above. P = 0.5 and Q = -0.5
            // give -0.5 to 0 and 0 to 0.5; with P = 0.5 and Q = 0.2 the lower part is empty and is
            // skipped.
            const juce::Range<float> parts[] = { { std::min ({ P, Q, 0.0f }), std::min (std::max (P, Q), 0.0f) },
                                                 { std::max (std::min (P, Q), 0.0f), std::max ({ P, Q, 0.0f }) } };
            for (int k = 0; k < 2; ++k)
            {
                const float from = std::max (parts[k].getStart(), lo), to = std::min (parts[k].getEnd(), hi);
                if (to <= from)
                    continue;
                // The part on the same side as the amount's sign gets the full weight, the
                // opposite one 0.46 of it.
                const bool withSign = (k == 0) == (r.amount < 0.0f);
                g.setColour (palette::levelShade (colour, weight * (withSign ? 1.0f : 0.46f)));
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (bar.getX() + inset, yAt (f.value + to), bar.getRight(),
                                                                        yAt (f.value + from)));
            }
            if (r.shown)
                for (const bool topEnd : { true, false })
                {
                    // Marks an end of the bar where the uncut span goes past the range, which the
                    // cut drawing above cannot show. At 0.8 with a span up to 0.5, the top end is
                    // marked.
                    const bool over = topEnd ? span.y > 1.0f - f.value + 1.0e-4f : span.x < -f.value - 1.0e-4f;
                    if (! over)
                        continue;
                    float h = 0.0f, s = 0.0f, b = 0.0f;
                    colour.getHSB (h, s, b);
                    const auto base = juce::Colour::fromHSV (h, std::min (s, 1.0f), std::min (b, 1.0f), 250.0f / 255.0f);
                    const float end = topEnd ? 4.0f : 4.0f + std::max (th, 1.0f);
                    // Five layers on top of each other, each shorter and whiter: from 1.75 px with
                    // 14% white down to about 0.39 px with 70%.
                    for (int layer = 0; layer < 5; ++layer)
                    {
                        const float length = 1.75f * (1.0f - 0.195f * (float) layer);
                        g.setColour (base.interpolatedWith (juce::Colours::white, (0.2f + 0.2f * (float) layer) * 0.7f));
                        g.fillRect (juce::Rectangle<float> (bar.getX(), topEnd ? end : end - length, bar.getWidth(), length));
                    }
                }
        }

        g.setFont (fonts::forRole (fonts::Chip));
        g.setColour (active ? p.accent : p.surfaceTextSecondary);
        g.drawText (f.label.toUpperCase(), juce::Rectangle<float> (columnBounds (i).getX(), H - band, columnBounds (i).getWidth(), band),
                    juce::Justification::centred, false);
    }

    // A second loop, so that a pulse lies over its finished column and no neighbour is painted on
    // top of it.
    for (int i = 0; i < (int) faders.size(); ++i)
    {
        const auto& f = faders[(size_t) i];
        bool highlighted = false;
        for (const auto& r : f.routes)
            highlighted = highlighted || r.hovered || (modSourcesPageShown.load() && r.shown);
        if (! highlighted)
            continue;
        const auto s = shownModSourceFor (processor, f.destination);
        if (s.isNotEmpty())
            draw::sourcePulse (g, columnBounds (i), modSourceColour (modSourceIndex (s)), p.controlCorner, this);
    }

    if (draggedModSource.isNotEmpty())
    {
        const auto colour = modSourceColour (modSourceIndex (draggedModSource));
        for (int i = 0; i < (int) faders.size(); ++i)
        {
            // The column under the pointer is left out because it gets the drop wash below
            // instead.
            if (i == dropHover || faders[(size_t) i].destination.isEmpty())
                continue;
            const auto column = columnBounds (i).reduced (0.5f);
            g.setColour (colour.withAlpha ((juce::uint8) 20));
            g.fillRoundedRectangle (column, p.controlCorner);
            g.setColour (colour.withAlpha ((juce::uint8) 153));
            g.drawRoundedRectangle (column.reduced (1.0f), p.controlCorner, 1.0f);
        }
    }

    // The upper check matters as much as the lower: the wash is drawn only for a column that
    // exists.
    if (dropHover >= 0 && dropHover < (int) faders.size())
        draw::dropTargetWash (g, *this, columnBounds (dropHover), p.controlCorner);
}
} // namespace brevalon
