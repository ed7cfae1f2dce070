#include "ui/shared/StrokeSprite.h"

#include <cmath>
#include <cstring>

namespace brevalon
{
void StrokeSprite::draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Key& key,
                         const std::function<void (juce::Graphics&)>& painter)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int k = juce::roundToInt (pixelScale);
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
            layer.addTransform (juce::AffineTransform::scale ((float) k)
                                    .translated ((float) -device.getX(), (float) -device.getY()));
            painter (layer);
        }
        pack (full, device.getPosition());
        scale = k;
        cachedBounds = bounds;
        cachedKey = key;
        valid = true;
        ++paints;
    }

    const juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (1.0f);
    g.addTransform (juce::AffineTransform::scale (1.0f / (float) k));
    for (const auto& run : runs)
        g.drawImageAt (run.image, run.at.x, run.at.y);
}

// Rows of tiles holding anything become runs, packed side by side into
// shelves one tile high.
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
    std::vector<bool> used ((size_t) columns);
    {
        const juce::Image::BitmapData data (full, juce::Image::BitmapData::readOnly);
        for (int ty = 0; ty < h; ty += tileSize)
        {
            const int rows = std::min (tileSize, h - ty);
            std::fill (used.begin(), used.end(), false);
            for (int y = ty; y < ty + rows; ++y)
            {
                const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
                for (int x = 0; x < w; ++x)
                    if (row[x] != 0)
                        used[(size_t) (x / tileSize)] = true;
            }
            for (int c = 0; c < columns;)
            {
                if (! used[(size_t) c])
                {
                    ++c;
                    continue;
                }
                int end = c + 1;
                // One empty tile between two used ones is kept with them: fewer,
                // longer runs.
                while (end < columns && (used[(size_t) end] || (end + 1 < columns && used[(size_t) end + 1])))
                    ++end;
                const int x = c * tileSize;
                spans.push_back ({ x, ty, std::min (end * tileSize, w) - x, rows });
                c = end;
            }
        }
    }
    if (spans.empty())
        return;

    int shelfWidth = 1024;
    for (const auto& s : spans)
        shelfWidth = std::max (shelfWidth, s.width);
    std::vector<juce::Point<int>> places;
    int px = 0, py = 0;
    for (const auto& s : spans)
    {
        if (px + s.width > shelfWidth)
        {
            px = 0;
            py += tileSize;
        }
        places.push_back ({ px, py });
        px += s.width;
    }
    const int packedWidth = py == 0 ? px : shelfWidth;
    pixels = juce::Image (juce::Image::ARGB, packedWidth, py + tileSize, true);
    {
        const juce::Image::BitmapData from (full, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (pixels, juce::Image::BitmapData::writeOnly);
        for (size_t i = 0; i < spans.size(); ++i)
            for (int y = 0; y < spans[i].height; ++y)
                std::memcpy (to.getPixelPointer (places[i].x, places[i].y + y), from.getPixelPointer (spans[i].x, spans[i].y + y),
                             (size_t) spans[i].width * sizeof (juce::uint32));
    }
    for (size_t i = 0; i < spans.size(); ++i)
        runs.push_back ({ pixels.getClippedImage ({ places[i].x, places[i].y, spans[i].width, spans[i].height }),
                          origin + juce::Point<int> (spans[i].x, spans[i].y) });
}
} // namespace brevalon
