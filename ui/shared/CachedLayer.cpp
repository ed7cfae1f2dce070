#include "ui/shared/CachedLayer.h"

namespace brevalon
{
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
        layer.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY())
                                .scaled ((float) w / area.getWidth(), (float) h / area.getHeight()));
        painter (layer);
        scale = pixelScale;
        cachedArea = area;
        cachedKey = key;
        ++paints;
    }

    const juce::Graphics::ScopedSaveState save (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
}
} // namespace brevalon
