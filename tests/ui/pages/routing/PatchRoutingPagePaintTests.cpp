// The patch chart keeps each route line's still part and each module box as a
// sprite: after any change they are drawn from (hover, a switched-off source,
// a level, a connect drag, the routes, the size, the colours), the picture is
// the one a fresh page paints in that state, at one and two device pixels a
// unit.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevalon
{
namespace
{
    // The running dashes held still, so two paints can be compared.
    class StillFlowPage : public PatchRoutingPage
    {
    public:
        using PatchRoutingPage::PatchRoutingPage;
        using PatchRoutingPage::tick;

    protected:
        // Both pages of a comparison read this same value, so a difference in pixels cannot come
        // from the time that passes between their paints.
        juce::uint32 flowClock() const override { return 5321; }
    };

    using M = Graph::Module;

    // Forward, skip-ahead, two returns that feed back and one that does not,
    // and a direct route.
    const char* const chart = "osc1:flt1:0.34;osc2:fxser:0.34;flt1:osc1:0.34;fxser:osc2:0.34;noise1:flt2:0.34;flt2:flt3:0.34;osc3:out:0.34";

    // Runs on both processors of a comparison, so that the two pages start from equal parameters,
    // an equal chart and no leftover route rises.
    void setUp (BrevalonProcessor& processor)
    {
        for (const auto& route : Graph::parameterRoutes())
            if (auto* parameter = processor.parameters.getParameter (route.parameterId))
                parameter->setValueNotifyingHost (0.0f);
        // This writes the state alone; a page takes the new text up at its next tick(), which is
        // why the tests tick before they paint.
        processor.parameters.state.setProperty (Graph::stateKey(), chart, nullptr);
        processor.routeRises.reset();
    }

    // Paints the page without a window. The image starts out transparent, so pixels the page
    // leaves unpainted compare equal. A 964 x 228 page gives a 1928 x 456 image at k = 2.
    juce::Image picture (PatchRoutingPage& page, int k)
    {
        juce::Image image (juce::Image::ARGB, page.getWidth() * k, page.getHeight() * k, true);
        juce::Graphics g (image);
        // The scale sits on the context, not on the finished image, so the page still paints in
        // its own units and can see how many device pixels a unit has.
        g.addTransform (juce::AffineTransform::scale ((float) k));
        page.paintEntireComponent (g, false);
        return image;
    }

    // How many pixels differ; -1 when the sizes do.
    int pixelsApart (const juce::Image& a, const juce::Image& b)
    {
        // The -1 fails a check for 0 but passes a check for "not 0". The tall chart relies on
        // this: its pictures before and after are 228 and 400 units high, and that counts as a
        // visible change.
        if (a.getBounds() != b.getBounds())
            return -1;
        int apart = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                apart += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return apart;
    }

    class PatchPagePaint : public test::UiTest
    {
    protected:
        // The palette is shared by the whole process and the last change leaves other colours in
        // it, so the dark theme is put back even when an assertion ends the test early.
        ~PatchPagePaint() override { theme::apply ("dark"); }
    };
} // namespace

TEST_F (PatchPagePaint, ThePictureFollowsEveryChangeTheStillLinesAreDrawnFrom)
{
    // A change is applied twice, to two pages with their own processors, so it takes both as
    // arguments and must not keep anything from its first run.
    struct Change
    {
        const char* name;
        std::function<void (StillFlowPage&, BrevalonProcessor&)> apply;
    };
    const auto hover = [] (StillFlowPage& page, juce::Point<float> at) { page.mouseMove (test::dragEvent (page, at, at, {})); };
    const Change changes[] = {
        { "a module hovered: its routes stay, the others fade", [&] (StillFlowPage& page, BrevalonProcessor&)
          { hover (page, page.getModule (M::osc2).box.getCentre()); } },
        { "a route hovered: it thickens", [&] (StillFlowPage& page, BrevalonProcessor&)
          {
              // Walks along the second route, osc2 to fxser, to the first point where the hit test
              // gives that route and no module box covers it, since a box would take the hover.
              const auto& points = page.getLines()[1].points;
              for (const auto& p : points)
                  if (page.moduleAt (p) < 0 && page.routeAt (p) == 1)
                  {
                      hover (page, p);
                      break;
                  }
              // A failed ASSERT leaves just this lambda; the comparison of the pictures still
              // runs.
              ASSERT_EQ (page.hoveredRoute(), 1);
          } },
        { "a source switched off: its routes dim", [] (StillFlowPage& page, BrevalonProcessor& processor)
          {
              processor.parameters.getParameter (Graph::moduleSwitchId (M::osc1))->setValueNotifyingHost (0.0f);
              // The switch is a parameter, and the page reads it in tick(); without this call the
              // old picture would still be right.
              page.tick();
              ASSERT_TRUE (page.isModuleOff (M::osc1));
          } },
        { "another chart", [] (StillFlowPage& page, BrevalonProcessor& processor)
          {
              processor.parameters.state.setProperty (Graph::stateKey(), "osc1:flt2:0.34;flt3:osc2:0.34;osc2:flt3:0.34", nullptr);
              page.tick();
          } },
        { "OSC 1 sounding: its box shows its level", [] (StillFlowPage& page, BrevalonProcessor& processor)
          {
              processor.meters.levels[0].store (0.6f);
              page.tick();
              ASSERT_GT (page.moduleLevelShown (M::osc1), 0.5f);
          } },
        { "a connect drag: the other boxes are candidates", [] (StillFlowPage& page, BrevalonProcessor&)
          {
              // There is no mouseUp, so the drag is still open when the picture is taken and the
              // candidate boxes are in it.
              const auto from = page.getModule (M::osc2).box.getCentre();
              const auto to = page.getModule (M::filter3).box.getCentre();
              page.mouseDown (test::dragEvent (page, from, from));
              page.mouseDrag (test::dragEvent (page, to, from));
              ASSERT_EQ (page.connectDragSource(), (int) M::osc2);
          } },
        { "the tall chart", [] (StillFlowPage& page, BrevalonProcessor&) { page.setSize (964, 400); } },
        { "other colours", [] (StillFlowPage& page, BrevalonProcessor&)
          {
              // No tick follows, as neither the state nor a parameter moved; what has to notice
              // the change is the painting itself.
              palette::applyBase();
              page.repaint();
          } },
    };

    for (const int k : { 1, 2 })
        for (const auto& change : changes)
        {
            SCOPED_TRACE (juce::String (change.name) + " at " + juce::String (k) + "x");
            // Undoes the colour change of an earlier round before a page is made or painted.
            theme::apply ("dark");

            BrevalonProcessor warmed;
            setUp (warmed);
            StillFlowPage seen (warmed);
            seen.setSize (964, 228);
            seen.tick();
            // This paint fills the page's sprites before the change. Without it, the page would be
            // as fresh as the one it is compared with, and a stale sprite could not show.
            const auto first = picture (seen, k);
            change.apply (seen, warmed);
            const auto after = picture (seen, k);

            BrevalonProcessor fresh;
            setUp (fresh);
            StillFlowPage other (fresh);
            other.setSize (964, 228);
            // The second page is brought to the same state but not painted, so its first picture
            // is made after the change and holds nothing from before.
            other.tick();
            change.apply (other, fresh);
            // The two checks need each other: equal pictures prove nothing if the change had no
            // visible effect, and a visible change may still be drawn partly from old sprites.
            EXPECT_EQ (pixelsApart (after, picture (other, k)), 0);
            EXPECT_NE (pixelsApart (first, after), 0) << "the change shows";
        }
}
} // namespace brevalon
