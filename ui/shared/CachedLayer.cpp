/*
 * Keeps a painter's output as an image at device resolution and copies it back until something it
 * depends on changes. A caller builds a key, which may start from the palette's bytes, and passes
 * it with the painter. A mismatch in key, area or scale repaints the image and sorts its tiles,
 * and the copy then goes through the tiles or one stretched draw.
 */
#include "ui/shared/CachedLayer.h"

#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace brevalon
{
CachedLayer::Key CachedLayer::paletteKey()
{
    static_assert (std::is_trivially_copyable_v<Palette>);
    // Rounds up to whole 32-bit words; the zero fill gives any spare bytes at the end a fixed
    // value, so equal palettes compare equal.
    Key key ((sizeof (Palette) + sizeof (juce::uint32) - 1) / sizeof (juce::uint32), 0);
    std::memcpy (key.data(), &palette::get(), sizeof (Palette));
    return key;
}

void CachedLayer::draw (juce::Graphics& g, juce::Rectangle<float> area, const Key& key,
                        const std::function<void (juce::Graphics&)>& painter)
{
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt (area.getWidth() * pixelScale);
    const int h = juce::roundToInt (area.getHeight() * pixelScale);
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
    {
        painter (g);
        return;
    }

    if (image.isNull() || pixelScale != scale || area != cachedArea || key != cachedKey)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics layer (image);
        // Moves the area's corner to 0,0, then scales by the rounded size, not pixelScale: 100.5
        // wide at 1.5 gives 151 pixels, which 151 / 100.5 fills exactly.
        layer.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY())
                                .scaled ((float) w / area.getWidth(), (float) h / area.getHeight()));
        painter (layer);
        tiles.sortAll (image);
        scale = pixelScale;
        cachedArea = area;
        cachedKey = key;
        ++paints;
    }

    // At a whole pixel scale, on whole device pixels, the image's pixels are
    // the device's: its tiles are filled and copied one to one.
    const int k = juce::roundToInt (pixelScale);
    const auto whole = [k] (float v) { return v * (float) k == std::round (v * (float) k); };
    // At k = 2 an x of 10.5 lands on pixel 21 and passes; 10.25 lands on 20.5 and takes the
    // stretched draw.
    if (k >= 1 && (float) k == pixelScale && whole (area.getX()) && whole (area.getY()) && whole (area.getWidth()) && whole (area.getHeight()))
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.addTransform (juce::AffineTransform::translation (area.getX(), area.getY()));
        tiles.draw (g, image, k);
        return;
    }

    const juce::Graphics::ScopedSaveState save (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace brevalon
