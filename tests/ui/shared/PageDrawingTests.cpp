// The drawing the pages share: the grid well, the rail tabs and their
// highlight, the glowing curve.

#include "../UiTestSupport.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/shared/PageDrawing.h"

#include <gtest/gtest.h>

namespace brevalon
{
using test::colourNear;
using test::nothingOutside;
using test::paintInto;

namespace
{
    class PageDrawing : public test::UiTest
    {
    protected:
        ~PageDrawing() override { theme::switchTo ("dark"); }
    };

    juce::Image gridWell (juce::Rectangle<float> area, int columns, int rows)
    {
        return paintInto ((int) area.getRight() + 2, (int) area.getBottom() + 2,
                          [&] (juce::Graphics& g) { paintGridWell (g, area, columns, rows); });
    }

    // The same colour over the other, both opaque (what a pixel shows).
    juce::Colour over (juce::Colour top, juce::Colour below)
    {
        return below.overlaidWith (top);
    }

    // A horizontal line across the middle of the area, and the area below it.
    struct Curve
    {
        juce::Path line, below;
    };

    Curve horizontalCurve (juce::Rectangle<float> r)
    {
        Curve c;
        c.line.startNewSubPath (r.getX() - 20.0f, r.getCentreY());
        c.line.lineTo (r.getRight() + 20.0f, r.getCentreY());
        c.below = c.line;
        c.below.lineTo (r.getRight() + 20.0f, r.getBottom() + 20.0f);
        c.below.lineTo (r.getX() - 20.0f, r.getBottom() + 20.0f);
        c.below.closeSubPath();
        return c;
    }
} // namespace

TEST_F (PageDrawing, GridWellFillShadeAndOutline)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> area (0, 0, 100, 60);
    const auto image = gridWell (area, 4, 3);

    // The gradient runs from the shade toward the well tone down to the darker tone.
    const auto top = p.graphBackground.interpolatedWith (p.wellLight, 0.35f);
    const auto bottom = p.wellLight.darker (0.18f);
    const auto fillAt = [&] (int y) { return top.interpolatedWith (bottom, ((float) y + 0.5f) / 60.0f); };
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 30), fillAt (30), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 55), fillAt (55), 2));

    // No lines in the dark theme: the column at 25 and the rows at 20 and 40
    // show the plain fill.
    EXPECT_EQ (image.getPixelAt (25, 30), image.getPixelAt (30, 30));
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 20), fillAt (20), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (50, 40), fillAt (40), 2));

    // The outline is black at 89/255 over the fill; the shade darkens the top rows.
    const auto fillAtEdge = image.getPixelAt (5, 30);
    EXPECT_TRUE (colourNear (image.getPixelAt (0, 30), over (juce::Colours::black.withAlpha ((juce::uint8) 89), fillAtEdge), 2));
    EXPECT_LT (palette::brightness (image.getPixelAt (50, 2)), palette::brightness (image.getPixelAt (50, 9)));
    EXPECT_TRUE (nothingOutside (image, area.toNearestInt()));
}

TEST_F (PageDrawing, GridWellLinesFallWhereTheDivisionsFall)
{
    palette::get().gridWellLift = 1.0f;
    // 90 / 4 = 22.5: the first column line covers half of pixels 22 and 23.
    const auto image = gridWell ({ 0, 0, 90, 60 }, 4, 1);
    const auto plain = image.getPixelAt (10, 30);
    const auto left = image.getPixelAt (22, 30), right = image.getPixelAt (23, 30);
    EXPECT_GT (palette::brightness (left), palette::brightness (plain) + 0.2f);
    EXPECT_TRUE (colourNear (left, right, 3)) << "not snapped to one pixel";
    EXPECT_TRUE (colourNear (left, plain.interpolatedWith (juce::Colours::white, 0.5f), 4));
    EXPECT_TRUE (colourNear (image.getPixelAt (45, 30), juce::Colours::white, 1)) << "the middle line sits on a pixel";
}

// The tabs' boxes take the chip corner (set large here, with the control corner
// at 0, so that a wrong corner shows), and the highlight mixes the chip lift
// toward white.
TEST_F (PageDrawing, RailTabsAndHighlightUseTheChipCornerAndLift)
{
    auto& p = palette::get();
    p.chipCorner = 8.0f;
    p.controlCorner = 0.0f;
    const juce::Rectangle<float> area (0, 0, 60, 20);

    for (int state : { 0, 2 })
    {
        const auto image = paintInto (60, 20, [&] (auto& g)
                                      { paintRailTab (g, area, "tab", state, state == 0, p.accent, false); });
        EXPECT_GT (image.getPixelAt (6, 10).getAlpha(), 20) << "state " << state;
        EXPECT_LT (image.getPixelAt (1, 0).getAlpha(), image.getPixelAt (6, 10).getAlpha() / 3) << "state " << state;
        EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0) << "the box is inset by 1 px";
    }

    p.chipLift = 1.0f;
    juce::Component owner;
    const auto image = paintInto (60, 20, [&] (auto& g) { paintRailHighlight (g, owner, area, p.accent); });
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 10), juce::Colours::white, 2));
    EXPECT_LT (image.getPixelAt (1, 0).getAlpha(), 128);
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
}

TEST_F (PageDrawing, GlowingCurveStaysInsideBoundsWithFractionalEdges)
{
    // x 10.51 and width 20.51 end at 31.02: the clip ends at 31, not at 32.
    const juce::Rectangle<float> bounds (10.51f, 5.4f, 20.51f, 20.3f);
    const auto curve = horizontalCurve (bounds);
    const auto image = paintInto (50, 40, [&] (auto& g) { paintGlowingCurve (g, curve.line, curve.below, bounds, juce::Colours::red); });
    EXPECT_TRUE (nothingOutside (image, juce::Rectangle<int>::leftTopRightBottom (11, 5, 31, 26)));
    EXPECT_GT (image.getPixelAt (30, 15).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (11, 25).getAlpha(), 0);
}

TEST_F (PageDrawing, GlowingCurveWithEitherPathEmptyAndItsCore)
{
    const juce::Rectangle<float> bounds (0, 0, 60, 41); // the line on the middle of pixel row 20
    const auto curve = horizontalCurve (bounds);
    const auto colour = juce::Colour (0xFFFF2020);
    const auto paint = [&] (const juce::Path& line, const juce::Path& area)
    { return paintInto (60, 41, [&] (auto& g) { paintGlowingCurve (g, line, area, bounds, colour); }); };

    const auto washOnly = paint ({}, curve.below);
    EXPECT_EQ (washOnly.getPixelAt (30, 10).getAlpha(), 0) << "above the curve";
    EXPECT_NEAR (washOnly.getPixelAt (30, 21).getAlpha(), 41, 6) << "the wash halfway from 82 to 4";
    EXPECT_LT (washOnly.getPixelAt (30, 40).getAlpha(), 10);

    const auto strokesOnly = paint (curve.line, {});
    EXPECT_EQ (strokesOnly.getPixelAt (30, 35).getAlpha(), 0) << "no wash";
    EXPECT_GT (strokesOnly.getPixelAt (30, 20).getAlpha(), 200);
    EXPECT_GT (strokesOnly.getPixelAt (30, 17).getAlpha(), 0) << "the glow";

    // The pale core, unless the theme's tone override is present.
    const int coreGreen = strokesOnly.getPixelAt (30, 20).getGreen();
    palette::get().toneOverride = juce::Colour (0xFF203040);
    const int plainGreen = paint (curve.line, {}).getPixelAt (30, 20).getGreen();
    EXPECT_GT (coreGreen, plainGreen + 20);
}
} // namespace brevalon

namespace brevalon
{
namespace
{
    // The glowing curve's strokes as four plain path strokes, in order.
    void strokeGlowReference (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> bounds,
                              juce::Colour colour)
    {
        const juce::Graphics::ScopedSaveState save (g);
        const int left = juce::roundToInt (bounds.getX()), top = juce::roundToInt (bounds.getY());
        g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (left, top, juce::roundToInt (bounds.getRight()),
                                                                      juce::roundToInt (bounds.getBottom())));
        g.setGradientFill (draw::contrastGradient (colour.withAlpha ((juce::uint8) 82), bounds.getTopLeft(), colour.withAlpha ((juce::uint8) 4),
                                                   bounds.getBottomLeft()));
        g.fillPath (area);
        const auto& p = palette::get();
        const std::pair<juce::Colour, float> strokes[] = { { colour.withAlpha ((juce::uint8) 15), 7.0f },
                                                           { colour.withAlpha ((juce::uint8) 38), 3.5f },
                                                           { colour, 1.6f },
                                                           { colour.interpolatedWith (p.traceLight, 0.65f), 0.65f } };
        for (const auto& [c, width] : strokes)
        {
            g.setColour (c);
            g.strokePath (curve, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }

    // How far two images of one size are apart: the mean difference per
    // channel and the share of channels more than 40 apart.
    std::pair<double, double> imageDistance (const juce::Image& a, const juce::Image& b)
    {
        double sum = 0.0;
        int far = 0, channels = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                for (const int d : { pa.getAlpha() - pb.getAlpha(), pa.getRed() - pb.getRed(), pa.getGreen() - pb.getGreen(),
                                     pa.getBlue() - pb.getBlue() })
                {
                    sum += std::abs (d);
                    far += std::abs (d) > 40 ? 1 : 0;
                    ++channels;
                }
            }
        return { sum / channels, (double) far / channels };
    }
} // namespace

// The wash and the strokes are laid in one pass at whole pixel scales: the
// picture must be the one a gradient fill and four path strokes give, at 100 %
// and 200 %, for a dense comb, a closed figure, a stepped line and a few long
// straight segments, with and without the wash, inside a rounded clip as the FX
// slot pictures draw them, and over what is already there; one after another
// at either scale, so nothing of one is left in the next.
TEST_F (PageDrawing, GlowingCurveLooksAsFourStrokesDo)
{
    const juce::Rectangle<float> bounds (6.0f, 5.0f, 150.0f, 110.0f);
    const auto points = [&] (int n, auto&& f, bool close = false)
    {
        juce::Path p;
        for (int i = 0; i <= n; ++i)
        {
            const auto q = f ((float) i / (float) n);
            if (i == 0)
                p.startNewSubPath (q);
            else
                p.lineTo (q);
        }
        if (close)
            p.closeSubPath();
        return p;
    };
    const float pi = juce::MathConstants<float>::pi;
    const struct
    {
        const char* name;
        juce::Path curve;
    } cases[] = {
        { "comb", points (300, [&] (float u) { return juce::Point<float> (10.0f + 140.0f * u, 60.0f - 48.0f * std::abs (std::sin (13.0f * pi * u))); }) },
        { "figure", points (120, [&] (float u) { return juce::Point<float> (80.0f + 45.0f * std::sin (4.0f * pi * u + 0.6f), 60.0f - 45.0f * std::sin (2.0f * pi * u)); }, true) },
        { "steps", points (150, [&] (float u) { return juce::Point<float> (10.0f + 140.0f * u, 60.0f - 40.0f * std::round (4.0f * std::sin (2.0f * pi * u)) / 4.0f); }) },
        { "straight", points (3, [&] (float u) { return juce::Point<float> (8.0f + 145.0f * u, u < 0.5f ? 12.0f + 150.0f * u : 140.0f - 100.0f * u); }) },
    };
    const auto colour = juce::Colour (0xFF60E0B0);
    for (const float scale : { 1.0f, 2.0f })
        for (const auto& c : cases)
        {
          for (const bool washed : { false, true })
          {
            juce::Path area;
            if (washed)
            {
                area = c.curve;
                area.lineTo (150.0f, 110.0f);
                area.lineTo (10.0f, 110.0f);
                area.closeSubPath();
            }
            const auto paint = [&] (bool reference)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (162 * scale), juce::roundToInt (122 * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.fillAll (juce::Colour (0xFF202830));
                juce::Path clip;
                clip.addRoundedRectangle (bounds.reduced (3.0f), 4.0f);
                g.reduceClipRegion (clip);
                if (reference)
                    strokeGlowReference (g, c.curve, area, bounds, colour);
                else
                    paintGlowingCurve (g, c.curve, area, bounds, colour);
                return image;
            };
            const auto [mean, farShare] = imageDistance (paint (false), paint (true));
            EXPECT_LT (mean, 0.8) << c.name << (washed ? " washed" : "") << " at " << scale;
            EXPECT_LT (farShare, 0.002) << c.name << (washed ? " washed" : "") << " at " << scale;
          }
        }
}
} // namespace brevalon
