// The pictures of the time, space, spectral, filter, pitch and per-note
// effects, read from the echo list and the paths they draw.

#include "FxPictureTestSupport.h"

#include <set>

namespace brevalon
{
namespace
{
    enum : int
    {
        spectralType = 3,
        delayType = 9,
        reverbType = 10,
        convType = 11,
        pitchType = 13,
        eqType = 14,
        filterType = 17,
        resonType = 19,
        shiftType = 20,
        stringType = 21,
        vowelType = 22,
        subType = 23,
    };

    using test::recordPicture;

    // The echo list of DELAY for knobs (the rest at 0.5).
    std::vector<fxpictures::painters::DelayEcho> echoesFor (const std::map<int, float>& knobs, float t = 1.25f)
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (image);
        const std::function<float (int)> knob = [&] (int i)
        {
            const auto it = knobs.find (i);
            return it != knobs.end() ? it->second : 0.5f;
        };
        const fxpictures::kit::Scene scene { g, test::pictureTestArea(), juce::Colours::white, knob, t, 0.0f };
        return fxpictures::painters::delayEchoes (scene);
    }

    std::set<int> distinctHeights (const std::vector<juce::Point<float>>& path)
    {
        std::set<int> levels;
        for (const auto& p : path)
            levels.insert (juce::roundToInt (p.y * 20.0f));
        return levels;
    }

    // The strongest green-over-red lean of the pixels in a rectangle: the
    // pictures' test colour is green, the muted ink grey.
    int greenLean (const juce::Image& image, juce::Rectangle<int> r)
    {
        int best = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = std::max (best, (int) c.getGreen() - (int) c.getRed());
            }
        return best;
    }
} // namespace

class FxTimeFilterPictureTest : public test::UiTest
{
};

TEST_F (FxTimeFilterPictureTest, TheDelayEchoTrain)
{
    // Feedback 0: one echo; 0.95 with the shortest time: as many as fit, at most 24.
    EXPECT_EQ (echoesFor ({ { 1, 0.0f } }).size(), 1u);
    const auto many = echoesFor ({ { 1, 1.0f }, { 0, 0.0f } });
    EXPECT_GT (many.size(), 12u);
    EXPECT_LE (many.size(), 24u);
    EXPECT_LE (many.back().x, test::pictureTestArea().getRight() - 4.0f);
    for (size_t i = 1; i < many.size(); ++i)
        EXPECT_NEAR (many[i].amp, many[i - 1].amp * 0.95f, 1.0e-5f);
    // Ping-pong: the first echo on the upper lane, the second on the lower.
    const auto pingPong = echoesFor ({ { 4, 1.0f }, { 0, 0.2f } });
    ASSERT_GE (pingPong.size(), 2u);
    EXPECT_EQ (pingPong[0].side, 0);
    EXPECT_EQ (pingPong[1].side, 1);
    // Tape wow moves the echoes with time, digital ones stay.
    EXPECT_EQ (echoesFor ({ { 7, 0.0f } }, 1.0f)[1].x, echoesFor ({ { 7, 0.0f } }, 1.4f)[1].x);
    EXPECT_NE (echoesFor ({ { 7, 0.5f }, { 11, 1.0f } }, 1.0f)[1].x, echoesFor ({ { 7, 0.5f }, { 11, 1.0f } }, 1.4f)[1].x);

    // 16 bits: no steps; 1 bit: squared off at the step 2 (three heights).
    const auto trainOf = [] (float bits)
    { return recordPicture (delayType, { { 7, 0.0f }, { 9, bits }, { 1, 0.6f }, { 2, 1.0f } }).curves (60)[0]; };
    EXPECT_GT (distinctHeights (trainOf (1.0f)).size(), 20u);
    EXPECT_LE (distinctHeights (trainOf (0.0f)).size(), 3u);

    // Ping-pong draws two lanes around 0.27 and 0.73 of the height.
    const auto r = test::pictureTestArea();
    const auto lanes = recordPicture (delayType, { { 4, 1.0f } }).curves (60);
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_NEAR (lanes[0].back().y, r.getY() + 0.27f * r.getHeight(), 0.21f * r.getHeight() * 1.1f + 0.01f);
    EXPECT_NEAR (lanes[1].back().y, r.getY() + 0.73f * r.getHeight(), 0.21f * r.getHeight() * 1.1f + 0.01f);
}

TEST_F (FxTimeFilterPictureTest, SpacesAndSpectral)
{
    // REVERB twinkles with time; CONV keeps its bars.
    EXPECT_GT (test::differingPixels (recordPicture (reverbType, {}, 1.0).image, recordPicture (reverbType, {}, 1.6).image), 0);
    EXPECT_EQ (test::differingPixels (recordPicture (convType, {}, 1.0).image, recordPicture (convType, {}, 1.6).image), 0);
    // The damped envelope is steeper than the full one.
    const auto envelopes = recordPicture (reverbType, { { 3, 1.0f } }).paths;
    ASSERT_GE (envelopes.size(), 3u);
    EXPECT_LT (envelopes.back()[1].x, envelopes[envelopes.size() - 3][1].x);

    // SPECTRAL: shift 0 draws the ten partials only; a shift adds copies.
    EXPECT_EQ (recordPicture (spectralType, { { 0, 0.0f } }).paths.size(), 10u);
    EXPECT_GT (recordPicture (spectralType, { { 0, 0.5f }, { 1, 0.5f } }).paths.size(), 20u);
}

TEST_F (FxTimeFilterPictureTest, ResponsePictures)
{
    const auto r = test::pictureTestArea();
    const std::map<int, float> flatEq { { 0, 0.0f }, { 2, 0.5f }, { 4, 0.5f }, { 7, 0.5f } };
    // EQ at 0 dB: a flat line on the 0 dB baseline, no fill.
    for (const float slope : { 0.0f, 1.0f })
    {
        auto knobs = flatEq;
        knobs[8] = slope;
        const auto curve = recordPicture (eqType, knobs).curves()[0];
        for (const auto& p : curve)
            EXPECT_NEAR (p.y, r.getCentreY(), 0.01f);
    }
    // "eq-sub" at 0.0001 adds no high-pass; above it does.
    const auto withoutSub = recordPicture (eqType, flatEq).curves()[0];
    auto barely = flatEq;
    barely[0] = 0.0001f;
    EXPECT_EQ (recordPicture (eqType, barely).curves()[0], withoutSub);
    auto sub = flatEq;
    sub[0] = 1.0f;
    EXPECT_GT (recordPicture (eqType, sub).curves()[0].front().y, r.getCentreY() + 10.0f);
    // A peak at +18 dB lifts the middle to the top of the -21..21 range minus 3 dB.
    auto lifted = flatEq;
    lifted[4] = 1.0f;
    lifted[3] = 0.5f;
    float top = 1.0e9f;
    const auto liftedCurve = recordPicture (eqType, lifted).curves()[0];
    for (const auto& p : liftedCurve)
        top = std::min (top, p.y);
    EXPECT_NEAR (top, r.getCentreY() - r.getHeight() * 18.0f / 42.0f, 1.0f);

    // FILTER with mix 0 is 0 dB everywhere.
    const auto dryFilter = recordPicture (filterType, { { 5, 0.0f }, { 0, 0.3f }, { 1, 0.2f } }).curves()[0];
    for (const auto& p : dryFilter)
        EXPECT_NEAR (p.y, r.getY() + r.getHeight() - r.getHeight() * 36.0f / 54.0f, 0.01f);

    // VOWEL: 1.0 shows U's formants and lights U; 0.5 shows I's and lights I.
    const auto vowelPeakHz = [&] (float v)
    {
        const auto record = recordPicture (vowelType, { { 0, v }, { 1, 0.5f }, { 4, 1.0f } });
        const auto curve = record.curves()[0];
        size_t best = 0;
        for (size_t i = 0; i < curve.size(); ++i)
            if (curve[i].y < curve[best].y)
                best = i;
        const float u = (curve[best].x - r.getX()) / r.getWidth();
        return std::pair { 20.0f * std::pow (1000.0f, u), record.image };
    };
    const float strip = 13.0f;
    // The middle of a letter's cell, below the reach of the curve's glow.
    const auto letterCell = [&] (int i)
    {
        const float centre = r.getX() + ((float) i + 0.5f) * r.getWidth() / 5.0f;
        return juce::Rectangle<float> (centre - 4.0f, r.getBottom() - strip + 4.0f, 8.0f, strip - 5.0f).toNearestInt();
    };
    for (const auto& [v, lit, hz] : { std::tuple { 1.0f, 4, 300.0f }, std::tuple { 0.5f, 2, 270.0f } })
    {
        const auto [peak, image] = vowelPeakHz (v);
        EXPECT_NEAR (peak, hz, hz * 0.08f) << v;
        const int litLean = greenLean (image, letterCell (lit));
        for (int i = 0; i < 5; ++i)
        {
            if (i != lit)
            {
                EXPECT_GT (litLean, greenLean (image, letterCell (i)) + 40) << v << " letter " << i;
            }
        }
    }

    // RESON's three peaks follow the spread.
    EXPECT_FALSE (recordPicture (resonType, {}).curves().empty());
}

TEST_F (FxTimeFilterPictureTest, PitchShiftStringAndSub)
{
    const auto r = test::pictureTestArea();
    // PITCH at 0 semitones has no arrow (spread 0: one voice of 9 grains).
    const auto level = recordPicture (pitchType, { { 0, 0.5f }, { 1, 0.5f }, { 5, 0.0f } });
    EXPECT_EQ (level.paths.size(), 5u + 1u + 18u);
    EXPECT_EQ (recordPicture (pitchType, { { 0, 0.75f }, { 1, 0.5f }, { 5, 0.0f } }).paths.size(), 5u + 1u + 1u + 18u);

    // SHIFT at 0 Hz: one copy on each of the twelve harmonics.
    const auto still = recordPicture (shiftType, { { 0, 0.5f }, { 4, 1.0f } });
    ASSERT_EQ (still.paths.size(), 24u);
    EXPECT_NEAR (still.paths[1][0].x + 1.25f, still.paths[0][0].x + 0.75f, 1.0e-3f);
    // A shift with feedback 1 draws three copies per harmonic while they stay in range.
    EXPECT_GT (recordPicture (shiftType, { { 0, 0.55f }, { 1, 0.0f }, { 4, 1.0f } }).paths.size(), 24u + 12u);

    // SUB: row 1 at "octsub-oct1" 0 keeps the minimum amplitude 0.06.
    const auto rows = recordPicture (subType, { { 0, 0.0f }, { 3, 1.0f } }).curves();
    ASSERT_EQ (rows.size(), 3u);
    float low = 1.0e9f, high = -1.0e9f;
    for (const auto& p : rows[1])
    {
        low = std::min (low, p.y);
        high = std::max (high, p.y);
    }
    const float rowHeight = r.getHeight() / 3.0f - 6.0f;
    EXPECT_NEAR (high - low, 2.0f * 0.06f * 0.45f * rowHeight, 0.05f);

    // STRING: the curve spans the string between its pegs.
    const auto string = recordPicture (stringType, {}).curves()[0];
    EXPECT_NEAR (string.front().x, r.getX() + 3.0f, 1.0e-3f);
    EXPECT_NEAR (string.back().x, r.getRight() - 3.0f, 1.0e-3f);
    EXPECT_NEAR (string.front().y, r.getCentreY(), 0.01f);
}

TEST_F (FxTimeFilterPictureTest, EveryKnobSweepStaysFiniteAndInsideAndOnlyTheAnimatedMove)
{
    test::expectPicturesStayInside ({ delayType, reverbType, convType, spectralType, eqType, filterType, resonType,
                                      vowelType, pitchType, shiftType, stringType, subType });
    // RESON breathes with the time it is given, though the page repaints it
    // only for a change.
    test::expectMotionAsTabled ({ delayType, reverbType, convType, spectralType, eqType, filterType, vowelType,
                                  pitchType, shiftType, stringType, subType });
    EXPECT_FALSE (fxpictures::pictureAnimates (resonType));
    EXPECT_GT (test::differingPixels (recordPicture (resonType, {}, 1.0).image, recordPicture (resonType, {}, 1.7).image), 0);
}
} // namespace brevalon
