// The modulator panel's own painting: route counts that follow the matrix
// revision, every page of the three panels painted, previews on tall tabs.

#include "ModulatorTestSupport.h"

#include "ui/pages/modulation/CanvasPainters.h"

namespace brevalon
{
namespace
{
    using Kind = test::ModulatorTest::Kind;

    // Paints whole panels into images and judges them by counters and by pixels. The tests change
    // the matrix, the page or the activity history between two snapshots, then compare what was
    // recounted or redrawn. The snapshots are taken at scale 1, so a panel coordinate is also a
    // pixel coordinate in the image.
    class PanelPaintingTest : public test::ModulatorTest
    {
    protected:
        static juce::Image snapshot (ModulatorPanel& panel) { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }
    };
} // namespace

TEST_F (PanelPaintingTest, RouteCountsFollowTheMatrixRevision)
{
    auto panel = makePanel (Kind::lfo);
    snapshot (*panel);
    // Taken after the first paint, so the checks below measure only the recounts that come later.
    const int counted = panel->getRouteRecounts();
    EXPECT_EQ (panel->routeCountOf (0), 0) << "LFO 1 drives nothing";
    snapshot (*panel);
    snapshot (*panel);
    EXPECT_EQ (panel->getRouteRecounts(), counted) << "no recount at an unchanged revision";

    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "filter1-cutoff", 0.5f));
    // Two changes fall between two paints, yet they cost a single recount, made at the next
    // snapshot.
    ASSERT_TRUE (processor.matrix.setRouteAmount ("lfo1", "modenv1-sustain", 0.2f));
    snapshot (*panel);
    EXPECT_EQ (panel->getRouteRecounts(), counted + 1);
    EXPECT_EQ (panel->routeCountOf (0), 2);
    EXPECT_EQ (panel->routeCountOf (1), 0);
    snapshot (*panel);
    EXPECT_EQ (panel->getRouteRecounts(), counted + 1);
}

TEST_F (PanelPaintingTest, EveryPageOfEveryPanelPaintsItsCanvas)
{
    for (auto kind : { Kind::lfo, Kind::tracker, Kind::envelope })
    {
        auto panel = makePanel (kind);
        for (int p = 0; p < panel->pageCount(); ++p)
        {
            panel->selectPage (p, false);
            const auto image = snapshot (*panel);
            const auto plot = panel->plotArea().toNearestInt();
            // A page without a plot has nothing to sample and is passed over.
            if (plot.isEmpty())
                continue;
            // The canvas is drawn: the plot is not one flat colour.
            const auto corner = image.getPixelAt (plot.getX() + 2, plot.getY() + 2);
            bool varied = false;
            // Every third pixel in each direction is enough, and both loops stop at the first one
            // that differs from the corner.
            for (int y = plot.getY(); y < plot.getBottom() && ! varied; y += 3)
                for (int x = plot.getX(); x < plot.getRight() && ! varied; x += 3)
                    varied = image.getPixelAt (x, y) != corner;
            EXPECT_TRUE (varied) << panel->entry (p).title;
        }
    }
}

TEST_F (PanelPaintingTest, TallTabsShowPreviewsAndTheirHistory)
{
    // The rectangle spans y = 10 to 30. With the last argument true, 1.0 lands on the top edge and
    // -2.0 is clamped to the bottom one. With it false, 0.25 gives 30 - 0.25 x 20 = 25.
    EXPECT_FLOAT_EQ (historySampleY ({ 0.0f, 10.0f, 50.0f, 20.0f }, 1.0f, true), 10.0f);
    EXPECT_FLOAT_EQ (historySampleY ({ 0.0f, 10.0f, 50.0f, 20.0f }, -2.0f, true), 30.0f);
    EXPECT_FLOAT_EQ (historySampleY ({ 0.0f, 10.0f, 50.0f, 20.0f }, 0.25f, false), 25.0f);

    auto panel = makePanel (Kind::lfo, { 0, 0, 618, 420 });
    ASSERT_GT (panel->tabHeight(), 26);
    // The history holds 64 samples a page, one page after another. All zeros give the flat picture
    // to compare with.
    panel->activityHistory.assign ((size_t) panel->pageCount() * 64, 0.0f);
    const auto flat = snapshot (*panel);
    // Fills the second page's samples, 64 to 127, with a square wave: four at 0.9, then four at
    // -0.9.
    for (int j = 0; j < 64; ++j)
        panel->activityHistory[(size_t) (64 + j)] = j % 8 < 4 ? 0.9f : -0.9f;
    panel->activityWriteIndex = 63;
    const auto moving = snapshot (*panel);
    const auto tab = panel->tabBounds (1);
    int changed = 0;
    // The top 24 rows of the tab are left out, so only the area below them is counted.
    for (int y = tab.getY() + 24; y < tab.getBottom(); ++y)
        for (int x = tab.getX(); x < tab.getRight(); ++x)
            changed += flat.getPixelAt (x, y) != moving.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 50) << "the second tab's preview draws its history";

    // A short panel has labels only.
    auto shortPanel = makePanel (Kind::lfo, { 0, 0, 618, 300 });
    // First the moving history, then a flat one: on a panel this short the two pictures must match
    // pixel for pixel.
    shortPanel->activityHistory = panel->activityHistory;
    const auto a = snapshot (*shortPanel);
    shortPanel->activityHistory.assign ((size_t) shortPanel->pageCount() * 64, 0.0f);
    EXPECT_TRUE (a.getBounds() == snapshot (*shortPanel).getBounds());
    const auto b = snapshot (*shortPanel);
    bool same = true;
    for (int y = 0; y < a.getHeight() && same; ++y)
        for (int x = 0; x < a.getWidth() && same; ++x)
            same = a.getPixelAt (x, y) == b.getPixelAt (x, y);
    EXPECT_TRUE (same) << "no preview below 318 px";
}
} // namespace brevalon
