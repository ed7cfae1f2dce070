/*
 * Pins the numbers that the modulation curve, timing and envelope code must produce, by calling
 * each function with fixed inputs and comparing the results. The early tests cover pure functions:
 * segment shapes, node lists, time and velocity laws, route transfers, and tick and lane timing.
 * The later ones follow an envelope's path, where parameters become settings in seconds and
 * settings plus user nodes become a node table. Nothing is shared between tests, so they can run
 * in any order. Exact comparisons mark values that must come back bit for bit, while tolerances
 * cover power and logarithm rounding.
 */
#include "engine/modulation/Curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using namespace brevalon;

TEST (CurveShape, StraightExponentialAndBentSegments)
{
    // A zero bend must return x itself, not a value passed through a power, hence the exact
    // comparison on fractions that have no tidy binary form.
    for (float x : { 0.0f, 0.1234567f, 0.5f, 0.987654f, 1.0f })
        EXPECT_EQ (curves::shape (x, 0.0f), x);

    // The exponential shape stops at 0.999 instead of 1, so a segment using it ends a thousandth
    // short of its target.
    EXPECT_FLOAT_EQ (curves::shape (1.0f, -100.0f), 0.999f);
    EXPECT_FLOAT_EQ (curves::shape (0.0f, -100.0f), 0.0f);
    EXPECT_FLOAT_EQ (curves::shape (1.0f, -250.0f), 0.999f); // anything at or below -100 is exponential
    // A positive bend b gives x^(3b + 1), and a negative one mirrors that around both axes. With b
    // = 1 the exponent is 4, so 0.5 becomes 0.0625, and b = -1 gives 1 - 0.0625.
    EXPECT_FLOAT_EQ (curves::shape (0.5f, 1.0f), 0.0625f);   // x^4
    EXPECT_FLOAT_EQ (curves::shape (0.5f, -1.0f), 0.9375f);  // 1 - (1 - x)^4
    EXPECT_FLOAT_EQ (curves::shape (1.0f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ (curves::shape (0.0f, -3.0f), 0.0f);
}

TEST (NodeCurve, EmptyAndSingleNode)
{
    // A null node pointer gives 0 even when the count claims three nodes, so the count alone never
    // leads to a read.
    EXPECT_EQ (curves::evaluateNodes (nullptr, 3, 0.5f, nullptr, nullptr), 0.0f);

    const CurveNode one[] = { { 0.3f, 0.75f, 0.0f, -1 } };
    EXPECT_EQ (curves::evaluateNodes (one, 0, 0.5f, nullptr, nullptr), 0.0f);
    // One node has no segment, so its level applies at any x. Levels are stored as 0..1 and
    // returned as -1..1: 0.75 * 2 - 1 = 0.5.
    for (float x : { 0.0f, 0.3f, 1.0f })
        EXPECT_FLOAT_EQ (curves::evaluateNodes (one, 1, x, nullptr, nullptr), 0.5f);

    // The node's link is an index into the offset array. Level offsets work here while the curve
    // offset pointer is null, so each array is optional on its own.
    float levels[16] = {};
    levels[2] = 0.5f;
    const CurveNode linked[] = { { 0.3f, 0.75f, 0.0f, 2 } };
    EXPECT_FLOAT_EQ (curves::evaluateNodes (linked, 1, 0.5f, levels, nullptr), 1.0f); // 1.25 clamped to 1
}

TEST (NodeCurve, SegmentsEndsAndCoincidentNodes)
{
    // The fields are x, level, curve and link, with -1 for no link. The two nodes at 0.5 make a
    // vertical step that must not cause a division by the zero-width segment.
    const CurveNode nodes[] = {
        { 0.2f, 0.0f, 0.0f, -1 }, { 0.5f, 0.2f, 0.0f, -1 }, { 0.5f, 0.8f, 0.0f, -1 }, { 0.9f, 1.0f, 1.0f, -1 },
    };

    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 4, 0.0f, nullptr, nullptr), -1.0f); // before the first node
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 4, 1.0f, nullptr, nullptr), 1.0f);  // beyond the last node
    // 0.35 is half way from 0.2 to 0.5, so the level is half of 0.2, which maps to -0.8.
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 4, 0.35f, nullptr, nullptr), 0.1f * 2.0f - 1.0f);

    // At the shared x the first node's level holds; just after it, the second's.
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 4, 0.5f, nullptr, nullptr), 0.2f * 2.0f - 1.0f);
    // The tolerance leaves room for the slight progress already made into the next segment at
    // 0.50001.
    EXPECT_NEAR (curves::evaluateNodes (nodes, 4, 0.50001f, nullptr, nullptr), 0.8f * 2.0f - 1.0f, 1.0e-4f);

    // The segment curve belongs to the right node: (0.5 -> 0.9) with x^4.
    const float s = std::pow (0.5f, 4.0f);
    // 0.7 is half way, so s = 0.0625 and the level is 0.8 + 0.2 * 0.0625 = 0.8125, returned as
    // 0.625. Taking the curve from the left node would give a straight 0.9 instead.
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 4, 0.7f, nullptr, nullptr), (0.8f + 0.2f * s) * 2.0f - 1.0f);
}

TEST (NodeCurve, LinkOffsetsMoveLevelsAndCurves)
{
    float levels[16] = {};
    float bends[16] = {};
    levels[5] = -0.25f;
    bends[5] = 10.0f; // limited to +3

    const CurveNode nodes[] = { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, 5 } };
    const float t = 0.5f;
    // The linked level is 1 - 0.25 = 0.75, and a bend limited to 3 has exponent 3 * 3 + 1 = 10.
    // Without the limit the exponent would be 31.
    const float expected = (0.75f * std::pow (t, 10.0f)) * 2.0f - 1.0f;
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 2, t, levels, bends), expected);

    // Without the arrays the link is ignored.
    EXPECT_FLOAT_EQ (curves::evaluateNodes (nodes, 2, t, nullptr, nullptr), 0.0f);
}

TEST (EnvelopeTimeLaw, KnownNumbersAndInverse)
{
    // Zero is a special case outside the exponential law, so that a stage can be switched off
    // completely. The smallest positive inputs jump straight to 0.5 ms, as the 1.0e-7 case shows.
    EXPECT_EQ (curves::normalisedToSeconds (0.0f), 0.0f);
    EXPECT_EQ (curves::normalisedToSeconds (-1.0f), 0.0f);
    EXPECT_NEAR (curves::normalisedToSeconds (1.0f), 100.0f, 1.0e-3f);
    // The law is 0.0005 * 200000^x, so the middle is the geometric mean of both ends: sqrt(0.0005
    // * 100) = 0.2236 s.
    EXPECT_NEAR (curves::normalisedToSeconds (0.5f), 0.2236f, 1.0e-4f);
    EXPECT_NEAR (curves::normalisedToSeconds (1.0e-7f), 0.0005f, 1.0e-7f);
    // This is 100 / 0.0005 as float division rounds it. A constant written as 200000 would shift
    // every converted time slightly.
    EXPECT_EQ (curves::envelopeTimeRatio, 199999.984375f);

    EXPECT_EQ (curves::secondsToNormalised (0.0f), 0.0f);
    EXPECT_EQ (curves::secondsToNormalised (-5.0f), 0.0f);
    // NaN fails every ordered comparison, so a plain clamp may let it through; the result must
    // still be 0.
    EXPECT_EQ (curves::secondsToNormalised (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_FLOAT_EQ (curves::secondsToNormalised (1000.0f), 1.0f);
    EXPECT_FLOAT_EQ (curves::secondsToNormalised (0.0001f), 0.0f); // below 0.5 ms: the bottom
    // The inverse is ln(seconds / 0.0005) / ln(200000). For 0.25 s that is ln(500) / ln(200000) =
    // 0.5091.
    EXPECT_NEAR (curves::secondsToNormalised (0.25f), 0.5091f, 1.0e-4f);
    EXPECT_NEAR (curves::secondsToNormalised (1.5f), 0.6559f, 1.0e-4f);

    for (int i = 1; i <= 100; ++i)
    {
        const float x = static_cast<float> (i) / 100.0f;
        // Going to seconds and back must land on the same control position, within the float error
        // of a power followed by a logarithm.
        EXPECT_NEAR (curves::secondsToNormalised (curves::normalisedToSeconds (x)), x, 2.0e-6f) << x;
    }
}

TEST (EnvelopeTimeLaw, SyncedStagesPickTempoDivisions)
{
    // Position 0 selects the shortest division, the last table row, and 1 the longest, the first
    // row. At 120 bpm a beat lasts 0.5 s, so "1/64", which is 0.0625 beats, takes 0.03125 s.
    EXPECT_FLOAT_EQ (curves::stageSeconds (0.0f, true, 120.0), 0.03125f);  // "1/64"
    EXPECT_FLOAT_EQ (curves::stageSeconds (1.0f, true, 120.0), 16.0f);     // "8 bar"
    EXPECT_FLOAT_EQ (curves::stageSeconds (-3.0f, true, 120.0), 0.03125f);
    EXPECT_FLOAT_EQ (curves::stageSeconds (0.5f, true, 120.0), 0.5f);      // index 12 -> row 11 "1/4"
    // With the tempo raised to 1 bpm, one beat lasts 60 s, which avoids a division by zero.
    EXPECT_FLOAT_EQ (curves::stageSeconds (0.5f, true, 0.0), 60.0f);       // bpm limited to at least 1
    EXPECT_FLOAT_EQ (curves::stageSeconds (0.5f, false, 120.0), curves::normalisedToSeconds (0.5f));

    EXPECT_STREQ (tempoDivisions[0].name, "8 bar");
    EXPECT_STREQ (tempoDivisions[13].name, "1/4T");
    EXPECT_DOUBLE_EQ (tempoDivisions[13].beats, 2.0 / 3.0);
    EXPECT_STREQ (tempoDivisions[23].name, "1/64");
    // The rows must run from longest to shortest without ties, because positions and row numbers
    // are mapped onto each other by counting.
    for (size_t i = 1; i < tempoDivisions.size(); ++i)
        EXPECT_LT (tempoDivisions[i].beats, tempoDivisions[i - 1].beats) << i;
}

TEST (EnvelopeScalers, TimeScaleTiltAndCurveAmounts)
{
    // The middle position must be exactly neutral, so that an untouched control leaves times
    // unchanged. The ends divide or multiply by 8, and positions beyond 1 stop there.
    EXPECT_EQ (curves::timeScale (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (curves::timeScale (0.0f), 0.125f);
    EXPECT_FLOAT_EQ (curves::timeScale (1.0f), 8.0f);
    EXPECT_FLOAT_EQ (curves::timeScale (7.0f), 8.0f);

    EXPECT_EQ (curves::tilt (0.4f, 0.5f), 0.4f);
    EXPECT_FLOAT_EQ (curves::tilt (0.4f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (curves::tilt (0.4f, 0.0f), 0.0f);
    // Above the middle the value moves towards 1, below it towards 0. At 0.75 it covers half the
    // remaining way, 0.4 + 0.6 * 0.5 = 0.7; at 0.25 it keeps half, 0.2.
    EXPECT_FLOAT_EQ (curves::tilt (0.4f, 0.75f), 0.7f);
    EXPECT_FLOAT_EQ (curves::tilt (0.4f, 0.25f), 0.2f);

    EXPECT_FLOAT_EQ (curves::curveAmount (0.01f), -1.0f);
    // The lower half is divided by 0.49 so that -1 is reached at 0.01 already, and position 0
    // overshoots to -0.5 / 0.49 = -1.0204. The upper half is divided by 0.5.
    EXPECT_NEAR (curves::curveAmount (0.0f), -1.0204f, 1.0e-4f);
    EXPECT_FLOAT_EQ (curves::curveAmount (0.75f), 0.5f);

    // Below 0.01 the control switches to the exponential shape, signalled by -100; 0.01 itself
    // still gives the ordinary bend of -1.
    EXPECT_EQ (curves::curveParameter (0.005f), -100.0f);
    EXPECT_FLOAT_EQ (curves::curveParameter (0.01f), -1.0f);
    EXPECT_EQ (curves::curveParameter (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (curves::curveParameter (1.0f), 1.0f);
}

TEST (RouteTransfer, CurvesRangesAndPolarity)
{
    // Straight: v is not clamped.
    EXPECT_FLOAT_EQ (curves::applyTransfer (1.5f, false, 0.0f, 1.0f, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ (curves::applyTransfer (-0.5f, false, 0.0f, 1.0f, 0.5f), -0.5f);
    // Any other curve clamps before the power.
    EXPECT_FLOAT_EQ (curves::applyTransfer (1.5f, false, 0.0f, 1.0f, 0.75f), 1.0f);
    EXPECT_FLOAT_EQ (curves::applyTransfer (0.5f, false, 0.0f, 1.0f, 1.0f), 0.0625f); // exponent 4
    EXPECT_FLOAT_EQ (curves::applyTransfer (0.0625f, false, 0.0f, 1.0f, 0.0f), 0.5f); // exponent 1/4
    // The shaped value is placed between minimum and maximum: 0.2 + (0.6 - 0.2) * 0.5 = 0.4.
    EXPECT_FLOAT_EQ (curves::applyTransfer (0.5f, false, 0.2f, 0.6f, 0.5f), 0.4f);
    // Bipolar: -1..1 in and out.
    EXPECT_FLOAT_EQ (curves::applyTransfer (0.0f, true, 0.0f, 1.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ (curves::applyTransfer (-1.0f, true, 0.0f, 1.0f, 0.5f), -1.0f);
    // Bipolar values go through 0..1 internally, so the range applies there: input 1 becomes 1, is
    // scaled to 0.5, and returns as 0.
    EXPECT_FLOAT_EQ (curves::applyTransfer (1.0f, true, 0.0f, 0.5f, 0.5f), 0.0f);

    // Global offsets are added to the route's own minimum, maximum and curve. The range becomes
    // 0.5..1 and 0.5^4 = 0.0625 is placed in it, giving 0.53125.
    GlobalRouteTransfer global;
    global.minOffset = 0.5f;
    global.maxOffset = 0.5f; // limited to 1
    global.curveOffset = 1.0f; // curve 0.5 + 0.5 -> 1, exponent 4
    EXPECT_FLOAT_EQ (curves::applyRouteTransfer (0.5f, false, true, 0.0f, 1.0f, 0.5f, global), 0.5f + 0.5f * 0.0625f);

    // Bypass counts only when the third argument is true, and then the input returns untouched
    // even with a curve of 0.9. With false, bypass is ignored but the offsets still apply.
    global.bypass = true;
    EXPECT_EQ (curves::applyRouteTransfer (0.3f, false, true, 0.0f, 1.0f, 0.9f, global), 0.3f);
    EXPECT_FLOAT_EQ (curves::applyRouteTransfer (0.5f, false, false, 0.0f, 1.0f, 0.5f, global), 0.5f + 0.5f * 0.0625f);
}

TEST (VelocityCurve, ExponentFollowsTheCurve)
{
    EXPECT_NEAR (curves::velocityCurve (0.3f, 0.5f), 0.3f, 1.0e-6f);
    // The exponent runs from 1/3 at curve 0, through 1 in the middle, to 3 at curve 1. So 0.125
    // becomes its cube root 0.5, and 0.5 becomes 0.125.
    EXPECT_NEAR (curves::velocityCurve (0.125f, 0.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (curves::velocityCurve (0.5f, 1.0f), 0.125f, 1.0e-6f);
    EXPECT_EQ (curves::velocityCurve (2.0f, 0.3f), 1.0f);
    EXPECT_EQ (curves::velocityCurve (-1.0f, 0.3f), 0.0f);
}

TEST (Timing, RatesBarsAndLengths)
{
    // The first argument is a table row, not a 0..1 position, and out-of-range rows go to the
    // nearest end. The result is cycles per second: 120 / 60 beats per second divided by the row's
    // beats.
    EXPECT_DOUBLE_EQ (timing::syncedRate (11, 120.0), 2.0);          // 1/4 at 120 bpm
    EXPECT_DOUBLE_EQ (timing::syncedRate (-5, 120.0), 1.0 / 16.0);   // clamped to "8 bar"
    EXPECT_DOUBLE_EQ (timing::syncedRate (99, 120.0), 32.0);         // clamped to "1/64"
    EXPECT_DOUBLE_EQ (timing::syncedRate (11, 0.0), 1.0 / 60.0);

    const int bars[] = { 15120, 20160, 25200, 35280, 15120 };
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ (timing::ticksPerBar (s), bars[s]);
    // An index outside the list must still give a usable bar length, never zero.
    EXPECT_EQ (timing::ticksPerBar (-1), 15120);
    EXPECT_EQ (timing::ticksPerBar (9), 15120);

    // 630 ticks is the shortest length whatever the bar size, so a sequence can't become empty.
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ (timing::sequenceLengthTicks (0.0f, s), 630);
    // Full scale is eight bars, 8 * 20160 = 161280. At 0.001 the scaled length would be about 161
    // ticks, so the 630 minimum takes over.
    EXPECT_EQ (timing::sequenceLengthTicks (1.0f, 1), 161280);
    EXPECT_EQ (timing::sequenceLengthTicks (0.5f, 1), 80640);
    EXPECT_EQ (timing::sequenceLengthTicks (3.0f, 1), 161280);
    EXPECT_EQ (timing::sequenceLengthTicks (0.001f, 1), 630);

    EXPECT_DOUBLE_EQ (timing::rateMultiplier (0.0f), 0.25);
    EXPECT_EQ (timing::rateMultiplier (0.5f), 1.0);
    EXPECT_DOUBLE_EQ (timing::rateMultiplier (1.0f), 4.0);
}

TEST (Timing, TensionAndLanes)
{
    EXPECT_FLOAT_EQ (timing::tension (0.5f, 0.0f), 0.5f);
    // Tension is limited to 0.98 before the exponent is formed, giving 3.94 where an unlimited
    // value would give 4. At -0.5 the limit doesn't matter and the exponent is 2.5.
    EXPECT_FLOAT_EQ (timing::tension (0.5f, 1.0f), std::pow (0.5f, 3.0f * 0.98f + 1.0f));
    EXPECT_FLOAT_EQ (timing::tension (0.5f, -0.5f), 1.0f - std::pow (0.5f, 2.5f));
    EXPECT_FLOAT_EQ (timing::tension (2.0f, 0.3f), 1.0f);

    EXPECT_EQ (timing::evaluateLane (nullptr, 0, 10.0), 0.0f);

    // The fields are tick, value, segment type and tension. A point's type governs the segment
    // that starts at it, the reverse of curve nodes, where the right node owns the segment.
    const LanePoint lane[] = {
        { 100, 0.2f, 2, 0.0f }, { 200, 0.6f, 1, 0.0f }, { 300, 0.0f, 0, 0.5f }, { 400, 1.0f, 2, 0.0f },
    };
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 0.0), 0.2f);
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 150.0), 0.4f);  // linear
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 250.0), 0.6f);  // hold
    // Type 0 bends the segment by the point's tension. The values run from 0 to 1 here, so the
    // result is the shaped progress itself.
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 350.0), timing::tension (0.5f, 0.5f));
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 400.0), 1.0f);
    EXPECT_FLOAT_EQ (timing::evaluateLane (lane, 4, 9999.0), 1.0f);

    const LanePoint same[] = { { 100, 0.3f, 2, 0.0f }, { 100, 0.9f, 2, 0.0f }, { 200, 0.5f, 2, 0.0f } };
    // At a shared tick the first point wins, the same rule as for coincident curve nodes.
    EXPECT_FLOAT_EQ (timing::evaluateLane (same, 3, 100.0), 0.3f);
}

//==============================================================================
class EnvelopeBuilding : public ::testing::Test
{
protected:
    // The three curves get different fixed values, so a test can see from a node's curve which
    // stage it was taken from.
    static EnvelopeSettings stages (float delay, float attack, float hold, float decay, float sustain, float release)
    {
        EnvelopeSettings s;
        s.delay = delay;
        s.attack = attack;
        s.hold = hold;
        s.decay = decay;
        s.sustain = sustain;
        s.release = release;
        s.attackCurve = 1.0f;
        s.decayCurve = -1.0f;
        s.releaseCurve = -100.0f;
        return s;
    }

    EnvelopeNodeTable table;
};

TEST_F (EnvelopeBuilding, StagesOnlyGiveSixNodes)
{
    curves::buildEnvelopeNodes (table, stages (0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.5f), nullptr, {});

    ASSERT_EQ (table.count, 6);
    // Each x is the running sum of the stage lengths: 0.1, then + 0.2, + 0.3, + 0.4 and + 0.5.
    // Curves sit on the node that ends their stage, so the attack curve is on node 2 and the decay
    // curve on node 4.
    const float xs[] = { 0.0f, 0.1f, 0.3f, 0.6f, 1.0f, 1.5f };
    const float levels[] = { 0.0f, 0.0f, 1.0f, 1.0f, 0.6f, 0.0f };
    const float bends[] = { 0.0f, 0.0f, 1.0f, 0.0f, -1.0f, -100.0f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (table.nodes[static_cast<size_t> (i)].x, xs[i]) << i;
        EXPECT_EQ (table.nodes[static_cast<size_t> (i)].level, levels[i]) << i;
        EXPECT_EQ (table.nodes[static_cast<size_t> (i)].curve, bends[i]) << i;
        EXPECT_EQ (table.nodes[static_cast<size_t> (i)].link, -1) << i;
        EXPECT_EQ (table.stageMarks[static_cast<size_t> (i)], i);
    }
    EXPECT_EQ (table.sustainNode, 4);
    EXPECT_EQ (table.loopStartNode, 1);
    EXPECT_EQ (table.loopEndNode, 4);
}

TEST_F (EnvelopeBuilding, AllZeroStagesStillBuildSixNodes)
{
    curves::buildEnvelopeNodes (table, stages (0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -3.0f), nullptr, {});
    // Zero-length stages keep their nodes, so the stage indices stay the same whatever the times
    // are.
    ASSERT_EQ (table.count, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (table.nodes[static_cast<size_t> (i)].x, 0.0f); // a negative stage counts as 0
}

TEST_F (EnvelopeBuilding, UserNodesFallIntoTheirStageZones)
{
    EnvelopeNodes user;
    // Each zone is 0.2 wide in user x. 0.3 is half way through zone 1, so it lands at 0.5 + 0.5 *
    // 1.0 = 1.0 s; 0.65 is a quarter into decay, at 1.5 + 0.25 * 2.0 = 2.0 s.
    user.nodes[0] = { 0.3f, 0.4f, 0.5f, -1 };  // zone 1 -> attack, half way
    user.nodes[1] = { 0.65f, 0.9f, 5.0f, 3 };  // zone 3 -> decay, at 0.25; curve limited to 3
    user.nodes[2] = { 0.25f, 0.1f, 0.0f, -1 }; // zone 1 after a later zone: dropped
    user.count = 3;

    float levelOffsets[16] = {};
    float curveOffsets[16] = {};
    levelOffsets[3] = 0.05f;
    // The offset is added before the limit is applied. Limiting 5 to 3 first would give 0 instead
    // of 2.
    curveOffsets[3] = -1.5f; // doubled: 5 - 3 = 2

    curves::buildEnvelopeNodes (table, stages (0.5f, 1.0f, 0.0f, 2.0f, 0.5f, 1.0f), &user, { levelOffsets, curveOffsets });

    ASSERT_EQ (table.count, 8);
    EXPECT_FLOAT_EQ (table.nodes[2].x, 1.0f);
    EXPECT_FLOAT_EQ (table.nodes[2].level, 0.4f);
    EXPECT_FLOAT_EQ (table.nodes[2].curve, 0.5f);
    EXPECT_FLOAT_EQ (table.nodes[3].x, 1.5f); // attack end
    EXPECT_FLOAT_EQ (table.nodes[5].x, 2.0f);
    EXPECT_FLOAT_EQ (table.nodes[5].level, 0.95f);
    EXPECT_FLOAT_EQ (table.nodes[5].curve, 2.0f);
    EXPECT_EQ (table.nodes[5].link, 3);

    // The marks point at the stage boundary nodes, so they skip the user nodes stored at 2 and 5,
    // and the sustain index moves from 4 to 6.
    const int marks[] = { 0, 1, 3, 4, 6, 7 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (table.stageMarks[static_cast<size_t> (i)], marks[i]) << i;
    EXPECT_EQ (table.sustainNode, 6);
    EXPECT_EQ (table.loopStartNode, 1);
}

TEST_F (EnvelopeBuilding, TableStopsAtSixtyFourNodes)
{
    // Passing a pointer and a count allows more nodes than the fixed user block can hold, which is
    // needed to fill the table.
    std::vector<CurveNode> many;
    for (int i = 0; i < 80; ++i)
        many.push_back ({ 0.2f + 0.1f * static_cast<float> (i) / 80.0f, 0.5f, 0.0f, -1 }); // all in the attack zone

    curves::buildEnvelopeNodes (table, stages (0.1f, 1.0f, 0.1f, 0.1f, 0.5f, 0.1f), many.data(),
                                static_cast<int> (many.size()), {});

    // Two stage nodes and 62 user nodes fill the table before the attack end is reached. The
    // remaining marks and the sustain index then equal the count, one past the last node, so they
    // must be compared with it before being used as an index.
    EXPECT_EQ (table.count, 64);
    EXPECT_EQ (table.stageMarks[1], 1);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ (table.stageMarks[i], 64) << i;
    EXPECT_EQ (table.sustainNode, 64);
}

TEST_F (EnvelopeBuilding, BlockCountIsNeverTrustedBeyondTheBlock)
{
    EnvelopeNodes user;
    // Every slot gets the same node in one zone, so none is dropped for its order and the final
    // count shows exactly how many were read.
    for (auto& node : user.nodes)
        node = { 0.3f, 0.5f, 0.0f, -1 };
    user.count = 5000;

    curves::buildEnvelopeNodes (table, stages (0.1f, 1.0f, 0.1f, 0.1f, 0.5f, 0.1f), &user, {});
    EXPECT_EQ (table.count, 6 + maxEnvelopeUserNodes);

    user.count = -4;
    curves::buildEnvelopeNodes (table, stages (0.1f, 1.0f, 0.1f, 0.1f, 0.5f, 0.1f), &user, {});
    EXPECT_EQ (table.count, 6);
}

//==============================================================================
TEST (EnvelopeSettingsFromParameters, MissingParametersGiveTheDefaults)
{
    // Empty references leave only the direct arguments: attack, decay, sustain, release, key, the
    // no-sustain flag and tempo. Sustain is a level, so it skips the time law.
    const auto s = EnvelopeSettings::fromParameters ({}, 0.5f, 0.25f, 0.6f, 0.75f, 60, false, 120.0);

    EXPECT_EQ (s.delay, 0.0f);
    EXPECT_EQ (s.hold, 0.0f);
    EXPECT_FLOAT_EQ (s.attack, curves::normalisedToSeconds (0.5f));
    EXPECT_FLOAT_EQ (s.decay, curves::normalisedToSeconds (0.25f));
    EXPECT_FLOAT_EQ (s.release, curves::normalisedToSeconds (0.75f));
    EXPECT_FLOAT_EQ (s.sustain, 0.6f);
    EXPECT_EQ (s.attackCurve, 0.0f);
    EXPECT_EQ (s.decayCurve, 0.0f);
    EXPECT_EQ (s.releaseCurve, 0.0f);
    EXPECT_EQ (s.mode, 0);
    EXPECT_FALSE (s.oneShot);
    EXPECT_FALSE (s.noSustain);
    EXPECT_EQ (s.gain, 1.0f);
}

TEST (EnvelopeSettingsFromParameters, KeytrackScalersSyncAndModes)
{
    std::atomic<float> delay { 0.5f }, hold { 0.0f }, curveA { 0.0f }, curveD { 0.75f }, curveR { 0.5f },
        keytrack { 1.0f }, mode { 0.125f }, sync { 0.0f }, mAttack { 0.5f }, mDecay { 1.0f }, mSustain { 1.0f },
        mRelease { 0.0f };
    // The references point at the atomics, so values changed later in the test are seen by the
    // next call. The order must match the fields of the struct.
    EnvelopeParameterRefs refs { &delay, &hold, &curveA, &curveD, &curveR, &keytrack, &mode, &sync,
                                 &mAttack, &mDecay, &mSustain, &mRelease };

    // Keytrack at 1: an octave above 60 halves the times.
    auto s = EnvelopeSettings::fromParameters (refs, 0.5f, 0.5f, 0.4f, 0.5f, 72, true, 120.0);
    const float t = curves::normalisedToSeconds (0.5f);
    EXPECT_FLOAT_EQ (s.delay, t * 0.5f);
    EXPECT_FLOAT_EQ (s.attack, t * 0.5f);
    // Decay and release get keytrack and their own scalers, 8 and 0.125, while delay gets keytrack
    // alone. The sustain scaler at 1 tilts 0.4 fully up to 1.
    EXPECT_FLOAT_EQ (s.decay, t * 0.5f * 8.0f);
    EXPECT_FLOAT_EQ (s.release, t * 0.5f * 0.125f);
    EXPECT_FLOAT_EQ (s.sustain, 1.0f);
    EXPECT_EQ (s.attackCurve, -100.0f);
    EXPECT_FLOAT_EQ (s.decayCurve, 0.5f);
    EXPECT_TRUE (s.noSustain);

    // Stage times never exceed 100 s, whatever keytrack and scalers do.
    keytrack = 0.0f;
    mAttack = 1.0f;
    // Keytrack at 0 works the other way, so key 127 lengthens the stages. Release reaches the
    // limit even though its scaler divides by 8.
    s = EnvelopeSettings::fromParameters (refs, 1.0f, 1.0f, 0.4f, 1.0f, 127, false, 120.0);
    EXPECT_EQ (s.attack, 100.0f);
    EXPECT_EQ (s.decay, 100.0f);
    EXPECT_EQ (s.release, 100.0f);

    // Synced stages read tempo divisions.
    keytrack = 0.5f;
    mAttack = 0.5f;
    sync = 1.0f;
    s = EnvelopeSettings::fromParameters (refs, 0.0f, 1.0f, 0.4f, 0.5f, 60, false, 120.0);
    // Position 0 means "1/64" when synced, not the zero length it has in free time.
    EXPECT_FLOAT_EQ (s.attack, 0.03125f);
    EXPECT_FLOAT_EQ (s.delay, 0.5f);

    // The control is split into quarters. The last one reuses mode 0 and sets the one-shot flag,
    // and values outside 0..1 fall into the nearest quarter.
    const struct { float value; int mode; bool oneShot; } modes[] = {
        { 0.125f, 0, false }, { 0.375f, 1, false }, { 0.625f, 2, false }, { 0.875f, 0, true },
        { 1.0f, 0, true },    { -1.0f, 0, false },
    };
    for (const auto& m : modes)
    {
        mode = m.value;
        s = EnvelopeSettings::fromParameters (refs, 0.0f, 0.0f, 0.0f, 0.0f, 60, false, 120.0);
        EXPECT_EQ (s.mode, m.mode) << m.value;
        EXPECT_EQ (s.oneShot, m.oneShot) << m.value;
    }
}

TEST (LiveVoices, ClearResetsEveryEntry)
{
    LiveVoice voices[liveVoiceCount];
    // Filling every field with a non-default value first makes any entry or field that the clear
    // skips show up.
    for (auto& v : voices)
        v = { 0.5f, 0.7f, 0.1f, true };

    clearLiveVoices (voices);
    for (const auto& v : voices)
    {
        EXPECT_EQ (v.key, 0.0f);
        EXPECT_EQ (v.velocity, 0.0f);
        EXPECT_EQ (v.releaseVelocity, 0.0f);
        EXPECT_FALSE (v.sounding);
    }
}
} // namespace
