// The mixer pages keep what stands still as an image: every kind of change (a
// value the host moved, a toggle, a source switched off, hover, size, pixel
// scale, colours, the limiter's ceiling) shows in the very next paint, and that
// paint is the same, pixel for pixel, as one that makes the image anew.

#include "../../controls/ControlTestSupport.h"
#include "../../editor/EditorTestSupport.h"
#include "support/ImageChecks.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/mix/MixMasterPage.h"
#include "ui/pages/mix/MixSendsPage.h"
#include "ui/pages/mix/MixSourcesPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace brevalon
{
namespace
{
    class MixPagePaintTest : public test::UiTest
    {
    protected:
        MixPagePaintTest() { savedPalette = palette::get(); }
        ~MixPagePaintTest() override { palette::get() = savedPalette; }

        void set (const juce::String& id, float v) { processor.parameters.getParameter (id)->setValueNotifyingHost (v); }

        // Paints the page (its still image kept), checks that the change shows
        // against the last paint and that the paint equals one made from
        // nothing; the paint becomes the last.
        void expectShown (MixPageBase& page, float scale, const char* what)
        {
            page.timerCallback();
            const auto kept = test::paintAtScale (page, scale);
            page.invalidateStillLayer();
            const auto anew = test::paintAtScale (page, scale);
            EXPECT_TRUE (test::samePixels (kept, anew)) << what << ": the kept image shows a stale picture";
            EXPECT_FALSE (test::samePixels (kept, last)) << what << ": the change does not show";
            last = kept;
        }

        // A host change of a parameter, then expectShown.
        void step (MixPageBase& page, const char* id, float v, const char* what, float scale = 1.0f)
        {
            set (id, v);
            expectShown (page, scale, what);
        }

        // Puts the page on screen at a size, with its timer stopped, and paints it.
        void start (MixPageBase& page, int width, int height)
        {
            page.stopTimer();
            page.setSize (width, height);
            screen = std::make_unique<test::OnScreen> (page);
            page.timerCallback();
            last = test::paintAtScale (page, 1.0f);
        }

        BrevalonProcessor processor;
        MixSourcesPage sources { processor };
        MixSendsPage sends { processor };
        MixMasterPage master { processor };
        std::unique_ptr<test::OnScreen> screen;
        Palette savedPalette;
        juce::Image last;
    };
} // namespace

TEST_F (MixPagePaintTest, SourcePageShowsEveryChangeInTheNextPaint)
{
    auto& page = sources;
    start (page, 900, 480);
    EXPECT_TRUE (test::samePixels (test::paintAtScale (page, 1.0f), last)) << "nothing changed";

    step (page, "osc2-route-trim", 0.8f, "host moves a level");
    step (page, "route-osc3-f2", 0.45f, "host moves a route (and the dry part with it)");
    step (page, "osc2-route-mute", 1.0f, "mute on");
    step (page, "noise2-route-solo", 1.0f, "solo on");
    step (page, "noise2-route-solo", 0.0f, "solo off");
    step (page, "sub-on", 0.0f, "a source switched off");

    const auto* chip = page.regionAtIndex (0);
    ASSERT_NE (chip, nullptr);
    page.mouseMove (test::dragEvent (page, chip->area.getCentre(), chip->area.getCentre(), {}));
    expectShown (page, 1.0f, "hover on a switch");
    page.mouseExit (test::dragEvent (page, { 1.0f, 1.0f }, { 1.0f, 1.0f }, {}));
    expectShown (page, 1.0f, "hover gone");

    page.setSize (1000, 480);
    last = {};
    expectShown (page, 1.0f, "a new size");
    last = {};
    expectShown (page, 2.0f, "twice the pixels");
    step (page, "osc1-fx-send-b", 0.6f, "host moves a send at 200 %", 2.0f);
    last = test::paintAtScale (page, 1.0f);

    palette::get().surface = juce::Colour (0xff30405a);
    expectShown (page, 1.0f, "another surface colour");
    palette::get() = savedPalette;
    expectShown (page, 1.0f, "the colours back");
}

TEST_F (MixPagePaintTest, SendsPageShowsEveryChangeInTheNextPaint)
{
    auto& page = sends;
    start (page, 900, 480);

    step (page, "filter1-feedback", 0.3f, "host moves a feedback");
    step (page, "filter1-mix", 0.7f, "host moves a mix (the dry part)");
    step (page, "filter1-out-invert", 1.0f, "polarity on");
    step (page, "fx-lane-a-mute", 1.0f, "a lane muted");
    set ("fx-lane-b-width", 0.9f);
    last = {};
    expectShown (page, 2.0f, "host moves a width at 200 %");
}

TEST_F (MixPagePaintTest, MasterPageShowsTheCeilingAndTheColoursInTheNextPaint)
{
    auto& page = master;
    start (page, 1100, 240);

    step (page, "limiter-ceiling", 0.3f, "a lower ceiling");
    palette::get().destructive = juce::Colour (0xff20c060);
    expectShown (page, 1.0f, "another ceiling colour");
    last = {};
    expectShown (page, 2.0f, "twice the pixels");
}
} // namespace brevalon
