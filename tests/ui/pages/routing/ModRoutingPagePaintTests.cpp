// What the modulation matrix page draws: the transfer curves of the detail
// panel sampled from their paths, the GLOBAL curve against its reference, and
// the live pictures (traces, meters, the live marker) following a processor
// that renders an LFO route, and standing still when the audio stops; and that
// every change the kept still layer is drawn from shows in the next paint.

#include "../../UiTestSupport.h"
#include "support/ImageChecks.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/BrevalonLookAndFeel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace brevalon
{
namespace
{
    // The points of a path, in order.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.emplace_back (it.x1, it.y1);
        return points;
    }

    // The output (-1..1) a plot point stands for.
    float outputAt (juce::Rectangle<float> plot, juce::Point<float> point)
    {
        return (plot.getCentreY() - point.y) * 2.0f / plot.getHeight();
    }

    const juce::Rectangle<float> transferPlot { 10.0f, 20.0f, 256.0f, 128.0f };

    // The largest difference of one channel of one pixel (the same sizes).
    int largestChannelDifference (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return 256;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
        {
            const auto* pa = da.getLinePointer (y);
            const auto* pb = db.getLinePointer (y);
            for (int i = 0; i < a.getWidth() * da.pixelStride; ++i)
                largest = std::max (largest, std::abs ((int) pa[i] - (int) pb[i]));
        }
        return largest;
    }
} // namespace

TEST (MatrixTransferCurve, RoutesSampledFromTheirPaths)
{
    struct Case
    {
        const char* name;
        ModRoutingPage::RouteRow row;
        float (*expected) (float u); // the output at u = 0..1 across the plot
    };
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
    EXPECT_NEAR (first.back().y - transferPlot.getCentreY(), transferPlot.getHeight() / 4.0f, 1.0e-3f);
    EXPECT_NEAR (first.front().y, transferPlot.getCentreY(), 1.0e-3f);
}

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
    const auto expected = [&global] (float u)
    {
        return juce::jlimit (-1.0f, 1.0f, curves::applyRouteTransfer (u, false, true, 0.0f, 1.0f, 0.5f, global) * 1.5f);
    };
    for (size_t i = 0; i < raised.size(); ++i)
        EXPECT_NEAR (outputAt (transferPlot, raised[i]), expected ((float) i / 64.0f), 1.0e-4f) << i;
    EXPECT_NEAR (outputAt (transferPlot, raised[64]), 1.0f, 1.0e-4f);
    EXPECT_GT (outputAt (transferPlot, raised[32]), outputAt (transferPlot, reference[32]) + 0.1f);

    // The page paints both states and every row state without complaint.
    processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", -0.5f);
    processor.matrix.setRouteBypassed ("lfo1", "filter1-cutoff", true);
    page.timerCallback();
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
    ASSERT_TRUE (page.getColumnEdges().empty());
    ASSERT_EQ (page.getRowAreas().size(), 3u);

    const auto image = test::paintComponent (page);
    const auto& rows = page.getRowAreas();
    const auto pixel = [&image] (juce::Point<float> at) { return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y)); };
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
    processor.parameters.getParameter ("lfo1-rate")->setValueNotifyingHost (0.8f);
    processor.prepareToPlay (48000.0, 512);
    page.timerCallback();
    ASSERT_EQ (page.getRows().size(), 1u);

    juce::AudioBuffer<float> buffer (2, 512);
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
    const auto sample = [&]
    {
        page.timerCallback();
        live.push_back (page.getLiveSourceValue());
        meters.push_back (page.getMeterValue (lfo1));
        sources.push_back (page.getSourceHistory()[(size_t) page.getHistoryIndex()]);
        destinations.push_back (page.getDestinationHistory()[(size_t) page.getHistoryIndex()]);
        listed.push_back (page.getSourceHistoryOf (lfo1)[(size_t) page.getSourceHistoryIndex()]);
    };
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
        render (4, false);
        sample();
    }
    EXPECT_GT (live.front(), -1.5f) << "a reading arrived";
    EXPECT_GE (distinct (live), 8) << "the live marker moves";
    EXPECT_GE (distinct (sources), 8) << "the source trace moves";
    EXPECT_GE (distinct (destinations), 8) << "the destination trace moves";
    EXPECT_GE (distinct (listed), 8) << "the source list's mini trace moves";
    EXPECT_GE (distinct (meters), 4) << "the meter moves";
    EXPECT_FLOAT_EQ (sources.back(), processor.matrix.getSourceValue ("lfo1"));
    EXPECT_FLOAT_EQ (destinations.back(), processor.matrix.getModulatedValue ("filter1-cutoff"));

    // The audio stops: the pictures' values hold.
    live.clear();
    meters.clear();
    sources.clear();
    destinations.clear();
    listed.clear();
    for (int i = 0; i < 6; ++i)
        sample();
    EXPECT_EQ (distinct (live), 0);
    EXPECT_EQ (distinct (sources), 0);
    EXPECT_EQ (distinct (destinations), 0);
    EXPECT_EQ (distinct (listed), 0);
    EXPECT_EQ (distinct (meters), 0);
    processor.releaseResources();
}

// A tick repaints only the live area: painted over the last frame within it,
// a frame after the audio moved is the whole page painted anew.
TEST_F (MatrixPaintTest, WhatMovesLiesInTheLiveArea)
{
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.8f));
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo2", "osc1-level", -0.6f));
    processor.parameters.getParameter ("lfo1-rate")->setValueNotifyingHost (0.8f);
    processor.parameters.getParameter ("lfo2-rate")->setValueNotifyingHost (0.7f);
    processor.prepareToPlay (48000.0, 512);
    page.timerCallback();
    page.showRow (0);
    ASSERT_FALSE (page.getSourceTraceAreas().empty());
    ASSERT_FALSE (page.getMeterStripArea().isEmpty());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto frame = test::paintComponent (page, scale);
        for (int step = 0; step < 6; ++step)
        {
            for (int b = 0; b < 3; ++b)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
            }
            page.timerCallback();
            const auto whole = test::paintComponent (page, scale);
            EXPECT_FALSE (test::samePixels (whole, frame)) << "the pictures moved at step " << step;
            {
                juce::Graphics g (frame);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (page.getLiveArea());
                page.paintEntireComponent (g, false);
            }
            EXPECT_TRUE (test::samePixels (frame, whole)) << "nothing moved outside the live area at step " << step;
        }
    }
    processor.releaseResources();
}


// The page keeps its still part as an image. After a change of each thing that
// part is drawn from (a route, the scroll, the pointer, the shown route, the
// filter, a GLOBAL value, a polarity, the theme, a colour, the size, the pixel
// scale) the next paint shows it, and is the paint of a layer made anew; with
// no change the layer is not painted again.
TEST_F (MatrixPaintTest, EveryChangeOfTheStillLayerShowsInTheNextPaint)
{
    for (int i = 0; i < 24; ++i)
    {
        ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", modulationDestinations[100 + i], 0.25f + 0.02f * (float) i));
        ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo2", modulationDestinations[140 + i], -0.3f));
    }
    page.timerCallback();
    ASSERT_GT (page.getRows().size(), (size_t) page.getVisibleRows()) << "room to scroll";
    ASSERT_FALSE (page.getSourceTraceAreas().empty());

    float scale = 1.0f;
    const auto check = [&] (const char* what, const std::function<void()>& change)
    {
        SCOPED_TRACE (what);
        const auto before = test::paintComponent (page, scale);
        EXPECT_TRUE (test::samePixels (test::paintComponent (page, scale), before));
        const int paints = page.stillPaintCount();
        change();
        const auto straight = test::paintComponent (page, scale);
        EXPECT_EQ (page.stillPaintCount(), paints) << "the frame of a change is painted straight";
        const auto after = test::paintComponent (page, scale);
        EXPECT_GT (page.stillPaintCount(), paints) << "the still layer is painted again";
        EXPECT_FALSE (test::samePixels (after, before)) << "the change shows";
        EXPECT_LE (largestChannelDifference (straight, after), 16) << "painted straight and through the layer alike";
        // A paint at another scale throws the layer away: the next one is made anew.
        test::paintComponent (page, scale * 1.5f);
        EXPECT_TRUE (test::samePixels (test::paintComponent (page, scale), after)) << "as a layer made anew paints it";
        const int settled = page.stillPaintCount();
        test::paintComponent (page, scale);
        EXPECT_EQ (page.stillPaintCount(), settled) << "no change, no new layer";
    };

    for (float s : { 1.0f, 2.0f })
    {
        scale = s;
        const auto row = [&] (int k) { return page.getRowAreas()[(size_t) k]; };
        check ("a route's amount", [&]
        {
            const auto& r = page.getRows()[0];
            processor.matrix.setRouteAmount (modulationSources[r.source], r.destinationId, r.amount > 0.5f ? 0.2f : 0.9f);
            page.timerCallback();
        });
        check ("a route bypassed", [&]
        {
            const auto& r = page.getRows()[1];
            processor.matrix.setRouteBypassed (modulationSources[r.source], r.destinationId, ! r.bypassed);
            page.timerCallback();
        });
        check ("the row scroll", [&]
        {
            page.mouseWheelMove (test::mouseAt (page, row (0).getCentre()), { 0.0f, page.getRowScroll() > 0 ? 1.0f : -1.0f, false, false, false });
        });
        // Over a row's destination name (no region), then over its BYP cell:
        // the same route is shown, only the hover moves.
        const auto cells = page.columnCells (row (2).getY() + 1.0f, row (2).getHeight() - 2.0f);
        page.mouseMove (test::mouseAt (page, cells[4].getCentre()));
        check ("the pointer over a BYP cell", [&] { page.mouseMove (test::mouseAt (page, cells[0].getCentre())); });
        check ("the pointer away", [&] { page.mouseExit (test::mouseAt (page, { 1.0f, 1.0f })); });
        check ("the shown route", [&] { page.showRow (page.getShownRow() == 3 ? 4 : 3); });
        check ("one source listed", [&] { page.handleRegionCommand (ModRoutingPage::sourceChipBase + modSourceIndex ("lfo2")); });
        check ("all sources listed", [&] { page.handleRegionCommand (ModRoutingPage::allSourcesChip); });
        check ("a GLOBAL value", [&] { setGlobal (page.globalTransfer().bypass ? 0.8f : 0.5f, 0.5f, 0.5f, 0.5f); });
        check ("a source's polarity", [&]
        {
            auto* unipolar = processor.parameters.getParameter ("lfo1-unipolar");
            unipolar->setValueNotifyingHost (unipolar->getValue() > 0.5f ? 0.0f : 1.0f);
        });
        check ("an ink override", [&] { palette::get().inkOverride = juce::Colour (0xffe05050); });
        check ("one colour", [&] { palette::get().accentWarm = palette::get().accentWarm.withRotatedHue (0.3f); });
        check ("the theme applied again", [&] { theme::apply ("dark"); });
        check ("the size", [&] { page.setSize (page.getWidth() - 40, page.getHeight() == 456 ? 318 : 456); });
    }

    // The pixel scale: a layer made at 100 % is not stretched to 200 %.
    page.setSize (1232, 456);
    test::paintComponent (page, 1.0f);
    const auto doubled = test::paintComponent (page, 2.0f);
    test::paintComponent (page, 3.0f);
    EXPECT_TRUE (test::samePixels (test::paintComponent (page, 2.0f), doubled));
    theme::switchTo ("dark");
}
} // namespace brevalon
