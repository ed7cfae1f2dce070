/*
 * Paints a curve's wash and strokes through a scratch image in device pixels, held by one shared
 * renderer. A pass first checks scale, bounds and points, then collects each pixel's squared
 * distance to the flattened curve and its wash level, blends both into the image, and lays the
 * tiles that were touched over the target. The scratch buffers and row spans outlive a pass:
 * collecting widens the spans, and blending resets what lies inside them. That makes the order
 * fixed, and a pass that has begun collecting has to go through blending.
 */
#include "ui/shared/GlowStrokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace brevalon::glowstrokes
{
namespace
{
// Held until the program's shutdown deletes it, so its scratch image goes with
// the rest of the graphics. Message thread only, as the painting.
class GlowStrokeRenderer : public juce::DeletedAtShutdown
{
public:
    // Drops the singleton's pointer, so that nothing can reach the deleted renderer through it.
    ~GlowStrokeRenderer() override { clearSingletonInstance(); }
    // Creates the instance without a lock, which is why calls have to stay on one thread.
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (GlowStrokeRenderer)

    bool draw (juce::Graphics& g, const juce::Path& curve, const juce::Path& wash, const juce::ColourGradient& washFill,
               const Stroke* strokes, int count)
    {
        // The checks down to prepare leave the scratch buffers untouched, so returning false from
        // any of them costs nothing and the next call starts as usual.
        auto& context = g.getInternalContext();
        const float scale = context.getPhysicalPixelScaleFactor();
        // Only a whole scale from 1 to 4 lets one scratch pixel stand for one device pixel. A
        // scale of 1.5 rounds to 2, differs from it and is refused.
        const int k = juce::roundToInt (scale);
        if (k < 1 || k > 4 || (float) k != scale)
            return false;

        float widest = 0.0f;
        for (int i = 0; i < count; ++i)
            widest = std::max (widest, strokes[i].width);
        // The extra half is half a pixel's width: a pixel centred just outside the stroke's edge
        // is still partly covered. A width of 6 at scale 2 reaches 6.5 pixels.
        const float reach = 0.5f * widest * (float) k + 0.5f; // device pixels of the widest stroke's edge

        // Bounds that are not finite can't be turned into whole numbers, so they are tested before
        // the rounding to an integer rectangle.
        const auto finite = [] (juce::Rectangle<float> r)
        { return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getRight()) && std::isfinite (r.getBottom()); };
        juce::Rectangle<int> drawn;
        if (count > 0)
        {
            const auto b = curve.getBounds();
            if (! finite (b))
                return false; // the usual stroking copes with whatever the path holds
            // One unit beyond half the widest stroke takes in the half pixel of reach at every
            // accepted scale, plus the rounding outwards.
            drawn = b.expanded (0.5f * widest + 1.0f).getSmallestIntegerContainer();
        }
        if (! wash.isEmpty())
        {
            const auto b = wash.getBounds();
            if (! finite (b))
                return false;
            drawn = drawn.isEmpty() ? b.getSmallestIntegerContainer() : drawn.getUnion (b.getSmallestIntegerContainer());
        }
        // Working only inside the clip keeps the buffers small on a partial repaint. An empty
        // intersection counts as drawn, as there is nothing left for the caller to do.
        const auto area = context.getClipBounds().getIntersection (drawn);
        if (area.isEmpty())
            return true;
        const int w = area.getWidth() * k, h = area.getHeight() * k;
        // Caps the scratch memory, and keeps w * h well inside an int. At scale 2 the cap is 2048
        // units a side; beyond it the caller strokes the path itself.
        if (w > 4096 || h > 4096)
            return false;

        const float ox = (float) area.getX(), oy = (float) area.getY(), fk = (float) k;
        // The line's points in the scratch image's pixels, one run per sub-path.
        points.clear();
        runEnds.clear();
        // The tolerance is divided by the scale so that the flattening error stays the same in
        // device pixels: at scale 2 the path is flattened twice as finely in its own units.
        juce::PathFlatteningIterator it (curve, {}, juce::Path::defaultToleranceForMeasurement / fk);
        while (count > 0 && it.next())
        {
            const juce::Point<float> from ((it.x1 - ox) * fk, (it.y1 - oy) * fk), to ((it.x2 - ox) * fk, (it.y2 - oy) * fk);
            if (! (std::isfinite (from.x) && std::isfinite (from.y) && std::isfinite (to.x) && std::isfinite (to.y)))
                return false; // the usual stroking copes with whatever the path holds
            // Index 0 is the first line of a sub-path, the only one whose start point isn't
            // already stored. The run before it ends here, so no segment joins two sub-paths: runs
            // of three and two points give ends 3 and 5.
            if (it.subPathIndex == 0)
            {
                if (! points.empty())
                    runEnds.push_back (points.size());
                points.push_back (from);
            }
            points.push_back (to);
        }
        if (! points.empty())
            runEnds.push_back (points.size());

        // From here on nothing may return before compose has run. Distances or wash levels left
        // behind would show up in the next pass, since prepare clears only newly added room.
        prepare (w, h);
        if (! wash.isEmpty())
            addWash (wash, juce::AffineTransform::translation (-ox, -oy).scaled (fk));

        // Points that stand within a twentieth of a pixel of the straight
        // line past them add nothing to the picture: each run is drawn as
        // the fewest segments that keep to its points that closely.
        size_t start = 0;
        for (const auto end : runEnds)
        {
            // Lengthens each segment point by point while keepsTo allows it. The step to the very
            // next point is taken untested, so the loop moves on even where two points coincide.
            // The limit of 64 steps bounds the work, because keepsTo goes over all points in
            // between again at each try.
            size_t anchor = start;
            while (anchor + 1 < end)
            {
                size_t next = anchor + 1;
                while (next + 1 < end && next - anchor < 64 && keepsTo (anchor, next + 1))
                    ++next;
                // Successive segments share an end point, and the smaller distance wins there, so
                // joints come out round without being blended twice.
                addSegment (points[anchor].x, points[anchor].y, points[next].x, points[next].y, reach);
                anchor = next;
            }
            start = end;
        }

        // A band's tiles are laid over the target whole, so every row of a
        // band is composed across the band's width.
        for (int band = 0; band < h; band += bandRows)
        {
            const int end = std::min (h, band + bandRows);
            // The image still holds pixels of earlier passes. Giving all rows of a band the same
            // span makes compose overwrite each pixel that the rectangles below will copy. A band
            // without marks keeps left = w and right = 0, an empty span.
            int left = w, right = 0;
            for (int y = band; y < end; ++y)
            {
                left = std::min (left, rowLeft[(size_t) y]);
                right = std::max (right, rowRight[(size_t) y]);
            }
            for (int y = band; y < end; ++y)
            {
                rowLeft[(size_t) y] = left;
                rowRight[(size_t) y] = right;
            }
        }
        compose (washFill.point1.y, washFill.point2.y, washFill, oy, strokes, count, fk);

        const juce::Graphics::ScopedSaveState save (g);
        // Scales first and moves second, so scratch pixel (k * x, k * y) lands on unit (ox + x, oy
        // + y), one scratch pixel to a device pixel.
        g.addTransform (juce::AffineTransform::scale (1.0f / fk).translated (ox, oy));
        g.setOpacity (1.0f);
        // Each band's runs of tiles with anything in them, one rectangle a run.
        for (int band = 0; band < h; band += bandRows)
        {
            // The last band may be shorter: a height of 40 gives bands of 16, 16 and 8 rows.
            const int rows = std::min (bandRows, h - band);
            const auto* used = tileUsed.data() + (size_t) (band / bandRows * tilesAcross);
            for (int tile = 0; tile < tilesAcross;)
            {
                if (used[tile] == 0)
                {
                    ++tile;
                    continue;
                }
                int end = tile + 1;
                while (end < tilesAcross && used[end] != 0)
                    ++end;
                // Cut to the band's span, since the parts of the outer tiles beyond it were not
                // written in this pass. The first row's span serves for the whole band because all
                // its rows were given the same one.
                const int left = std::max (tile * tileSize, rowLeft[(size_t) band]);
                const int right = std::min (end * tileSize, rowRight[(size_t) band]);
                if (left < right)
                    g.drawImage (image, left, band, right - left, rows, left, band, right - left, rows);
                tile = end;
            }
        }
        return true;
    }

private:
    // compose marks the tiles of a group of four pixels by its first and last pixel only, so a
    // tile must not become narrower than such a group.
    static constexpr int bandRows = 16, tileSize = 16;
    // Stands for "no segment near". It exceeds the square of any real reach, so such a pixel fails
    // the test against farSquared.
    static constexpr float farAway = std::numeric_limits<float>::max();

    // Whether every point between a and b lies within a twentieth of a
    // pixel of the line from a to b, and not beyond its ends.
    bool keepsTo (size_t a, size_t b) const
    {
        const auto from = points[a], to = points[b];
        const float dx = to.x - from.x, dy = to.y - from.y, lengthSquared = dx * dx + dy * dy;
        // A run that comes back to its starting point has no direction to measure against, so it
        // can't be shortened to that one line.
        if (lengthSquared <= 0.0f)
            return false;
        for (size_t i = a + 1; i < b; ++i)
        {
            const float px = points[i].x - from.x, py = points[i].y - from.y;
            // Both are scaled by the line's length, which spares a root and a division: 0.0025 is
            // 0.05 squared. On a line from (0, 0) to (10, 0) a point at (5, 0.04) gives 0.16
            // against a limit of 0.25 and passes; one at (5, 0.06) gives 0.36 and fails.
            const float along = px * dx + py * dy, across = px * dy - py * dx;
            if (along < 0.0f || along > lengthSquared || across * across > 0.0025f * lengthSquared)
                return false;
        }
        return true;
    }

    // Sizes the scratch data for one pass and empties the row spans and tile marks. The image only
    // grows, in each direction separately, and isn't cleared: compose writes each pixel that is
    // later shown.
    void prepare (int w, int h)
    {
        if (image.isNull() || image.getWidth() < w || image.getHeight() < h)
            image = juce::Image (juce::Image::ARGB, std::max (w, image.isNull() ? 0 : image.getWidth()),
                                 std::max (h, image.isNull() ? 0 : image.getHeight()), false);
        width = w;
        height = h;
        // Both scratch buffers are left clear by the pass that used them
        // (whatever their stride was), so only new room needs clearing.
        if (distance.size() < (size_t) (w * h))
            distance.resize ((size_t) (w * h), farAway);
        if (washCover.size() < (size_t) (w * h))
            washCover.resize ((size_t) (w * h), 0);
        // An empty span starts inside out, left at w and right at 0, so that the first min and max
        // set it.
        rowLeft.assign ((size_t) h, w);
        rowRight.assign ((size_t) h, 0);
        // Rounded up, so a width of 100 pixels has seven columns, the last only four pixels wide.
        tilesAcross = (w + tileSize - 1) / tileSize;
        tileUsed.assign ((size_t) (tilesAcross * ((h + bandRows - 1) / bandRows)), 0);
    }

    // The wash's cover of each pixel, as the renderer's edge table gives it.
    void addWash (const juce::Path& wash, const juce::AffineTransform& toPixels)
    {
        // Receives the edge table's callbacks, a row position first and then that row's pixels and
        // lines. Levels run from 0 to 255, and the span is widened with them so that compose finds
        // and clears what was written.
        struct Writer
        {
            GlowStrokeRenderer& owner;
            juce::uint8* row = nullptr;
            int y = 0;
            void setEdgeTableYPos (int newY) noexcept
            {
                y = newY;
                row = owner.washCover.data() + (size_t) y * (size_t) owner.width;
            }
            void mark (int x, int n) noexcept
            {
                owner.rowLeft[(size_t) y] = std::min (owner.rowLeft[(size_t) y], x);
                owner.rowRight[(size_t) y] = std::max (owner.rowRight[(size_t) y], x + n);
            }
            void handleEdgeTablePixel (int x, int level) noexcept
            {
                row[x] = (juce::uint8) level;
                mark (x, 1);
            }
            void handleEdgeTablePixelFull (int x) noexcept
            {
                row[x] = 255;
                mark (x, 1);
            }
            void handleEdgeTableLine (int x, int n, int level) noexcept
            {
                std::fill (row + x, row + x + n, (juce::uint8) level);
                mark (x, n);
            }
            void handleEdgeTableLineFull (int x, int n) noexcept
            {
                std::fill (row + x, row + x + n, (juce::uint8) 255);
                mark (x, n);
            }
        };
        // Clipped to the pass's size, which keeps the callbacks' rows and columns inside the
        // buffers.
        const juce::EdgeTable table ({ 0, 0, width, height }, wash, toPixels);
        Writer writer { *this };
        table.iterate (writer);
    }

    // Keeps, in every pixel within reach of the segment, the smaller of its
    // squared distance so far and its squared distance to the segment.
    // Each row is searched only across the part of the segment within
    // reach of it, widened by the reach.
    void addSegment (float x1, float y1, float x2, float y2, float reach)
    {
        // Clamped to the scratch image, as segments may run far outside the clip.
        const int top = std::max (0, (int) std::floor (std::min (y1, y2) - reach));
        const int bottom = std::min (height, (int) std::ceil (std::max (y1, y2) + reach) + 1);
        if (top >= bottom || std::max (x1, x2) + reach < 0.0f || std::min (x1, x2) - reach > (float) width)
            return;
        const float dx = x2 - x1, dy = y2 - y1, lengthSquared = dx * dx + dy * dy;
        // For a segment of no length this 0 makes t 0 for each pixel, so the distance is that to
        // the point itself and a round dot results.
        const float inverse = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
        const float inverseDy = dy != 0.0f ? 1.0f / dy : 0.0f;
        for (int y = top; y < bottom; ++y)
        {
            float* row = distance.data() + (size_t) y * (size_t) width;
            const float py = (float) y + 0.5f - y1;
            // These bounds serve a level segment as they are; the division by dy below needs a
            // slope.
            float from = std::min (x1, x2), to = std::max (x1, x2);
            if (dy != 0.0f)
            {
                // The segment's stretch within reach of the row's centre.
                float ta = (py - reach) * inverseDy, tb = (py + reach) * inverseDy;
                // A segment that runs upwards has a negative dy, which turns the two ends round.
                if (ta > tb)
                    std::swap (ta, tb);
                ta = std::max (ta, 0.0f);
                tb = std::min (tb, 1.0f);
                if (ta > tb)
                    continue;
                // The nearest point of the segment can lie within reach only if its height does,
                // so the rest may be left out. From (0, 0) to (100, 100) with reach 2, row 50 has
                // t from 0.485 to 0.525, x from 48.5 to 52.5, and searches pixels 46 to 55 alone.
                from = std::min (x1 + ta * dx, x1 + tb * dx);
                to = std::max (x1 + ta * dx, x1 + tb * dx);
            }
            const int left = std::max (0, (int) std::floor (from - reach));
            const int right = std::min (width, (int) std::ceil (to + reach) + 1);
            if (left >= right)
                continue;
            int x = left;
#if defined(__SSE2__)
            // Four pixels at a time: the same sums as the loop below.
            const __m128 vdx = _mm_set1_ps (dx), vdy = _mm_set1_ps (dy), vpy = _mm_set1_ps (py);
            const __m128 vinverse = _mm_set1_ps (inverse), zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
            const __m128 step = _mm_set_ps (3.0f, 2.0f, 1.0f, 0.0f);
            for (; x + 4 <= right; x += 4)
            {
                const __m128 px = _mm_add_ps (_mm_set1_ps ((float) x + 0.5f - x1), step);
                __m128 t = _mm_mul_ps (_mm_add_ps (_mm_mul_ps (px, vdx), _mm_mul_ps (vpy, vdy)), vinverse);
                // Holding t between 0 and 1 measures to the nearer end past the segment, which is
                // what rounds the curve's ends.
                t = _mm_min_ps (one, _mm_max_ps (zero, t));
                const __m128 ex = _mm_sub_ps (px, _mm_mul_ps (t, vdx)), ey = _mm_sub_ps (vpy, _mm_mul_ps (t, vdy));
                const __m128 d = _mm_add_ps (_mm_mul_ps (ex, ex), _mm_mul_ps (ey, ey));
                _mm_storeu_ps (row + x, _mm_min_ps (_mm_loadu_ps (row + x), d));
            }
#endif
            for (; x < right; ++x)
            {
                const float px = (float) x + 0.5f - x1;
                const float t = std::min (1.0f, std::max (0.0f, (px * dx + py * dy) * inverse));
                const float ex = px - t * dx, ey = py - t * dy;
                row[x] = std::min (row[x], ex * ex + ey * ey);
            }
            // The span takes in the whole searched stretch, even pixels that turned out beyond
            // reach. compose resets distances only inside the spans, so a narrower one would leave
            // stale values for the next pass.
            rowLeft[(size_t) y] = std::min (rowLeft[(size_t) y], left);
            rowRight[(size_t) y] = std::max (rowRight[(size_t) y], right);
        }
    }

    // The strokes' cover of each pixel from its distance, blended in order
    // (premultiplied) into the scratch image.
    void compose (float washTop, float washBottom, const juce::ColourGradient& washFill, float oy,
                  const Stroke* strokes, int count, float k)
    {
        // The wash's colour along each row (premultiplied), from its
        // gradient's ends in the image's pixels, as the renderer's row of
        // a vertical gradient.
        const float top = (washTop - oy) * k, bottom = (washBottom - oy) * k;
        const bool washed = washFill.getNumColours() > 0;
        const auto washAt = [&] (int y)
        {
            // A gradient without colours has none to look up, so its wash adds nothing.
            if (! washed)
                return std::array<float, 4> {};
            const float t = bottom != top ? juce::jlimit (0.0f, 1.0f, ((float) y - top) / (bottom - top)) : 0.0f;
            const auto c = washFill.getColourAtPosition (t);
            // Divided here so that multiplying by a cover level gives the final alpha: alpha 0.5
            // at level 255 is 0.5 again, at level 51 it is 0.1.
            const float a = c.getFloatAlpha() / 255.0f; // per level of cover
            return std::array<float, 4> { c.getFloatRed() * a, c.getFloatGreen() * a, c.getFloatBlue() * a, a };
        };
        // The same reach as addSegment was given, squared to compare with the stored distances.
        // Without strokes it stays 0, and no pixel counts as stroked.
        float farSquared = 0.0f;
        for (int i = 0; i < count; ++i)
            farSquared = std::max (farSquared, 0.5f * strokes[i].width * k + 0.5f);
        farSquared *= farSquared;
        struct Layer
        {
            float r, g, b, a, half;
        };
        // Four places are enough because the free draw function clamps count to maxStrokes.
        // Raising that constant means enlarging this array and the wide one below.
        Layer layers[4];
        for (int i = 0; i < count; ++i)
        {
            const auto c = strokes[i].colour;
            layers[i] = { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha(), 0.5f * strokes[i].width * k };
        }
        const juce::Image::BitmapData pixels (image, 0, 0, width, height, juce::Image::BitmapData::writeOnly);
#if defined(__SSE2__)
        // A pixel is one 32-bit word, alpha in its top byte and blue in its lowest.
        static_assert (sizeof (juce::PixelARGB) == 4);
        struct WideLayer
        {
            __m128 r, g, b, a, half, negativeHalf;
        };
        WideLayer wide[4];
        for (int i = 0; i < count; ++i)
            wide[i] = { _mm_set1_ps (layers[i].r), _mm_set1_ps (layers[i].g), _mm_set1_ps (layers[i].b), _mm_set1_ps (layers[i].a),
                        _mm_set1_ps (layers[i].half), _mm_set1_ps (-layers[i].half) };
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f), half = _mm_set1_ps (0.5f), full = _mm_set1_ps (255.0f);
        const __m128 far = _mm_set1_ps (farSquared), clear = _mm_set1_ps (farAway);
#endif
        for (int y = 0; y < height; ++y)
        {
            auto* out = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
            float* row = distance.data() + (size_t) y * (size_t) width;
            const int left = rowLeft[(size_t) y], right = rowRight[(size_t) y];
            juce::uint8* washLevels = washCover.data() + (size_t) y * (size_t) width;
            auto* used = tileUsed.data() + (size_t) (y / bandRows * tilesAcross);
            const auto washRow = washAt (y);
            int x = left;
#if defined(__SSE2__)
            const __m128 washR = _mm_set1_ps (washRow[0]), washG = _mm_set1_ps (washRow[1]), washB = _mm_set1_ps (washRow[2]),
                         washA = _mm_set1_ps (washRow[3]);
            const auto washByte = [] (float v) { return (juce::uint32) (int) (v * 255.0f + 0.5f); };
            // washRow holds colour per level of cover, so times 255 it is the row's colour at full
            // cover, packed once for the whole row.
            const __m128i washFull = _mm_set1_epi32 ((int) ((washByte (washRow[3] * 255.0f) << 24) | (washByte (washRow[0] * 255.0f) << 16)
                                                            | (washByte (washRow[1] * 255.0f) << 8) | washByte (washRow[2] * 255.0f)));
            // Four pixels at a time, as the loop below does them (a pixel
            // out of reach comes out clear, every cover being 0).
            for (; x + 4 <= right; x += 4)
            {
                const __m128 squared = _mm_loadu_ps (row + x);
                juce::int32 levels;
                std::memcpy (&levels, washLevels + x, sizeof (levels));
                // True when at least one of the four pixels is within reach; the others then get a
                // cover of 0 from the sums below.
                const bool stroked = _mm_movemask_ps (_mm_cmplt_ps (squared, far)) != 0;
                // The levels are four bytes read as one number: 0 means no wash on any of the
                // four, -1 that all are 255. Mixed levels go through the full sums.
                if (! stroked && (levels == 0 || levels == -1))
                {
                    // Nothing, or the row's full wash alone.
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), levels == 0 ? _mm_setzero_si128() : washFull);
                    // Reset even out of reach, as addSegment may have stored a distance here that
                    // no stroke needs.
                    _mm_storeu_ps (row + x, clear);
                    if (levels != 0)
                    {
                        // The groups start at the span's left edge, not at a tile's, so one may
                        // straddle two tiles: pixels 14 to 17 belong to tiles 0 and 1.
                        used[x / tileSize] = used[(x + 3) / tileSize] = 1;
                        std::memset (washLevels + x, 0, 4);
                    }
                    continue;
                }
                used[x / tileSize] = used[(x + 3) / tileSize] = 1;
                _mm_storeu_ps (row + x, clear);
                std::memset (washLevels + x, 0, 4);
                const __m128 d = _mm_sqrt_ps (squared);
                const __m128 above = _mm_add_ps (d, half), below = _mm_sub_ps (d, half);
                // Widens the four level bytes to four floats.
                const __m128 level = _mm_cvtepi32_ps (_mm_unpacklo_epi16 (_mm_unpacklo_epi8 (_mm_cvtsi32_si128 (levels), _mm_setzero_si128()),
                                                                          _mm_setzero_si128()));
                __m128 r = _mm_mul_ps (washR, level), gr = _mm_mul_ps (washG, level), b = _mm_mul_ps (washB, level),
                       a = _mm_mul_ps (washA, level);
                for (int i = 0; i < (stroked ? count : 0); ++i)
                {
                    const auto& layer = wide[i];
                    const __m128 cover = _mm_min_ps (one, _mm_max_ps (zero, _mm_sub_ps (_mm_min_ps (above, layer.half),
                                                                                      _mm_max_ps (below, layer.negativeHalf))));
                    const __m128 alpha = _mm_mul_ps (layer.a, cover), keep = _mm_sub_ps (one, alpha);
                    r = _mm_add_ps (_mm_mul_ps (layer.r, alpha), _mm_mul_ps (r, keep));
                    gr = _mm_add_ps (_mm_mul_ps (layer.g, alpha), _mm_mul_ps (gr, keep));
                    b = _mm_add_ps (_mm_mul_ps (layer.b, alpha), _mm_mul_ps (b, keep));
                    a = _mm_add_ps (alpha, _mm_mul_ps (a, keep));
                }
                // Adding a half and cutting off rounds to the nearest level. The premultiplied
                // values stay between 0 and 1, and 1 gives 255.5, cut to 255, so no channel spills
                // into its neighbour.
                const auto byte = [&] (__m128 v) { return _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (v, full), half)); };
                const __m128i argb = _mm_or_si128 (_mm_or_si128 (_mm_slli_epi32 (byte (a), 24), _mm_slli_epi32 (byte (r), 16)),
                                                   _mm_or_si128 (_mm_slli_epi32 (byte (gr), 8), byte (b)));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), argb);
            }
#endif
            // Takes the up to three pixels left over in a row, or the whole span without SSE2.
            for (; x < right; ++x)
            {
                const float level = (float) washLevels[x];
                float r = washRow[0] * level, gr = washRow[1] * level, b = washRow[2] * level, a = washRow[3] * level;
                // Capping at the reach changes no cover, which is already 0 there, and keeps the
                // huge farAway out of the sums.
                const float d = std::sqrt (std::min (row[x], farSquared));
                if (washLevels[x] != 0 || row[x] < farSquared)
                    used[x / tileSize] = 1;
                row[x] = farAway;
                washLevels[x] = 0;
                for (int i = 0; i < count; ++i)
                {
                    const auto& layer = layers[i];
                    // The overlap of the pixel (one wide, centred d off the
                    // line) with the stroke (half each side).
                    const float cover = juce::jlimit (0.0f, 1.0f, std::min (d + 0.5f, layer.half) - std::max (d - 0.5f, -layer.half));
                    const float alpha = layer.a * cover, keep = 1.0f - alpha;
                    // The colour laid on is multiplied by its alpha and what lies below by the
                    // rest, so a later stroke covers earlier ones: alpha 0.5 over 0.5 gives 0.75.
                    r = layer.r * alpha + r * keep;
                    gr = layer.g * alpha + gr * keep;
                    b = layer.b * alpha + b * keep;
                    a = alpha + a * keep;
                }
                const auto byte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v * 255.0f + 0.5f)); };
                out[x].setARGB (byte (a), byte (r), byte (gr), byte (b));
            }
        }
    }

    // May be larger than the current pass, which uses its top left corner.
    juce::Image image;
    // Squared distances in device pixels, packed width values to a row, whatever the image's own
    // size.
    std::vector<float> distance;
    std::vector<juce::uint8> washCover;
    // The columns touched in each row, from rowLeft up to but not including rowRight.
    std::vector<int> rowLeft, rowRight;
    std::vector<juce::uint8> tileUsed; // per band of rows and column of tiles
    int tilesAcross = 0;
    std::vector<juce::Point<float>> points;
    // The index in points just past each sub-path's last point.
    std::vector<size_t> runEnds;
    int width = 0, height = 0;
};
} // namespace

JUCE_IMPLEMENT_SINGLETON (GlowStrokeRenderer)

bool draw (juce::Graphics& g, const juce::Path& curve, const juce::Path& wash, const juce::ColourGradient& washFill,
           const Stroke* strokes, int count)
{
    // The clamp guards the fixed arrays in compose, and turns a negative count into a wash without
    // strokes.
    return GlowStrokeRenderer::getInstance()->draw (g, curve, wash, washFill, strokes, std::clamp (count, 0, maxStrokes));
}
} // namespace brevalon::glowstrokes
