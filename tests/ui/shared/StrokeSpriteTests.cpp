// A still drawing of thin lines kept as the tiles it touches: drawn over a
// background it gives the pixels painting it straight gives, at one and two
// device pixels a unit and with the origin moved; a new key paints it again,
// and a scale that is not whole paints straight.

#include "../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "ui/shared/StrokeSprite.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    class StrokeSpriteDrawing : public test::UiTest
    {
    };

    // Lines across a wide area: a long curve, a level stretch, translucent and
    // overlapping parts, a filled head.
    void paintLines (juce::Graphics& g, juce::Colour colour)
    {
        juce::Path curve;
        curve.startNewSubPath (3.5f, 10.25f);
        curve.cubicTo (90.0f, 10.0f, 60.0f, 140.0f, 230.0f, 141.3f);
        g.setColour (colour.withAlpha (0.3f));
        g.strokePath (curve, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withAlpha (0.85f));
        g.fillRect (juce::Rectangle<float> (20.3f, 60.6f, 180.0f, 1.5f));
        juce::Path head;
        head.addTriangle (224.0f, 138.0f, 230.0f, 141.3f, 224.0f, 144.0f);
        g.fillPath (head);
    }

    juce::Image target (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102030), 0.0f, 0.0f, juce::Colour (0x80f0a000), (float) w, (float) h, false));
        g.fillAll();
        return image;
    }

    // The lines over the background at k device pixels a unit, with the unit
    // origin at (ox, oy) device pixels, through the sprite or straight.
    juce::Image drawn (StrokeSprite* sprite, float k, int ox, int oy, juce::Colour colour)
    {
        auto image = target (juce::roundToInt (250.0f * k) + ox, juce::roundToInt (160.0f * k) + oy);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (k).translated ((float) ox, (float) oy));
        const auto painter = [colour] (juce::Graphics& layer) { paintLines (layer, colour); };
        if (sprite != nullptr)
            sprite->draw (g, { 0.0f, 0.0f, 240.0f, 150.0f }, { colour.getARGB() }, painter);
        else
            painter (g);
        return image;
    }

} // namespace

TEST_F (StrokeSpriteDrawing, DrawsWhatPaintingStraightDrawsAtEveryWholeScaleAndOrigin)
{
    const juce::Colour colour (0xffe08030);
    for (const int k : { 1, 2 })
        for (const auto origin : { juce::Point<int> (0, 0), juce::Point<int> (7, 13) })
        {
            SCOPED_TRACE (juce::String (k) + "x at " + origin.toString());
            StrokeSprite sprite;
            const auto straight = drawn (nullptr, (float) k, origin.x, origin.y, colour);
            EXPECT_LE (test::largestChannelDifference (drawn (&sprite, (float) k, origin.x, origin.y, colour), straight), 3);
            EXPECT_LE (test::largestChannelDifference (drawn (&sprite, (float) k, origin.x, origin.y, colour), straight), 3) << "drawn again";
            EXPECT_EQ (sprite.paintCount(), 1);
            EXPECT_LT (sprite.keptPixels(), 240 * 150 * k * k / 2) << "only the tiles the lines touch are kept";
        }
}

TEST_F (StrokeSpriteDrawing, ANewKeyOrScalePaintsItAgainAndAScaleThatIsNotWholePaintsStraight)
{
    StrokeSprite sprite;
    drawn (&sprite, 1.0f, 0, 0, juce::Colour (0xffe08030));
    const auto blue = drawn (&sprite, 1.0f, 0, 0, juce::Colour (0xff3080e0));
    EXPECT_EQ (sprite.paintCount(), 2);
    EXPECT_LE (test::largestChannelDifference (blue, drawn (nullptr, 1.0f, 0, 0, juce::Colour (0xff3080e0))), 3);

    drawn (&sprite, 2.0f, 0, 0, juce::Colour (0xff3080e0));
    EXPECT_EQ (sprite.paintCount(), 3);

    const auto fractional = drawn (&sprite, 1.5f, 0, 0, juce::Colour (0xff3080e0));
    EXPECT_EQ (sprite.paintCount(), 3);
    EXPECT_EQ (test::largestChannelDifference (fractional, drawn (nullptr, 1.5f, 0, 0, juce::Colour (0xff3080e0))), 0);
}
} // namespace brevalon
