/*
 * Keeps a sparse drawing as packed pixels and blends them back, so that the painter runs only when
 * something it depends on has changed. draw compares the scale, bounds and key with those of the
 * last painting; when one differs it paints into a full-size temporary image and hands that to
 * pack. pack finds the parts that hold anything, copies them into one small image and fills the
 * list of runs, each a view of that image with its device position. draw then places the runs one
 * by one.
 */
#include "ui/shared/StrokeSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brevalon
{
void StrokeSprite::draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Key& key,
                         const std::function<void (juce::Graphics&)>& painter)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int k = juce::roundToInt (pixelScale);
    // One extra pixel on each side leaves room for soft edges. Bounds of x 10.3, y 5, width 100
    // and height 20 at scale 2 span 20.6 to 220.6 and 10 to 50, which gives the device area 19, 9,
    // 203 x 42.
    const auto device = (bounds * (float) std::max (k, 1)).getSmallestIntegerContainer().expanded (1);
    if (k < 1 || (float) k != pixelScale || bounds.isEmpty() || device.getWidth() > 8192 || device.getHeight() > 8192)
    {
        painter (g);
        return;
    }

    if (! valid || k != scale || bounds != cachedBounds || key != cachedKey)
    {
        juce::Image full (juce::Image::ARGB, device.getWidth(), device.getHeight(), true);
        {
            juce::Graphics layer (full);
            // Scaling comes first and the shift is in device pixels, so the device area's top left
            // corner lands on pixel (0, 0) of the image. pack adds the same position back to each
            // run.
            layer.addTransform (juce::AffineTransform::scale ((float) k)
                                    .translated ((float) -device.getX(), (float) -device.getY()));
            painter (layer);
        }
        pack (full, device.getPosition());
        scale = k;
        cachedBounds = bounds;
        cachedKey = key;
        // Set even when the painter drew nothing, so an empty drawing is not painted anew each
        // time.
        valid = true;
        ++paints;
    }

    const juce::Graphics::ScopedSaveState save (g);
    // Images are drawn with the opacity g has at the time, so one left by the caller would fade
    // the runs. The scale of 1 / k then makes a unit one device pixel, the unit of the run
    // positions.
    g.setOpacity (1.0f);
    g.addTransform (juce::AffineTransform::scale (1.0f / (float) k));
    for (const auto& run : runs)
        g.drawImageAt (run.image, run.at.x, run.at.y);
}

// Each row of pixels is split into spans of whole tile columns holding
// anything; rows below one another with the same spans join into one run. The
// runs are packed side by side into shelves, tallest first.
void StrokeSprite::pack (const juce::Image& full, juce::Point<int> origin)
{
    runs.clear();
    pixels = {};
    const int w = full.getWidth();
    const int h = full.getHeight();
    const int columns = (w + tileSize - 1) / tileSize;
    struct Span
    {
        int x, y, width, height;
    };
    std::vector<Span> spans;
    // Both hold indices into spans: open those that reached the row above, stillOpen those that
    // reach the current one.
    std::vector<size_t> open, stillOpen;
    std::vector<bool> used ((size_t) columns);
    {
        const juce::Image::BitmapData data (full, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            std::fill (used.begin(), used.end(), false);
            const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
            // A pixel of value 0 is fully transparent and adds nothing when blended. Any other
            // value, however faint, keeps its whole column for this row.
            for (int x = 0; x < w; ++x)
                if (row[x] != 0)
                    used[(size_t) (x / tileSize)] = true;
            stillOpen.clear();
            for (int c = 0; c < columns;)
            {
                if (! used[(size_t) c])
                {
                    ++c;
                    continue;
                }
                // With columns used as 1, 0, 1, 0, 0, 1 the first span takes columns 0 to 2, as
                // the gap at 1 is a single tile; the gap of two ends it, and column 5 starts a
                // span of its own.
                int end = c + 1;
                // One empty tile between two used ones is kept with them: fewer,
                // longer runs.
                while (end < columns && (used[(size_t) end] || (end + 1 < columns && used[(size_t) end + 1])))
                    ++end;
                const int x = c * tileSize;
                // The last column may be narrower than a tile: for an image 203 px wide, 26
                // columns would reach 208, so the span is cut at 203 to keep the copy inside the
                // row.
                const int width = std::min (end * tileSize, w) - x;
                bool joined = false;
                for (const auto i : open)
                    if (spans[i].x == x && spans[i].width == width)
                    {
                        ++spans[i].height;
                        stillOpen.push_back (i);
                        joined = true;
                        break;
                    }
                if (! joined)
                {
                    stillOpen.push_back (spans.size());
                    spans.push_back ({ x, y, width, 1 });
                }
                c = end;
            }
            // A span that was not continued in this row drops out here, so after a blank row the
            // same columns start a new run.
            open.swap (stillOpen);
        }
    }
    if (spans.empty())
        return;

    std::vector<size_t> order (spans.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Only the indices are sorted, so spans and places go on sharing one numbering.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return spans[a].height > spans[b].height; });
    int shelfWidth = 1024;
    // The shelf is at least as wide as the widest span, so each span fits at the start of a shelf.
    for (const auto& s : spans)
        shelfWidth = std::max (shelfWidth, s.width);
    std::vector<juce::Point<int>> places (spans.size());
    int px = 0, py = 0, shelfHeight = 0, packedWidth = 0;
    for (const auto i : order)
    {
        // Spans of 600 x 40, 500 x 30 and 300 x 10 go to (0, 0), (0, 40) and (500, 40), as 600 +
        // 500 is over 1024; the image becomes 800 x 70.
        if (px + spans[i].width > shelfWidth)
        {
            px = 0;
            py += shelfHeight;
            shelfHeight = 0;
        }
        places[i] = { px, py };
        px += spans[i].width;
        packedWidth = std::max (packedWidth, px);
        shelfHeight = std::max (shelfHeight, spans[i].height);
    }
    pixels = juce::Image (juce::Image::ARGB, packedWidth, py + shelfHeight, true);
    {
        const juce::Image::BitmapData from (full, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::writeOnly);
        for (size_t i = 0; i < spans.size(); ++i)
            for (int y = 0; y < spans[i].height; ++y)
                std::memcpy (to.getPixelPointer (places[i].x, places[i].y + y), from.getPixelPointer (spans[i].x, spans[i].y + y),
                             (size_t) spans[i].width * sizeof (juce::uint32));
    }
    // The clipped images share the memory of pixels and copy nothing. They are taken once the
    // block above has closed its access to the pixels.
    for (size_t i = 0; i < spans.size(); ++i)
        runs.push_back ({ pixels.getClippedImage ({ places[i].x, places[i].y, spans[i].width, spans[i].height }),
                          origin + juce::Point<int> (spans[i].x, spans[i].y) });
}
} // namespace brevalon
