#include "../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "ui/lookandfeel/BrevalonLookAndFeel.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevalon
{
using test::colourNear;
using test::nothingOutside;
using test::paintInto;

class PainterTest : public test::UiTest
{
};

TEST_F (PainterTest, WellFillsWithTheWellColourAndStaysInside)
{
    const juce::Rectangle<float> r (10, 10, 60, 30);
    const auto image = paintInto (80, 50, [&] (auto& g) { draw::well (g, r, 4.0f); });
    EXPECT_TRUE (colourNear (image.getPixelAt (40, 25), palette::wellColour(), 1));
    EXPECT_TRUE (nothingOutside (image, r.toNearestInt()));
    // The dark rim on top, the light lip at the bottom.
    const auto top = image.getPixelAt (40, 10), bottom = image.getPixelAt (40, 39);
    EXPECT_LT (palette::brightness (top), palette::brightness (palette::wellColour()));
    EXPECT_GT (palette::brightness (bottom), palette::brightness (top));
}

TEST_F (PainterTest, SurfaceRunsFromItsTopColourToTheSurface)
{
    const juce::Rectangle<float> r (0, 0, 60, 120);
    const auto image = paintInto (60, 120, [&] (auto& g) { draw::surface (g, r, 0.0f); });
    const auto& p = palette::get();
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 100), p.surface, 2)) << "the surface from 90 px down";
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 2), p.surfaceTop.interpolatedWith (juce::Colours::white, p.surfaceLift), 4));
}

TEST_F (PainterTest, PillSwitchHalfWay)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> r (10, 10, 44, 24);
    auto image = juce::Image (juce::Image::ARGB, 64, 44, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        draw::pillSwitch (g, r, false, false, 0.0f, 0.5f);
    }
    // The glow just outside the track is at half strength.
    const auto glow = juce::Colours::black.overlaidWith (p.accent.withAlpha (0.5f * p.pillGlowAlpha));
    EXPECT_TRUE (colourNear (image.getPixelAt (9, 22), glow, 2));
    // The track, left of the knob, is halfway between the off colour and the accent.
    const auto off = juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (p.pillOffAlpha * 255.0f));
    const auto track = glow.overlaidWith (off.interpolatedWith (p.accent, 0.5f));
    EXPECT_TRUE (colourNear (image.getPixelAt (15, 22), track, 3));
    // The knob sits in the middle of its travel.
    const auto knob = lighten (p.textSecondary, 1.0f / 1.2f).interpolatedWith (juce::Colours::white, 0.5f);
    EXPECT_TRUE (colourNear (image.getPixelAt (32, 22), knob, 3));

    const auto clear = paintInto (64, 44, [&] (auto& g) { draw::pillSwitch (g, r, true, false, 0.0f, -1.0f); });
    EXPECT_TRUE (nothingOutside (clear, r.expanded (2.0f).toNearestInt())) << "the glow reaches 2 px out, no more";
}

TEST_F (PainterTest, ChipButtonStates)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> r (0, 0, 60, 20);
    const auto paint = [&] (bool on, bool hovered, bool dot)
    {
        return paintInto (60, 20, [&] (auto& g)
        {
            g.setFont (fonts::forRole (fonts::Chip));
            draw::chipButton (g, r, {}, on, hovered, dot, p.accent, juce::Justification::centred, true);
        });
    };
    EXPECT_EQ (paint (false, false, false).getPixelAt (30, 10).getAlpha(), 0) << "idle chips draw nothing";
    EXPECT_TRUE (colourNear (paint (false, true, false).getPixelAt (30, 10), juce::Colours::white.withAlpha ((juce::uint8) 9), 1));
    EXPECT_TRUE (colourNear (paint (true, false, false).getPixelAt (30, 10),
                             p.surface.interpolatedWith (juce::Colours::white, p.chipLift), 1));
    const auto withDot = paint (false, false, true);
    EXPECT_TRUE (colourNear (withDot.getPixelAt (55, 4), p.accent, 40));
}

TEST_F (PainterTest, SegmentRowHighlightsTheSelectedSegment)
{
    const auto& p = palette::get();
    const std::vector<draw::Segment> segments { { "A", { 0, 0, 40, 20 } }, { "B", { 40, 0, 40, 20 } } };
    const auto image = paintInto (80, 20, [&] (auto& g)
    { draw::segmentRow (g, segments, 1, -1, fonts::tab(), p.accent, nullptr); });
    const auto chip = p.surface.interpolatedWith (juce::Colours::white, p.chipLift);
    EXPECT_TRUE (colourNear (image.getPixelAt (44, 4), chip, 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (4, 4), palette::wellColour(), 2));
    EXPECT_TRUE (nothingOutside (paintInto (80, 20, [&] (auto& g)
    { draw::segmentRow (g, {}, 0, -1, fonts::tab(), p.accent, nullptr); }), {})) << "no segments, nothing drawn";
}

TEST_F (PainterTest, ChipFillShadesByStateAndRingsByTone)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> r (0, 0, 40, 24);
    const auto fill = [&] (int tone, int state) { return paintInto (40, 24, [&] (auto& g) { draw::chipFill (g, r, tone, state); }); };
    EXPECT_TRUE (colourNear (fill (0, 0).getPixelAt (20, 12), p.raised, 1));
    EXPECT_TRUE (colourNear (fill (0, 1).getPixelAt (20, 12), shadeColour (p.raised, 1.5f * p.chipShadeA), 1));
    EXPECT_TRUE (colourNear (fill (0, 2).getPixelAt (20, 12), shadeColour (p.raised, -p.chipShadeB), 1));
    // The ring: none for a plain idle chip, accentWarm for a lit one.
    EXPECT_TRUE (colourNear (fill (0, 0).getPixelAt (20, 0), fill (0, 0).getPixelAt (20, 12), 1));
    EXPECT_GT (fill (1, 0).getPixelAt (20, 0).getRed(), p.raised.getRed() + 40);

    EXPECT_EQ (chipInk (0, 0), p.textSecondary);
    EXPECT_EQ (chipInk (1, 2), p.accentWarm.brighter (0.45f));
    EXPECT_NEAR (chipInk (2, 0).getFloatAlpha(), 0.55f, 0.01f);
}
namespace
{
    juce::uint8 byteOf (float alpha) { return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f); }

    juce::Rectangle<float> halfIn (juce::Rectangle<float> r) { return r.reduced (0.5f); }

    // The well and the surface as whole rounded-rectangle paths, each part
    // filled or stroked over the whole box: the look the painters keep.
    void pathWell (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        const auto& p = palette::get();
        g.setColour (palette::wellColour());
        g.fillRoundedRectangle (bounds, corner);
        g.setColour (juce::Colours::black.withAlpha (byteOf (p.wellRimAlpha)));
        g.drawRoundedRectangle (halfIn (bounds), corner, 1.0f);
        if (corner > 0.0f)
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (bounds.withTop (bounds.getBottom() - corner).getSmallestIntegerContainer());
            g.setColour (juce::Colours::white.withAlpha (byteOf (p.lipAlpha)));
            g.drawRoundedRectangle (halfIn (bounds).translated (0.0f, 0.5f), corner, 1.0f);
        }
    }

    void pathSurface (juce::Graphics& g, juce::Rectangle<float> bounds, float corner)
    {
        const auto& p = palette::get();
        const auto top = p.surfaceTop.interpolatedWith (juce::Colours::white, p.surfaceLift);
        const float end = bounds.getY() + std::min (bounds.getHeight(), 90.0f);
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (bounds.withBottom (std::ceil (end)).getSmallestIntegerContainer());
            g.setGradientFill (juce::ColourGradient (top, bounds.getX(), bounds.getY(), p.surface, bounds.getX(), end, false));
            g.fillRoundedRectangle (bounds, corner);
        }
        if (std::ceil (end) < bounds.getBottom())
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (bounds.withTop (std::ceil (end)).getSmallestIntegerContainer());
            g.setColour (p.surface);
            g.fillRoundedRectangle (bounds, corner);
        }
        g.setColour (palette::edgeColour());
        g.drawRoundedRectangle (halfIn (bounds), corner, 1.0f);
        if (p.sheenAlpha > 0.001f && bounds.getWidth() > 2.0f * corner)
        {
            juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), bounds.getX() + corner, 0.0f,
                                        juce::Colours::white.withAlpha (0.0f), bounds.getRight() - corner, 0.0f, false);
            sheen.addColour (0.25, juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, p.sheenAlpha)));
            sheen.addColour (0.75, juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, p.sheenAlpha)));
            g.setGradientFill (sheen);
            g.fillRect (bounds.withTrimmedLeft (corner).withTrimmedRight (corner).withHeight (1.0f));
        }
    }

    // A painting over a grey backdrop through a transform, at that transform's
    // size of a 220 x 340 area.
    juce::Image paintedThrough (const juce::AffineTransform& t, float scale, const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (220.0f * scale), juce::roundToInt (340.0f * scale), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff505458));
        g.addTransform (t);
        painter (g);
        return image;
    }
} // namespace

// Tall wells and surfaces on whole device pixels draw their straight middles
// as rectangles and rows; the picture must be the one of the whole paths, at
// every scale, size, corner and offset (a seam, a wrongly blended rim column
// or a gradient row out of step shows here), and the same elsewhere, where
// the paths are drawn as they are.
TEST_F (PainterTest, TallWellsAndSurfacesLookAsTheirWholePaths)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        float corner, scale, offsetX, offsetY;
    };
    const Case cases[] = {
        { { 10, 10, 120, 200 }, 4.0f, 1.0f, 0.0f, 0.0f },
        { { 10, 10, 120, 200 }, 4.0f, 2.0f, 0.0f, 0.0f },
        { { 10, 10, 120, 200 }, 4.0f, 3.0f, 0.0f, 0.0f },
        { { 3, 37, 200, 290 }, 6.5f, 2.0f, 0.0f, 0.0f },
        { { 3, 37, 200, 290 }, 0.0f, 1.0f, 0.0f, 0.0f },
        { { 20, 5, 60, 70 }, 6.0f, 1.0f, 0.0f, 0.0f },   // a surface wholly within its gradient
        { { 20, 5, 60, 120 }, 6.0f, 2.0f, 0.0f, 0.0f },  // the gradient ends in the middle
        { { 20, 5, 60, 26 }, 6.0f, 1.0f, 0.0f, 0.0f },   // too short for a middle
        { { 10, 10, 120, 200 }, 4.0f, 1.0f, 0.5f, 0.25f }, // off the pixel grid
        { { 10, 10, 120, 200 }, 4.0f, 1.5f, 0.0f, 0.0f },
        { { 10.5f, 10, 120, 200 }, 4.0f, 1.0f, 0.0f, 0.0f },
    };
    // Every theme: their colours decide whether the middle is drawn plainly.
    for (const auto& t : theme::table())
    {
        theme::apply (t.id);
        for (const auto& c : cases)
        {
            const auto at = juce::AffineTransform::translation (c.offsetX, c.offsetY).scaled (c.scale);
            const auto label = c.bounds.toString() + " corner " + juce::String (c.corner) + " at " + juce::String (c.scale)
                             + "x offset " + juce::String (c.offsetX) + "," + juce::String (c.offsetY) + " in " + t.id;
            const auto well = paintedThrough (at, c.scale, [&] (auto& g) { draw::well (g, c.bounds, c.corner); });
            const auto wellPaths = paintedThrough (at, c.scale, [&] (auto& g) { pathWell (g, c.bounds, c.corner); });
            // A step of 1 where the whole path's right-hand rim column falls just
            // short of full cover.
            EXPECT_LE (test::largestChannelDifference (well, wellPaths), 1) << "well " << label;
            const auto surface = paintedThrough (at, c.scale, [&] (auto& g) { draw::surface (g, c.bounds, c.corner); });
            const auto surfacePaths = paintedThrough (at, c.scale, [&] (auto& g) { pathSurface (g, c.bounds, c.corner); });
            EXPECT_LE (test::largestChannelDifference (surface, surfacePaths), 1) << "surface " << label;
            // Beyond that one device column, the same pixels.
            EXPECT_LE (test::differingPixels (surface, surfacePaths), (int) (c.scale * c.bounds.getHeight()))
                << "surface " << label;
        }
    }
    theme::switchTo ("dark");
}
} // namespace brevalon
