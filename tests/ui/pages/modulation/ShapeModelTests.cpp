// The LFO and tracker curve models on a hosted processor: default and stored
// shapes, preset timing, grids, typed and nudged positions.

#include "ModulatorTestSupport.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Shapes.h"
#include "ui/controls/GridStepper.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ShapeCurveModels.h"

namespace brevalon
{
namespace
{
    // The sizes are compared first because the loop uses a's positions to index b, and a shorter b
    // would be read past its end. Nodes are matched in order.
    bool sameShape (const std::vector<CurveNode>& a, const std::vector<CurveNode>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (! shapes::sameNode (a[i], b[i]))
                return false;
        return true;
    }

    // The first named preset whose rate is the division.
    int presetWithRate (const char* rate)
    {
        // The rate goes through juce::String so that the text is compared; two char pointers would
        // compare addresses. Computed shapes come first in the numbering, so table entry 0 is
        // returned as computedCount.
        for (int i = 0; i < shapes::presetCount; ++i)
            if (juce::String (shapes::presets[(size_t) i].rate) == rate)
                return shapes::computedCount + i;
        return -1;
    }

    // Both models take one-based numbers, as in "lfo1-wave" and "track2-source", while the curve
    // store counts from 0: LFO 1 is lfoShape (0).
    class ShapeModelTest : public test::ModulatorTest
    {
    protected:
        LfoCurveModel lfo { processor, processor.parameters, 1 };
        TrackerCurveModel tracker { processor, processor.parameters, 2 };
    };
} // namespace

// nodes() returns the stored shape if there is one and otherwise the preset the wave parameter
// selects, from shape 0 at 0.0 to shape 71 at 1.0.
TEST_F (ShapeModelTest, AnLfoShowsItsWavePresetUntilAShapeIsStored)
{
    set ("lfo1-wave", 0.0f);
    EXPECT_TRUE (sameShape (lfo.nodes(), presetShapeNodes (0)));
    set ("lfo1-wave", 1.0f);
    EXPECT_TRUE (sameShape (lfo.nodes(), presetShapeNodes (71)));
    EXPECT_TRUE (sameShape (presetShapeNodes (500), presetShapeNodes (71))) << "clamped";
    EXPECT_TRUE (sameShape (presetShapeNodes (-3), presetShapeNodes (0)));

    const std::vector<CurveNode> drawn { { 0.0f, 0.2f, 0.0f, -1 }, { 0.5f, 0.9f, 1.0f, 3 }, { 1.0f, 0.2f, 0.0f, -1 } };
    lfo.setNodes (drawn);
    EXPECT_TRUE (sameShape (lfo.nodes(), drawn));
    set ("lfo1-wave", 0.0f);
    EXPECT_TRUE (sameShape (lfo.nodes(), drawn)) << "a stored shape ignores \"-wave\"";
    // The reset empties the store instead of writing a preset into it, so the wave parameter
    // counts again; it was last set to 0, hence shape 0.
    lfo.resetToDefault();
    EXPECT_TRUE (processor.curveStore.lfoShape (0).empty());
    EXPECT_TRUE (sameShape (lfo.nodes(), presetShapeNodes (0)));

    EXPECT_TRUE (lfo.isPeriodic());
    set ("lfo1-phase", 0.25f);
    EXPECT_NEAR (lfo.phaseOffset(), 0.25f, 1.0e-4);
    // 7.5 / 32 is the middle of the eighth of 32 equal slots, clear of both edges, and the eighth
    // slot means 8 columns.
    set ("lfo1-grid", 7.5f / 32.0f);
    EXPECT_EQ (lfo.gridColumns(), 8);
    EXPECT_EQ (lfo.gridColumns(), GridStepper::gridDivisions (parameter ("lfo1-grid")));
    EXPECT_EQ (lfo.gridRows(), GridStepper::gridDivisions (parameter ("lfo1-grid-down")));
    EXPECT_FALSE (lfo.hasTimeView());
}

TEST_F (ShapeModelTest, ANamedPresetSetsTheTimingAsOneGestureEach)
{
    const int quarter = presetWithRate ("1/4");
    ASSERT_GE (quarter, shapes::computedCount);
    const bool unipolar = shapes::presets[(size_t) (quarter - shapes::computedCount)].unipolar != 0;
    // Sync, rate and polarity start at values the preset has to change; polarity is the opposite
    // of the preset's own. The counters are made afterwards, so this set-up is not counted.
    set ("lfo1-sync", 0.0f);
    set ("lfo1-rate", 0.1f);
    set ("lfo1-unipolar", unipolar ? 0.0f : 1.0f);

    test::GestureCounter sync (*parameter ("lfo1-sync")), rate (*parameter ("lfo1-rate")),
        polarity (*parameter ("lfo1-unipolar"));
    LfoCurveModel::applyPresetTiming (processor.parameters, 1, quarter);
    EXPECT_EQ (value ("lfo1-sync"), 1.0f);
    // 11.5 / 24 is the middle of row 11 of 24, counted from 0.
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", 11.5f / 24.0f)) << "\"1/4\" is row 11";
    EXPECT_EQ (value ("lfo1-unipolar"), unipolar ? 1.0f : 0.0f);
    for (auto* counter : { &sync, &rate, &polarity })
    {
        EXPECT_EQ (counter->begins, 1);
        EXPECT_TRUE (counter->balanced());
    }

    // The computed shapes leave the timing alone.
    set ("lfo1-sync", 0.0f);
    set ("lfo1-rate", 0.1f);
    // Cleared after the two sets above, so the sum below counts only what applyPresetTiming
    // changes.
    sync.reset();
    rate.reset();
    polarity.reset();
    for (int k : { 0, 17, 31 })
        LfoCurveModel::applyPresetTiming (processor.parameters, 1, k);
    EXPECT_EQ (sync.changes + rate.changes + polarity.changes, 0);
    EXPECT_EQ (value ("lfo1-sync"), 0.0f);
}

TEST_F (ShapeModelTest, ATrackerPassesItsInputThroughUntilAShapeIsStored)
{
    const auto line = tracker.nodes();
    ASSERT_EQ (line.size(), 2u);
    EXPECT_TRUE (sameShape (line, { { 0.0f, 0.0f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } }));
    EXPECT_FALSE (tracker.isPeriodic());
    EXPECT_FLOAT_EQ (tracker.phaseOffset(), 0.0f);

    const auto revision = processor.revisions.stateRevision.load();
    const std::vector<CurveNode> drawn { { 0.0f, 1.0f, 0.0f, -1 }, { 1.0f, 0.0f, -2.0f, -1 } };
    tracker.setNodes (drawn);
    EXPECT_TRUE (sameShape (tracker.nodes(), drawn));
    EXPECT_GT (processor.revisions.stateRevision.load(), revision);
    // The shape is a property of the parameter state tree, named with the tracker's own number, so
    // storing one for tracker 2 must not create one for tracker 1.
    EXPECT_TRUE (processor.parameters.state.hasProperty ("uiTrackerShape2"));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("uiTrackerShape1"));
    tracker.resetToDefault();
    EXPECT_TRUE (sameShape (tracker.nodes(), line));

    // Ten columns only while the source is "Note".
    const int columns[] { 10, 8, 8, 8, 8 };
    for (int source = 0; source < 5; ++source)
    {
        // The middle of each fifth, from 0.1 to 0.9, selects the five sources in turn without
        // landing on an edge.
        set ("track2-source", ((float) source + 0.5f) / 5.0f);
        EXPECT_EQ (tracker.gridColumns(), columns[source]) << source;
        EXPECT_EQ (tracker.gridRows(), 8);
    }
    TrackerCurveModel outside (processor, processor.parameters, 9);
    outside.setNodes (drawn);
    EXPECT_TRUE (sameShape (outside.nodes(), line)) << "no tracker 9: nothing stored";
    EXPECT_TRUE (outside.isSourceFirst()) << "no source parameter";
}

TEST_F (ShapeModelTest, TypedAndNudgedPositionsArePercentages)
{
    struct Case
    {
        const char* text;
        bool accepted;
        float x;
    };
    // "2e1" is 20 and gives 0.2. Numbers outside 0 to 100 are accepted and clamped, while text
    // without a number is refused, and so is the entry with blanks around number and sign.
    const Case cases[] { { "50", true, 0.5f },     { "50%", true, 0.5f }, { " 25.5 % ", false, 0.0f },
                         { "150", true, 1.0f },    { "-5", true, 0.0f },  { "half", false, 0.0f },
                         { "%", false, 0.0f },     { "2e1", true, 0.2f } };
    for (const auto& c : cases)
    {
        // 0.33 is no row's result, so it shows that refused text leaves x as it was.
        float x = 0.33f;
        EXPECT_EQ (tracker.parseTime (c.text, x), c.accepted) << c.text;
        EXPECT_FLOAT_EQ (x, c.accepted ? c.x : 0.33f) << c.text;
    }

    // A typed 150 puts a node at its right limit.
    auto nodes = std::vector<CurveNode> { { 0.0f, 0.0f, 0.0f, -1 }, { 0.3f, 0.5f, 0.0f, -1 }, { 0.7f, 0.5f, 0.0f, -1 }, { 1.0f, 1.0f, 0.0f, -1 } };
    float x = 0.0f;
    ASSERT_TRUE (lfo.parseTime ("150", x));
    auto target = nodes[1];
    target.x = x;
    // x is 1.0 here, beyond the neighbour at 0.7, so moveNode stops the node 0.005 short of it and
    // writes the result into the vector.
    lfo.moveNode (nodes, 1, target, false, 8, 8);
    EXPECT_NEAR (nodes[1].x, 0.695f, 1.0e-6);

    EXPECT_EQ (lfo.timeText (0.253f), "25.3%");
    EXPECT_EQ (lfo.timeText (0.5f), "50%");
    EXPECT_EQ (lfo.timeText (1.7f), "100%");
    // One step is 0.005, so 0.2 goes up by 0.1 to 0.3, and 0.02 less 0.1 would be negative and
    // stops at 0.
    EXPECT_NEAR (tracker.nudgeTime (0.2f, 20), 0.3f, 1.0e-6) << "20 steps are 10 %";
    EXPECT_FLOAT_EQ (tracker.nudgeTime (0.02f, -20), 0.0f);

    // The casts give both entries one type; the loop could not deduce one from a braced list of
    // two different pointer types.
    for (const CurveModel* model : { static_cast<const CurveModel*> (&lfo), static_cast<const CurveModel*> (&tracker) })
    {
        EXPECT_TRUE (model->canMoveNode (0) && model->canDeleteNode (0) && model->canEditLevel (0) && model->hasCurveHandle (0));
        EXPECT_TRUE (model->canInsertAt (nodes, 0.5f));
        EXPECT_FLOAT_EQ (model->curveLimit (0), 3.0f);
        EXPECT_TRUE (model->isViewAtDefault());
    }
}

TEST_F (ShapeModelTest, EveryPageGetsTheModelOfItsEntry)
{
    auto lfos = makePanel (test::ModulatorTest::Kind::lfo);
    auto trackers = makePanel (test::ModulatorTest::Kind::tracker);
    auto envelopes = makePanel (test::ModulatorTest::Kind::envelope);
    const auto check = [] (ModulatorPanel& panel)
    {
        for (int i = 0; i < panel.pageCount(); ++i)
        {
            const auto& page = panel.page (i);
            const auto* model = page.model.get();
            // Envelope entries count from 0, LFO and tracker entries from 1, hence the different
            // limits. dynamic_cast also gives null for a null model, so an entry whose page has no
            // model fails like one with the wrong model.
            if (page.entry.envelope >= 0)
                EXPECT_NE (dynamic_cast<const EnvelopeCurveModel*> (model), nullptr) << i;
            else if (page.entry.lfo >= 1)
                EXPECT_NE (dynamic_cast<const LfoCurveModel*> (model), nullptr) << i;
            else if (page.entry.tracker >= 1)
                EXPECT_NE (dynamic_cast<const TrackerCurveModel*> (model), nullptr) << i;
            else
                EXPECT_EQ (model, nullptr) << i;
        }
    };
    check (*lfos);
    check (*trackers);
    check (*envelopes);
}
} // namespace brevalon
