/*
 * Paints and measures the browser's pieces, from chips and captions to rating stars and info text,
 * with fonts from the shared role rows and colours read from the palette at each call. Only
 * RatingStarsBatch holds state between calls: add sorts the stars of one or more rows into paths
 * by colour, and paint then fills each path once. Rows added after paint has run show only when it
 * runs again.
 */
#include "ui/pages/browser/BrowserPainting.h"

#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon::browserpaint
{
namespace
{
    juce::Font roleFont (int role)
    {
        const auto& row = fonts::roleRow (role);
        return fonts::make (row.height, row.medium, row.kerning, row.face);
    }

    juce::Rectangle<float> insetBy (juce::Rectangle<int> area, float inset)
    {
        return { (float) area.getX() + inset, (float) area.getY() + inset,
                 std::max ((float) area.getWidth() - 2.0f * inset, 0.0f),
                 std::max ((float) area.getHeight() - 2.0f * inset, 0.0f) };
    }

    // fraction has to stay within 0..1, since nothing clamps before the cast: 100 lifted by 0.2
    // becomes 100 + 155 x 0.2 = 131.
    juce::uint8 channelLifted (juce::uint8 c, float fraction)
    {
        return (juce::uint8) ((float) c + (float) (255 - c) * fraction);
    }
    // A path of straight lines with every point closer than minDistance to
    // the last one kept dropped (the last point of each sub-path is kept).
    // A stroke's round joins are arcs of many tiny steps; fewer, longer chords
    // of a half-pixel arc stay within a fiftieth of a pixel of it and cost far
    // less to fill.
    juce::Path withoutCrowdedPoints (const juce::Path& source, float minDistance)
    {
        juce::Path result;
        juce::Path::Iterator it (source);
        juce::Point<float> kept, pending;
        bool hasPending = false;
        const auto flush = [&]
        {
            if (hasPending)
                result.lineTo (pending);
            hasPending = false;
        };
        while (it.next())
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                    flush();
                    kept = { it.x1, it.y1 };
                    result.startNewSubPath (kept);
                    break;
                case juce::Path::Iterator::lineTo:
                {
                    const juce::Point<float> point (it.x1, it.y1);
                    // Distance is taken from the last point kept, not the last one seen, or a
                    // curve made of tiny steps would lose nearly all its points. With a limit of
                    // 0.2 and points at 0, 0.1, 0.15 and 0.3 along a line, 0.1 and 0.15 are
                    // dropped and 0.3 is kept.
                    if (point.getDistanceFrom (kept) >= minDistance)
                    {
                        result.lineTo (point);
                        kept = point;
                        hasPending = false;
                    }
                    else
                    {
                        pending = point;
                        hasPending = true;
                    }
                    break;
                }
                case juce::Path::Iterator::closePath:
                    flush();
                    result.closeSubPath();
                    break;
                case juce::Path::Iterator::quadraticTo: // not made by a stroke of straight lines
                    flush();
                    result.quadraticTo (it.x1, it.y1, it.x2, it.y2);
                    kept = { it.x2, it.y2 };
                    break;
                case juce::Path::Iterator::cubicTo:
                    flush();
                    result.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
                    kept = { it.x3, it.y3 };
                    break;
            }
        }
        flush();
        result.setUsingNonZeroWinding (source.isUsingNonZeroWinding());
        return result;
    }
} // namespace

juce::Font titleFont() { return roleFont (fonts::Title); }
// Shares only the height with the Field role; weight, kerning and face are fixed here, so changing
// them in the role row does not reach body text.
juce::Font bodyFont() { return fonts::make (fonts::roleRow (fonts::Field).height, false, 0.025f, 1); }
juce::Font fieldFont() { return roleFont (fonts::Field); }
juce::Font chipFont() { return roleFont (fonts::Switch); }
juce::Font controlFont() { return roleFont (fonts::Control); }
juce::Font captionFont() { return roleFont (fonts::Caption); }

int textWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Covers all glyphs (-1) and counts white space, then rounds up, so that text 41.2 wide gets
    // 42 pixels and is not cut.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

int tagChipWidth (const juce::String& tag)
{
    // paintChip keeps 3 pixels free on each side, so 8 of these 14 remain as slack around the
    // text.
    return textWidth (chipFont(), tag) + 14;
}

juce::Colour liftedTowardWhite (juce::Colour c, float fraction)
{
    return juce::Colour (channelLifted (c.getRed(), fraction), channelLifted (c.getGreen(), fraction),
                         channelLifted (c.getBlue(), fraction), c.getAlpha());
}

juce::Colour selectedRowInk (juce::Colour c)
{
    // Closes one sixth of the gap to white in integers: 100 has a gap of 155, 155 x 5 / 6
    // truncates to 129, and the result is 126.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255 - (255 - v) * 5 / 6); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

// The states rank disabled, selected, hovered, idle, and the first that holds decides the ink. A
// tint with alpha 0 means none: the selected look then uses the accent, and the hovered look has
// no rim.
void paintChip (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool selected, bool hovered,
                bool enabled, juce::Colour tint)
{
    const auto& p = palette::get();
    const auto r = insetBy (area, 0.5f);
    // A 1 pixel line centred on this rectangle reaches out to an inset of 0.5, which is the edge
    // of the fill in r.
    const auto inner = insetBy (area, 1.0f);
    const bool tinted = tint.getAlpha() != 0;
    const auto c = tinted ? tint : p.accent;
    const float corner = p.controlCorner;

    draw::well (g, r, corner);
    juce::Colour ink;
    if (! enabled)
    {
        ink = p.textSecondary.withAlpha ((juce::uint8) 102);
    }
    else if (selected)
    {
        g.setColour (c.withAlpha (hovered ? 0.22f : 0.17f));
        g.fillRoundedRectangle (r, corner);
        // The cast picks the withAlpha overload that takes 0..255; the float one above takes 0..1.
        g.setColour (c.withAlpha ((juce::uint8) 178));
        g.drawRoundedRectangle (inner, corner, 1.0f);
        ink = liftedTowardWhite (c, 0.2f);
    }
    else if (hovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 11));
        g.fillRoundedRectangle (r, corner);
        if (tinted)
        {
            g.setColour (tint.withAlpha ((juce::uint8) 153));
            g.drawRoundedRectangle (inner, corner, 1.0f);
            ink = tint;
        }
        else
        {
            ink = p.textSecondary.interpolatedWith (p.textPrimary, 0.6f);
        }
    }
    else
    {
        ink = p.textSecondary;
    }
    g.setColour (ink);
    g.setFont (chipFont());
    g.drawFittedText (text, { area.getX() + 3, area.getY(), std::max (area.getWidth() - 6, 0), area.getHeight() },
                      juce::Justification::centred, 1, 0.6f);
}

void paintPanelCaption (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& text, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (titleFont());
    // Starts 8 pixels in and leaves 26 free at the right end: in a panel 200 wide the text runs
    // from 8 to 174.
    g.drawText (text, juce::Rectangle<int> (panel.getX() + 8, panel.getY(), std::max (panel.getWidth() - 34, 0), 26),
                juce::Justification::centredLeft, true);
}

void addStarShape (juce::Path& path, juce::Rectangle<float> box)
{
    const auto centre = box.getCentre();
    const float outer = box.getWidth() * 0.5f, inner = box.getWidth() * 0.24f;
    for (int i = 0; i < 10; ++i)
    {
        const float angle = juce::degreesToRadians (-90.0f + 36.0f * (float) i);
        const float radius = i % 2 == 0 ? outer : inner;
        const juce::Point<float> point (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    path.closeSubPath();
}

// Builds the star and its outline anew on each call; a list of rows does better to share one
// batch, which keeps them while the star size stays the same.
void paintRatingStars (juce::Graphics& g, juce::Rectangle<int> area, int rating, int hoverRating)
{
    RatingStarsBatch stars;
    stars.add (area, rating, hoverRating);
    stars.paint (g);
}

void RatingStarsBatch::add (juce::Rectangle<int> area, int rating, int hoverRating)
{
    // An area of 80 x 14 gives cells of 14 and stars of 12, each with a 1 pixel margin; the 10
    // pixels left over stay empty at the right. Cells of 2 or less add nothing.
    const int s = std::min (area.getWidth() / 5, area.getHeight());
    const int d = std::max (s - 2, 0);
    if (d <= 0)
        return;
    // Stars already added are not touched by a new size, since addPath copied their points.
    if (d != size)
    {
        // One star and its outline, moved to each cell by whole pixels.
        size = d;
        star.clear();
        outline.clear();
        addStarShape (star, { 0.0f, 0.0f, (float) d, (float) d });
        juce::Path stroked;
        juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, star);
        outline = withoutCrowdedPoints (stroked, 0.2f);
    }
    const bool hovering = hoverRating >= 0;
    // rating is a count but hoverRating an index from 0, negative for no hover: hovering index 2
    // fills three stars and hides the real rating. Counts below 0 fill none and counts above 5
    // fill all five.
    const int filledCount = hovering ? hoverRating + 1 : rating;
    for (int i = 0; i < 5; ++i)
    {
        const auto at = juce::AffineTransform::translation ((float) (area.getX() + i * s + 1),
                                                            (float) (area.getY() + area.getHeight() / 2 - s / 2 + 1));
        if (i < filledCount)
        {
            (hovering ? hoverFilled : filled).addPath (star, at);
        }
        else
        {
            // Empty stars get the same faint fill either way; only their rim takes the hover
            // colour.
            emptyFills.addPath (star, at);
            (hovering ? hoverRims : emptyRims).addPath (outline, at);
        }
    }
}

void RatingStarsBatch::paint (juce::Graphics& g) const
{
    const auto& p = palette::get();
    const auto fill = [&g] (const juce::Path& path, juce::Colour colour)
    {
        if (path.isEmpty())
            return;
        g.setColour (colour);
        g.fillPath (path);
    };
    fill (filled, p.ratingStar);
    fill (hoverFilled, p.accent);
    fill (emptyFills, p.textSecondary.withAlpha (0.12f)); // under the rims
    fill (emptyRims, p.textSecondary.withAlpha (0.5f));
    fill (hoverRims, p.accent.withAlpha (0.8f));
}

void paintFieldWell (juce::Graphics& g, juce::Rectangle<int> area)
{
    draw::well (g, area.toFloat(), palette::get().controlCorner);
}

void paintDimCentredText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setColour (palette::get().textSecondary);
    g.setFont (controlFont());
    g.drawText (text, area, juce::Justification::centred, false);
}

juce::TextLayout makeInfoTextLayout (const juce::String& text, float maxWidth, juce::Colour colour)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::topLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, bodyFont(), colour);
    juce::TextLayout layout;
    // The height limit is so large that it drops no line in practice, so the needed height can be
    // read from the layout. The width is kept at 1 or more.
    layout.createLayout (attributed, std::max (maxWidth, 1.0f), 10000000.0f);
    return layout;
}

void addDisclosureTriangle (juce::Path& path, juce::Rectangle<float> box, bool open)
{
    const float x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    // y grows downward, so the open triangle points down and the closed one points right, both
    // filling the box.
    if (open)
        path.addTriangle (x, y, x + w, y, x + w * 0.5f, y + h);
    else
        path.addTriangle (x, y, x, y + h, x + w, y + h * 0.5f);
}
} // namespace brevalon::browserpaint
