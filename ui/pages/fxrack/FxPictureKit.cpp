/*
 * Turns knob, level and clock values into drawable quantities, samples callbacks into juce::Path
 * curves, and strokes or fills the results. A typical picture builds a curve with curvePath or
 * responseOf, closes a copy of it with closedUnder and hands both to drawGlowCurve. The drawing
 * helpers report their geometry to one shared observer pointer, which has no locking, so setting
 * it and drawing belong on the same thread.
 */
#include "ui/pages/fxrack/FxPictureKit.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon::fxpictures::kit
{
namespace
{
    // Not owned: only the address is kept, so the function object must stay alive until another
    // pointer or null is set.
    PathObserver* pathObserver = nullptr;

    void observe (const juce::Path& p)
    {
        // The second test catches an empty std::function, which would throw when called.
        if (pathObserver != nullptr && *pathObserver)
            (*pathObserver) (p);
    }
} // namespace

void setPathObserver (PathObserver* observer)
{
    pathObserver = observer;
}

void observePath (const juce::Path& p)
{
    observe (p);
}

float Scene::k (int i) const
{
    // The test covers an empty callback only; what an unknown index yields is up to the callback
    // itself.
    return knob ? juce::jlimit (0.0f, 1.0f, knob (i)) : 0.0f;
}

int choiceIndex (float v, int n)
{
    // With n = 5, v = 0.5 gives floor(2.5) = 2, while v = 1 gives 5 and is cut to 4. n must be at
    // least 1, since n = 0 returns -1.
    return std::min (n - 1, std::max (0, (int) std::floor ((float) n * juce::jlimit (0.0f, 1.0f, v))));
}

float toDecibels (float x)
{
    // The floor keeps log10 away from zero and negative input and makes -100 dB the lowest result.
    return 20.0f * std::log10 (std::max (x, 0.00001f));
}

float hash01 (int i)
{
    const float s = std::sin ((float) i * 12.9898f) * 43758.547f;
    // Subtracting the floor gives a fraction from 0 up even when s is negative.
    return s - std::floor (s);
}

float pictureTime (double time)
{
    // The reduction happens in double before narrowing, so the float keeps steps finer than a
    // millisecond however long the clock has run. The result drops back to 0 once an hour.
    return (float) std::fmod (time, 3600.0);
}

juce::Colour pictureColour (juce::Colour colour, float level)
{
    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    colour.getHSB (hue, saturation, brightness);
    // A colour of brightness 0.96 already reaches the cap at a level of about 0.17; darker colours
    // use more of the range.
    brightness = std::min (1.0f, brightness * (1.0f + 0.25f * juce::jlimit (0.0f, 1.0f, level)));
    return juce::Colour::fromHSV (hue, saturation, brightness, colour.getFloatAlpha());
}

juce::Colour at (juce::Colour c, float k)
{
    // Only the upper end is limited before the cast to a byte, so k must not be negative.
    return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * k)));
}

juce::Path curvePath (juce::Rectangle<float> r, int steps, const std::function<float (float)>& f)
{
    juce::Path p;
    if (steps < 0)
        return p;
    // A path stores each point as a marker and two coordinates, hence three floats per point.
    p.preallocateSpace (3 * (steps + 1));
    for (int i = 0; i <= steps; ++i)
    {
        // With steps = 0 the division would be 0 / 0; the single point then sits at the left edge.
        const float u = steps > 0 ? (float) i / (float) steps : 0.0f;
        // Values outside the range run flat 5 % of the height beyond the box instead of shooting
        // far out of it.
        const float v = juce::jlimit (-0.05f, 1.05f, f (u));
        const float px = r.getX() + u * r.getWidth(), py = r.getY() + r.getHeight() - r.getHeight() * v;
        if (i == 0)
            p.startNewSubPath (px, py);
        else
            p.lineTo (px, py);
    }
    return p;
}

juce::Path responseOf (juce::Rectangle<float> r, float loDb, float hiDb, const std::function<float (float)>& dbAtHz)
{
    const float span = hiDb - loDb;
    return curvePath (r, std::max (48, (int) r.getWidth()), [&] (float u)
    {
        // Equal steps of u are equal frequency ratios: u = 0 is 20 Hz, 0.5 about 632 Hz and 1 is
        // 20 kHz. Clamping the decibels first keeps the curve inside r, so curvePath's overshoot
        // margin is not used here.
        const float db = juce::jlimit (loDb, hiDb, dbAtHz (20.0f * std::pow (1000.0f, u)));
        return span != 0.0f ? (db - loDb) / span : 0.0f;
    });
}

juce::Path closedUnder (const juce::Path& curve, juce::Rectangle<float> r, float baseY)
{
    // Works on a copy, so the caller's curve stays open and can still be stroked without the
    // closing edges. An empty curve is returned as it is, because lineTo on an empty path would
    // start at the origin.
    juce::Path p (curve);
    if (p.isEmpty())
        return p;
    // Right corner before left: this relies on the curve running from left to right across r, as
    // curvePath builds it; otherwise the outline would cross itself.
    p.lineTo (r.getRight(), baseY);
    p.lineTo (r.getX(), baseY);
    p.closeSubPath();
    return p;
}

void drawBaseline (juce::Graphics& g, juce::Rectangle<float> r, float y)
{
    fillBox (g, { r.getX(), y - 0.5f, r.getWidth(), 1.0f }, palette::get().textSecondary.withAlpha ((juce::uint8) 41));
}

void strokeFaint (juce::Graphics& g, const juce::Path& p, juce::Colour c, float k)
{
    // An empty clip returns before observe, so the observer is not shown this path either.
    if (p.isEmpty() || g.getClipBounds().isEmpty())
        return;
    observe (p);
    g.setColour (at (c, k));
    g.strokePath (p, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawGlowCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> r,
                    juce::Colour c)
{
    observe (curve);
    if (! area.isEmpty())
        observe (area);
    // Grown by 2 px on each side, with the size held at zero or more in case r has a negative
    // extent.
    const juce::Rectangle<float> bounds (r.getX() - 2.0f, r.getY() - 2.0f, std::max (r.getWidth() + 4.0f, 0.0f),
                                         std::max (r.getHeight() + 4.0f, 0.0f));
    paintGlowingCurve (g, curve, area, bounds, c);
}

void drawGlowDot (juce::Graphics& g, juce::Point<float> p, juce::Colour c, float radius)
{
    juce::Path halo, core;
    halo.addEllipse (p.x - 2.5f * radius, p.y - 2.5f * radius, 5.0f * radius, 5.0f * radius);
    core.addEllipse (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius);
    // The halo goes first so that the paler core lies on top of it.
    fillShape (g, halo, at (c, 0.22f));
    fillShape (g, core, c.interpolatedWith (juce::Colours::white, 0.45f));
}

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour c, float thickness)
{
    juce::Path p;
    p.startNewSubPath (from);
    p.lineTo (to);
    observe (p);
    g.setColour (c);
    g.strokePath (p, juce::PathStrokeType (thickness));
}

void strokeCircle (juce::Graphics& g, juce::Point<float> p, float diameter, juce::Colour c)
{
    juce::Path circle;
    circle.addEllipse (p.x - diameter * 0.5f, p.y - diameter * 0.5f, diameter, diameter);
    observe (circle);
    g.setColour (c);
    g.strokePath (circle, juce::PathStrokeType (1.0f));
}

// The byte overload counts 0..255 and the float one 0..1. A plain int argument would be ambiguous
// between them, so callers cast.
juce::Colour guideInk (juce::uint8 alpha)
{
    return palette::get().textSecondary.withAlpha (alpha);
}

juce::Colour guideInk (float alpha)
{
    return palette::get().textSecondary.withAlpha (alpha);
}

void drawTransferPicture (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float mix, float t,
                          const std::function<float (float)>& shape)
{
    // The plot is centred and at most 1.9 times as wide as high: an area of 200 x 60 gives a box
    // 114 wide, starting 43 px in.
    const float h = r.getHeight(), s = std::min (1.9f * h, r.getWidth());
    const float x0 = r.getX() + (r.getWidth() - s) * 0.5f, cy = r.getCentreY();
    const juce::Rectangle<float> box (x0, r.getY(), s, h);
    drawBaseline (g, box, cy);
    fillBox (g, { x0 + s * 0.5f - 0.5f, r.getY(), 1.0f, h }, guideInk ((juce::uint8) 41));
    // The diagonal is output equal to input, the reference the shaped curve departs from.
    strokeLine (g, { x0, cy + h * 0.5f }, { x0 + s, cy - h * 0.5f }, guideInk ((juce::uint8) 41), 1.0f);

    juce::Path shaped, mixed;
    shaped.preallocateSpace (3 * 97);
    mixed.preallocateSpace (3 * 97);
    for (int i = 0; i <= 96; ++i)
    {
        const float v = 2.0f * (float) i / 96.0f - 1.0f;
        // The mix uses the unclamped shape value; clamping comes only at drawing. With v = 0.5, d
        // = 2 and mix = 0.5, m is 1.25 and is drawn at the top edge.
        const float d = shape (v), m = v * (1.0f - mix) + d * mix;
        const float px = (v + 1.0f) * s * 0.5f + x0;
        const float dy = cy - juce::jlimit (-1.0f, 1.0f, d) * h * 0.5f, my = cy - juce::jlimit (-1.0f, 1.0f, m) * h * 0.5f;
        if (i == 0)
        {
            shaped.startNewSubPath (px, dy);
            mixed.startNewSubPath (px, my);
        }
        else
        {
            shaped.lineTo (px, dy);
            mixed.lineTo (px, my);
        }
    }
    strokeFaint (g, shaped, c, 0.3f);
    drawGlowCurve (g, mixed, {}, box, c);

    // The input swings over 92 % of the axis about every 3.1 s. An hour holds exactly 1152 such
    // cycles, so the wrap of pictureTime causes no jump. The same mix formula as in the loop keeps
    // the dot on the curve.
    const float v = std::sin (t * juce::MathConstants<float>::twoPi * 0.32f) * 0.92f;
    const float m = shape (v) * mix + v * (1.0f - mix);
    drawGlowDot (g, { (v + 1.0f) * s * 0.5f + x0, cy - juce::jlimit (-1.0f, 1.0f, m) * h * 0.5f }, c, 2.6f);
}

void fillShape (juce::Graphics& g, const juce::Path& p, juce::Colour c)
{
    if (p.isEmpty())
        return;
    observe (p);
    g.setColour (c);
    g.fillPath (p);
}

void fillBox (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c, float corner)
{
    if (r.isEmpty())
        return;
    // The path is built only for an observer, which saves the allocation in normal painting. It is
    // the plain rectangle even when the corners are rounded.
    if (pathObserver != nullptr)
    {
        juce::Path p;
        p.addRectangle (r);
        observe (p);
    }
    g.setColour (c);
    if (corner > 0.0f)
        g.fillRoundedRectangle (r, corner);
    else
        g.fillRect (r);
}
} // namespace brevalon::fxpictures::kit
