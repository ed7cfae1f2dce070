// The one-pass wash and strokes: where it declines and leaves the drawing to
// the caller. (What it draws is compared with plain fills and strokes in the
// glowing curve's tests.)

#include "../UiTestSupport.h"

#include "ui/shared/GlowStrokes.h"

#include <gtest/gtest.h>

#include <limits>

namespace brevalon
{
namespace
{
    class GlowStrokes : public test::UiTest
    {
    };

    juce::Path line (juce::Point<float> from, juce::Point<float> to)
    {
        juce::Path p;
        p.startNewSubPath (from);
        p.lineTo (to);
        return p;
    }

    bool anythingDrawn (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;
        return false;
    }
} // namespace

// A scale whose pixels are not whole units, or a point that is not finite,
// leaves the drawing to the usual fills and strokes: nothing is drawn and the
// call says so. A whole scale draws, and says so.
TEST_F (GlowStrokes, DeclinesFractionalScalesAndPointsThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const glowstrokes::Stroke strokes[] = { { juce::Colours::red, 3.0f } };
    const juce::ColourGradient washFill (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 0.0f, 40.0f, false);
    juce::Path wash;
    wash.addRectangle (5.0f, 20.0f, 30.0f, 15.0f);
    juce::Path brokenWash;
    brokenWash.addTriangle (5.0f, 20.0f, 30.0f, inf, 20.0f, 30.0f);

    const struct
    {
        const char* name;
        float scale;
        juce::Path curve, wash;
        bool draws;
    } cases[] = {
        { "100 %", 1.0f, line ({ 5, 10 }, { 35, 12 }), wash, true },
        { "200 %", 2.0f, line ({ 5, 10 }, { 35, 12 }), wash, true },
        { "wash alone", 1.0f, {}, wash, true },
        { "150 %", 1.5f, line ({ 5, 10 }, { 35, 12 }), wash, false },
        { "125 %", 1.25f, line ({ 5, 10 }, { 35, 12 }), {}, false },
        { "a point not a number", 1.0f, line ({ 5, 10 }, { nan, 12 }), wash, false },
        { "an endless point", 2.0f, line ({ 5, inf }, { 35, 12 }), {}, false },
        { "an endless wash", 1.0f, line ({ 5, 10 }, { 35, 12 }), brokenWash, false },
    };
    for (const auto& c : cases)
    {
        bool drew = false;
        const auto image = test::paintInto (juce::roundToInt (40 * c.scale), juce::roundToInt (40 * c.scale), [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (c.scale));
            drew = glowstrokes::draw (g, c.curve, c.wash, washFill, strokes, c.curve.isEmpty() ? 0 : 1);
        });
        EXPECT_EQ (drew, c.draws) << c.name;
        EXPECT_EQ (anythingDrawn (image), c.draws) << c.name;
    }
}
} // namespace brevalon
