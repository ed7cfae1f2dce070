// The tiled drawing of a still image: whatever its tiles hold (nothing, one
// opaque colour, opaque pixels of many colours, translucent ones), the pixels
// come out as a plain blend of the whole image gives, at one and at two device
// pixels a unit, and after a part of the image was painted again and sorted.

#include "../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "ui/shared/ImageTiles.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    class ImageTilesDrawing : public test::UiTest
    {
    };

    // A still image of every kind of tile, edges off the tile grid.
    void paintStill (juce::Image& image, int step)
    {
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff203040));
        g.fillRect (5, 3, 60, 40); // one opaque colour
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff804020), 0.0f, 50.0f, juce::Colour (0xff2080c0), 0.0f, 90.0f, false));
        g.fillRect (0, 50, 70, 40); // opaque, many colours
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.fillRoundedRectangle (30.0f + (float) step, 20.0f, 41.5f, 47.25f, 6.0f); // translucent, smoothed edges
        g.setColour (juce::Colour (0xffe0e0e0));
        g.drawText ("Level", 70, 60, 40, 14, juce::Justification::centred, false);
    }

    juce::Image background (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102030), 0.0f, 0.0f, juce::Colour (0x80f0a000), (float) w, (float) h, false));
        g.fillAll();
        return image;
    }

    // The image drawn over the background the plain way, or through its tiles,
    // with its pixel (0, 0) at the unit origin, k device pixels a unit.
    juce::Image drawn (const juce::Image& still, ImageTiles* tiles, int k)
    {
        auto target = background (still.getWidth() + 8 * k, still.getHeight() + 8 * k);
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale ((float) k).translated (4.0f * (float) k, 4.0f * (float) k));
        if (tiles != nullptr)
            tiles->draw (g, still, k);
        else
            g.drawImageTransformed (still, juce::AffineTransform::scale (1.0f / (float) k));
        return target;
    }
} // namespace

TEST_F (ImageTilesDrawing, DrawTheSamePixelsAsAPlainBlendAtEveryWholeScale)
{
    for (const int k : { 1, 2, 3 })
    {
        SCOPED_TRACE (k);
        juce::Image still (juce::Image::ARGB, 117 * k, 93 * k, true);
        {
            juce::Graphics g (still);
            g.addTransform (juce::AffineTransform::scale ((float) k));
            juce::Image unit (juce::Image::ARGB, 117, 93, true);
            paintStill (unit, 0);
            g.drawImageAt (unit, 0, 0);
        }
        ImageTiles tiles;
        tiles.sortAll (still);
        EXPECT_EQ (test::differingPixels (drawn (still, &tiles, k), drawn (still, nullptr, k)), 0);
    }
}

TEST_F (ImageTilesDrawing, APartPaintedAgainAndSortedShowsInTheNextDraw)
{
    juce::Image still (juce::Image::ARGB, 117, 93, true);
    paintStill (still, 0);
    ImageTiles tiles;
    tiles.sortAll (still);
    const auto before = drawn (still, &tiles, 1);

    // The translucent box moves over the solid and the empty tiles.
    const juce::Rectangle<int> part (20, 15, 70, 60);
    still.clear (part);
    {
        juce::Image repainted (juce::Image::ARGB, 117, 93, true);
        paintStill (repainted, 17);
        juce::Graphics g (still);
        g.reduceClipRegion (part);
        g.drawImageAt (repainted, 0, 0);
    }
    tiles.sort (still, part);
    const auto after = drawn (still, &tiles, 1);
    EXPECT_GT (test::differingPixels (before, after), 100);
    EXPECT_EQ (test::differingPixels (after, drawn (still, nullptr, 1)), 0);
}

TEST_F (ImageTilesDrawing, AnImageNeverSortedIsDrawnWhole)
{
    juce::Image still (juce::Image::ARGB, 40, 30, true);
    paintStill (still, 0);
    ImageTiles tiles;
    EXPECT_EQ (test::differingPixels (drawn (still, &tiles, 1), drawn (still, nullptr, 1)), 0);
    tiles.sortAll (still);
    tiles.reset();
    EXPECT_EQ (test::differingPixels (drawn (still, &tiles, 1), drawn (still, nullptr, 1)), 0);
}
} // namespace brevalon
