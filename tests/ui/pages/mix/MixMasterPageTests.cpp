// The MASTER mixer page and its pan and width bar: the bar's band, readout,
// drags and reset as host gestures; the page's layout; the limiter readouts
// and history on a processor that renders into the limiter; the specs, the
// glyph's watch list and the ids the page answers for.

#include "../../controls/ControlTestSupport.h"
#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/editor/AuditReport.h"
#include "ui/editor/PageRail.h"
#include "ui/pages/mix/MixMasterPage.h"
#include "ui/pages/mix/PanWidthBar.h"
#include "ui/shared/FilterCaptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brevalon
{
namespace
{
    class CountingBar : public PanWidthBar
    {
    public:
        using PanWidthBar::PanWidthBar;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            PanWidthBar::paint (g);
        }
        int paints = 0;
    };

    class MasterProbe : public MixMasterPage
    {
    public:
        using MixMasterPage::MixMasterPage;
        using MixMasterPage::handleRegionCommand;
        using MixMasterPage::tick;
    };

    class PanWidthBarTest : public test::UiTest
    {
    protected:
        PanWidthBarTest() { bar.setSize (200, 22); }
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        BrevalonProcessor processor;
        CountingBar bar { processor };
    };

    class MasterPageTest : public test::UiTest
    {
    protected:
        MasterPageTest()
        {
            page.stopTimer();
            page.setSize (900, 240);
        }
        juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

        BrevalonProcessor processor;
        MasterProbe page { processor };
    };
} // namespace

//==============================================================================
TEST_F (PanWidthBarTest, BandAndReadoutOfPanAndWidth)
{
    struct Case
    {
        float pan, width;
        const char* text;
        float from, to; // of the inner track width m, from its left end
    };
    const Case cases[] {
        { 0.25f, 0.7f, "L50  140%", 0.0f, 0.6f },
        { 0.5f, 0.5f, "C  100%", 0.25f, 0.75f },
        { 1.0f, 1.0f, "R100  200%", 0.5f, 1.0f },
        { 0.0f, 0.0f, "L100  0%", 0.0f, 0.0f },
        { 0.6f, 0.25f, "R20  50%", 0.475f, 0.725f },
    };
    const float m = 200.0f - 84.0f - 3.0f;
    for (const auto& c : cases)
    {
        parameter ("stereo-pan").setValueNotifyingHost (c.pan);
        parameter ("stereo-width").setValueNotifyingHost (c.width);
        EXPECT_EQ (bar.readoutText(), c.text);
        const auto [from, to] = bar.bandSpan();
        EXPECT_NEAR (from, 1.5f + c.from * m, 0.05f) << c.text;
        EXPECT_NEAR (to, 1.5f + c.to * m, 0.05f) << c.text;
    }
    EXPECT_EQ (PanWidthBar::readoutText (std::nanf (""), 2.0f), "L100  200%");
    EXPECT_EQ (bar.trackArea(), juce::Rectangle<float> (0.0f, 2.0f, 116.0f, 18.0f));
    EXPECT_EQ (bar.readoutArea(), juce::Rectangle<float> (122.0f, 0.0f, 78.0f, 22.0f));

    // Under 84 px the track is empty; the readout is centred in a bar narrower than 78 px.
    bar.setSize (80, 22);
    EXPECT_EQ (bar.trackArea().getWidth(), 0.0f);
    bar.setSize (60, 22);
    EXPECT_EQ (bar.readoutArea().getX(), -9.0f);
}

TEST_F (PanWidthBarTest, DragsAndDoubleClickAreCompleteGesturesAndHostChangesShowWithinAFrame)
{
    auto& pan = parameter ("stereo-pan");
    auto& width = parameter ("stereo-width");
    test::GestureCounter panGestures (pan), widthGestures (width);

    // A right drag of 10 px on a 200 px bar (track 116 px): width + 2 x 10 / 116.
    const float startWidth = width.getValue();
    const auto right = juce::ModifierKeys::rightButtonModifier;
    bar.mouseDown (test::dragEvent (bar, { 50, 11 }, { 50, 11 }, right));
    bar.mouseDrag (test::dragEvent (bar, { 55, 11 }, { 50, 11 }, right));
    bar.mouseDrag (test::dragEvent (bar, { 60, 11 }, { 50, 11 }, right));
    EXPECT_NEAR (width.getValue(), startWidth + 2.0f * 10.0f / 116.0f, 1.0e-4f);
    EXPECT_EQ (pan.getValue(), 0.5f);

    // A left drag past the end stops at the end.
    bar.mouseDown (test::dragEvent (bar, { 50, 11 }, { 50, 11 }));
    bar.mouseDrag (test::dragEvent (bar, { 40, 11 }, { 50, 11 }));
    EXPECT_NEAR (pan.getValue(), 0.5f - 10.0f / 116.0f, 1.0e-4f);
    bar.mouseDrag (test::dragEvent (bar, { -500, 11 }, { 50, 11 }));
    EXPECT_EQ (pan.getValue(), 0.0f);

    bar.mouseDoubleClick (test::dragEvent (bar, { 50, 11 }, { 50, 11 }));
    EXPECT_EQ (bar.readoutText(), "C  100%");

    EXPECT_EQ (widthGestures.changes, 3); // two steps and the reset
    EXPECT_EQ (panGestures.changes, 3);
    for (auto* g : { &panGestures, &widthGestures })
    {
        EXPECT_TRUE (g->balanced()) << g->changesOutsideGesture << " changes outside a gesture";
        EXPECT_EQ (g->begins, g->changes);
    }

    // A narrow bar divides by one pixel: a pixel is the whole range.
    bar.setSize (60, 22);
    bar.mouseDown (test::dragEvent (bar, { 30, 11 }, { 30, 11 }));
    bar.mouseDrag (test::dragEvent (bar, { 29, 11 }, { 30, 11 }));
    EXPECT_EQ (pan.getValue(), 0.0f);

    // A host change repaints at the next frame, and nothing else does.
    bar.setSize (200, 22);
    test::OnScreen screen (bar);
    const auto frame = [&] { bar.onFrame(); };
    test::paintsAfter (bar.paints, frame, false);
    EXPECT_EQ (test::paintsAfter (bar.paints, frame, false), 0) << "nothing changed";
    EXPECT_GT (test::paintsAfter (bar.paints, [&] { pan.setValueNotifyingHost (0.8f); frame(); }, true), 0);
}

//==============================================================================
TEST_F (MasterPageTest, LayoutOfTheFilterAndMasterSections)
{
    struct Case
    {
        int width;
        float filter, master;
    };
    for (const auto& c : { Case { 300, 300.0f, 0.0f }, Case { 500, 408.0f, 91.0f }, Case { 900, 408.0f, 491.0f } })
    {
        page.setSize (c.width, 240);
        EXPECT_EQ (page.filterSection().getWidth(), c.filter) << c.width;
        EXPECT_EQ (page.masterSection().getWidth(), c.master) << c.width;
    }

    // Type takes two widths when there is room; with less it takes what is left.
    page.setSize (900, 240);
    const int widths[] { 56, 56, 56, 112, 56, 56 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (page.filterControl (i)->getWidth(), widths[i]) << i;
    page.setSize (200, 240);
    const int narrow[] { 56, 56, 56, 16, 0, 0 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (page.filterControl (i)->getWidth(), narrow[i]) << i;

    // The bar and the readouts line up on the Level knob's centre.
    page.setSize (900, 240);
    const auto& bar = page.getPanWidthBar();
    EXPECT_EQ (bar.getHeight(), 22);
    EXPECT_EQ (page.limitReadoutArea().getRight(), page.masterSection().getRight() - 8.0f);
    EXPECT_EQ (page.peakReadoutArea().getRight(), page.limitReadoutArea().getX());
    EXPECT_FALSE (page.historyPlotArea().isEmpty());
    EXPECT_GT (page.getFilterCurve().getHeight(), 0);
}

TEST_F (MasterPageTest, LimiterReadoutsHistoryAndFilterPowerOnARenderingProcessor)
{
    // Readout texts and the history's scale.
    EXPECT_EQ (MixMasterPage::decibelText (MixMasterPage::gainToDecibels (0.966f)), "-0.3 DB");
    EXPECT_EQ (MixMasterPage::decibelText (MixMasterPage::gainToDecibels (0.0f)), "-INF");
    EXPECT_EQ (MixMasterPage::decibelText (0.0f), "0.0 DB");
    EXPECT_NEAR (MixMasterPage::reductionBarDepthDb (0.5f), 6.0206f, 1.0e-3f);
    EXPECT_EQ (MixMasterPage::reductionBarDepthDb (0.00005f), 0.0f);
    const juce::Rectangle<float> plot (0.0f, 10.0f, 100.0f, 51.0f);
    EXPECT_FLOAT_EQ (MixMasterPage::levelToY (3.0f, plot), 10.0f);
    EXPECT_FLOAT_EQ (MixMasterPage::levelToY (-48.0f, plot), 61.0f);
    EXPECT_FLOAT_EQ (MixMasterPage::levelToY (-90.0f, plot), 61.0f);

    // A ceiling of 0.975 draws its line at -0.3 dB.
    parameter ("limiter-ceiling").setValueNotifyingHost (0.975f);
    const auto h = page.historyPlotArea();
    const juce::Rectangle<float> historyPlot (h.getX(), h.getY() + 6.0f, h.getWidth(), h.getHeight() - 12.0f);
    ASSERT_TRUE (page.ceilingLineY().has_value());
    EXPECT_NEAR (*page.ceilingLineY(), MixMasterPage::levelToY (-0.3f, historyPlot), 1.0e-3f);

    // Render loud into the limiter: the page shows the processor's live values.
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    Graph graph;
    graph.buildDefault (processor.parameters);
    processor.publishPatchGraph (graph);
    parameter ("level").setValueNotifyingHost (1.0f);
    parameter ("voice-gain").setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int note : { 48, 52, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
    for (int b = 0; b < 30; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    const float peak = processor.limiter.outputPeak.load();
    const float reduction = processor.limiter.gainReduction.load();
    ASSERT_GT (peak, 0.1f);
    EXPECT_GT (reduction, 0.0f) << "the chord drives the limiter";
    EXPECT_TRUE (page.tick());
    EXPECT_EQ (page.getShownPeak(), peak);
    EXPECT_EQ (page.getShownReduction(), reduction) << "reduction " << reduction;

    // A set peak of 0.966 reads -0.3 DB on the next tick.
    processor.limiter.outputPeak.store (0.966f);
    processor.limiter.gainReduction.store (0.5f);
    page.tick();
    EXPECT_EQ (MixMasterPage::decibelText (MixMasterPage::gainToDecibels (page.getShownPeak())), "-0.3 DB");
    EXPECT_EQ (page.getShownReduction(), 0.5f);

    // After the sound stops the history scrolls one more tick, then the page asks for no repaints.
    processor.limiter.outputPeak.store (0.0f);
    processor.limiter.gainReduction.store (0.0f);
    processor.meters.outputLevel.store (0.0f);
    EXPECT_TRUE (page.tick()) << "the values fell";
    for (int i = 0; i < 40 && page.tick(); ++i)
    {
    }
    EXPECT_FALSE (page.tick());

    // The filter power command toggles "filter4-on" as one gesture.
    auto& power = parameter ("filter4-on");
    test::GestureCounter g (power);
    const bool wasOn = power.getValue() > 0.5f;
    page.handleRegionCommand (MixPageBase::masterFilterSwitchId);
    EXPECT_NE (power.getValue() > 0.5f, wasOn);
    EXPECT_EQ (g.begins, 1);
    EXPECT_EQ (g.changes, 1);
    EXPECT_TRUE (g.balanced());
    EXPECT_TRUE (page.tick()) << "the switch moved";
}

TEST_F (MasterPageTest, SpecsWatchListGlyphAndOwnedIds)
{
    int walked = 0;
    for (const auto& table : { std::span<const ControlSpec> (MixMasterPage::filterSpecs()),
                               std::span<const ControlSpec> (MixMasterPage::outputSpecs()),
                               std::span<const ControlSpec> (MixMasterPage::cardSpecs()) })
        for (const auto& spec : table)
        {
            EXPECT_TRUE (specs::missingParameterIds (spec, processor.parameters).isEmpty()) << spec.parameterId;
            ++walked;
        }
    EXPECT_EQ (walked, 22);
    for (const auto& id : MixMasterPage::cardParameterIds())
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
    EXPECT_EQ (MixMasterPage::cardParameterIds().size(), 13);

    // The glyph lights when a card parameter leaves its default.
    EXPECT_FALSE (page.getMoreGlyph().anyChanged());
    parameter ("dither").setValueNotifyingHost (parameter ("dither").getDefaultValue() < 0.5f ? 1.0f : 0.0f);
    EXPECT_TRUE (page.getMoreGlyph().anyChanged());

    const auto ids = page.ownedParameterIds();
    for (const char* id : { "filter4-on", "stereo-pan", "stereo-width", "output-trim", "dither", "fx-lane-a" })
        EXPECT_TRUE (ids.contains (id)) << id;

    // The card: seven knobs over six switches.
    auto card = page.makeSettingsCard();
    ASSERT_EQ (card->getRows().size(), 2u);
    EXPECT_EQ (card->getRows()[0].size(), 7u);
    EXPECT_EQ (card->getRows()[1].size(), 6u);

    // The Type control lists the models family by family, each family in model order.
    const auto& typeStops = page.filterControl (3)->getStopNames();
    ControlSpec plain = MixMasterPage::filterSpecs()[3];
    plain.groupedChoices = false;
    ParameterControl ungrouped (processor.parameters, plain);
    const auto& modelOrder = ungrouped.getStopNames();
    ASSERT_EQ (typeStops.size(), modelOrder.size());
    ASSERT_GT (typeStops.size(), 8);
    juce::StringArray expected;
    for (int family = 0; family <= 16; ++family)
        for (int i = 0; i < modelOrder.size(); ++i)
            if (filterModelFamily (i) == family)
                expected.add (modelOrder[i]);
    EXPECT_EQ (typeStops, expected);
}

//==============================================================================
class MasterPageInTheEditor : public test::EditorTest
{
};

TEST_F (MasterPageInTheEditor, TheAuditReachesEveryMasterParameter)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    auto* master = dynamic_cast<MixMasterPage*> (editor->getMixBridge()->page (2));
    ASSERT_NE (master, nullptr);
    for (const auto& id : master->ownedParameterIds())
        EXPECT_EQ (controls.count (id), 1u) << id;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (controls.count (MixMasterPage::filterSpecs()[(size_t) i].parameterId), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (controls.count (MixMasterPage::outputSpecs()[(size_t) i].parameterId), 1u);
}
} // namespace brevalon
