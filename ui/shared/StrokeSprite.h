#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace brevalon
{
// A still drawing of thin lines over a wide area (a route line across a
// chart), kept as only the device pixels of the rows and tile columns it
// touches, packed into one small image: drawing it blends those and builds no
// path. It is
// painted again when the key (whatever it is drawn from), the bounds or the
// pixel scale change. At a pixel scale that is not whole, or where it would be
// too large, the drawing is painted straight. Message thread only.
class StrokeSprite
{
public:
    using Key = std::vector<juce::uint32>;
    // The kept pixels of a row come in spans of whole columns this wide.
    static constexpr int tileSize = 8;

    // Draws what painter paints (in g's coordinates, inside bounds), painting
    // it into the sprite first when the sprite is stale. g's origin must lie
    // on a device pixel.
    void draw (juce::Graphics& g, juce::Rectangle<float> bounds, const Key& key,
               const std::function<void (juce::Graphics&)>& painter);

    void invalidate() noexcept { valid = false; }
    int paintCount() const noexcept { return paints; }
    // The pixels the sprite keeps.
    int keptPixels() const noexcept { return pixels.getWidth() * pixels.getHeight(); }

private:
    struct Run
    {
        juce::Image image;    // a part of pixels
        juce::Point<int> at;  // its device position
    };

    void pack (const juce::Image& full, juce::Point<int> origin);

    juce::Image pixels;
    std::vector<Run> runs;
    Key cachedKey;
    juce::Rectangle<float> cachedBounds;
    int scale = 0;
    bool valid = false;
    int paints = 0;
};
} // namespace brevalon
