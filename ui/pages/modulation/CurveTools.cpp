/*
 * Lays out, paints and hit-tests a row of tool cells and runs a tool's callback when it is
 * pressed. No cell positions are stored: toolBounds adds up the widths on each call, and both
 * paint and toolAt use it, so what is drawn and what reacts to the mouse agree. The mouse handlers
 * keep the hovered index, and paint combines it with the lit and enabled answers of each tool to
 * choose its colours. Glyphs are drawn from plain shapes in whatever colour the caller has set.
 */
#include "ui/pages/modulation/CurveTools.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    juce::Font labelFont()
    {
        const auto& row = fonts::roleRow (fonts::Switch);
        return fonts::make (row.height, true, 0.04f, 0);
    }

    // A triangle with its tip 2.5 px from an axis, filled or outlined.
    void triangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> tip, bool filled)
    {
        juce::Path p;
        p.addTriangle (a, b, tip);
        if (filled)
            g.fillPath (p);
        else
            g.strokePath (p, juce::PathStrokeType (1.0f));
    }

    void endDots (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b)
    {
        const float r = 1.6f;
        g.fillEllipse (a.x - r, a.y - r, 2.0f * r, 2.0f * r);
        g.fillEllipse (b.x - r, b.y - r, 2.0f * r, 2.0f * r);
    }

    void magnifier (juce::Graphics& g, juce::Rectangle<float> box, bool plus)
    {
        const float x = box.getX(), y = box.getY();
        const juce::Rectangle<float> lens (x + 0.6f, y + 0.6f, 8.0f, 8.0f);
        g.drawEllipse (lens, 1.2f);
        // The offset of the rim point at 45 degrees: the radius 4 times 0.707 is 2.83 in both
        // directions. The handle starts 0.4 further out and runs to the corner of the box.
        const float c = std::sqrt (0.5f) * 4.0f;
        const auto centre = lens.getCentre();
        g.drawLine (centre.x + c + 0.4f, centre.y + c + 0.4f, x + 11.6f, y + 11.6f, 1.4f);
        g.fillRect (juce::Rectangle<float> (4.0f, 1.2f).withCentre (centre));
        if (plus)
            g.fillRect (juce::Rectangle<float> (1.2f, 4.0f).withCentre (centre));
    }
} // namespace

CurveTools::CurveTools (std::vector<Tool> list)
    : tools (std::move (list))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int CurveTools::toolWidth (int index) const
{
    if (index < 0 || index >= toolCount())
        return 0;
    const auto& t = tools[(size_t) index];
    if (t.glyph != noGlyph)
        return 20;
    if (t.label.length() <= 3)
        return 30;
    const float text = fonts::tab().getStringWidthFloat (t.label.toUpperCase());
    // Rounded up so the text is not cut by a fraction of a pixel: a text 40.2 wide gives 41 + 12 =
    // 53.
    return std::max (44, (int) std::ceil (text) + 12);
}

int CurveTools::preferredWidth() const
{
    int sum = 0;
    for (int i = 0; i < toolCount(); ++i)
        sum += toolWidth (i);
    return sum;
}

juce::Rectangle<int> CurveTools::toolBounds (int index) const
{
    if (index < 0 || index >= toolCount())
        return {};
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += toolWidth (i);
    const int w = toolWidth (index);
    if (index != toolCount() - 1)
        return { x, 0, w, getHeight() };
    // A left edge outside the strip, including the initial -1, is ignored and the tool goes back
    // to right alignment.
    if (lastToolLeft >= 0 && lastToolLeft < getWidth())
        return { lastToolLeft, 0, getWidth() - lastToolLeft, getHeight() };
    // In a strip 200 wide a last glyph tool starts at 180. In one only 50 wide, with 40 already
    // taken, it starts at 40 and runs past the edge rather than covering its neighbour.
    return { std::max (x, getWidth() - w), 0, w, getHeight() };
}

int CurveTools::toolAt (juce::Point<int> point) const
{
    // A rectangle does not contain its right edge, so a point on the border between two touching
    // cells belongs to the right one only.
    for (int i = 0; i < toolCount(); ++i)
        if (toolBounds (i).contains (point))
            return i;
    return -1;
}

void CurveTools::setLastToolLeft (int x)
{
    if (x == lastToolLeft)
        return;
    lastToolLeft = x;
    repaint();
}

bool CurveTools::litAt (int index) const
{
    // The index is not checked here or in enabledAt, so callers must pass one below toolCount();
    // mouseDown rejects -1 before it asks.
    const auto& t = tools[(size_t) index];
    return t.isLit != nullptr && t.isLit();
}

bool CurveTools::enabledAt (int index) const
{
    const auto& t = tools[(size_t) index];
    return t.isEnabled == nullptr || t.isEnabled();
}

void CurveTools::mouseMove (const juce::MouseEvent& e)
{
    const int now = toolAt (e.getPosition());
    if (now != hovered)
    {
        // Repaints only when the pointer enters another cell or the gap, not at every movement.
        hovered = now;
        repaint();
    }
}

void CurveTools::mouseExit (const juce::MouseEvent&)
{
    if (hovered >= 0)
    {
        hovered = -1;
        repaint();
    }
}

void CurveTools::mouseDown (const juce::MouseEvent& e)
{
    // A press in the gap before a right-aligned last tool hits no tool.
    const int index = toolAt (e.getPosition());
    if (index < 0 || ! enabledAt (index))
        return;
    // The action may rebuild what the strip's owner shows; the strip itself
    // lives on, but its tool list is not touched after the call.
    const auto action = tools[(size_t) index].onClick;
    if (action != nullptr)
        action();
    // The action may have changed what isLit and isEnabled answer, and those answers show only
    // after a new paint.
    repaint();
}

void CurveTools::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto accent = accentFor (this);
    const auto cell = palette::isPresent (p.toneOverride) ? p.toneOverride : palette::tinted (1, palette::wellColour());
    const auto font = labelFont();
    const int last = toolCount() - 1;

    for (int i = 0; i < toolCount(); ++i)
    {
        const auto r = toolBounds (i);
        const auto& t = tools[(size_t) i];
        const bool lit = litAt (i), enabled = enabledAt (i), isHovered = i == hovered;

        g.setColour (cell);
        g.fillRect (r);

        // The divider takes the cell's last pixel column and also serves as hover mark: it takes
        // the accent or warning colour while an enabled tool is under the pointer. The last tool
        // has none.
        if (i != last)
        {
            g.setColour (enabled && isHovered ? (t.destructive ? p.alert : accent) : p.gridLine);
            g.fillRect (r.getRight() - 1, r.getY(), 1, r.getHeight());
        }
        if (lit)
        {
            g.setColour (accent);
            // One pixel is left free so that the divider stays visible beside a lit cell; the last
            // cell is filled completely.
            g.fillRect (i == last ? r : r.withTrimmedRight (1));
        }

        // The order decides when several states hold: lit wins over disabled, and disabled over
        // hovered, so a disabled tool does not react to the pointer. Alpha 89 of 255 is about 35
        // %.
        juce::Colour ink;
        if (lit)
            ink = p.windowBackground;
        else if (! enabled)
            ink = palette::mutedInk().withAlpha ((juce::uint8) 89);
        else if (isHovered && t.destructive)
            ink = p.alert;
        else if (isHovered)
            ink = palette::brightInk();
        else
            ink = palette::mutedInk();
        g.setColour (ink);

        if (t.glyph != noGlyph)
        {
            // Halved as a float, so an odd remainder centres on a half pixel. A cell 20 wide
            // leaves 4 on either side of the glyph.
            const auto box = juce::Rectangle<float> ((float) r.getX() + (float) (r.getWidth() - 12) / 2.0f,
                                                     (float) r.getY() + (float) (r.getHeight() - 12) / 2.0f, 12.0f, 12.0f);
            paintGlyph (g, t.glyph, box);
        }
        else
        {
            g.setFont (font);
            g.drawText (t.label.toUpperCase(), r, juce::Justification::centred, false);
        }
    }
}

void CurveTools::paintGlyph (juce::Graphics& g, int glyph, juce::Rectangle<float> box)
{
    const float x = box.getX(), y = box.getY(), cx = box.getCentreX(), cy = box.getCentreY();
    switch (glyph)
    {
        case mirrorGlyph:
            g.fillRect (juce::Rectangle<float> (cx - 0.5f, y, 1.0f, 12.0f));
            triangle (g, { x + 0.5f, y + 1.5f }, { x + 0.5f, y + 10.5f }, { cx - 2.5f, cy }, true);
            triangle (g, { x + 11.5f, y + 1.5f }, { x + 11.5f, y + 10.5f }, { cx + 2.5f, cy }, false);
            break;
        case smoothGlyph:
        case straightGlyph:
        {
            const juce::Point<float> a (x + 1.6f, y + 10.4f), b (x + 10.4f, y + 1.6f);
            juce::Path p;
            p.startNewSubPath (a);
            // Both control points lie at the middle x, each at the level of its own end, so the
            // curve leaves and arrives horizontally as an S. The straight glyph joins the same two
            // ends.
            if (glyph == smoothGlyph)
                p.cubicTo ({ cx, a.y }, { cx, b.y }, b);
            else
                p.lineTo (b);
            g.strokePath (p, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            endDots (g, a, b);
            break;
        }
        case invertGlyph:
            g.fillRect (juce::Rectangle<float> (x, cy - 0.5f, 12.0f, 1.0f));
            triangle (g, { x + 1.5f, y + 0.5f }, { x + 10.5f, y + 0.5f }, { cx, cy - 2.5f }, true);
            triangle (g, { x + 1.5f, y + 11.5f }, { x + 10.5f, y + 11.5f }, { cx, cy + 2.5f }, false);
            break;
        case deleteGlyph:
        {
            // Handle, lid, a tapering body and a line down its middle.
            g.fillRect (juce::Rectangle<float> (cx - 1.5f, y + 1.0f, 3.0f, 1.4f));
            g.fillRect (juce::Rectangle<float> (x + 1.0f, y + 2.6f, 10.0f, 1.4f));
            const float top = y + 4.6f, bottom = y + 11.4f, half = 3.7f;
            juce::Path body;
            // The outline stays open at the top, below the lid, and narrows from 7.4 to 5.8 wide.
            body.startNewSubPath (cx - half, top);
            body.lineTo (cx - half + 0.8f, bottom);
            body.lineTo (cx + half - 0.8f, bottom);
            body.lineTo (cx + half, top);
            g.strokePath (body, juce::PathStrokeType (1.2f));
            g.fillRect (juce::Rectangle<float> (cx - 0.5f, top + 1.2f, 1.0f, bottom - top - 2.4f));
            break;
        }
        case zoomOutGlyph:
        case zoomInGlyph:
            magnifier (g, box, glyph == zoomInGlyph);
            break;
        case resetGlyph:
        {
            // Angles in radians, clockwise from 12 o'clock: about 54 to 338 degrees, which leaves
            // the gap at the top where the arrow head goes.
            constexpr float radius = 4.2f, from = 0.942f, to = 5.906f;
            juce::Path arc;
            arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
            g.strokePath (arc, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            // The head at the arc's end, pointing along it (clockwise from 12 o'clock).
            const juce::Point<float> end (cx + radius * std::sin (to), cy - radius * std::cos (to));
            // The derivative of the position (sin, -cos) by the angle, hence the direction of
            // travel at the arc's end. Turned by a right angle it gives the direction of the
            // head's base.
            const juce::Point<float> along (std::cos (to), std::sin (to));
            const juce::Point<float> across (-along.y, along.x);
            juce::Path head;
            head.addTriangle (end + along * 2.6f, end - across * 2.2f, end + across * 2.2f);
            g.fillPath (head);
            break;
        }
        // noGlyph and unknown numbers draw nothing.
        default:
            break;
    }
}
} // namespace brevalon
