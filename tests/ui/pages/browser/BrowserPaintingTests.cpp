// The browser's shared painters: the rating stars gathered over many rows.

#include "tests/ui/UiTestSupport.h"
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

    int largestChannelDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
            }
        return largest;
    }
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
        EXPECT_LE (largestChannelDifference (gathered, oneByOne), 1) << scale;
        EXPECT_GT (test::countPixelsNear (oneByOne, palette::get().ratingStar, 10), 0) << scale;
        EXPECT_GT (test::countPixelsNear (oneByOne, palette::get().accent, 10), 0) << scale;
    }
}
} // namespace brevalon
