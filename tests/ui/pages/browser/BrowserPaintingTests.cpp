// The browser's shared painters: the rating stars gathered over many rows, and
// their rims against a plain stroke of the star.

#include "tests/ui/UiTestSupport.h"
#include "support/ImageChecks.h"
#include "ui/pages/browser/BrowserPainting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace brevalon
{
namespace
{
    struct StarRow
    {
        juce::Rectangle<int> area;
        int rating, hoverRating;
    };

} // namespace

// Rows of different star sizes, ratings and hovers gathered into one batch
// paint as each row painted on its own: the star is rebuilt when the size
// changes, hovered rows keep their colours, and a cell too small is skipped.
TEST (BrowserPainting, GatheredRatingStarsPaintAsEachRowOnItsOwn)
{
    const std::vector<StarRow> rows { { { 4, 4, 60, 10 }, 3, -1 },  { { 4, 20, 110, 22 }, 0, 1 }, { { 4, 48, 60, 10 }, 5, -1 },
                                      { { 4, 64, 60, 10 }, 0, -1 }, { { 4, 80, 60, 10 }, 2, 4 },  { { 4, 96, 8, 10 }, 4, -1 } };
    for (const float scale : { 1.0f, 2.0f })
    {
        const int w = juce::roundToInt (130.0f * scale), h = juce::roundToInt (112.0f * scale);
        const auto gathered = test::paintInto (w, h, [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            browserpaint::RatingStarsBatch stars;
            for (const auto& row : rows)
                stars.add (row.area, row.rating, row.hoverRating);
            stars.paint (g);
        });
        const auto oneByOne = test::paintInto (w, h, [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (scale));
            for (const auto& row : rows)
                browserpaint::paintRatingStars (g, row.area, row.rating, row.hoverRating);
        });
        EXPECT_LE (test::largestChannelDifference (gathered, oneByOne), 1) << scale;
        EXPECT_GT (test::countPixelsNear (oneByOne, palette::get().ratingStar, 10), 0) << scale;
        EXPECT_GT (test::countPixelsNear (oneByOne, palette::get().accent, 10), 0) << scale;
    }
}
// The rims of empty stars are the star stroked with round joins, with the
// joins' many tiny steps thinned to fewer chords: the picture stays within
// anti-aliasing rounding of the plain stroke at 1x and 2x, star sizes 3 to 20.
TEST (BrowserPainting, StarRimsStayWithinRoundingOfThePlainStroke)
{
    const auto& p = palette::get();
    for (const float scale : { 1.0f, 2.0f })
        for (const int height : { 5, 10, 22 })
        {
            const juce::Rectangle<int> area (3, 3, 5 * height, height);
            const int w = juce::roundToInt (120.0f * scale), h = juce::roundToInt (30.0f * scale);
            const auto painted = test::paintInto (w, h, [&] (juce::Graphics& g)
            {
                g.fillAll (juce::Colours::black); // opaque, so that faint edges compare by their colour
                g.addTransform (juce::AffineTransform::scale (scale));
                browserpaint::paintRatingStars (g, area, 1, -1);
            });
            const auto reference = test::paintInto (w, h, [&] (juce::Graphics& g)
            {
                g.fillAll (juce::Colours::black);
                g.addTransform (juce::AffineTransform::scale (scale));
                const int s = std::min (area.getWidth() / 5, area.getHeight()), d = s - 2;
                juce::Path star, outline;
                browserpaint::addStarShape (star, { 0.0f, 0.0f, (float) d, (float) d });
                juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, star);
                for (int i = 0; i < 5; ++i)
                {
                    const auto at = juce::AffineTransform::translation ((float) (area.getX() + i * s + 1),
                                                                        (float) (area.getY() + area.getHeight() / 2 - s / 2 + 1));
                    g.setColour (i < 1 ? p.ratingStar : p.textSecondary.withAlpha (0.12f));
                    g.fillPath (star, at);
                    if (i >= 1)
                    {
                        g.setColour (p.textSecondary.withAlpha (0.5f));
                        g.fillPath (outline, at);
                    }
                }
            });
            EXPECT_LE (test::largestChannelDifference (painted, reference), 12) << height << " at " << scale;
            EXPECT_LT (test::countPixelsNear (painted, juce::Colours::black, 0), w * h) << "rims drawn, " << height << " at " << scale;
        }
}
} // namespace brevalon
