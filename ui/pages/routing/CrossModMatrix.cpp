/*
 * Draws three oscillators as numbered nodes joined by modulation arcs, and lets the user edit the
 * route into one of them through a strip of three zones below. Mouse presses are matched to a zone
 * and written to that oscillator's parameters; painting reads the parameters afresh through
 * routeOf, so they remain the single source of truth. A timer compares them with the routes last
 * noted in shown and repaints when they differ, which also catches changes made elsewhere. Hit
 * testing and painting share the same zone geometry, so what is seen is what is pressed.
 */
#include "ui/pages/routing/CrossModMatrix.h"

#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    constexpr const char* xmodSuffixes[] = { "-xmod-source", "-xmod-depth", "-xmod-dest" };
    // Arcs start and end 9 px from a node's centre, which is half of this; change them together.
    constexpr float nodeDiameter = 18.0f;
    constexpr float arrowSpread = 0.36f; // half the arrowhead's opening, radians

    // Splits 0 to 1 into three equal shares: 0.5 gives 1, and a value of exactly 1 gives 3, which
    // is cut to 2.
    int sourceIndexOf (float value) { return juce::jlimit (0, 2, (int) std::floor (3.0f * value)); }

    juce::Point<float> quadraticAt (juce::Point<float> a, juce::Point<float> c, juce::Point<float> b, float t)
    {
        const float u = 1.0f - t;
        return a * (u * u) + c * (2.0f * u * t) + b * (t * t);
    }

    // A quadratic curve from a through the control point c to b.
    struct Curve
    {
        juce::Point<float> start, control, end;

        juce::Point<float> at (float t) const { return quadraticAt (start, control, end, t); }

        // The part from the start up to parameter t.
        Curve upTo (float t) const { return { start, start + (control - start) * t, at (t) }; }

        juce::Path path() const
        {
            juce::Path p;
            p.startNewSubPath (start);
            p.quadraticTo (control, end);
            return p;
        }
    };

    // A curve whose middle reaches the apex: from (x0, y0) to (x1, y1).
    Curve curveThrough (float x0, float y0, float x1, float y1, float apex)
    {
        // The middle of a quadratic curve is a quarter of each end plus half the control point.
        // With both ends at 40 and an apex of 20 the control lies at 0, and the middle is 10 + 0 +
        // 10 = 20. Ends of unequal height shift it by a quarter of their difference.
        return { { x0, y0 }, { (x0 + x1) * 0.5f, 2.0f * apex - y0 }, { x1, y1 } };
    }
} // namespace

CrossModMatrix::CrossModMatrix (juce::AudioProcessorValueTreeState& s, int oscillatorIndex)
    : state (s), oscillator (juce::jlimit (0, 2, oscillatorIndex))
{
}

CrossModMatrix::~CrossModMatrix() = default;

// Capped at 20 ticks a second, so the interval is 50 ms or longer.
int CrossModMatrix::timerIntervalMs() { return 1000 / std::min (frameRate(), 20); }

// Lists the parameters of all three oscillators, not just the edited one, because the arcs show
// every route.
juce::StringArray CrossModMatrix::ownedParameterIds() const
{
    juce::StringArray ids;
    for (int n = 1; n <= 3; ++n)
        for (const char* suffix : xmodSuffixes)
            ids.add ("osc" + juce::String (n) + suffix);
    return ids;
}

//==============================================================================
int CrossModMatrix::nodeAreaHeight() const { return getHeight() >= 24 ? getHeight() - 23 : 0; }

float CrossModMatrix::nodeCentreX (int node) const
{
    return (float) getWidth() / 3.0f * ((float) node + 0.5f);
}

juce::Rectangle<int> CrossModMatrix::stripBounds() const
{
    const int s = std::min (getHeight(), 20);
    return { 0, getHeight() - s, getWidth(), s };
}

juce::Rectangle<int> CrossModMatrix::zoneBounds (int zone) const
{
    // Whole-pixel zones with 3 px gaps; the last one takes the rounding remainder. A width of 206
    // gives inner = 200, a source of 66, a depth of 76 starting at 69, and a destination of 58
    // starting at 148. The limits keep zones inside the component when it is very narrow.
    const int w = getWidth();
    const int inner = std::max (w - 6, 0);
    const int source = std::min (w, inner * 33 / 100);
    const int gap1 = std::min (w - source, 3);
    const int depth = std::min (w - source - gap1, inner * 38 / 100);
    const int gap2 = std::min (w - source - gap1 - depth, 3);
    const int destinationX = source + gap1 + depth + gap2;
    const auto strip = stripBounds();

    switch (zone)
    {
        case sourceZone: return strip.withX (0).withWidth (source);
        case depthZone: return strip.withX (source + gap1).withWidth (depth);
        case destinationZone: return strip.withX (destinationX).withWidth (w - destinationX);
        default: return {};
    }
}

int CrossModMatrix::zoneAt (juce::Point<int> point) const
{
    for (int zone = sourceZone; zone <= destinationZone; ++zone)
        if (zoneBounds (zone).contains (point))
            return zone;
    return noZone;
}

//==============================================================================
juce::RangedAudioParameter* CrossModMatrix::parameterFor (int i, const char* suffix) const
{
    return state.getParameter ("osc" + juce::String (i + 1) + suffix);
}

CrossModMatrix::Route CrossModMatrix::routeOf (int i) const
{
    // A parameter that is not found leaves its default here: no source, zero depth, not AM.
    Route route { 0, 0.0f, false };
    if (auto* p = parameterFor (i, "-xmod-source"))
        route.sourceIndex = sourceIndexOf (p->getValue());
    if (auto* p = parameterFor (i, "-xmod-depth"))
        route.depth = juce::jlimit (0.0f, 1.0f, p->getValue());
    if (auto* p = parameterFor (i, "-xmod-dest"))
        route.am = p->getValue() > 0.5f;
    return route;
}

int CrossModMatrix::sourceOf (int i) const
{
    // The index is an offset round the circle of three: 1 is the next oscillator, 2 the previous
    // one. For i = 2, index 1 gives 3 % 3 = 0. Off gives -1, and an oscillator can't be its own
    // source.
    const int index = routeOf (i).sourceIndex;
    return index == 0 ? -1 : (i + index) % 3;
}

void CrossModMatrix::setOwnParameter (const char* suffix, float value)
{
    if (auto* p = parameterFor (oscillator, suffix))
    {
        setParameterAsGesture (*p, juce::jlimit (0.0f, 1.0f, value));
        repaint();
    }
}

void CrossModMatrix::setDepthFromX (int x)
{
    // Leaves 4 px free at each end, so both extremes are easy to reach. In a zone 76 px wide
    // starting at 69, the span is 68 and x = 107 gives 34 / 68 = 0.5. Positions further out are
    // clamped by setOwnParameter.
    const auto zone = zoneBounds (depthZone);
    const int span = std::max (std::max (zone.getWidth(), 0) - 8, 1);
    setOwnParameter ("-xmod-depth", (float) (x - (zone.getX() + 4)) / (float) span);
}

//==============================================================================
void CrossModMatrix::mouseMove (const juce::MouseEvent& e)
{
    const int zone = zoneAt (e.getPosition());
    if (zone == hoverZone)
        return;
    hoverZone = zone;
    setMouseCursor (zone != noZone ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void CrossModMatrix::mouseExit (const juce::MouseEvent&)
{
    if (hoverZone == noZone)
        return;
    hoverZone = noZone;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void CrossModMatrix::mouseDown (const juce::MouseEvent& e)
{
    pressedZone = zoneAt (e.getPosition());
    if (pressedZone != noZone)
        repaint();

    const auto own = routeOf (oscillator);
    switch (pressedZone)
    {
        // Cycles through the three sources and writes the middle of the new share: index 0 becomes
        // 1 and stores 0.5, which sourceIndexOf reads back as 1.
        case sourceZone: setOwnParameter ("-xmod-source", ((float) ((own.sourceIndex + 1) % 3) + 0.5f) / 3.0f); break;
        case depthZone:
            // The flag, not the pointer's position, keeps the drag going, so it continues outside
            // the zone.
            draggingDepth = true;
            setDepthFromX (e.getPosition().x);
            break;
        // The middles of the two halves, on either side of the 0.5 limit in routeOf.
        case destinationZone: setOwnParameter ("-xmod-dest", own.am ? 0.25f : 0.75f); break;
        default: break;
    }
}

void CrossModMatrix::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingDepth)
        setDepthFromX (e.getPosition().x);
}

void CrossModMatrix::mouseUp (const juce::MouseEvent&)
{
    draggingDepth = false;
    if (pressedZone != noZone)
    {
        pressedZone = noZone;
        repaint();
    }
}

//==============================================================================
void CrossModMatrix::storeShownState()
{
    for (int i = 0; i < 3; ++i)
        shown[i] = routeOf (i);
}

void CrossModMatrix::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        return;
    }
    // Noted before the timer starts, so the first tick compares with current routes and not with
    // those from before hiding.
    storeShownState();
    startTimer (timerIntervalMs());
    repaint();
}

void CrossModMatrix::timerCallback()
{
    // A hidden parent also stops the check; shown stays as it was, so changes made meanwhile are
    // found later.
    if (! isShowing())
        return;

    bool changed = false;
    for (int i = 0; i < 3; ++i)
    {
        const auto now = routeOf (i);
        // Depth changes of up to 0.0005 are ignored, but shown is not updated for them either, so
        // a slow drift adds up until it counts.
        if (now.sourceIndex != shown[i].sourceIndex || now.am != shown[i].am
            || std::abs (now.depth - shown[i].depth) > 0.0005f)
        {
            shown[i] = now;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

//==============================================================================
juce::Colour CrossModMatrix::dimmed (juce::Colour c) const { return dimIfModuleOff (this, c); }

juce::Colour CrossModMatrix::destinationColour (bool am) const
{
    const auto& p = palette::get();
    return am ? p.accentCool : p.accentWarm;
}

// Draws the arc from oscillator i's source to i, or nothing when it is off. Routes not touching
// the edited oscillator are faint and have no arrowhead. The route into it bends above the nodes
// and routes out of it below, so two oscillators that modulate each other get separate arcs.
void CrossModMatrix::paintArcOf (juce::Graphics& g, int i, bool touchesOwn) const
{
    const int s = sourceOf (i);
    if (s < 0)
        return;

    const auto route = routeOf (i);
    const float ny = (float) nodeCentreY();
    const float xs = nodeCentreX (s), xi = nodeCentreX (i);
    const float span = std::abs (xi - xs);
    const auto colour = dimmed (destinationColour (route.am));

    if (! touchesOwn)
    {
        const float apex = std::max (ny - 12.0f - 0.06f * span, 2.0f);
        g.setColour (colour.withAlpha ((juce::uint8) 36));
        g.strokePath (curveThrough (xs, ny - 9.0f, xi, ny - 9.0f, apex).path(), juce::PathStrokeType (0.8f));
        return;
    }

    const bool incoming = i == oscillator;
    const float d = route.depth;
    const bool active = d > 0.001f;
    const float thickness = incoming ? 2.0f * d + 1.1f : 1.4f * d + 0.9f;
    const float alphaFactor = incoming ? 1.0f : 0.7f;
    const float y0 = incoming ? ny - 9.0f : ny + 9.0f;
    // Wider spans bend further, but half the line's thickness plus 1.5 px stays inside the node
    // area.
    const float apex = incoming ? std::max (ny - 12.0f - 0.06f * span, thickness / 2.0f + 1.5f)
                                : std::min (ny + 12.0f + 0.06f * span, (float) nodeAreaHeight() - thickness / 2.0f - 1.5f);
    const float arrowScale = incoming ? 1.0f : 0.86f;
    const auto curve = curveThrough (xs, y0, xi, y0, apex);

    const float arrowLength = (active ? 9.5f : 7.5f) * arrowScale;
    const float cutDistance = std::cos (arrowSpread) * arrowLength - 1.0f;
    float cut = 0.0f;
    // Walks back from the tip in steps of 1/48 to the first point far enough away. If none is, cut
    // stays 0 and the line shrinks to its start.
    for (int k = 48; k >= 0; --k)
    {
        const float t = (float) k / 48.0f;
        if (curve.at (t).getDistanceFrom (curve.end) >= cutDistance)
        {
            cut = t;
            break;
        }
    }
    const auto drawn = curve.upTo (cut);

    if (active && route.am)
    {
        const float diameter = incoming ? d * 2.4f + 1.4f : d * 1.8f + 1.1f;
        g.setColour (colour.withMultipliedAlpha (alphaFactor));
        for (int k = 1; k <= 12; ++k)
        {
            const auto centre = drawn.at ((float) k / 13.0f);
            g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
        }
    }
    else if (active)
    {
        g.setColour (colour.withMultipliedAlpha (alphaFactor));
        g.strokePath (drawn.path(), juce::PathStrokeType (thickness, juce::PathStrokeType::curved));
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (0.42f * alphaFactor));
        g.strokePath (drawn.path(), juce::PathStrokeType (1.0f));
    }

    // A quadratic curve leaves its control point straight towards its end, so this is the
    // direction in which the head points.
    const auto direction = curve.end - curve.control;
    const float a = std::atan2 (direction.y, direction.x);
    const auto tip = curve.end;
    const auto corner = [&] (float angle)
    { return tip - juce::Point<float> (std::cos (angle), std::sin (angle)) * arrowLength; };
    juce::Path head;
    head.addTriangle (tip, corner (a - arrowSpread), corner (a + arrowSpread));
    g.setColour (colour.withMultipliedAlpha (active ? alphaFactor : 0.42f * alphaFactor));
    g.fillPath (head);
}

void CrossModMatrix::paintHintArc (juce::Graphics& g, int from) const
{
    const float ny = (float) nodeCentreY();
    const float xj = nodeCentreX (from), xo = nodeCentreX (oscillator);
    const float apex = std::max (ny - 13.0f - 0.08f * std::abs (xo - xj), 3.0f);
    const auto hint = curveThrough (xj, ny - 9.0f, xo, ny - 11.0f, apex);

    juce::Path dashed;
    const float dashes[] = { 3.0f, 4.0f };
    // The dashed result is an outline of the strokes, so it is filled below rather than stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, hint.path(), dashes, 2);
    g.setColour (dimmed (palette::get().outline.withAlpha ((juce::uint8) 153)));
    g.fillPath (dashed);
}

void CrossModMatrix::paintNodes (juce::Graphics& g) const
{
    const auto& p = palette::get();
    const int modulator = sourceOf (oscillator);
    const auto ownColour = destinationColour (routeOf (oscillator).am);
    g.setFont (fonts::forRole (fonts::Tab));

    for (int node = 0; node < 3; ++node)
    {
        const auto circle = juce::Rectangle<float> (nodeDiameter, nodeDiameter)
                                .withCentre ({ nodeCentreX (node), (float) nodeCentreY() });
        g.setColour (p.cellBackground);
        g.fillEllipse (circle);

        float ring = 1.0f;
        juce::Colour ringColour = p.outline;
        juce::Colour ink = palette::brightInk();
        // The order decides when a node has several roles: the edited oscillator first, then its
        // source, then those it modulates. A node that is both source and target looks like a
        // source.
        if (node == oscillator)
        {
            ring = 1.4f;
            ringColour = accentFor (this);
        }
        else if (node == modulator)
            ringColour = ownColour.withAlpha (0.9f);
        else if (sourceOf (node) == oscillator)
            ringColour = destinationColour (routeOf (node).am).withAlpha (0.6f);
        else
            ink = palette::mutedInk();

        g.setColour (dimmed (ringColour));
        // Moved in by half the line width, so a thicker ring doesn't make the node larger.
        g.drawEllipse (circle.reduced (ring * 0.5f), ring);
        g.setColour (dimmed (ink));
        g.drawText (juce::String (node + 1), circle, juce::Justification::centred, false);
    }
}

void CrossModMatrix::paintStrip (juce::Graphics& g) const
{
    const auto& p = palette::get();
    const auto own = routeOf (oscillator);
    const float corner = p.controlCorner;
    g.setFont (fonts::forRole (fonts::Tab));

    for (int zone = sourceZone; zone <= destinationZone; ++zone)
    {
        const auto area = zoneBounds (zone).toFloat();
        draw::well (g, area, corner);
        if (zone == pressedZone || zone == hoverZone)
        {
            g.setColour (p.accent.withAlpha (zone == pressedZone ? 0.14f : 0.06f));
            g.fillRoundedRectangle (area, corner);
            g.setColour (p.accent.withAlpha ((juce::uint8) 128));
            g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
        }
    }

    // In the order of sourceIndex, matching the offsets that sourceOf uses.
    static const char* const sourceNames[] = { "OFF", "NEXT", "PREV" };
    g.setColour (dimmed (own.sourceIndex > 0 ? palette::brightInk() : palette::mutedInk()));
    g.drawText (sourceNames[own.sourceIndex], zoneBounds (sourceZone), juce::Justification::centred, false);

    const auto depthArea = zoneBounds (depthZone).toFloat();
    const float barWidth = depthArea.getWidth() - 10.0f;
    const juce::Rectangle<float> track (depthArea.getX() + 5.0f, depthArea.getBottom() - 4.0f, barWidth, 1.5f);
    if (barWidth > 0.0f)
    {
        g.setColour (dimmed (palette::surfaceColour()));
        g.fillRect (track);
        if (own.depth > 0.0f)
        {
            g.setColour (dimmed (destinationColour (own.am)));
            g.fillRect (track.withWidth (own.depth * barWidth));
        }
    }
    g.setColour (dimmed (own.depth > 0.0f ? palette::brightInk() : palette::mutedInk()));
    g.drawText (formatPercent ((float) juce::roundToInt (own.depth * 100.0f), false), zoneBounds (depthZone),
                juce::Justification::centred, false);

    g.setColour (dimmed (destinationColour (own.am)));
    g.drawText (own.am ? "AM" : "PM", zoneBounds (destinationZone), juce::Justification::centred, false);
}

void CrossModMatrix::paint (juce::Graphics& g)
{
    // Works from back to front: unrelated routes, then those fed by the edited oscillator, then
    // its own. The nodes come after all arcs and cover their ends.
    for (int i = 0; i < 3; ++i)
        if (i != oscillator && sourceOf (i) != oscillator)
            paintArcOf (g, i, false);
    for (int i = 0; i < 3; ++i)
        if (i != oscillator && sourceOf (i) == oscillator)
            paintArcOf (g, i, true);
    paintArcOf (g, oscillator, true);

    // Without a source there is no arc into the edited oscillator, so dashed hints show the two
    // possible ones.
    if (sourceOf (oscillator) < 0)
        for (int j = 0; j < 3; ++j)
            if (j != oscillator)
                paintHintArc (g, j);

    paintNodes (g);
    paintStrip (g);
}
} // namespace brevalon
