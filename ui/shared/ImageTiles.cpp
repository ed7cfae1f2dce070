/*
 * Lays a cached image over a target at less cost by sorting its tiles by content: clear ones are
 * skipped, those of one opaque colour filled, other opaque ones copied from an RGB copy, and the
 * rest blended from the image. sortAll sets up the grid and has to come first; sort then brings
 * the kinds and the copy up to date for a changed area. draw joins the tiles into rectangles when
 * they have changed since the last plan. It doesn't look for changes in the image, so edits have
 * to be followed by a sort of their area.
 */
#include "ui/shared/ImageTiles.h"

namespace brevalon
{
// Without the copy, draw falls back to laying the whole image until sortAll has run again.
void ImageTiles::reset()
{
    opaqueCopy = {};
    kinds.clear();
    runs.clear();
    columns = rows = 0;
    runsValid = false;
}

void ImageTiles::sortAll (const juce::Image& image)
{
    // Rounded up, so a width one pixel past a multiple of tileSize gets a further, partly filled
    // column.
    columns = (image.getWidth() + tileSize - 1) / tileSize;
    rows = (image.getHeight() + tileSize - 1) / tileSize;
    kinds.assign ((size_t) (columns * rows), mixedTile);
    sort (image, image.getBounds());
}

void ImageTiles::sort (const juce::Image& image, juce::Rectangle<int> deviceArea)
{
    runsValid = false;
    const auto area = deviceArea.getIntersection (image.getBounds());
    // Does nothing unless the grid covers the image. After reset the empty kinds do match 0
    // columns by 0 rows, and it is the comparison with the image's size that stops the work.
    if (area.isEmpty() || (int) kinds.size() != columns * rows || columns * tileSize < image.getWidth()
        || rows * tileSize < image.getHeight())
        return;
    // A new copy isn't cleared, so its pixels have a meaning only where they have been sorted;
    // sortAll passes the whole bounds.
    if (! opaqueCopy.isValid() || opaqueCopy.getBounds() != image.getBounds())
        opaqueCopy = juce::Image (juce::Image::RGB, image.getWidth(), image.getHeight(), false);
    // Pixels are read as premultiplied ARGB, so the image has to be in that format.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    {
        const juce::Image::BitmapData rgb (opaqueCopy, juce::Image::BitmapData::writeOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            // Drops alpha from the whole area, though the result is right only for opaque pixels.
            // That is enough, as draw takes nothing but opaque tiles from the copy.
            const auto* from = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (area.getX(), y));
            auto* to = rgb.getPixelPointer (area.getX(), y);
            for (int x = 0; x < area.getWidth(); ++x, to += rgb.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (to)->set (from[x]);
        }
    }
    // Each tile the area touches is judged by all its pixels, not just the changed ones. The -1
    // keeps an area that ends on a tile's edge from reaching into the next tile.
    for (int ty = area.getY() / tileSize; ty <= (area.getBottom() - 1) / tileSize; ++ty)
        for (int tx = area.getX() / tileSize; tx <= (area.getRight() - 1) / tileSize; ++tx)
        {
            const auto tile = juce::Rectangle<int> (tx * tileSize, ty * tileSize, tileSize, tileSize).getIntersection (image.getBounds());
            const auto first = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (tile.getX(), tile.getY()))->getNativeARGB();
            bool uniform = true, opaque = true;
            for (int y = tile.getY(); y < tile.getBottom(); ++y)
            {
                const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (tile.getX(), y));
                for (int x = 0; x < tile.getWidth(); ++x)
                {
                    uniform = uniform && row[x].getNativeARGB() == first;
                    opaque = opaque && row[x].getAlpha() == 255;
                }
            }
            // A kind is 0 for clear, the pixel itself for one opaque colour, such as 0xff202020,
            // or one of two markers, which must equal neither. A single translucent colour stays
            // mixed, as it needs blending.
            const auto alpha = first >> 24;
            juce::uint32 kind = opaque ? opaqueTile : mixedTile;
            if (uniform && alpha == 0)
                kind = 0;
            else if (uniform && alpha == 255)
                kind = first;
            kinds[(size_t) (ty * columns + tx)] = kind;
        }
}

void ImageTiles::planRuns (juce::Rectangle<int> bounds)
{
    runs.clear();
    std::vector<TileRun> row;
    std::vector<size_t> previous;
    for (int ty = 0; ty < rows; ++ty)
    {
        row.clear();
        for (int tx = 0; tx < columns;)
        {
            const auto kind = kinds[(size_t) (ty * columns + tx)];
            int end = tx + 1;
            while (end < columns && kinds[(size_t) (ty * columns + end)] == kind)
                ++end;
            // A short gap between two copied runs is copied with them: fewer,
            // longer rectangles.
            if (kind != mixedTile && kind != opaqueTile && kind != 0 && end - tx <= 2 && ! row.empty() && row.back().kind == opaqueTile
                && end < columns && kinds[(size_t) (ty * columns + end)] == opaqueTile)
            {
                row.back().area.setRight (end * tileSize);
                tx = end;
                continue;
            }
            const juce::Rectangle<int> area (tx * tileSize, ty * tileSize, (end - tx) * tileSize, tileSize);
            // Neighbouring runs differ in kind, except right after a gap was taken in; this joins
            // the opaque run that follows it.
            if (! row.empty() && row.back().kind == kind)
                row.back().area.setRight (area.getRight());
            else
                row.push_back ({ area, kind });
            tx = end;
        }
        // Runs alike straight below one another become one rectangle.
        std::vector<size_t> current;
        for (const auto& run : row)
        {
            // Starts as the index a new run would get, and keeps it when no run above fits.
            // Indices are held instead of pointers because runs may move as it grows.
            size_t index = runs.size();
            for (const auto j : previous)
            {
                auto& above = runs[j];
                if (above.kind == run.kind && above.area.getX() == run.area.getX() && above.area.getRight() == run.area.getRight()
                    && above.area.getBottom() == run.area.getY())
                {
                    above.area.setBottom (run.area.getBottom());
                    index = j;
                    break;
                }
            }
            if (index == runs.size())
                runs.push_back (run);
            current.push_back (index);
        }
        previous.swap (current);
    }
    // Cut to the image only now, so that the joining above compares whole tile edges.
    for (auto& run : runs)
        run.area = run.area.getIntersection (bounds);
    runsValid = true;
}

void ImageTiles::draw (juce::Graphics& g, const juce::Image& image, int pixelsPerUnit)
{
    const juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);
    // A missing copy or one of another size means the kinds don't describe this image, so it is
    // blended whole.
    if (! opaqueCopy.isValid() || opaqueCopy.getBounds() != image.getBounds() || pixelsPerUnit < 1)
    {
        g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / (float) std::max (pixelsPerUnit, 1)));
        return;
    }
    if (! runsValid)
        planRuns (image.getBounds());
    // From here on the coordinates are image pixels, which suits the runs as planned.
    g.addTransform (juce::AffineTransform::scale (1.0f / (float) pixelsPerUnit));
    for (const auto& run : runs)
    {
        if (run.kind == 0)
            continue;
        if (run.kind == mixedTile || run.kind == opaqueTile)
        {
            const auto& r = run.area;
            g.setOpacity (1.0f);
            g.drawImage (run.kind == opaqueTile ? opaqueCopy : image, r.getX(), r.getY(), r.getWidth(), r.getHeight(), r.getX(), r.getY(),
                         r.getWidth(), r.getHeight());
        }
        else
        {
            // The colour is fully opaque, so its premultiplied value is the plain one.
            g.setColour (juce::Colour (run.kind));
            g.fillRect (run.area);
        }
    }
}
} // namespace brevalon
