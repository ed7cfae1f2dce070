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
