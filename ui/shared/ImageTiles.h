#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace brevalon
{
// Draws a still image of device pixels fast: the image is sorted into tiles of
// tileSize pixels; a tile of one opaque colour is filled with it, a tile of
// nothing is skipped, an opaque tile is copied from an RGB copy of the image (a
// plain copy, no blending), any other is blended from the image; runs of tiles
// alike are drawn as one rectangle. The pixels come out as a plain blend of the
// whole image would give. Message thread only.
class ImageTiles
{
public:
    static constexpr int tileSize = 16;

    // Sorts every tile of image, after it was painted anew.
    void sortAll (const juce::Image& image);
    // Sorts again the tiles under deviceArea, after that part of image was
    // painted again.
    void sort (const juce::Image& image, juce::Rectangle<int> deviceArea);
    void reset();

    // Draws image with its pixel (0, 0) at g's origin, one image pixel a device
    // pixel: g must draw pixelsPerUnit device pixels a unit, on whole pixels.
    void draw (juce::Graphics& g, const juce::Image& image, int pixelsPerUnit);

private:
    static constexpr juce::uint32 mixedTile = 1, opaqueTile = 2; // no premultiplied pixel has these values
    struct TileRun
    {
        juce::Rectangle<int> area;
        juce::uint32 kind = 0;
    };
    void planRuns (juce::Rectangle<int> bounds);

    juce::Image opaqueCopy;
    std::vector<juce::uint32> kinds;
    int columns = 0, rows = 0;
    std::vector<TileRun> runs;
    bool runsValid = false;
};
} // namespace brevalon
