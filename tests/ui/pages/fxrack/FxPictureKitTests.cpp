// The picture kit and the per-type tables of the effect pictures.

#include "../../UiTestSupport.h"

#include "engine/params/ParameterTables.h"
#include "ui/pages/fxrack/FxPictureKit.h"
#include "ui/pages/fxrack/FxPictures.h"

namespace brevalon
{
namespace
{
    using namespace fxpictures;

    // Tests the shared drawing helpers behind the effect pictures, the paint entry point and the
    // per-type tables. Helper results are read back as path points, here only the starts and line
    // ends, so a closing segment adds no point. Painting is checked in two ways: a path observer
    // tells whether anything was drawn, and rendered images are compared pixel by pixel. The table
    // tests then hold the picture parameters, animation flags and hues against the valid range of
    // effect types.
    std::vector<juce::Point<float>> kitPoints (const juce::Path& p)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });
        return points;
    }

    // Answers 0.5 for whatever knob index a picture asks for, so no test depends on which knobs a
    // picture reads.
    const std::function<float (int)> kitDefaults = [] (int) { return 0.5f; };
} // namespace

class FxPictureKitTest : public test::UiTest
{
};

TEST_F (FxPictureKitTest, OneTableOfKitCases)
{
    // The index is the value times the count, rounded down and clamped: 0.39 x 5 = 1.95 gives 1,
    // 0.4 x 5 gives 2, and 1.0 would give 5 but is held at 4.
    EXPECT_EQ (kit::choiceIndex (1.0f, 5), 4);
    EXPECT_EQ (kit::choiceIndex (-0.2f, 5), 0);
    EXPECT_EQ (kit::choiceIndex (0.39f, 5), 1);
    EXPECT_EQ (kit::choiceIndex (0.4f, 5), 2);
    EXPECT_FLOAT_EQ (kit::toDecibels (1.0f), 0.0f);
    // Zero and negative gains have no logarithm, so they end at a floor of -100 dB.
    EXPECT_FLOAT_EQ (kit::toDecibels (0.0f), -100.0f);
    EXPECT_FLOAT_EQ (kit::toDecibels (-3.0f), -100.0f);
    EXPECT_NEAR (kit::toDecibels (0.5f), -6.0206f, 1.0e-3f);
    // The hash must be repeatable, negative indices included, and stay below 1. A value that
    // changed between calls would make pictures differ from frame to frame.
    for (int i : { -7, 0, 1, 2, 99, 12345 })
    {
        const float h = kit::hash01 (i);
        EXPECT_GE (h, 0.0f) << i;
        EXPECT_LT (h, 1.0f) << i;
        EXPECT_EQ (h, kit::hash01 (i)) << i;
    }
    EXPECT_EQ (kit::hash01 (0), 0.0f);
    EXPECT_NE (kit::hash01 (1), kit::hash01 (2));

    const juce::Rectangle<float> r (10.0f, 20.0f, 100.0f, 50.0f);
    // A negative step count yields an empty path instead of a division or loop gone wrong.
    EXPECT_TRUE (kit::curvePath (r, -1, [] (float) { return 0.5f; }).isEmpty());
    {
        // f clamped to -0.05 .. 1.05, measured up from the bottom.
        const auto points = kitPoints (kit::curvePath (r, 4, [] (float u) { return u * 3.0f - 1.0f; }));
        // Four steps make five points. At u = 0 the function returns -1, clamped to -0.05, which
        // lies 0.05 x 50 = 2.5 px below the bottom edge at 70; at u = 1 it overshoots the top by
        // the same amount.
        ASSERT_EQ (points.size(), 5u);
        EXPECT_FLOAT_EQ (points[0].x, 10.0f);
        EXPECT_FLOAT_EQ (points[0].y, 70.0f + 2.5f);
        EXPECT_FLOAT_EQ (points[4].x, 110.0f);
        EXPECT_FLOAT_EQ (points[4].y, 20.0f - 2.5f);
        EXPECT_FLOAT_EQ (points[2].y, 70.0f - 25.0f);
    }
    {
        // 49 points on a 30 px area; 20 Hz at the left, 20 kHz at the right.
        std::vector<float> asked;
        // The callback records the frequencies it is asked for, so both the sampling range and the
        // resulting heights can be checked.
        const auto points = kitPoints (kit::responseOf ({ 0.0f, 0.0f, 30.0f, 24.0f }, -12.0f, 12.0f, [&] (float hz)
        {
            asked.push_back (hz);
            return hz < 1000.0f ? -40.0f : 6.0f;
        }));
        EXPECT_EQ (points.size(), 49u);
        EXPECT_NEAR (asked.front(), 20.0f, 1.0e-3f);
        EXPECT_NEAR (asked.back(), 20000.0f, 1.0f);
        EXPECT_FLOAT_EQ (points.front().y, 24.0f);        // clamped to the bottom
        // +6 dB is 18 dB above the lower limit of a 24 dB span, hence 18 px up in an area 24 px
        // high.
        EXPECT_FLOAT_EQ (points.back().y, 24.0f - 18.0f); // +6 dB of -12..12
        // A wide area gets one step per pixel plus the end point, whereas the 30 px one above is
        // held at 48 steps to keep the curve smooth.
        EXPECT_EQ (kitPoints (kit::responseOf ({ 0.0f, 0.0f, 200.0f, 24.0f }, -12.0f, 12.0f, [] (float) { return 0.0f; }))
                       .size(),
                   201u);
    }
    {
        const auto curve = kit::curvePath (r, 2, [] (float) { return 1.0f; });
        const auto area = kit::closedUnder (curve, r, 60.0f);
        const auto points = kitPoints (area);
        // Three curve points plus two corners on the base line, right corner first, so that the
        // outline does not cross itself.
        ASSERT_EQ (points.size(), 5u);
        EXPECT_EQ (points[3], juce::Point<float> (110.0f, 60.0f));
        EXPECT_EQ (points[4], juce::Point<float> (10.0f, 60.0f));
        EXPECT_TRUE (area.contains (50.0f, 40.0f));
        EXPECT_FALSE (area.contains (50.0f, 65.0f));
        EXPECT_TRUE (kit::closedUnder ({}, r, 60.0f).isEmpty());
    }

    // The picture colour: level 1 lifts brightness 0.9 to 1.0, level 0 keeps it.
    const auto base = juce::Colour::fromHSV (0.3f, 0.5f, 0.9f, 0.8f);
    EXPECT_NEAR (kit::pictureColour (base, 1.0f).getBrightness(), 1.0f, 0.01f);
    EXPECT_NEAR (kit::pictureColour (base, 0.0f).getBrightness(), 0.9f, 0.01f);
    // Levels above 1 count as 1.
    EXPECT_NEAR (kit::pictureColour (base, 5.0f).getBrightness(), 1.0f, 0.01f);
    EXPECT_EQ (kit::pictureColour (base, 1.0f).getAlpha(), base.getAlpha());
    // A darker base stays clear of the brightness ceiling, so this case shows the size of the
    // lift: 0.075 at half level.
    EXPECT_NEAR (kit::pictureColour (juce::Colour::fromHSV (0.3f, 0.5f, 0.6f, 1.0f), 0.5f).getBrightness(), 0.675f, 0.01f);
    // The factor scales the existing alpha rather than replacing it: 128 x 0.5 = 64, while 128 x 3
    // is capped at 255.
    EXPECT_EQ (kit::at (juce::Colour (0x80ffffff), 0.5f).getAlpha(), 64);
    EXPECT_EQ (kit::at (juce::Colour (0x80ffffff), 3.0f).getAlpha(), 255);

    // The clock: 3600.5 s is 0.5 s again.
    EXPECT_FLOAT_EQ (kit::pictureTime (3600.5), kit::pictureTime (0.5));
    EXPECT_FLOAT_EQ (kit::pictureTime (7.25), 7.25f);
}

TEST_F (FxPictureKitTest, PaintDrawsOnlyIntoAreasLargeEnoughAndOnlyForEffects)
{
    // DRIVE draws its picture from the first picture issue on; an empty path
    // observer still shows what the painter would draw.
    const auto drawsSomething = [] (int effect, juce::Rectangle<float> area)
    {
        int paths = 0;
        kit::PathObserver observer = [&] (const juce::Path&) { ++paths; };
        kit::setPathObserver (&observer);
        test::paintInto (64, 64, [&] (juce::Graphics& g)
        {
            fxpictures::paint (g, effect, area, juce::Colours::orange, kitDefaults, 1.25, 0.0f);
        });
        // The observer is a local object registered by address, so it must be removed before this
        // lambda returns.
        kit::setPathObserver (nullptr);
        return paths > 0;
    };
    const juce::Rectangle<float> big (2.0f, 2.0f, 50.0f, 50.0f);
    // Either side being under 12 px is enough to suppress the picture; the 12 x 12 case below is
    // the smallest that must draw.
    EXPECT_FALSE (drawsSomething (1, { 2.0f, 2.0f, 11.0f, 40.0f }));
    EXPECT_FALSE (drawsSomething (1, { 2.0f, 2.0f, 40.0f, 11.0f }));
    // These use the large area, so only the effect type can be the reason that nothing is drawn.
    EXPECT_FALSE (drawsSomething (0, big));
    EXPECT_FALSE (drawsSomething (26, big));
    EXPECT_FALSE (drawsSomething (-1, big));
    for (int effect = 1; effect < fxrack::effectTypeCount; ++effect)
    {
        if (drawsSomething (effect, big))
        {
            EXPECT_TRUE (drawsSomething (effect, { 2.0f, 2.0f, 12.0f, 12.0f })) << effect;
        }
    }

    // The clock wraps at an hour: 3600.5 s draws the frame of 0.5 s.
    for (int effect = 1; effect < fxrack::effectTypeCount; ++effect)
    {
        const auto at = [&] (double time)
        {
            return test::paintInto (64, 48, [&] (juce::Graphics& g)
            {
                fxpictures::paint (g, effect, { 4.0f, 4.0f, 56.0f, 40.0f }, juce::Colours::orange, kitDefaults, time, 0.5f);
            });
        };
        // Both frames share knobs, level and area, which leaves the time as the only possible
        // cause of a differing pixel.
        const auto a = at (0.5), b = at (3600.5);
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << effect;
    }
}

TEST_F (FxPictureKitTest, TheTablesCoverEveryTypeWithinItsParameters)
{
    EXPECT_TRUE (pictureParameters (0).empty());
    EXPECT_TRUE (pictureParameters (26).empty());
    EXPECT_TRUE (pictureParameters (-1).empty());
    for (int effect = 1; effect < fxrack::effectTypeCount; ++effect)
    {
        // A picture reads its knobs through these indices, so one beyond the parameter count would
        // ask for a knob the effect does not have.
        const auto indices = pictureParameters (effect);
        EXPECT_FALSE (indices.empty()) << effect;
        for (int i : indices)
        {
            EXPECT_GE (i, 0) << effect;
            EXPECT_LT (i, fxrack::parameterCount (effect)) << effect;
        }
    }
    // The comparison covers order as well as content; the list is not sorted by index.
    EXPECT_EQ (pictureParameters (5), (std::vector<int> { 0, 3, 1, 5, 2 }));
    EXPECT_EQ (pictureParameters (9).size(), 14u);

    // Together the two lists name every type from 1 to 25, plus 0 and 26 just outside, so a new or
    // changed type has to be entered in one of them.
    for (int effect : { 0, 11, 14, 16, 17, 19, 20, 22, 24, 26 })
        EXPECT_FALSE (pictureAnimates (effect)) << effect;
    for (int effect : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 15, 18, 21, 23, 25 })
        EXPECT_TRUE (pictureAnimates (effect)) << effect;

    // Type 9 shares the colour of type 0, which is also the fallback for unknown types.
    EXPECT_EQ (effectHue (9), effectHue (0));
    EXPECT_EQ (effectHue (99), effectHue (0));
    // JUCE stores hue as a fraction of a turn, so it is multiplied by 360 to compare in degrees.
    EXPECT_NEAR (effectHue (16).getHue() * 360.0f, 4.0f, 0.5f);
}
} // namespace brevalon
