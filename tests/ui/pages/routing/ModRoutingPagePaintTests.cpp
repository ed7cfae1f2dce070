// What the modulation matrix page draws: the transfer curves of the detail
// panel sampled from their paths, the GLOBAL curve against its reference, and
// the live pictures (traces, meters, the live marker) following a processor
// that renders an LFO route, and standing still when the audio stops.

#include "../../UiTestSupport.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brevalon
{
namespace
{
    // The points of a path, in order.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        // Only the starts and line ends count as points; a closing element adds none. For both
        // kinds x1 and y1 hold the end position, so a curve drawn in 64 steps comes back as 65
        // points.
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.emplace_back (it.x1, it.y1);
        return points;
    }

    // The output (-1..1) a plot point stands for.
    float outputAt (juce::Rectangle<float> plot, juce::Point<float> point)
    {
        // Screen y grows downwards, so the difference is taken from the centre: the top edge is
        // +1, the bottom -1. In the plot below the centre is y 84, and a point at y 52 gives 32 x
        // 2 / 128 = 0.5.
        return (plot.getCentreY() - point.y) * 2.0f / plot.getHeight();
    }

    // The width makes each of 64 steps 4 px, and the height makes one unit of output 64 px. The
    // corner lies off the origin so that a path ignoring the plot's position would fail.
    const juce::Rectangle<float> transferPlot { 10.0f, 20.0f, 256.0f, 128.0f };
} // namespace

TEST (MatrixTransferCurve, RoutesSampledFromTheirPaths)
{
    struct Case
    {
        const char* name;
        ModRoutingPage::RouteRow row;
        // A plain function pointer, so the lambdas in the table cannot capture anything: each
        // expected formula stands alone with its numbers.
        float (*expected) (float u); // the output at u = 0..1 across the plot
    };
    // Sets just the five fields that shape the curve; the rest of the row keeps its defaults.
    const auto route = [] (float amount, bool bipolar, float min, float max, float curve)
    {
        ModRoutingPage::RouteRow r;
        r.amount = amount;
        r.bipolar = bipolar;
        r.min = min;
        r.max = max;
        r.curve = curve;
        return r;
    };
    // In these cases 0.5 is the straight curve, and the amount scales the result. The range maps
    // 0..1 onto min..max, so 0.25..0.75 gives 0.5 at the middle, and swapped limits give a falling
    // line with no special case.
    const Case cases[] = {
        { "amount -0.5 unipolar: a quarter of the plot below the centre at the end", route (-0.5f, false, 0.0f, 1.0f, 0.5f),
          [] (float u) { return -0.5f * u; } },
        { "curve 0.75 with amount 1: u squared", route (1.0f, false, 0.0f, 1.0f, 0.75f), [] (float u) { return u * u; } },
        { "bipolar, amount 1: the diagonal through the centre", route (1.0f, true, 0.0f, 1.0f, 0.5f),
          [] (float u) { return 2.0f * u - 1.0f; } },
        { "range 0.25..0.75, amount 1", route (1.0f, false, 0.25f, 0.75f, 0.5f), [] (float u) { return 0.25f + 0.5f * u; } },
        { "amount 1 and min above max: falling", route (1.0f, false, 1.0f, 0.0f, 0.5f), [] (float u) { return 1.0f - u; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto points = pointsOf (ModRoutingPage::transferPath (transferPlot, c.row));
        // Asserted rather than expected, since the loop takes the position u = i / 64 from this
        // count, with both ends of the plot included.
        ASSERT_EQ (points.size(), 65u);
        for (size_t i = 0; i < points.size(); ++i)
        {
            const float u = (float) i / 64.0f;
            EXPECT_NEAR (points[i].x, transferPlot.getX() + transferPlot.getWidth() * u, 1.0e-3f);
            EXPECT_NEAR (outputAt (transferPlot, points[i]), c.expected (u), 2.0e-3f) << "u " << u;
        }
    }

    // The end of the first case: a quarter of the plot height below the centre.
    const auto first = pointsOf (ModRoutingPage::transferPath (transferPlot, cases[0].row));
    // An output of -0.5 is 32 px at 64 px per unit, which is 128 / 4.
    EXPECT_NEAR (first.back().y - transferPlot.getCentreY(), transferPlot.getHeight() / 4.0f, 1.0e-3f);
    EXPECT_NEAR (first.front().y, transferPlot.getCentreY(), 1.0e-3f);
}

// Gives the paint tests a page with its timer stopped, so the pictures advance only when a test
// calls timerCallback() and each reading belongs to a known amount of rendered audio.
class MatrixPaintTest : public test::UiTest
{
protected:
    MatrixPaintTest()
    {
        page.stopTimer();
        page.setSize (1232, 456);
    }

    void setGlobal (float amount, float min, float max, float curve)
    {
        const float values[] = { amount, min, max, curve };
        // The values are matched to the ids by position, so the id list has to run amount, min,
        // max, curve. They are host values from 0 to 1, where 0.5 is neutral for all four.
        const auto ids = ModRoutingPage::globalParameterIds();
        for (int i = 0; i < 4; ++i)
            processor.parameters.getParameter (ids[i])->setValueNotifyingHost (values[i]);
    }

    BrevalonProcessor processor;
    ModRoutingPage page { processor };
};

TEST_F (MatrixPaintTest, TheGlobalCurveLiesOnItsReferenceOnlyWhileNeutral)
{
    setGlobal (0.5f, 0.5f, 0.5f, 0.5f);
    auto global = page.globalTransfer();
    EXPECT_TRUE (global.bypass);
    const auto reference = pointsOf (ModRoutingPage::referencePath (transferPlot));
    const auto neutral = pointsOf (ModRoutingPage::globalTransferPath (transferPlot, global));
    ASSERT_EQ (neutral.size(), 65u);
    ASSERT_EQ (reference.size(), 65u);
    // Both paths are compared point by point: in the neutral state the curve must cover its
    // reference exactly, not merely resemble it.
    for (size_t i = 0; i < neutral.size(); ++i)
    {
        EXPECT_FLOAT_EQ (neutral[i].x, reference[i].x);
        EXPECT_FLOAT_EQ (neutral[i].y, reference[i].y) << i;
    }
    EXPECT_FLOAT_EQ (reference.front().y, transferPlot.getCentreY()) << "from the middle of the left edge";
    EXPECT_FLOAT_EQ (reference.back().y, transferPlot.getY()) << "to the top right corner";

    // GLOBAL amount at 0.75: (0.75 - 0.5) x 2 = 0.5 more, clipped at the top.
    setGlobal (0.75f, 0.5f, 0.5f, 0.5f);
    global = page.globalTransfer();
    EXPECT_FALSE (global.bypass);
    EXPECT_FLOAT_EQ (global.amount, 0.5f);
    const auto raised = pointsOf (ModRoutingPage::globalTransferPath (transferPlot, global));
    // The plot draws the transfer's result enlarged by 1.5 and clipped to -1..1, so a result above
    // two thirds already touches the top edge.
    const auto expected = [&global] (float u)
    {
        return juce::jlimit (-1.0f, 1.0f, curves::applyRouteTransfer (u, false, true, 0.0f, 1.0f, 0.5f, global) * 1.5f);
    };
    for (size_t i = 0; i < raised.size(); ++i)
        EXPECT_NEAR (outputAt (transferPlot, raised[i]), expected ((float) i / 64.0f), 1.0e-4f) << i;
    EXPECT_NEAR (outputAt (transferPlot, raised[64]), 1.0f, 1.0e-4f);
    // The two are compared at the middle because at the right end both sit on the top edge, where
    // no difference could be seen.
    EXPECT_GT (outputAt (transferPlot, raised[32]), outputAt (transferPlot, reference[32]) + 0.1f);

    // The page paints both states and every row state without complaint.
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", -0.5f);
    processor.matrix.setRouteBypassed ("lfo1", "filter1-cutoff", true);
    page.timerCallback();
    // Index -1 names no row and 0 is the one route, here negative and bypassed. Each is painted at
    // normal and at double scale.
    for (int shown : { -1, 0 })
    {
        page.showRow (shown);
        test::paintComponent (page);
        test::paintComponent (page, 2.0f);
    }
}

// A table too narrow for columns paints its rows bare: no shading of the odd
// rows, no cells; the detail panel still shows the first route.
TEST_F (MatrixPaintTest, ATableUnderItsLeastWidthPaintsNoRows)
{
    for (const char* d : { "osc1-level", "osc2-level", "osc3-level" })
        ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", d, 0.5f));
    page.setSize (150 + 1 + 140 + 1 + 300, 318);
    page.timerCallback();
    // The pixel comparison has a meaning only in this state, so the missing columns are asserted
    // before painting. The three row areas have to exist all the same.
    ASSERT_TRUE (page.getColumnEdges().empty());
    ASSERT_EQ (page.getRowAreas().size(), 3u);

    const auto image = test::paintComponent (page);
    const auto& rows = page.getRowAreas();
    const auto pixel = [&image] (juce::Point<float> at) { return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y)); };
    // Row 0 is the yardstick: row 1 would differ if odd rows were shaded. Three places across the
    // width are sampled so that a cell anywhere near them would show up too.
    for (float fx : { 0.2f, 0.5f, 0.8f })
    {
        const auto at = [&] (size_t k) { return juce::Point<float> (rows[k].getX() + rows[k].getWidth() * fx, rows[k].getCentreY()); };
        EXPECT_EQ (pixel (at (1)), pixel (at (0))) << "odd row unshaded at " << fx;
        EXPECT_EQ (pixel (at (2)), pixel (at (0))) << "no cells at " << fx;
    }
}

// With the processor rendering an LFO route, the live values the pictures draw
// move with the audio; when the audio stops they stand still.
TEST_F (MatrixPaintTest, LivePicturesFollowTheAudioAndStopWithIt)
{
    const int lfo1 = modSourceIndex ("lfo1");
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.8f));
    // The rate is raised so that the LFO moves clearly between two samples of this short run.
    processor.parameters.getParameter ("lfo1-rate")->setValueNotifyingHost (0.8f);
    processor.prepareToPlay (48000.0, 512);
    page.timerCallback();
    ASSERT_EQ (page.getRows().size(), 1u);

    juce::AudioBuffer<float> buffer (2, 512);
    // The note goes into the first block of a call at most. No note-off is sent, so it stays held
    // through later calls.
    const auto render = [&] (int blocks, bool noteOn)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (noteOn && b == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };

    std::vector<float> live, meters, sources, destinations, listed;
    // The tick comes first, since it is what copies the processor's values into the page. The
    // history indices then point at the entry that tick wrote, so each call adds one new reading
    // to every list.
    const auto sample = [&]
    {
        page.timerCallback();
        live.push_back (page.getLiveSourceValue());
        meters.push_back (page.getMeterValue (lfo1));
        sources.push_back (page.getSourceHistory()[(size_t) page.getHistoryIndex()]);
        destinations.push_back (page.getDestinationHistory()[(size_t) page.getHistoryIndex()]);
        listed.push_back (page.getSourceHistoryOf (lfo1)[(size_t) page.getSourceHistoryIndex()]);
    };
    // Counts the steps between neighbours that exceed 1e-4, not the different values: 0, 1, 0
    // counts as 2. Twelve samples can give 11 at most, so the limit of 8 leaves room for a few
    // steps that are too small.
    const auto distinct = [] (const std::vector<float>& v)
    {
        int n = 0;
        for (size_t i = 1; i < v.size(); ++i)
            n += std::abs (v[i] - v[i - 1]) > 1.0e-4f ? 1 : 0;
        return n;
    };

    render (1, true);
    for (int i = 0; i < 12; ++i)
    {
        // Four blocks of 512 are 2048 samples, about 43 ms at 48 kHz, so the twelve samples cover
        // roughly half a second.
        render (4, false);
        sample();
    }
    // Modulation values lie within -1..1, so anything above -1.5 is a true reading.
    EXPECT_GT (live.front(), -1.5f) << "a reading arrived";
    EXPECT_GE (distinct (live), 8) << "the live marker moves";
    EXPECT_GE (distinct (sources), 8) << "the source trace moves";
    EXPECT_GE (distinct (destinations), 8) << "the destination trace moves";
    EXPECT_GE (distinct (listed), 8) << "the source list's mini trace moves";
    EXPECT_GE (distinct (meters), 4) << "the meter moves";
    // No block has been rendered since the last sample, so the newest entries must still equal
    // what the matrix reports now.
    EXPECT_FLOAT_EQ (sources.back(), processor.matrix.getSourceValue ("lfo1"));
    EXPECT_FLOAT_EQ (destinations.back(), processor.matrix.getModulatedValue ("filter1-cutoff"));

    // The audio stops: the pictures' values hold.
    live.clear();
    meters.clear();
    sources.clear();
    destinations.clear();
    listed.clear();
    // Ticks without any processBlock: the page keeps sampling, but has to find the same values
    // each time.
    for (int i = 0; i < 6; ++i)
        sample();
    EXPECT_EQ (distinct (live), 0);
    EXPECT_EQ (distinct (sources), 0);
    EXPECT_EQ (distinct (destinations), 0);
    EXPECT_EQ (distinct (listed), 0);
    EXPECT_EQ (distinct (meters), 0);
    processor.releaseResources();
}
} // namespace brevalon
