#pragma once

#include "ui/shared/ImageTiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brevalon
{
// The still part of a page that repaints on every tick, kept as an image of
// its device pixels: painted again only when its area, the pixel scale or the
// key (the colours and values it is drawn from) changes. At a whole pixel scale
// the image is drawn in tiles (see ImageTiles). Message thread only.
class CachedLayer
{
public:
    using Key = std::vector<juce::uint32>;

    // Draws the layer over area, painting it first through painter (in the
    // page's coordinates) when the cache is stale. Areas too large for an
    // image are painted straight.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const Key& key,
               const std::function<void (juce::Graphics&)>& painter);

    // A key of every colour and measure of the palette, to which a layer adds
    // whatever else it draws from.
    static Key paletteKey();

    void invalidate()
    {
        image = {};
        tiles.reset();
    }
    int paintCount() const noexcept { return paints; }

private:
    juce::Image image;
    ImageTiles tiles;
    float scale = 0.0f;
    juce::Rectangle<float> cachedArea;
    Key cachedKey;
    int paints = 0;
};
} // namespace brevalon
