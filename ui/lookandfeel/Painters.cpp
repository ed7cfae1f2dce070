/*
 * Paints the interface's wells, surfaces, chips, switches and segment rows into the caller's
 * juce::Graphics, with colours, corners and strengths read from the palette on each call. Wells
 * and surfaces have two routes: plain path drawing, and, for a tall opaque box on whole device
 * pixels in the software renderer, the plain drawing clipped to the two rounded ends with
 * rectangles for the straight middle. Both routes must give the same pixels, so a change to a
 * plain painter has to be matched in the code for its middle. The larger controls are built from
 * the smaller ones, back to front.
 */
#include "ui/lookandfeel/Painters.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <optional>

namespace brevalon::draw
{
namespace
{
    // Clamping comes before the conversion, so a palette value outside 0..1 cannot wrap round in
    // the byte. For example, 0.2 gives 51 and 1.3 gives 255.
    juce::uint8 alphaByte (float alpha)
    {
        return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
    }

    // A 1 px stroke is centred on its path, so the path moves in by half a pixel to cover whole
    // pixels: a box from 0 to 10 gives a path from 0.5 to 9.5, whose stroke fills 0 to 1 and 9 to
    // 10. Boxes narrower than 1 px get a zero size, not a negative one.
    juce::Rectangle<float> insetHalf (juce::Rectangle<float> r)
    {
        return { r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) };
    }

    // The light palette uses its raised colour as it is; otherwise the surface colour is moved
    // towards white by chipLift.
    juce::Colour chipFillColour()
    {
        const auto& p = palette::get();
        return palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, p.chipLift);
    }

    // The software renderer's current transform (component to device pixels),
    // read through the renderer's own state; nothing for other contexts.
    struct SoftwareTransform : juce::LowLevelGraphicsSoftwareRenderer
    {
        static std::optional<juce::AffineTransform> of (juce::Graphics& g)
        {
            auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
            if (software == nullptr)
                return std::nullopt;
            // The renderer's state stack is a protected member. Naming it through this derived
            // struct gives a pointer to member of the base class, which can then be applied to a
            // renderer that is not a SoftwareTransform.
            const auto& stack = software->*(&SoftwareTransform::stack);
            return stack->transform.getTransform();
        }
    };

    bool isWhole (float v) { return v == std::round (v); }

    // How many device pixels one component pixel spans when the context maps
    // whole component pixels onto whole device pixels (no rotation or shear,
    // one whole scale, a whole-pixel offset); 0 otherwise.
    int wholeDeviceScale (juce::Graphics& g)
    {
        const auto t = SoftwareTransform::of (g);
        // The comparisons are exact on purpose, since the rectangle route has no antialiasing to
        // hide a fraction. Scale 2 with offset 6 gives 2; scale 1.5, or scale 2 with offset 6.5,
        // gives 0 and sends the caller to the plain route.
        if (! t.has_value() || t->mat01 != 0.0f || t->mat10 != 0.0f || t->mat00 != t->mat11 || t->mat00 < 1.0f
            || t->mat00 > 16.0f || ! isWhole (t->mat00) || ! isWhole (t->mat02) || ! isWhole (t->mat12))
            return 0;
        return (int) t->mat00;
    }

    bool onWholePixels (juce::Rectangle<float> r)
    {
        return isWhole (r.getX()) && isWhole (r.getY()) && isWhole (r.getRight()) && isWhole (r.getBottom());
    }

    // Rows at each end of a rounded box, on whole pixels, that hold its
    // rounded corners and everything drawn along its top and bottom edges;
    // between them the box's left and right sides are straight.
    int endRows (float corner) { return (int) std::ceil (std::max (corner, 0.0f)) + 2; }

    // The middle part of a box whose ends are drawn on their own, or nothing
    // when the box is not tall enough for that to pay.
    std::optional<juce::Rectangle<int>> straightMiddle (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        // With corner 6 each end takes 8 rows, so the box must be at least 32 high; one of 100
        // leaves a middle of 84 rows. The width of 3 leaves at least one column between the two
        // side columns.
        const int ends = endRows (corner);
        if (bounds.getWidth() < 3.0f || bounds.getHeight() < (float) (2 * ends + 16) || ! onWholePixels (bounds)
            || wholeDeviceScale (g) == 0)
            return std::nullopt;
        const auto box = bounds.toNearestInt();
        return box.withTrimmedTop (ends).withTrimmedBottom (ends);
    }

    // Draws a painting twice, once clipped to the rows above the middle and
    // once to those below it.
    template <typename Painting>
    void paintEnds (juce::Graphics& g, juce::Rectangle<int> box, juce::Rectangle<int> middle, Painting&& painting)
    {
        // The painting draws the whole shape each time and the clip keeps only one end, so the
        // corners come out as in an unsplit drawing. An end that is already outside the clip is
        // skipped.
        for (const auto& end : { box.withBottom (middle.getY()), box.withTop (middle.getBottom()) })
        {
            const juce::Graphics::ScopedSaveState save (g);
            if (g.reduceClipRegion (end))
                painting();
        }
    }

    // A colour blended over an opaque one, as the renderer blends a fully
    // covered pixel.
    juce::Colour blendedOver (juce::Colour base, juce::Colour top)
    {
        auto pixel = base.getPixelARGB();
        pixel.blend (top.getPixelARGB());
        // Blending works on premultiplied components, while the Colour constructor takes plain
        // ones.
        pixel.unpremultiply();
        return juce::Colour (pixel.getRed(), pixel.getGreen(), pixel.getBlue(), pixel.getAlpha());
    }

    void plainWell (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        const auto& p = palette::get();
        g.setColour (palette::wellColour());
        g.fillRoundedRectangle (bounds, corner);

        // The rim is stroked over the fill, so its colour is a blend of both. well repeats that
        // blend for the sides of the middle through blendedOver.
        const auto rimRect = insetHalf (bounds);
        g.setColour (juce::Colours::black.withAlpha (alphaByte (p.wellRimAlpha)));
        g.drawRoundedRectangle (rimRect, corner, 1.0f);

        // The light lip shows only along the bottom corner rows. These lie within the rows that
        // endRows reserves, so the middle of a tall well needs no lip. With a square corner the
        // strip would have no height and is left out.
        if (corner > 0.0f)
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (juce::Rectangle<float> (bounds.getX(), bounds.getBottom() - corner, bounds.getWidth(), corner)
                                    .getSmallestIntegerContainer());
            g.setColour (juce::Colours::white.withAlpha (alphaByte (p.lipAlpha)));
            // Half a pixel further down, the stroke is centred on the bottom edge; on whole-pixel
            // bounds the clip cuts its lower half away.
            g.drawRoundedRectangle (rimRect.translated (0.0f, 0.5f), corner, 1.0f);
        }
    }

    // Both end points share one x, so the colour changes only with y. surfaceMiddle relies on this
    // to take one colour for a whole row.
    juce::ColourGradient surfaceGradient (juce::Rectangle<float> bounds)
    {
        const auto& p = palette::get();
        const auto top = p.surfaceTop.interpolatedWith (juce::Colours::white, p.surfaceLift);
        // The gradient ends 90 px down; below that the fill is the plain surface colour.
        const float gradientEnd = bounds.getY() + std::min (bounds.getHeight(), 90.0f);
        return juce::ColourGradient (top, bounds.getX(), bounds.getY(), p.surface, bounds.getX(), gradientEnd, false);
    }

    // The surface's fill and edge, without the sheen.
    void plainSurfaceBody (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        const auto& p = palette::get();
        const auto gradient = surfaceGradient (bounds);
        // Below the gradient a solid fill paints the same and much faster.
        const int split = (int) std::ceil (gradient.point2.y);
        {
            // The split is rounded up, so the row in which the gradient ends still belongs to the
            // gradient part. A box at y 10 and 200 high splits at 100; one only 60 high has its
            // split at the bottom, 70, and needs no second fill.
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (bounds.getX()), (int) std::floor (bounds.getY()),
                                                                         (int) std::ceil (bounds.getRight()), split));
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (bounds, corner);
        }
        if ((float) split < bounds.getBottom())
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (bounds.getX()), split,
                                                                         (int) std::ceil (bounds.getRight()), (int) std::ceil (bounds.getBottom())));
            g.setColour (p.surface);
            g.fillRoundedRectangle (bounds, corner);
        }

        // The edge is stroked after both fills, unclipped, so it runs across the split without a
        // seam.
        g.setColour (palette::edgeColour());
        g.drawRoundedRectangle (insetHalf (bounds), corner, 1.0f);
    }

    // The surface's fill between its ends, one solid colour per device row
    // where the gradient runs (the colour the renderer's own vertical
    // gradient gives that row), then one fill below it; the edge's two
    // straight sides over it.
    void surfaceMiddle (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Rectangle<int> middle)
    {
        const auto& p = palette::get();
        // Not zero here, because straightMiddle returns a middle only when the context has a whole
        // scale. The divisions by k below depend on that.
        const int k = wholeDeviceScale (g);
        const auto device = SoftwareTransform::of (g).value_or (juce::AffineTransform());
        auto gradient = surfaceGradient (bounds);
        // With very large corners the gradient can end above the middle. The split is then the
        // middle's top, and the solid fill takes all of it.
        const int split = std::max ((int) std::ceil (gradient.point2.y), middle.getY());
        if (split > middle.getY())
        {
            // As the renderer sets up a gradient fill: pixel centres, and a
            // plain translation applied to the end points.
            auto t = device.translated (-0.5f, -0.5f);
            if (t.isOnlyTranslation())
            {
                // The translation now sits in the end points, so t is reset; otherwise the table
                // and the iterator would apply it a second time.
                gradient.point1.applyTransform (t);
                gradient.point2.applyTransform (t);
                t = {};
            }
            juce::HeapBlock<juce::PixelARGB> table;
            const int entries = gradient.createLookupTable (t, table);
            juce::RenderingHelpers::GradientPixelIterators::Linear rows (gradient, t, table, entries - 1); // the renderer's filler passes the last index

            // The iterator counts in device rows: a middle starting at y 8, with scale 2 and
            // offset 6, begins at row 22. If the split is at 90 and the middle reaches further
            // down, count is (90 - 8) * 2 = 164.
            const int firstRow = juce::roundToInt ((float) middle.getY() * device.mat11 + device.mat12);
            const int count = (std::min (split, middle.getBottom()) - middle.getY()) * k;
            // One column is enough, since a vertical gradient has the same colour across the row.
            const int column = juce::roundToInt ((float) middle.getX() * device.mat00 + device.mat02);
            const float x = (float) middle.getX(), w = (float) middle.getWidth(), rowHeight = 1.0f / (float) k;
            const auto colourOf = [&] (int r)
            {
                // setY has to come before getPixel, because the iterator works out the row's
                // colour or start there.
                rows.setY (firstRow + r);
                return rows.getPixel (column);
            };
            int runStart = 0;
            auto runColour = colourOf (0);
            // Neighbouring rows of equal colour are joined into one rectangle. The loop goes one
            // step past the last row to write out the final run, without reading a colour there:
            // for rows A, A, B, step 2 fills rows 0 and 1, and step 3 fills row 2.
            for (int r = 1; r <= count; ++r)
            {
                const auto next = r < count ? colourOf (r) : runColour;
                if (r < count && next.getNativeARGB() == runColour.getNativeARGB())
                    continue;
                auto pixel = runColour;
                pixel.unpremultiply();
                g.setColour (juce::Colour (pixel.getRed(), pixel.getGreen(), pixel.getBlue(), pixel.getAlpha()));
                // Device rows are turned back into component units: at scale 2, a run from row 3
                // up to row 5 starts 1.5 below the middle's top and is 1 high.
                g.fillRect (juce::Rectangle<float> (x, (float) middle.getY() + (float) runStart * rowHeight, w,
                                                    (float) (r - runStart) * rowHeight));
                runStart = r;
                runColour = next;
            }
        }
        if (split < middle.getBottom())
        {
            g.setColour (p.surface);
            g.fillRect (middle.withTop (split));
        }
        // Drawn after the fills so that a translucent edge colour blends over them, as the stroke
        // does in plainSurfaceBody. That stroke covers exactly the first and last pixel columns,
        // hence the width of 1.
        g.setColour (palette::edgeColour());
        g.fillRect (middle.withWidth (1));
        g.fillRect (middle.withLeft (middle.getRight() - 1));
    }
} // namespace

void well (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
{
    // A tall well on whole device pixels: its rounded ends drawn as usual,
    // the straight middle as three rectangles of the same colours (the rim's
    // sides fully cover their pixel columns), so that the tall fill and rim
    // need no path.
    const auto fill = palette::wellColour();
    // The side colour is worked out in advance by blending the rim over the fill. That holds only
    // for an opaque fill; with a translucent one the result would also depend on what lies behind,
    // so the plain route draws it.
    const auto middle = fill.isOpaque() ? straightMiddle (g, bounds, corner) : std::nullopt;
    if (! middle.has_value())
    {
        plainWell (g, bounds, corner);
        return;
    }
    paintEnds (g, bounds.toNearestInt(), *middle, [&] { plainWell (g, bounds, corner); });
    const auto rim = juce::Colours::black.withAlpha (alphaByte (palette::get().wellRimAlpha));
    g.setColour (fill);
    // The side columns are left out here, as they get their finished colour below.
    g.fillRect (middle->reduced (1, 0));
    g.setColour (blendedOver (fill, rim));
    g.fillRect (middle->withWidth (1));
    g.fillRect (middle->withLeft (middle->getRight() - 1));
}

void surface (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
{
    const auto& p = palette::get();
    // A tall surface on whole device pixels: its rounded ends drawn as usual,
    // the straight middle as solid rows (see surfaceMiddle).
    const auto middle = p.surface.isOpaque() && p.surfaceTop.isOpaque() ? straightMiddle (g, bounds, corner) : std::nullopt;
    if (middle.has_value())
    {
        paintEnds (g, bounds.toNearestInt(), *middle, [&] { plainSurfaceBody (g, bounds, corner); });
        surfaceMiddle (g, bounds, *middle);
    }
    else
    {
        plainSurfaceBody (g, bounds, corner);
    }

    // The sheen is laid over the finished body on either route, as a light line along the top
    // pixel row that stays between the rounded corners.
    if (p.sheenAlpha > 0.001f)
    {
        const float x0 = bounds.getX() + corner, x1 = bounds.getRight() - corner;
        if (x1 > x0)
        {
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), x0, 0.0f,
                                        juce::Colours::white.withAlpha (0.0f), x1, 0.0f, false);
            const auto lit = juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, p.sheenAlpha));
            // Full strength holds over the middle half and fades to nothing at both ends: from x
            // 10 to x 210 it is fully lit between 60 and 160.
            sheen.addColour (0.25, lit);
            sheen.addColour (0.75, lit);
            g.setGradientFill (sheen);
            g.fillRect (juce::Rectangle<float> (x0, bounds.getY(), x1 - x0, 1.0f));
        }
    }
}

// Level 0 uses the first strength and every other level the second. The strength multiplies the
// colour's own alpha, so a transparent colour stays invisible; results up to 0.004, about one step
// of an 8-bit alpha, are not drawn.
void rim (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour, int level)
{
    const auto& p = palette::get();
    const float strength = juce::jlimit (0.0f, 1.0f, level == 0 ? p.rimStrength0 : p.rimStrength1);
    const float alpha = std::min (1.0f, colour.getFloatAlpha() * strength);
    if (alpha <= 0.004f)
        return;
    g.setColour (colour.withAlpha (alpha));
    g.drawRoundedRectangle (insetHalf (bounds), corner, 1.0f);
}

// Insetting by half the thickness keeps the whole stroke inside the bounds: a thickness of 2 moves
// the path in by 1. The colour is whatever the caller has set on g.
void innerOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float thickness)
{
    g.drawRoundedRectangle (bounds.reduced (thickness / 2.0f), corner, thickness);
}

void box (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour rimColour)
{
    const float corner = palette::get().boxCorner;
    g.setColour (fill);
    g.fillRoundedRectangle (bounds, corner);
    rim (g, bounds, corner, rimColour, 0);
}

// Uses the colour already set on g, so the caller must choose it first.
void cross (juce::Graphics& g, juce::Rectangle<float> bounds, float thickness)
{
    g.drawLine ({ bounds.getTopLeft(), bounds.getBottomRight() }, thickness);
    g.drawLine ({ bounds.getTopRight(), bounds.getBottomLeft() }, thickness);
}

// The corner is never smaller than the palette's chip corner, whatever the caller asks for.
void fieldBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
{
    well (g, bounds, std::max (corner, palette::get().chipCorner));
}

void chipButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, bool on, bool hovered,
                 bool dot, juce::Colour onText, juce::Justification justification, bool fillWhenOn)
{
    const auto& p = palette::get();
    // A chip that is on but has fillWhenOn false falls through to the hover wash, so it still
    // reacts to the mouse while only its text shows the on state. The text uses the font already
    // set on g.
    if (on && fillWhenOn)
    {
        g.setColour (chipFillColour());
        g.fillRoundedRectangle (bounds, p.chipCorner);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
        g.drawRoundedRectangle (bounds.reduced (0.5f), p.chipCorner, 1.0f);
    }
    else if (hovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 9));
        g.fillRoundedRectangle (bounds, p.chipCorner);
    }

    if (text.isNotEmpty())
    {
        g.setColour (on ? onText : (hovered ? p.textPrimary : p.textSecondary));
        auto area = bounds;
        // Centred text moves 2 px left to make room for the dot in the top right corner. With any
        // other justification the text gets an 8 px left margin, dot or not.
        if (justification == juce::Justification::centred)
        {
            if (dot)
                area = area.translated (-2.0f, 0.0f);
        }
        else
        {
            area = area.withTrimmedLeft (8.0f);
        }
        g.drawText (text, area, justification, false);
    }

    if (dot)
    {
        // The dot is 3 px across and starts 5.5 px from the right edge, which leaves 2.5 px to the
        // right and above.
        g.setColour (p.accent);
        g.fillEllipse (bounds.getRight() - 5.5f, bounds.getY() + 2.5f, 3.0f, 3.0f);
    }
}

void pillSwitch (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool pressed, float highlight, float position)
{
    const auto& p = palette::get();
    // A negative position means that no animation value is given and the switch rests at the end
    // that matches on. Otherwise position alone places the knob and mixes the colours, and on has
    // no effect.
    const float pos = position < 0.0f ? (on ? 1.0f : 0.0f) : juce::jlimit (0.0f, 1.0f, position);
    const auto off = (palette::isLight() ? p.surfaceText : juce::Colours::white).withAlpha (alphaByte (p.pillOffAlpha));
    auto track = off.interpolatedWith (p.accent, pos);
    if (highlight > 0.0f)
        track = track.interpolatedWith (p.accent, juce::jlimit (0.0f, 1.0f, highlight));

    const float h = bounds.getHeight();
    // The glow is painted before the track, so only its 2 px margin shows fully. It grows with the
    // position and is left out near the off end.
    if (pos > 0.002f)
    {
        g.setColour (p.accent.withAlpha (juce::jlimit (0.0f, 1.0f, pos * p.pillGlowAlpha)));
        g.fillRoundedRectangle (bounds.expanded (2.0f), h / 2.0f + 2.0f);
    }

    if (pressed)
        track = lighten (track, 1.0f / 1.15f);
    g.setColour (track);
    g.fillRoundedRectangle (bounds, h / 2.0f);

    const float d = h - 4.0f;
    if (d <= 0.0f)
        return;
    // The knob keeps 2 px of track on each side. In a 36 by 20 switch d is 16, so its left edge
    // travels from 2 to 2 + (36 - 4 - 16) = 18 and its right edge ends at 34. A height of 4 or
    // less leaves no room for a knob.
    const float kx = bounds.getX() + 2.0f + (bounds.getWidth() - 4.0f - d) * pos;
    const float ky = bounds.getY() + 2.0f;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 64));
    g.fillEllipse (kx, ky + 0.5f, d, d);
    g.setColour (lighten (p.textSecondary, 1.0f / 1.2f).interpolatedWith (juce::Colours::white, pos));
    g.fillEllipse (kx, ky, d, d);
}

void segmentRow (juce::Graphics& g, const std::vector<Segment>& segments, int selected, int hovered,
                 const juce::Font& font, juce::Colour selectedText, juce::Component* animateOn)
{
    if (segments.empty())
        return;
    const auto& p = palette::get();

    // Only the first and last segments are joined, so the segments must be in order along the row
    // for the well to reach behind them all. An empty end segment is ignored in favour of the
    // other one.
    const auto first = segments.front().bounds, lastBounds = segments.back().bounds;
    const auto span = first.isEmpty() ? lastBounds : (lastBounds.isEmpty() ? first : first.getUnion (lastBounds));
    well (g, span.toFloat(), p.controlCorner);
    g.setFont (font);

    // Any index outside the list, such as -1, means no selection; the check also guards the
    // indexing below.
    const bool valid = selected >= 0 && selected < (int) segments.size();
    const bool animated = animateOn != nullptr && valid;
    if (animated)
    {
        const auto sb = segments[(size_t) selected].bounds.toFloat();
        const juce::Rectangle<float> chip (sb.getX() + 2.0f, sb.getY() + 2.0f, std::max (sb.getWidth() - 4.0f, 0.0f),
                                           std::max (sb.getHeight() - 4.0f, 0.0f));
        // The selected chip is drawn once, before the loop, so that the labels stay on top
        // wherever ease::bounds places it. It gets no text, because the loop draws each label at
        // its segment's own place.
        chipButton (g, ease::bounds (animateOn, chip), {}, true, false, false, selectedText,
                    juce::Justification::centred, true);
    }

    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& s = segments[i];
        const auto inner = s.bounds.toFloat().reduced (2.0f);
        const bool isSelected = (int) i == selected;
        // Without animation the chip sits directly in its segment. The animated case must skip
        // this, or the selection would be painted twice.
        if (isSelected && ! animated)
        {
            g.setColour (chipFillColour());
            g.fillRoundedRectangle (inner, p.chipCorner);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
            g.drawRoundedRectangle (inner.reduced (0.5f), p.chipCorner, 1.0f);
        }
        else if (! isSelected && (int) i == hovered)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 9));
            g.fillRoundedRectangle (inner, p.chipCorner);
        }

        if (isSelected)
            g.setColour (lighten (selectedText, 1.0f / 1.15f).withAlpha (1.0f));
        else
            g.setColour ((int) i == hovered ? p.textPrimary : p.textSecondary);
        g.drawText (s.label.toUpperCase(), s.bounds, juce::Justification::centred, true);
    }
}

void chevron (juce::Graphics& g, juce::Rectangle<float> bounds, bool pointRight, juce::Colour colour, float size)
{
    const auto c = bounds.getCentre();
    // The sign of dx turns the arrow round. Size is half the height: with size 5 the path is 10
    // high and 6 wide, centred in the bounds.
    const float dx = (pointRight ? 0.6f : -0.6f) * size;
    juce::Path path;
    path.startNewSubPath (c.x - dx, c.y - size);
    path.lineTo (c.x + dx, c.y);
    path.lineTo (c.x - dx, c.y + size);
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void chipFill (juce::Graphics& g, juce::Rectangle<float> r, int tone, int state)
{
    const auto& p = palette::get();
    auto fill = p.raised;
    // The sign passed to shadeColour picks the direction: with positive palette shades, state 2
    // darkens and state 1 brightens. Any other state keeps the raised colour.
    if (state == 2)
        fill = shadeColour (fill, -p.chipShadeB);
    else if (state == 1)
        fill = shadeColour (fill, 1.5f * p.chipShadeA);
    const float corner = p.controlCorner + 1.0f;
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);

    // Tone 1 has a ring in every state; other tones get one only when the state is not 0. A state
    // other than 0 also raises the ring's alpha from 0.45 to 0.8.
    if (tone == 1 || state != 0)
    {
        const auto ring = tone == 1 ? p.accentWarm : p.textSecondary;
        g.setColour (ring.withAlpha (state != 0 ? 0.8f : 0.45f));
        g.drawRoundedRectangle (insetHalf (r), corner, 1.0f);
    }
}

void chipFocusRing (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> r)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The ring also shows when the focus is on a component nested inside c, for instance an editor
    // within a chip.
    if (focused == nullptr || (focused != &c && ! c.isParentOf (focused)))
        return;
    const auto& p = palette::get();
    g.setColour (p.modulation);
    g.drawRoundedRectangle (insetHalf (r), p.controlCorner, 1.0f);
}
} // namespace brevalon::draw

namespace brevalon
{
juce::Colour chipInk (int tone, int state)
{
    const auto& p = palette::get();
    // States outside 0..2 act as the nearest valid one, so 5 is inked like 2. A tone other than 1
    // and 2 takes the default row, which ends in the warm accent at state 2.
    const int s = juce::jlimit (0, 2, state);
    switch (tone)
    {
        case 1:
            return s == 0 ? p.accentWarm : p.accentWarm.brighter (s == 1 ? 0.2f : 0.45f);
        case 2:
            return s == 2 ? p.accentWarm : p.textSecondary.withAlpha (s == 1 ? 0.9f : 0.55f);
        default:
            return s == 0 ? p.textSecondary : (s == 1 ? p.textPrimary : p.accentWarm);
    }
}

juce::Colour shadeColour (juce::Colour c, float amount)
{
    // The sign chooses between brightening and darkening, and darker gets the positive size of the
    // amount. The input's alpha is put back, so shading never changes transparency.
    const auto shaded = amount >= 0.0f ? c.brighter (amount) : c.darker (-amount);
    return shaded.withAlpha (c.getAlpha());
}
} // namespace brevalon
