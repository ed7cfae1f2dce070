/*
 * Checks the library of 72 modulation shapes and the parser for preset definitions. A shape is a
 * list of nodes with x and level in 0..1, while wave and evaluate speak in -1..1, so the tests
 * convert between the two. Some shapes are fixed node lists, some are sampled from a function, and
 * others are parsed from text. Steep jumps appear as two nodes 0.002 apart, which explains the odd
 * positions such as 0.248 and 0.998.
 */
#include "engine/modulation/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon
{
namespace
{
// Counts pairs of neighbouring nodes that change level within one jump. The limit of 0.0021 is a
// little above the jump width of 0.002 so that float rounding does not hide an edge. Two close
// nodes of equal level do not count.
int edgesOf (const shapes::Shape& shape)
{
    int edges = 0;
    for (size_t i = 1; i < shape.size(); ++i)
        if (shape[i].x - shape[i - 1].x < 0.0021f && shape[i].level != shape[i - 1].level)
            ++edges;
    return edges;
}

// The size is asserted first, since a shorter shape would be read past its end. That assert leaves
// only this helper, and the calling test goes on. Links are compared with -1, not with the
// expected node.
void expectNodes (const shapes::Shape& shape, const std::vector<CurveNode>& expected)
{
    ASSERT_EQ (shape.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR (shape[i].x, expected[i].x, 1.0e-6f) << "node " << i;
        EXPECT_NEAR (shape[i].level, expected[i].level, 1.0e-6f) << "node " << i;
        EXPECT_NEAR (shape[i].curve, expected[i].curve, 1.0e-6f) << "node " << i;
        EXPECT_EQ (shape[i].link, -1);
    }
}

// Maps -1..1 to 0..1, so -0.3 becomes 0.35.
float levelAt (float bipolar)
{
    return bipolar * 0.5f + 0.5f;
}
} // namespace

TEST (Shapes, LibraryHolds72SortedShapesWithinRange)
{
    ASSERT_EQ (shapes::library().size(), 72u);

    for (int i = 0; i < shapes::count; ++i)
    {
        const auto& shape = shapes::get (i);
        ASSERT_GE (shape.size(), 2u) << shapes::name (i);
        EXPECT_EQ (shape.front().x, 0.0f) << shapes::name (i);
        // The five listed shapes are made of steps and end at the last step's final node, 0.002
        // before the cycle ends. The others reach 1.
        EXPECT_NEAR (shape.back().x, i == 25 || i == 26 || i == 27 || i == 28 || i == 31 ? 0.998f : 1.0f, 1.0e-7f)
            << shapes::name (i);

        for (size_t n = 0; n < shape.size(); ++n)
        {
            EXPECT_GE (shape[n].x, 0.0f);
            EXPECT_LE (shape[n].x, 1.0f);
            EXPECT_GE (shape[n].level, 0.0f);
            EXPECT_LE (shape[n].level, 1.0f);
            EXPECT_EQ (shape[n].link, -1);
            if (n > 0)
            {
                // Equal positions are allowed, going back is not.
                EXPECT_GE (shape[n].x, shape[n - 1].x) << shapes::name (i) << " node " << n;
            }
        }

        EXPECT_EQ (shape, shapes::make (i)) << "the library holds exactly what make builds";
    }
}

TEST (Shapes, IndicesAreClamped)
{
    // Comparing addresses shows that get returns a reference to the stored shape and that an index
    // out of range leads to the first or last one. make returns new shapes, so those are compared
    // by content.
    EXPECT_EQ (&shapes::get (-5), &shapes::get (0));
    EXPECT_EQ (&shapes::get (100), &shapes::get (71));
    EXPECT_EQ (shapes::make (-3), shapes::make (0));
    EXPECT_EQ (shapes::make (500), shapes::make (71));
    EXPECT_EQ (shapes::evaluate (-1, 0.25f), shapes::evaluate (0, 0.25f));
}

TEST (Shapes, NodeListShapesMatchTheirDefinitions)
{
    expectNodes (shapes::get (0), { { 0, 0.5f, 0, -1 }, { 0.25f, 1, -0.257f, -1 }, { 0.5f, 0.5f, 0.257f, -1 },
                                    { 0.75f, 0, -0.257f, -1 }, { 1, 0.5f, 0.257f, -1 } });
    expectNodes (shapes::get (13), { { 0, 1, 0, -1 }, { 0.123f, 1, 0, -1 }, { 0.125f, 0, 0, -1 }, { 1, 0, 0, -1 } });
    expectNodes (shapes::get (17), { { 0, 0, 0, -1 }, { 0.2f, 1, 0, -1 }, { 0.5f, 1, 0, -1 }, { 0.7f, 0, 0, -1 }, { 1, 0, 0, -1 } });

    const auto& zigzag = shapes::get (4);
    ASSERT_EQ (zigzag.size(), 9u);
    EXPECT_EQ (zigzag[3].x, 0.375f);
    EXPECT_EQ (zigzag[3].level, 0.0f);
    EXPECT_EQ (zigzag[8].level, 1.0f);

    const auto& riser = shapes::get (11);
    ASSERT_EQ (riser.size(), 17u);
    EXPECT_FLOAT_EQ (riser[2].x, 0.25f * std::sqrt (2.0f));
    EXPECT_EQ (riser[16].x, 1.0f);
    EXPECT_EQ (riser[16].level, 1.0f);
    EXPECT_EQ (riser[15].level, 0.0f);

    const auto& sampleAndHold = shapes::get (31);
    ASSERT_EQ (sampleAndHold.size(), 16u);
    EXPECT_FLOAT_EQ (sampleAndHold[2].level, levelAt (-0.3f));
    // Nodes come in pairs here, start and end of a step. Node 3 ends the second of 8 steps, at 2/8
    // - 0.002 = 0.248.
    EXPECT_FLOAT_EQ (sampleAndHold[3].x, 0.248f);
}

TEST (Shapes, SampledShapesFollowTheirFunctions)
{
    const auto& sine2 = shapes::get (1);
    ASSERT_EQ (sine2.size(), 29u);
    EXPECT_NEAR (sine2[7].level, 0.5f, 1.0e-5f); // x = 0.25: sin (pi)
    // The last of the 29 nodes is sampled at 0.9999 instead of 1, so its expected level comes from
    // the sine just before the end of the cycle.
    EXPECT_NEAR (sine2[28].level, levelAt (std::sin (4.0f * 3.14159265f * 0.9999f)), 1.0e-5f);

    const auto& expUp = shapes::get (7);
    ASSERT_EQ (expUp.size(), 17u);
    EXPECT_NEAR (expUp[0].level, 0.0f, 1.0e-6f);
    EXPECT_NEAR (expUp[16].level, 1.0f, 1.0e-3f);

    const auto& echoes = shapes::get (9);
    EXPECT_NEAR (echoes[7].level, levelAt (2.0f * 0.6f - 1.0f), 1.0e-6f) << "second quarter starts at 0.6";

    const auto& bounceShape = shapes::get (10);
    EXPECT_NEAR (bounceShape[0].level, 1.0f, 1.0e-6f);
    EXPECT_NEAR (shapes::wave (10, 0.3551f), -1.0f, 1.0e-5f) << "the ball touches the ground";
    // The middle of the first bounce is at 0.3551 + 0.12075 = 0.47585. Its height of 0.68 is 0.36
    // in the range -1..1.
    EXPECT_NEAR (shapes::wave (10, 0.3551f + 0.2415f / 2.0f), 0.68f * 2.0f - 1.0f, 1.0e-4f) << "top of the first bounce";

    const auto& stairs = shapes::get (25);
    ASSERT_EQ (stairs.size(), 16u);
    // Node 2k starts step k, and 8 steps spread over 0..1 differ by 1/7.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR (stairs[(size_t) (2 * k)].level, (float) k / 7.0f, 1.0e-6f);

    const auto& upDown = shapes::get (27);
    ASSERT_EQ (upDown.size(), 32u);
    // There are 16 steps here, so node 14 starts step 7, node 16 step 8 and node 30 step 15. The
    // top level lasts two steps before the way down begins.
    EXPECT_NEAR (upDown[14].level, 1.0f, 1.0e-6f);
    EXPECT_NEAR (upDown[16].level, 1.0f, 1.0e-6f) << "k = 8 falls back to h = 7";
    EXPECT_NEAR (upDown[30].level, 0.0f, 1.0e-6f);

    EXPECT_NEAR (shapes::get (28)[10].level, levelAt (-1.0f), 1.0e-6f);
    EXPECT_NEAR (shapes::get (29)[0].level, levelAt (0.3f), 1.0e-6f);
    EXPECT_EQ (shapes::wave (2, 0.3f), 0.0f) << "node-list shapes have no function";
}

TEST (Shapes, RhythmsKeepAtMostFifteenEdges)
{
    const auto& gate = shapes::get (18);
    // 32 nodes are the first, the last and two for each of 15 edges. Node 30 is therefore the
    // second node of edge 15, at 15/32. Edges after that are dropped, so the second half of the
    // cycle stays silent.
    ASSERT_EQ (gate.size(), 32u);
    EXPECT_EQ (edgesOf (gate), 15);
    EXPECT_EQ (gate[30].x, 15.0f / 32.0f);
    EXPECT_EQ (gate[30].level, 0.0f) << "the 15th edge falls";
    EXPECT_EQ (gate.back().level, 0.0f) << "and stays low until the end";
    EXPECT_EQ (shapes::evaluate (18, 0.75f), -1.0f);

    for (int index : { 19, 23 })
    {
        const auto& shape = shapes::get (index);
        EXPECT_EQ (edgesOf (shape), 15) << shapes::name (index);
        EXPECT_EQ (shape.size(), 32u);
        EXPECT_EQ (shape.back().level, 0.0f);
    }

    const auto& gallop = shapes::get (20);
    EXPECT_EQ (gallop.front().level, 1.0f);
    // 1.5/16 is the middle of the second sixteenth, well away from the jumps on both sides.
    EXPECT_EQ (shapes::evaluate (20, 1.5f / 16.0f), -1.0f) << "step 1 of each beat is silent";
}

TEST (Shapes, StepShapesEndJustBeforeTheCycle)
{
    for (int index : { 25, 26, 27, 28, 31 })
    {
        const auto& shape = shapes::get (index);
        EXPECT_FLOAT_EQ (shape.back().x, 0.998f);
        const float last = shape.back().level * 2.0f - 1.0f;
        // Both positions lie behind the last node, where evaluate must hold the last level instead
        // of running towards the start of the next cycle.
        EXPECT_FLOAT_EQ (shapes::evaluate (index, 0.999f), last) << shapes::name (index);
        EXPECT_FLOAT_EQ (shapes::evaluate (index, 1.0f), last);
    }

    EXPECT_FLOAT_EQ (shapes::evaluate (2, 0.25f), 0.0f) << "Tri at a quarter is level 0.5";
}

TEST (Shapes, PresetNotation)
{
    const auto& accents = shapes::get (32);
    EXPECT_EQ (accents.front().x, 0.0f);
    EXPECT_EQ (accents.front().level, 1.0f);
    EXPECT_EQ (accents.back().x, 1.0f);
    EXPECT_FLOAT_EQ (accents.back().level, 0.35f);
    EXPECT_NEAR (accents[1].x, 1.0f / 16.0f - 0.002f, 1.0e-6f);
    EXPECT_FLOAT_EQ (accents[1].level, 1.0f);
    EXPECT_FLOAT_EQ (accents[2].x, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ (accents[2].level, 0.35f);

    // A jump begins 0.002 of the cycle before its position. With a length of 16 that is 0.032,
    // hence 5.968 before 6 and 11.968 before 12.
    expectNodes (shapes::get (39), { { 0, 1, 0, -1 }, { 5.968f / 16.0f, 0, -0.5f, -1 }, { 0.375f, 0.8f, 0, -1 },
                                     { 11.968f / 16.0f, 0, -0.5f, -1 }, { 0.75f, 0.65f, 0, -1 }, { 1, 0, -0.5f, -1 } });

    // Equal step values add nothing; a point at 0 with ">" adds only the level after it.
    const ShapePreset steps { "TEST", "Steps", "1 bar", 1, 4.0f, "S0=.5,.5,1" };
    expectNodes (shapes::parseDefinition (steps), { { 0, 0.5f, 0, -1 }, { 1.992f / 4.0f, 0.5f, 0, -1 },
                                                    { 0.5f, 1, 0, -1 }, { 1, 1, 0, -1 } });

    // The level 1.5 is limited to 1, "~" sets the curve of that point, and the definition ends at
    // position 2, so the last level is carried on to the end of the cycle.
    const ShapePreset jump { "TEST", "Jump", "1 bar", 1, 4.0f, "0:0>.5   2:1.5~.4" };
    expectNodes (shapes::parseDefinition (jump), { { 0, 0.5f, 0, -1 }, { 0.5f, 1, 0.4f, -1 }, { 1, 1, 0, -1 } });

    EXPECT_EQ (shapes::get (71).size(), 4u); // "0:0 7:1>0~.5 8:0"
    EXPECT_FLOAT_EQ (shapes::get (71)[1].curve, 0.5f);
    // A curve above 1 is kept as given; the limit on levels does not apply to it.
    EXPECT_FLOAT_EQ (shapes::get (63)[2].curve, 1.2f);
}

TEST (Shapes, CatalogueNamesAndGroups)
{
    EXPECT_STREQ (shapes::name (0), "Sine");
    EXPECT_STREQ (shapes::name (31), "S&H");
    EXPECT_STREQ (shapes::name (32), "Accent Sixteenths");
    EXPECT_STREQ (shapes::name (71), "Swell And Cut");
    EXPECT_STREQ (shapes::group (4), "BASIC");
    EXPECT_STREQ (shapes::group (11), "RAMPS");
    EXPECT_STREQ (shapes::group (12), "PULSES");
    EXPECT_STREQ (shapes::group (24), "RHYTHMS");
    EXPECT_STREQ (shapes::group (27), "STAIRS");
    EXPECT_STREQ (shapes::group (28), "RANDOM");
    EXPECT_STREQ (shapes::group (44), "DECAYS");
    // The preset table has its own numbering: entry 27 is "Slow Tide", while library index 27
    // belongs to the stairs.
    EXPECT_STREQ (shapes::presets[27].name, "Slow Tide");
    EXPECT_STREQ (shapes::presets[27].rate, "8 bar");
    EXPECT_EQ (shapes::presets[27].unipolar, 0);
    EXPECT_EQ (shapes::presets[27].length, 8.0f);
}

TEST (Shapes, SameNodeAllowsASmallTolerance)
{
    const CurveNode a { 0.5f, 0.5f, 1.0f, 3 };
    // Position, level and curve may differ by a little under 0.0001, and a difference of 0.0002 is
    // too much. The link is an index and has to match exactly.
    EXPECT_TRUE (shapes::sameNode (a, { 0.50009f, 0.49992f, 1.00005f, 3 }));
    EXPECT_FALSE (shapes::sameNode (a, { 0.5002f, 0.5f, 1.0f, 3 }));
    EXPECT_FALSE (shapes::sameNode (a, { 0.5f, 0.5f, 1.0f, -1 }));
}
} // namespace brevalon
