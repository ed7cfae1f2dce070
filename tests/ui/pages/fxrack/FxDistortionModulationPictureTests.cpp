// The pictures of the distortion, dynamics, modulation and stereo effects,
// read from the paths they draw.

#include "FxPictureTestSupport.h"

#include "engine/voice/dsp/DriveKernels.h"

namespace brevalon
{
namespace
{
    enum : int
    {
        driveType = 1,
        rotaryType = 2,
        chorusType = 4,
        flangerType = 5,
        phaserType = 6,
        exciterType = 7,
        crushType = 8,
        ruinType = 12,
        stereoType = 15,
        squashType = 16,
        ringType = 18,
        punchType = 24,
        driftType = 25,
    };

    using test::recordPicture;

    // The y a transfer picture draws for a shaped value d.
    float transferY (float d)
    {
        const auto r = test::pictureTestArea();
        return r.getCentreY() - juce::jlimit (-1.0f, 1.0f, d) * r.getHeight() * 0.5f;
    }

    // Interior local minima deeper than `depth` below both neighbours' maxima.
    int notchesOf (const std::vector<juce::Point<float>>& curve, float depth)
    {
        int count = 0;
        for (size_t i = 1; i + 1 < curve.size(); ++i)
        {
            if (! (curve[i].y > curve[i - 1].y && curve[i].y >= curve[i + 1].y))
                continue;
            float leftTop = curve[i].y, rightTop = curve[i].y;
            for (size_t j = i; j-- > 0;)
                leftTop = std::min (leftTop, curve[j].y);
            for (size_t j = i + 1; j < curve.size(); ++j)
                rightTop = std::min (rightTop, curve[j].y);
            count += curve[i].y - leftTop > depth && curve[i].y - rightTop > depth ? 1 : 0;
        }
        return count;
    }
} // namespace

class FxDistortionModulationPictureTest : public test::UiTest
{
};

TEST_F (FxDistortionModulationPictureTest, TransferCurvesAreTheEnginesShapes)
{
    const auto r = test::pictureTestArea();
    // Mix 0: the bright curve lies on the diagonal, the faint one keeps the shape.
    {
        const auto record = recordPicture (driveType, { { 0, 1.0f }, { 1, 0.0f }, { 2, 0.0f }, { 5, 0.5f } });
        const auto curves = record.curves();
        ASSERT_EQ (curves.size(), 2u);
        const auto& faint = curves[0];
        const auto& bright = curves[1];
        ASSERT_EQ (bright.size(), 97u);
        for (size_t i = 0; i < bright.size(); ++i)
        {
            const float v = 2.0f * (float) i / 96.0f - 1.0f;
            EXPECT_NEAR (bright[i].y, transferY (v), 1.0e-3f) << i;
            EXPECT_NEAR (faint[i].y, transferY (fxrack::driveShape (0, 31.0f, v)), 1.0e-3f) << i;
        }
        const float side = std::min (1.9f * r.getHeight(), r.getWidth());
        EXPECT_NEAR (bright.front().x, r.getX() + (r.getWidth() - side) * 0.5f, 1.0e-3f);
        EXPECT_NEAR (bright.back().x - bright.front().x, side, 1.0e-3f);
    }
    // Drive 1: hard clip at gain 12, every other type at 31; the bias shifts the input.
    for (const int type : { 0, 1, 2, 3, 4 })
    {
        const float gain = type == 1 ? 12.0f : 31.0f;
        const auto curves = recordPicture (driveType, { { 0, 1.0f }, { 1, ((float) type + 0.5f) / 5.0f }, { 2, 1.0f }, { 5, 1.0f } })
                                .curves();
        ASSERT_EQ (curves.size(), 2u);
        for (size_t i = 0; i < 97; i += 8)
        {
            const float v = 2.0f * (float) i / 96.0f - 1.0f;
            EXPECT_NEAR (curves[1][i].y, transferY (fxrack::driveShape (type, gain, v + 0.25f)), 1.0e-3f) << type;
        }
    }
    // RUIN: the fold at +48 dB with the bias at 0.
    {
        const auto curves = recordPicture (ruinType, { { 0, 1.0f }, { 1, 0.0f }, { 2, 0.5f }, { 4, 1.0f } }).curves();
        ASSERT_EQ (curves.size(), 2u);
        for (size_t i = 0; i < 97; i += 6)
        {
            const float v = 2.0f * (float) i / 96.0f - 1.0f;
            EXPECT_NEAR (curves[1][i].y, transferY (fxrack::ruinShape (0, std::pow (10.0f, 48.0f / 20.0f) * v)), 1.0e-3f);
        }
    }
}

TEST_F (FxDistortionModulationPictureTest, DynamicsPictures)
{
    const auto r = test::pictureTestArea();
    const float side = std::min (1.6f * r.getHeight(), r.getWidth()), left = r.getX() + (r.getWidth() - side) * 0.5f;
    // SQUASH: no dot without a level; at level 1 the dot sits at input 0 dB.
    const auto quiet = recordPicture (squashType, {}, 1.0, 0.0f);
    const auto loud = recordPicture (squashType, {}, 1.0, 1.0f);
    EXPECT_EQ (loud.paths.size(), quiet.paths.size() + 2);
    const auto& core = loud.paths.back();
    float cx = 0.0f;
    for (const auto& p : core)
        cx += p.x / (float) core.size();
    EXPECT_NEAR (cx, left + side, 0.5f);
    // Ratio 1 flattens the curve at the ceiling; ratio 0 leaves the diagonal.
    const auto flat = recordPicture (squashType, { { 0, 0.5f }, { 4, 1.0f }, { 2, 1.0f } }).curves (30)[0];
    EXPECT_NEAR (flat.back().y, r.getBottom() - (-24.0f + 60.0f) * r.getHeight() / 60.0f, 1.0e-3f);
    const auto diagonal = recordPicture (squashType, { { 4, 0.0f }, { 2, 1.0f } }).curves (30)[0];
    EXPECT_NEAR (diagonal.back().y, r.getY(), 1.0e-3f);

    // PUNCH with mix 0 draws its shaped curve on the input envelope.
    const auto punch = recordPicture (punchType, { { 0, 1.0f }, { 1, 0.0f }, { 2, 0.0f }, { 3, 0.3f } }).curves();
    ASSERT_GE (punch.size(), 2u);
    ASSERT_EQ (punch[0].size(), punch[1].size());
    for (size_t i = 0; i < punch[0].size(); ++i)
        EXPECT_NEAR (punch[0][i].y, punch[1][i].y, 1.0e-3f) << i;
    const auto shaped = recordPicture (punchType, { { 0, 1.0f }, { 2, 1.0f } }).curves();
    EXPECT_LT (shaped[1][(size_t) (0.08f * r.getWidth())].y, shaped[0][(size_t) (0.08f * r.getWidth())].y - 1.0f)
        << "full attack lifts the transient";
}

TEST_F (FxDistortionModulationPictureTest, ExciterAndCrush)
{
    const auto r = test::pictureTestArea();
    // Tone 1: only harmonic 16 gets an added bar (with its glow).
    const auto exciter = recordPicture (exciterType, { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f }, { 3, 1.0f } });
    ASSERT_EQ (exciter.paths.size(), 18u);
    const float pitch = r.getWidth() / 17.0f;
    EXPECT_NEAR (exciter.paths[17][0].x, pitch * 16.0f + r.getX() - 1.5f, 1.0e-3f);
    // Tone 0 with harmonics 0: odd harmonics 3 to 15 added.
    EXPECT_EQ (recordPicture (exciterType, { { 0, 1.0f }, { 1, 0.0f }, { 2, 1.0f }, { 3, 0.0f } }).paths.size(), 16u + 2u * 7u);

    // CRUSH rate 1 at 16 bits holds every 1/256 of a cycle: the crushed wave
    // leaves the clean one only by the hold of one step.
    const auto fine = recordPicture (crushType, { { 0, 1.0f }, { 1, 1.0f }, { 2, 1.0f } }).curves();
    ASSERT_EQ (fine.size(), 2u);
    const auto& clean = fine[0];
    const auto& crushed = fine[1];
    ASSERT_EQ (crushed.size(), 2 * clean.size() - 1);
    float worst = 0.0f;
    for (size_t i = 0; i < clean.size(); ++i)
        worst = std::max (worst, std::abs (crushed[2 * i].y - clean[i].y));
    EXPECT_LT (worst, juce::MathConstants<float>::twoPi / 256.0f * 0.45f * r.getHeight() + 0.05f);
    // One bit squares it off.
    const auto coarse = recordPicture (crushType, { { 0, 0.0f }, { 1, 1.0f }, { 2, 1.0f } }).curves()[1];
    std::set<int> levels;
    for (const auto& p : coarse)
        levels.insert (juce::roundToInt (p.y * 10.0f));
    EXPECT_LE (levels.size(), 3u);
}

TEST_F (FxDistortionModulationPictureTest, MotionPictures)
{
    const auto r = test::pictureTestArea();
    const juce::Point<float> centre (r.getCentreX(), r.getCentreY());
    const float radius = 0.42f * std::min (r.getWidth(), r.getHeight());
    // ROTARY: the trail reaches 0.55 R at depth 0 and R at depth 1.
    for (const auto& [depth, reach] : { std::pair { 0.0f, 0.55f }, std::pair { 1.0f, 1.0f } })
    {
        const auto record = recordPicture (rotaryType, { { 1, depth } });
        // Two circles, 13 spokes, the dot.
        ASSERT_EQ (record.paths.size(), 2u + 13u + 2u);
        for (size_t i = 2; i < 15; ++i)
            EXPECT_NEAR (record.paths[i].back().getDistanceFrom (centre), reach * radius, 1.0e-3f) << depth;
    }

    // FLANGER: the other polarity puts peaks where the notches were.
    const auto positive = recordPicture (flangerType, { { 5, 0.0f }, { 1, 0.6f } }).curves()[0];
    const auto negative = recordPicture (flangerType, { { 5, 1.0f }, { 1, 0.6f } }).curves()[0];
    ASSERT_EQ (positive.size(), negative.size());
    size_t deepest = 1;
    for (size_t i = 1; i + 1 < positive.size() / 2; ++i)
        if (positive[i].y > positive[deepest].y)
            deepest = i;
    EXPECT_GT (positive[deepest].y - negative[deepest].y, 0.3f * r.getHeight());

    // PHASER: one notch at stages 0, four at stages 1 (a narrow spread keeps them apart).
    EXPECT_EQ (notchesOf (recordPicture (phaserType, { { 3, 0.0f }, { 1, 0.0f } }).curves()[0], 0.2f * r.getHeight()), 1);
    EXPECT_EQ (notchesOf (recordPicture (phaserType, { { 3, 1.0f }, { 1, 0.0f }, { 6, 1.0f } }).curves()[0], 0.2f * r.getHeight()),
               4);

    // STEREO: width 0 with balance centred collapses to a vertical line;
    // balance alone leans it.
    const auto line = recordPicture (stereoType, { { 0, 0.0f }, { 3, 0.5f }, { 1, 0.0f }, { 2, 0.0f } }).curves()[0];
    for (const auto& p : line)
        EXPECT_NEAR (p.x, r.getCentreX(), 1.0e-3f);
    const auto leaning = recordPicture (stereoType, { { 0, 0.0f }, { 3, 1.0f }, { 1, 0.0f }, { 2, 0.0f } }).curves()[0];
    EXPECT_GT (leaning[30].x, r.getCentreX() + 5.0f);

    // DRIFT: width 0.02 draws one wave, more draws its copy too; CHORUS's
    // depth 0 keeps a wave of 0.05 x 0.42 of the height.
    EXPECT_EQ (recordPicture (driftType, { { 4, 0.02f } }).curves().size(), 1u);
    EXPECT_EQ (recordPicture (driftType, { { 4, 0.5f } }).curves().size(), 2u);
    const auto chorus = recordPicture (chorusType, { { 1, 0.0f }, { 4, 0.0f } }).curves()[1];
    float low = 1.0e9f, high = -1.0e9f;
    for (const auto& p : chorus)
    {
        low = std::min (low, p.y);
        high = std::max (high, p.y);
    }
    EXPECT_NEAR (high - low, 2.0f * 0.05f * 0.42f * r.getHeight(), 0.5f);

    // RING with mix 0 follows its input.
    const auto ring = recordPicture (ringType, { { 2, 0.0f } }).curves();
    ASSERT_EQ (ring.size(), 2u);
    for (size_t i = 0; i < ring[0].size(); ++i)
        EXPECT_NEAR (ring[1][2 * i].y, ring[0][i].y, 1.0e-3f);
}

TEST_F (FxDistortionModulationPictureTest, EveryKnobSweepStaysFiniteAndInsideAndOnlyTheAnimatedMove)
{
    test::expectPicturesStayInside ({ driveType, ruinType, exciterType, crushType, squashType, punchType, rotaryType,
                                      chorusType, flangerType, phaserType, stereoType, ringType, driftType });
    test::expectMotionAsTabled ({ driveType, ruinType, exciterType, crushType, squashType, punchType, rotaryType,
                                  chorusType, flangerType, phaserType, stereoType, ringType, driftType });
}
} // namespace brevalon
