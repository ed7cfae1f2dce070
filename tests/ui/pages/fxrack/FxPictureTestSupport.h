#pragma once

#include "../../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "engine/params/ParameterTables.h"
#include "ui/pages/fxrack/FxPictureKit.h"
#include "ui/pages/fxrack/FxPictures.h"

#include <cmath>
#include <map>
#include <vector>

namespace brevalon::test
{
// One picture painted into an image with every path the kit draws recorded
// as its points, in drawing order.
struct PictureRecord
{
    std::vector<std::vector<juce::Point<float>>> paths;
    juce::Image image;

    // The paths of more than `minimumPoints` points: the curves and waves.
    std::vector<std::vector<juce::Point<float>>> curves (size_t minimumPoints = 20) const
    {
        std::vector<std::vector<juce::Point<float>>> list;
        for (const auto& p : paths)
            if (p.size() > minimumPoints)
                list.push_back (p);
        return list;
    }
};

// The picture area the tests draw into, inside a 200 x 120 image.
inline juce::Rectangle<float> pictureTestArea()
{
    return { 20.0f, 15.0f, 160.0f, 90.0f };
}

// Knobs: every one at 0.5 unless set.
inline PictureRecord recordPicture (int effect, const std::map<int, float>& knobs, double time = 1.25, float level = 0.6f,
                                    juce::Rectangle<float> area = pictureTestArea())
{
    PictureRecord record;
    fxpictures::kit::PathObserver observer = [&] (const juce::Path& p)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (p); it.next();)
        {
            using It = juce::Path::Iterator;
            if (it.elementType == It::startNewSubPath || it.elementType == It::lineTo)
                points.push_back ({ it.x1, it.y1 });
            else if (it.elementType == It::quadraticTo)
                points.push_back ({ it.x2, it.y2 });
            else if (it.elementType == It::cubicTo)
                points.push_back ({ it.x3, it.y3 });
        }
        record.paths.push_back (std::move (points));
    };
    fxpictures::kit::setPathObserver (&observer);
    record.image = paintInto (200, 120, [&] (juce::Graphics& g)
    {
        fxpictures::paint (g, effect, area, juce::Colour (0xff4fd08a),
                           [&] (int i)
                           {
                               const auto it = knobs.find (i);
                               return it != knobs.end() ? it->second : 0.5f;
                           },
                           time, level);
    });
    fxpictures::kit::setPathObserver (nullptr);
    return record;
}

// Every knob of the picture swept over 0, 0.5 and 1 with the others at 0.5:
// all points finite and inside the area grown by 5 % of its height and 7 px.
inline void expectPicturesStayInside (std::initializer_list<int> effects)
{
    const auto area = pictureTestArea();
    const auto allowed = area.expanded (0.05f * area.getHeight() + 7.0f);
    for (const int effect : effects)
        for (int knob = 0; knob < fxrack::parameterCount (effect); ++knob)
            for (const float v : { 0.0f, 0.5f, 1.0f })
                for (const float level : { 0.0f, 1.0f })
                {
                    const auto record = recordPicture (effect, { { knob, v } }, 2.5, level);
                    EXPECT_FALSE (record.paths.empty()) << effect << " knob " << knob << " at " << v;
                    for (const auto& path : record.paths)
                        for (const auto& p : path)
                        {
                            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y))
                                << effect << " knob " << knob << " at " << v;
                            ASSERT_TRUE (allowed.contains (p) || allowed.getRight() == p.x || allowed.getBottom() == p.y)
                                << effect << " knob " << knob << " at " << v << ": " << p.x << ", " << p.y;
                        }
                }
}

// Animated pictures change between two times; still ones do not.
inline void expectMotionAsTabled (std::initializer_list<int> effects)
{
    for (const int effect : effects)
    {
        const int changed = differingPixels (recordPicture (effect, {}, 1.0).image, recordPicture (effect, {}, 1.7).image);
        if (fxpictures::pictureAnimates (effect))
            EXPECT_GT (changed, 0) << effect;
        else
            EXPECT_EQ (changed, 0) << effect;
    }
}
} // namespace brevalon::test
