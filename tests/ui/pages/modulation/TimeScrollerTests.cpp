// The envelope time scroller's geometry on panels of chosen sizes, and the
// scrolls its thumb and buttons make.

#include "ModulatorTestSupport.h"

#include "ui/pages/modulation/EnvelopeCurveModel.h"

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    class TimeScrollerTest : public test::ModulatorTest
    {
    protected:
        // Sizes the panel until the plot (or, with track, the time track) has the width.
        static bool plotWide (ModulatorPanel& panel, int width, bool track = false)
        {
            for (int w = 1; w < 1400; ++w)
            {
                panel.setSize (w, panel.getHeight());
                if ((track ? panel.timeTrackArea().getWidth() : (int) panel.plotArea().getWidth()) == width)
                    return true;
            }
            return false;
        }
    };
} // namespace

TEST_F (TimeScrollerTest, TheBarButtonsAndTrackFollowThePlotSize)
{
    // The canvas is never lower than 128 px, so the height rule is shown on plots of its own.
    struct Case
    {
        juce::Rectangle<int> plot;
        bool bar;
        bool buttons;
        int track;
    };
    const Case cases[] {
        { { 10, 20, 300, 33 }, false, false, 0 }, { { 10, 20, 300, 34 }, true, true, 278 },
        { { 10, 20, 37, 100 }, true, false, 37 }, { { 10, 20, 38, 100 }, true, true, 16 },
    };
    for (const auto& c : cases)
    {
        const auto bar = ModulatorPanel::timeBarFor (c.plot);
        EXPECT_EQ (! bar.isEmpty(), c.bar) << c.plot.toString();
        if (c.bar)
        {
            EXPECT_EQ (bar, juce::Rectangle<int> (c.plot.getX(), c.plot.getBottom() - 11, c.plot.getWidth(), 11));
        }
        EXPECT_EQ (! ModulatorPanel::timeButtonFor (bar, false).isEmpty(), c.buttons) << c.plot.toString();
        EXPECT_EQ (ModulatorPanel::timeTrackFor (bar).getWidth(), c.track) << c.plot.toString();
        if (c.buttons)
        {
            EXPECT_EQ (ModulatorPanel::timeButtonFor (bar, false), bar.withWidth (11));
            EXPECT_EQ (ModulatorPanel::timeButtonFor (bar, true), bar.withLeft (bar.getRight() - 11));
        }
    }

    // On the panel: the bar along the plot's bottom and the buttons under the pointer.
    auto panel = envelopeOnePanel();
    ASSERT_TRUE (panel->isEnvelopePage());
    const auto plot = panel->plotArea().toNearestInt();
    const auto bar = panel->timeBarArea();
    EXPECT_EQ (bar, juce::Rectangle<int> (plot.getX(), plot.getBottom() - 11, plot.getWidth(), 11));
    EXPECT_EQ (panel->timeButtonAt (bar.getPosition()), 0);
    EXPECT_EQ (panel->timeButtonAt (bar.getTopRight() - juce::Point<int> (1, 0)), 1);
    EXPECT_EQ (panel->timeButtonAt (bar.getCentre()), -1);
    ASSERT_TRUE (plotWide (*panel, 37));
    EXPECT_EQ (panel->timeButtonAt (panel->timeBarArea().getPosition()), -1) << "no buttons on a 37-px bar";

    // Off an envelope page every area is empty.
    auto lfo = makePanel (Kind::lfo);
    EXPECT_FALSE (lfo->isEnvelopePage());
    EXPECT_TRUE (lfo->timeBarArea().isEmpty());
    EXPECT_TRUE (lfo->timeThumbArea().isEmpty());
    EXPECT_FALSE (lfo->canScrollTime());
}

TEST_F (TimeScrollerTest, TheThumbShowsAndMovesTheWindow)
{
    auto panel = envelopeOnePanel();
    auto* model = panel->currentEnvelopeModel();

    // The whole envelope in view: a thumb as wide as the track, nothing to scroll.
    EXPECT_FALSE (panel->canScrollTime());
    EXPECT_EQ (panel->timeThumbArea(), panel->timeTrackArea());
    const float start = model->visibleStart();
    panel->scrollTimeToThumb (40);
    panel->scrollTimeToEnd (true);
    EXPECT_EQ (model->visibleStart(), start);

    // A quarter window in a 200-px track.
    ASSERT_TRUE (plotWide (*panel, 200, true));
    model->zoomAround (0.25f, 0.0f);
    const float span = model->visibleSpan(), limit = model->scrollLimit();
    ASSERT_NEAR (span / limit, 0.25f, 1.0e-4);
    EXPECT_TRUE (panel->canScrollTime());
    EXPECT_EQ (panel->timeThumbArea().getWidth(), 50);
    EXPECT_EQ (panel->timeThumbArea().getX(), panel->timeTrackArea().getX());
    panel->scrollTimeToThumb (75);
    EXPECT_NEAR (model->visibleStart(), 0.5f * (limit - span), 1.0e-4) << "half of the scroll range";
    EXPECT_EQ (panel->timeThumbArea().getX(), panel->timeTrackArea().getX() + 75);
    panel->scrollTimeToThumb (500);
    EXPECT_NEAR (model->visibleStart(), limit - span, 1.0e-4) << "clamped to the end";

    panel->scrollTimeToEnd (false);
    EXPECT_EQ (model->visibleStart(), 0.0f);
    panel->scrollTimeToEnd (true);
    EXPECT_NEAR (model->visibleStart(), limit - span, 1.0e-4);
    EXPECT_EQ (panel->timeThumbArea().getRight(), panel->timeTrackArea().getRight());
}
} // namespace brevalon
