// The SOURCE and SENDS mixer pages: the dry model, the bindings and region ids
// against the parameter layout, mouse editing on a hosted processor as host
// gestures, what a render hears of mute and solo, the LED meters and their
// ballistics, the spectrum of a rendered note, the layouts, and the one scope
// history the mixer's pages share.

#include "../../controls/ControlTestSupport.h"
#include "../../editor/EditorTestSupport.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/editor/AuditReport.h"
#include "ui/editor/PageRail.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/pages/mix/MixSendsPage.h"
#include "ui/pages/mix/MixSourcesPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace brevalon
{
namespace
{
    // Lifts members of the page into public reach, so that a test can run a tick by hand, write a
    // region's value without a mouse event and look at the bindings.
    class SourcesProbe : public MixSourcesPage
    {
    public:
        using MixSourcesPage::MixSourcesPage;
        using MixSourcesPage::bindingFor;
        using MixSourcesPage::filterMixBindings;
        using MixSourcesPage::setRegionValue;
        using MixSourcesPage::tick;
    };

    // The same opening for the sends page. The dry test also uses it to replace an entry of
    // filterMixBindings with a binding to an id that the layout lacks.
    class SendsProbe : public MixSendsPage
    {
    public:
        using MixSendsPage::MixSendsPage;
        using MixSendsPage::bindingFor;
        using MixSendsPage::filterMixBindings;
        using MixSendsPage::setRegionValue;
        using MixSendsPage::tick;
    };

    // Gives an empty string both for a region without a binding and for a binding without a
    // parameter. The DRY columns are recognised by that empty string further down.
    juce::String parameterIdOf (const RoutingPage::Region& r)
    {
        return r.binding != nullptr && r.binding->getParameter() != nullptr ? r.binding->getParameter()->paramID : juce::String();
    }

    // The first toggle whose binding is the parameter.
    const RoutingPage::Region* toggleFor (const RoutingPage& page, const juce::String& id)
    {
        // The kind is tested as well as the id, so a value region with the same parameter is
        // passed over. Callers that use the result at once need an id the page shows, since a miss
        // gives nullptr.
        for (int i = 0; i < page.regionCount(); ++i)
            if (const auto* r = page.regionAtIndex (i); r->kind == RoutingPage::toggleRegion && parameterIdOf (*r) == id)
                return r;
        return nullptr;
    }

    // Where a pointer lands for a value on a value region whose text is inside.
    juce::Point<float> onRegion (const RoutingPage::Region& r, float v)
    {
        // Value 0 lies 1.5 px inside the left edge, and the rest scales with the active bar. On a
        // bar 100 px wide, 0.3 lands 31.5 px from the edge.
        return { r.area.getX() + 1.5f + v * RoutingPage::activeBarWidth (r), r.area.getCentreY() };
    }

    // Holds both pages on one processor, without an editor. Values shown by a page move only when
    // a test edits them or calls tick, so a test can count ticks exactly.
    class MixPageTest : public test::UiTest
    {
    protected:
        MixPageTest()
        {
            // The drag tests expect one pixel of mouse travel to be one pixel of bar, so the
            // shared pointer setting is fixed before each test.
            DragPointer::applySensitivity (1);
            // A running timer could tick during a message pump and add a step to the meters or
            // refresh a value before the test looks.
            sources.stopTimer();
            sends.stopTimer();
            // At 480 px both pages have room for the meter panel, which the source page shows from
            // 319 px up.
            sources.setSize (900, 480);
            sends.setSize (900, 480);
        }
        // The current modifiers are static in JUCE. Clearing them keeps an alt click in one test
        // from leaking into the next.
        ~MixPageTest() override { juce::ModifierKeys::currentModifiers = {}; }

        // Dereferences the lookup without a check, so the id must exist in the parameter layout.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }
        // Takes a normalised value from 0 to 1 and tells the host, but opens no gesture. A
        // GestureCounter listening at that moment would count it as a change outside a gesture.
        void set (const juce::String& id, float v) { parameter (id).setValueNotifyingHost (v); }

        // Commits a text in the page's open value box.
        static void commit (RoutingPage& page, const juce::String& text)
        {
            // A failed assertion leaves only this helper, not the calling test, which then goes on
            // with its own checks.
            auto* box = page.getValueEntry();
            ASSERT_NE (box, nullptr);
            // The text goes in without a change notice. The return handler is then called
            // directly, so the commit needs no keyboard focus.
            box->setText (text, false);
            box->onReturnKey();
            // Lets messages posted by the commit run before the test clicks again.
            test::pumpMessages (20);
        }

        // Renders a held note: the output's peak over the last half of the blocks.
        float renderPeak (int note = 60, int blocks = 24)
        {
            // Needs prepareToRender first. The note starts on the first sample of the first block,
            // and 24 blocks of 256 samples last 128 ms at 48 kHz.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            float peak = 0.0f;
            for (int b = 0; b < blocks; ++b)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                // Without this the same note-on would be played again in every block.
                midi.clear();
                // The first 12 blocks, 64 ms, are left out, so the attack and the ramp after a
                // switch do not count towards the peak.
                if (b >= blocks / 2)
                    peak = std::max (peak, buffer.getMagnitude (0, buffer.getNumSamples()));
            }
            // After the note is released, 60 more blocks (320 ms) run unmeasured, so that its tail
            // does not add to the peak of the next render.
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            for (int b = 0; b < 60; ++b)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
            }
            return peak;
        }

        // Sets up the processor for 48 kHz and blocks of 256, the size the render loops use, then
        // publishes a default graph. Two of the callers switch the unwanted sources off before
        // calling it.
        void prepareToRender()
        {
            processor.setNonRealtime (true); // the waves are built at once
            processor.setRateAndBufferSizeDetails (48000.0, 256); // as a host does before preparing
            processor.prepareToPlay (48000.0, 256);
            Graph graph;
            graph.buildDefault (processor.parameters);
            processor.publishPatchGraph (graph);
        }

        // Declared before the pages because they are built on it, and members are destroyed in
        // reverse order, so the processor outlives both.
        BrevalonProcessor processor;
        SourcesProbe sources { processor };
        SendsProbe sends { processor };
    };
} // namespace

//==============================================================================
TEST_F (MixPageTest, DryModelOfSourcesAndFilters)
{
    // The routes before the edit, the DRY to set and the routes expected after it. The wet part 1
    // - dry is shared out in proportion: 0.6 and 0.2 sum to 0.8, the target is 0.6, so both are
    // multiplied by 0.75 and give 0.45 and 0.15. A sum of 0 has no proportions to keep, so each
    // route gets 0.6 / 3 = 0.2.
    struct Case
    {
        std::array<float, 3> routes;
        float dry;
        std::array<float, 3> expected;
    };
    const Case cases[] {
        { { 0.6f, 0.2f, 0.0f }, 0.4f, { 0.45f, 0.15f, 0.0f } }, // rescaled in proportion
        { { 0.0f, 0.0f, 0.0f }, 0.4f, { 0.2f, 0.2f, 0.2f } },   // spread evenly
        { { 0.5f, 0.3f, 0.2f }, 1.0f, { 0.0f, 0.0f, 0.0f } },   // all dry
        { { 0.0f, 0.0f, 0.0f }, 1.0f, { 0.0f, 0.0f, 0.0f } },
        { { 0.5f, 0.5f, 0.0f }, 0.0f, { 0.5f, 0.5f, 0.0f } }, // already summing to 1
    };
    // Row 2 is osc2 while osc1 is row 0, so a row index is not the oscillator's number less one.
    const juce::String prefix = MixPageBase::sourcePrefix (2);
    for (const auto& c : cases)
    {
        // All three routes are set for each case, since the edit in the case before rescaled them.
        for (int f = 0; f < 3; ++f)
            set ("route-" + prefix + "-f" + juce::String (f + 1), c.routes[(size_t) f]);
        // Column 5 is DRY, which has no parameter of its own. True means the page took the value
        // itself; false would leave it to the base class.
        EXPECT_TRUE (sources.setRegionValue (MixSourcesPage::regionId (2, 5), c.dry));
        for (int f = 0; f < 3; ++f)
            EXPECT_NEAR (sources.routeAmount (2, f), c.expected[(size_t) f], 2.0e-3f) << "dry " << c.dry << " route " << f;
        EXPECT_NEAR (sources.sourceDry (2), c.dry, 2.0e-3f);
    }

    // The shown DRY follows the routes at the next tick: 0.5/0.5/0 is 0 %, F 1 at 0.2 makes it 30 %.
    set ("route-osc1-f1", 0.5f);
    set ("route-osc1-f2", 0.5f);
    set ("route-osc1-f3", 0.0f);
    sources.tick();
    EXPECT_NEAR (sources.findRegion (MixSourcesPage::regionId (0, 5))->value, 0.0f, 1.0e-3f);
    set ("route-osc1-f1", 0.2f);
    sources.tick();
    EXPECT_NEAR (sources.findRegion (MixSourcesPage::regionId (0, 5))->value, 0.3f, 2.0e-3f);

    // A reset of DRY (double-click) gives it the base default 0: the routes sum to 1.
    test::OnScreen screen (sources);
    // The edit starts from routes 0.2, 0.5 and 0, which sum to 0.7. Bringing the sum to 1 divides
    // each by 0.7, so the first becomes about 0.286 and the second about 0.714.
    test::doubleClick (sources, sources.findRegion (MixSourcesPage::regionId (0, 5))->area.getCentre());
    EXPECT_NEAR (sources.routeAmount (0, 0) + sources.routeAmount (0, 1) + sources.routeAmount (0, 2), 1.0f, 3.0e-3f);
    EXPECT_NEAR (sources.routeAmount (0, 0), 0.2f / 0.7f, 3.0e-3f);

    // Filters: DRY is 1 - mix, both ways; a missing mix parameter shows 100 %.
    EXPECT_TRUE (sends.setRegionValue (MixSendsPage::filterRegionId (0, 4), 0.3f));
    EXPECT_NEAR (parameter ("filter1-mix").getValue(), 0.7f, 2.0e-3f);
    set ("filter1-mix", 1.0f);
    // The shown value is refreshed by the tick, so a host change has to be followed by one before
    // the region is read.
    sends.tick();
    EXPECT_NEAR (sends.findRegion (MixSendsPage::filterRegionId (0, 4))->value, 0.0f, 1.0e-4f);
    EXPECT_TRUE (sends.setRegionValue (MixSendsPage::filterRegionId (0, 4), 0.25f));
    EXPECT_NEAR (parameter ("filter1-mix").getValue(), 0.75f, 2.0e-3f);
    // Index 1 is filter 2. A binding to an unknown id plays the part of a filter without a mix
    // parameter, and the dry amount then falls back to 1.
    sends.filterMixBindings[1] = sends.bindingFor ("no-such-mix");
    EXPECT_EQ (sends.filterDry (1), 1.0f);
    sends.tick();
    EXPECT_EQ (RoutingPage::regionValueText (*sends.findRegion (MixSendsPage::filterRegionId (1, 4))), "100%");
    EXPECT_TRUE (sends.setRegionValue (MixSendsPage::filterRegionId (1, 4), 0.3f)) << "taken, and nothing written";

    // Ids that are not the page's own values go to the base.
    for (int id : { 0, 99, MixSourcesPage::regionId (0, 0), MixSourcesPage::regionId (0, 4), MixSourcesPage::regionId (7, 5),
                    MixSendsPage::filterRegionId (0, 3), MixSendsPage::filterRegionId (3, 4), 520, 24320 })
    {
        // False hands the id on to the base class. The list holds neighbours of the DRY columns
        // and rows past the last source and the last filter, and both pages have to refuse all of
        // them.
        EXPECT_FALSE (sources.setRegionValue (id, 0.5f)) << id;
        EXPECT_FALSE (sends.setRegionValue (id, 0.5f)) << id;
    }
    // A NaN let into the rescaling would spread to all three routes through their sum, so the page
    // has to drop it before it writes.
    EXPECT_TRUE (sources.setRegionValue (MixSourcesPage::regionId (0, 5), std::nanf (""))) << "taken, and nothing written";
    EXPECT_TRUE (std::isfinite (sources.routeAmount (0, 0)));
}

// Walks the tables row by row and compares the parameter behind each region id with the id spelled
// out here, so a swapped column or a misspelled id fails by name.
TEST_F (MixPageTest, EveryBindingAndRegionIdReachesItsParameter)
{
    const auto& layoutOf = processor.parameters;
    for (RoutingPage* page : { (RoutingPage*) &sources, (RoutingPage*) &sends })
        for (const auto& id : page->ownedParameterIds())
            EXPECT_NE (layoutOf.getParameter (id), nullptr) << id;

    // SOURCE: every source row's columns, in order.
    for (int s = 0; s < MixPageBase::sourceCount; ++s)
    {
        const juce::String p = MixPageBase::sourcePrefix (s);
        const juce::StringArray expected { p + "-route-trim", p + "-route-pan", "route-" + p + "-f1", "route-" + p + "-f2",
                                           "route-" + p + "-f3", "", p + "-fx-send-a", p + "-fx-send-b" };
        // The array index is the column number in regionId, so the order of the expected ids
        // matters. The empty entry at 5 is DRY.
        for (int k = 0; k < 8; ++k)
        {
            const auto* r = sources.findRegion (MixSourcesPage::regionId (s, k));
            ASSERT_NE (r, nullptr) << s << " " << k;
            EXPECT_EQ (parameterIdOf (*r), expected[k]) << s << " " << k;
            // Writing back the current value should leave the routes as they are. The result must
            // be true just for the region without a binding, so the page claims DRY and leaves the
            // other columns to the base class.
            EXPECT_EQ (sources.setRegionValue (r->id, sources.currentValue (*r)), r->binding == nullptr) << r->id;
        }
        for (const auto& id : { p + "-route-mute", p + "-route-solo", p + "-route-invert" })
            EXPECT_NE (toggleFor (sources, id), nullptr) << id;
    }

    // SENDS: filter rows and lane rows.
    for (int f = 0; f < 3; ++f)
    {
        const auto n = "filter" + juce::String (f + 1);
        // A map rather than an array because column 2 is left out. The polarity switch is looked
        // up as a toggle below.
        const std::map<int, juce::String> expected { { 0, n + "-out" }, { 1, n + "-out-pan" }, { 3, n + "-feedback" },
                                                     { 4, "" }, { 5, n + "-fx-send-a" }, { 6, n + "-fx-send-b" } };
        for (const auto& [k, id] : expected)
        {
            const auto* r = sends.findRegion (MixSendsPage::filterRegionId (f, k));
            ASSERT_NE (r, nullptr) << f << " " << k;
            EXPECT_EQ (parameterIdOf (*r), id);
            EXPECT_EQ (sends.setRegionValue (r->id, sends.currentValue (*r)), r->binding == nullptr) << r->id;
        }
        EXPECT_NE (toggleFor (sends, n + "-out-invert"), nullptr);
        EXPECT_NE (sends.findRegion (MixPageBase::filterSwitchBase + f), nullptr);
        // The module switches of the filters start at index 7, so filter 2 has index 8, the number
        // used in the sends edit test.
        EXPECT_TRUE (sends.ownedParameterIds().contains (Graph::moduleSwitchId (7 + f)));
    }
    for (int b = 0; b < 2; ++b)
    {
        const juce::String lane = MixPageBase::laneId (b);
        const juce::StringArray expected { lane, lane + "-pan", lane + "-width" };
        for (int k = 0; k < 3; ++k)
        {
            const auto* r = sends.findRegion (MixSendsPage::laneRegionId (b, k));
            ASSERT_NE (r, nullptr);
            EXPECT_EQ (parameterIdOf (*r), expected[k]);
            // Every lane value has a parameter of its own, so the sends page claims none of them.
            EXPECT_FALSE (sends.setRegionValue (r->id, 0.5f));
        }
        EXPECT_NE (toggleFor (sends, lane + "-mute"), nullptr);
    }
}

// First edits one row with the mouse under gesture counters, then renders audio with the switches
// clicked on the page. The order matters, because the render part sets parameters without
// gestures.
TEST_F (MixPageTest, MouseEditsAreCompleteGesturesAndARenderHearsMuteAndSolo)
{
    test::OnScreen screen (sources);
    std::map<juce::String, std::unique_ptr<test::GestureCounter>> counters;
    // A counter listens to every parameter the page owns, so a write that strays to another row is
    // checked too.
    for (const auto& id : sources.ownedParameterIds())
        counters[id] = std::make_unique<test::GestureCounter> (parameter (id));

    // Drags of LEVEL, PAN, F 1..3, A and B of OSC 2: click at 0.3, drag 40 px right.
    for (int k : { 0, 1, 2, 3, 4, 6, 7 })
    {
        // The region is copied, yet currentValue still reads the live parameter through the copy's
        // binding, which is why it can be asked again after the drag.
        const auto r = *sources.findRegion (MixSourcesPage::regionId (2, k));
        const auto start = onRegion (r, 0.3f);
        test::press (sources, start);
        test::drag (sources, start, start.translated (40.0f, 0.0f));
        test::release (sources, start, start.translated (40.0f, 0.0f));
        // The press alone sets 0.3, and the drag adds 40 px as a share of the bar. On a bar 100 px
        // wide the result would be 0.7.
        EXPECT_NEAR (RoutingPage::currentValue (r), 0.3f + 40.0f / RoutingPage::activeBarWidth (r), 0.01f) << k;
    }
    // DRY by drag: the three routes move together.
    {
        const auto r = *sources.findRegion (MixSourcesPage::regionId (2, 5));
        const auto start = onRegion (r, 0.5f);
        test::press (sources, start);
        test::drag (sources, start, start.translated (20.0f, 0.0f));
        test::release (sources, start, start.translated (20.0f, 0.0f));
        // DRY is read back from the routes, since no parameter holds it. One drag step therefore
        // writes several parameters, and each of them needs its own gesture.
        EXPECT_NEAR (sources.sourceDry (2), 0.5f + 20.0f / RoutingPage::activeBarWidth (r), 0.01f);
    }

    // Typed pan, both spellings, then a typed level and reset.
    const auto& pan = *sources.findRegion (MixSourcesPage::regionId (2, 1));
    for (const char* text : { "L50", "50l" })
    {
        // Going back to the centre also makes the second spelling do real work, as the value would
        // otherwise already be 0.25.
        parameter ("osc2-route-pan").setValue (0.5f); // no host notice: the counters see the page's writes only
        // An alt click opens the value box that commit then fills. L50 is half the way from the
        // centre 0.5 to the left end 0, hence 0.25.
        test::click (sources, pan.area.getCentre(), juce::ModifierKeys::altModifier);
        commit (sources, text);
        EXPECT_NEAR (parameter ("osc2-route-pan").getValue(), 0.25f, 1.0e-3f) << text;
    }
    test::click (sources, sources.findRegion (MixSourcesPage::regionId (2, 0))->area.getCentre(), juce::ModifierKeys::altModifier);
    commit (sources, "40");
    EXPECT_NEAR (parameter ("osc2-route-trim").getValue(), 0.4f, 1.0e-3f);
    test::doubleClick (sources, sources.findRegion (MixSourcesPage::regionId (2, 0))->area.getCentre());
    EXPECT_EQ (parameter ("osc2-route-trim").getValue(), parameter ("osc2-route-trim").getDefaultValue());

    // The switches of the row flip on a click.
    for (const char* id : { "osc2-route-mute", "osc2-route-solo", "osc2-route-invert" })
    {
        const float before = parameter (id).getValue();
        test::click (sources, toggleFor (sources, id)->area.getCentre());
        EXPECT_NE (parameter (id).getValue() > 0.5f, before > 0.5f) << id;
        // The second click puts the switch back. A solo left on at osc2 would silence osc1 in the
        // render below.
        test::click (sources, toggleFor (sources, id)->area.getCentre());
    }

    int changes = 0;
    for (const auto& [id, g] : counters)
    {
        EXPECT_TRUE (g->balanced()) << id << ": " << g->changesOutsideGesture << " changes outside a gesture";
        // Each write opens its own gesture, drag steps included, so the number of gestures equals
        // the number of changes.
        EXPECT_EQ (g->begins, g->changes) << id;
        changes += g->changes;
    }
    // Keeps the loop above from passing with counters that heard nothing.
    EXPECT_GT (changes, 20);

    // What a render hears: OSC 1 alone sounds; its mute silences it, a solo of
    // another source leaves it out.
    for (int s = 1; s < MixPageBase::sourceCount; ++s)
        set (juce::String (MixPageBase::sourcePrefix (s)) + "-on", 0.0f);
    set ("osc1-on", 1.0f);
    prepareToRender();
    // The unmuted level is the reference for the ratios below: under 1 % of it, 40 dB down, counts
    // as silent, and over half of it as sounding.
    const float open = renderPeak();
    ASSERT_GT (open, 0.01f);
    test::click (sources, toggleFor (sources, "osc1-route-mute")->area.getCentre());
    EXPECT_LT (renderPeak(), open * 0.01f) << "muted";
    test::click (sources, toggleFor (sources, "osc1-route-mute")->area.getCentre());
    EXPECT_GT (renderPeak(), open * 0.5f);
    // osc2 is switched off at this point, so its solo leaves osc1 out even though the soloed
    // source makes no sound.
    test::click (sources, toggleFor (sources, "osc2-route-solo")->area.getCentre());
    EXPECT_LT (renderPeak(), open * 0.01f) << "another source soloed";
    // Both solos are now on, which shows that they add up instead of replacing each other.
    test::click (sources, toggleFor (sources, "osc1-route-solo")->area.getCentre());
    EXPECT_GT (renderPeak(), open * 0.5f) << "soloed itself";
}

TEST_F (MixPageTest, SendsEditsFiltersLanesAndWidthAsGestures)
{
    test::OnScreen screen (sends);
    std::map<juce::String, std::unique_ptr<test::GestureCounter>> counters;
    for (const auto& id : sends.ownedParameterIds())
        counters[id] = std::make_unique<test::GestureCounter> (parameter (id));

    // Filter power: the switch area toggles the module switch.
    const auto power = Graph::moduleSwitchId (8);
    const bool wasOn = parameter (power).getValue() > 0.5f;
    test::click (sends, sends.findRegion (MixPageBase::filterSwitchBase + 1)->area.getCentre());
    EXPECT_NE (parameter (power).getValue() > 0.5f, wasOn);
    // Read without a tick in between, so the page has to follow its own click at once.
    EXPECT_EQ (sends.isFilterOn (1), ! wasOn);

    // Polarity and lane mute.
    for (const char* id : { "filter2-out-invert", "fx-lane-b-mute" })
    {
        const float before = parameter (id).getValue();
        test::click (sends, toggleFor (sends, id)->area.getCentre());
        EXPECT_NE (parameter (id).getValue() > 0.5f, before > 0.5f) << id;
    }

    // Width runs 0 to 200 %.
    const auto width = *sends.findRegion (MixSendsPage::laneRegionId (0, 2));
    // Half a pixel from the edge lies left of the point for value 0, at 1.5 px, so the result is
    // held at 0.
    test::click (sends, { width.area.getX() + 0.5f, width.area.getCentreY() });
    EXPECT_EQ (RoutingPage::regionValueText (width), "0%");
    test::click (sends, { width.area.getRight() - 0.5f, width.area.getCentreY() });
    EXPECT_EQ (RoutingPage::regionValueText (width), "200%");

    // Level, feedback and sends by drag; DRY by typed value.
    for (int k : { 0, 3, 5, 6 })
    {
        const auto r = *sends.findRegion (MixSendsPage::filterRegionId (2, k));
        const auto start = onRegion (r, 0.2f);
        test::press (sends, start);
        test::drag (sends, start, start.translated (30.0f, 0.0f));
        test::release (sends, start, start.translated (30.0f, 0.0f));
        EXPECT_NEAR (RoutingPage::currentValue (r), 0.2f + 30.0f / RoutingPage::activeBarWidth (r), 0.01f) << k;
    }
    test::click (sends, sends.findRegion (MixSendsPage::filterRegionId (2, 4))->area.getCentre(), juce::ModifierKeys::altModifier);
    commit (sends, "25");
    // A typed 25 is a percentage of DRY, so the mix receives 1 - 0.25.
    EXPECT_NEAR (parameter ("filter3-mix").getValue(), 0.75f, 2.0e-3f);

    for (const auto& [id, g] : counters)
    {
        EXPECT_TRUE (g->balanced()) << id;
        EXPECT_EQ (g->begins, g->changes) << id;
    }
}

//==============================================================================
TEST (MixMeters, LedSegmentsPeaksAndBandBins)
{
    // One meter reading and what it lights. The lit counts fit level times segments rounded up:
    // 0.003 x 30 = 0.09 gives 1, and 0.9 x 2 = 1.8 gives 2. The peak mark is an index from 0, or
    // -1 for none: 0.8 x 30 = 24 marks segment 23.
    struct Led
    {
        float level, peak;
        float wellHeight;
        int segments, lit, peakMark;
    };
    const Led cases[] {
        { 0.001f, 0.0f, 96.0f, 30, 0, -1 },  // below the floor: nothing lit
        { 0.003f, 0.005f, 96.0f, 30, 1, -1 }, // one segment; a peak of 0.005 marks nothing
        { 0.5f, 0.8f, 96.0f, 30, 15, 23 },
        { 1.0f, 1.0f, 96.0f, 30, 30, 29 },
        { 2.0f, 7.0f, 96.0f, 30, 30, 29 }, // clamped to 1
        { 0.5f, 0.5f, 4.0f, 2, 1, 0 },     // fewer than two fit: still two
        { 0.9f, 0.02f, 8.0f, 2, 2, 0 },
    };
    for (const auto& c : cases)
    {
        const int n = MixPageBase::segmentCount (c.wellHeight);
        EXPECT_EQ (n, c.segments) << c.wellHeight;
        EXPECT_EQ (MixPageBase::litSegments (c.level, n), c.lit) << c.level;
        EXPECT_EQ (MixPageBase::peakSegment (c.peak, n), c.peakMark) << c.peak;
    }
    EXPECT_EQ (MixPageBase::litSegments (std::nanf (""), 30), 0);

    // Below 8 kHz the bands map as at 8 kHz; every band reads at least its lower bin.
    for (int j = 0; j < MixPageBase::bandCount; ++j)
    {
        // The lower limit on the rate also covers 0, the value before a host has set one.
        EXPECT_EQ (MixPageBase::bandBins (j, 4000.0), MixPageBase::bandBins (j, 8000.0)) << j;
        EXPECT_EQ (MixPageBase::bandBins (j, 0.0), MixPageBase::bandBins (j, 8000.0)) << j;
        for (double rate : { 8000.0, 44100.0, 192000.0, 1.0e7 })
        {
            const auto [lo, hi] = MixPageBase::bandBins (j, rate);
            // Bin 0 holds the constant part of the signal and is left out. At 8000 Hz the top
            // bands lie above half the rate, and at 1.0e7 Hz a bin is far wider than the low
            // bands, so both ends of the range are put to the test.
            EXPECT_GE (lo, 1);
            EXPECT_LE (hi, 1023);
            EXPECT_LE (lo, hi) << j << " at " << rate;
        }
    }
}

TEST_F (MixPageTest, MeterBallisticsAndTheSpectrumOfARenderedNote)
{
    // No panel at 318 px and nothing made or updated; at 319 the panel shows.
    sources.setSize (900, 318);
    // Stored straight into the processor's meters in place of a render, so the input to the
    // ballistics is exact.
    processor.meters.levels[0].store (1.0f);
    EXPECT_FALSE (sources.hasSpectrum());
    sources.tick();
    EXPECT_TRUE (sources.meterPanelArea().isEmpty());
    EXPECT_EQ (sources.meterLevel (0), 0.0f);
    EXPECT_FALSE (sources.hasSpectrum());
    sources.setSize (900, 319);
    EXPECT_EQ (sources.meterPanelArea().getHeight(), 152.0f);
    // The table gets what the panel and a 2 px gap leave: 319 - 152 - 2 = 165.
    EXPECT_EQ (sources.tableArea().getHeight(), 319.0f - 152.0f - 2.0f);

    // A meter rises at once and falls by a quarter of the way a tick; the
    // peak mark falls 0.012 a tick.
    sources.tick();
    EXPECT_EQ (sources.meterLevel (0), 1.0f);
    EXPECT_EQ (sources.sourceLevel (0), 1.0f);
    processor.meters.levels[0].store (0.0f);
    // Each tick keeps three quarters: 1, then 0.75, 0.75 x 0.75 = 0.5625, then 0.421875.
    const float expected[] { 0.75f, 0.5625f, 0.421875f };
    for (int i = 0; i < 3; ++i)
    {
        sources.tick();
        EXPECT_FLOAT_EQ (sources.meterLevel (0), expected[i]);
        EXPECT_FLOAT_EQ (sources.sourceLevel (0), expected[i]);
        // The mark never drops below the level. Here it reads 0.988, 0.976 and 0.964, so it stays
        // above the faster falling meter.
        EXPECT_FLOAT_EQ (sources.meterPeak (0), std::max (1.0f - 0.012f * (float) (i + 1), expected[i]));
    }
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (sources.spectrumBand (i * 10), -96.0f) << "silence";

    // A held note near 1 kHz (B5, 987.8 Hz): the spectrum peaks in the band that holds it.
    for (int s = 1; s < MixPageBase::sourceCount; ++s)
        set (juce::String (MixPageBase::sourcePrefix (s)) + "-on", 0.0f);
    prepareToRender();
    // Set by hand, since this test builds the page without an editor.
    processor.editorOpen = true;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 83, 1.0f), 0);
    for (int b = 0; b < 24; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
        // A tick after every fourth block hands over 1024 samples at a time. The 24 blocks make
        // 6144, three times the 2048 samples of the history.
        if (b % 4 == 3)
            sources.tick();
    }
    const double f = 440.0 * std::pow (2.0, (83 - 69) / 12.0);
    // The 120 bands divide 30 Hz to 18 kHz evenly on a log scale, a ratio of 600. For 987.8 Hz
    // this gives 65.5, so band 65, which runs from about 959 to 1012 Hz.
    const int holding = (int) std::floor (120.0 * std::log (f / 30.0) / std::log (600.0));
    int loudest = 0;
    for (int j = 1; j < MixPageBase::bandCount; ++j)
        if (sources.spectrumBand (j) > sources.spectrumBand (loudest))
            loudest = j;
    EXPECT_NEAR (sources.spectrumBand (holding), sources.spectrumBand (loudest), 0.5f) << "loudest band " << loudest;
    // A neighbour may win by a hair, because the energy of one partial spreads over adjoining
    // bins. The check before it limits the difference to 0.5.
    EXPECT_LE (std::abs (loudest - holding), 1);
    // Band 20 starts near 87 Hz, far below the note's fundamental, so it should hold little of the
    // sound.
    EXPECT_GT (sources.spectrumBand (holding), sources.spectrumBand (20) + 30.0f);
}

TEST_F (MixPageTest, SectionLayoutsOnTallAndLowPages)
{
    // 480 px: the panel (152 + 2) leaves 326; FILTERS 189, BUSES 136 after the gap.
    EXPECT_EQ (sends.filtersSection().getHeight(), 189.0f);
    EXPECT_EQ (sends.busesSection().getHeight(), 136.0f);
    // One pixel separates the sections: 189 + 1 + 136 = 326.
    EXPECT_EQ (sends.busesSection().getY(), 190.0f);
    EXPECT_EQ (sends.returnArea (0).getX(), sends.findRegion (MixSendsPage::filterRegionId (0, 4))->area.getX()) << "RETURN spans columns 4 to 6";
    EXPECT_EQ (sends.returnArea (0).getRight(), sends.findRegion (MixSendsPage::filterRegionId (0, 6))->area.getRight());

    // The FILTERS formula turns negative below 11 px: the BUSES section stays on the page.
    for (int h = 1; h <= 12; ++h)
    {
        // At these heights the formula has to be limited at both ends, or the lower section would
        // start above the page or get a negative height.
        sends.setSize (600, h);
        EXPECT_GE (sends.filtersSection().getHeight(), 0.0f) << h;
        EXPECT_LE (sends.filtersSection().getHeight(), (float) h) << h;
        EXPECT_GE (sends.busesSection().getY(), 0.0f) << h;
        EXPECT_GE (sends.busesSection().getHeight(), 0.0f) << h;
    }
    EXPECT_EQ (MixSendsPage::filtersHeight (5.0f), 0.0f);
    // The argument is the height left once the meter panel is taken off, not the height of the
    // page.
    EXPECT_EQ (MixSendsPage::filtersHeight (326.0f), 189.0f);

    // A low SOURCE table keeps its rows at 17 px; they run past the section.
    sources.setSize (600, 100);
    const float top = sources.rowArea (0).getY();
    // Row 6 starts 102 px below row 0, which is already more than the 100 px of the page.
    EXPECT_FLOAT_EQ (sources.rowArea (6).getY() - top, 6.0f * 17.0f);
    EXPECT_GT (sources.rowArea (6).getBottom(), sources.tableArea().getBottom());

    // Return readouts.
    EXPECT_EQ (MixSendsPage::returnText (0.0001f), "-INF");
    // 20 x log10 (0.5) is -6.02, shown with one decimal. The 0.0001 before it would be -80 dB and
    // already reads as -INF.
    EXPECT_EQ (MixSendsPage::returnText (0.5f), "-6.0 DB");
    EXPECT_EQ (MixSendsPage::returnText (std::nanf ("")), "-INF");
}

TEST_F (MixPageTest, TheMixersPagesShareOneScopeHistory)
{
    // A bridge with pages of its own on the fixture's processor. The fixture's two pages are not
    // ticked here, so they cannot drain the feed first.
    MixBridge bridge (processor);
    bridge.setSize (900, 480);
    auto* sourcePage = dynamic_cast<MixSourcesPage*> (bridge.page (0));
    auto* sendsPage = dynamic_cast<MixSendsPage*> (bridge.page (1));
    ASSERT_NE (sourcePage, nullptr);
    ASSERT_NE (sendsPage, nullptr);
    sourcePage->stopTimer();
    sendsPage->stopTimer();

    prepareToRender();
    processor.editorOpen = true;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    // Eight blocks of 256 are 2048 samples, exactly one full history.
    for (int b = 0; b < 8; ++b)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    // SENDS drains the feed first; SOURCE then reads the same samples.
    sendsPage->timerCallback();
    // The order is the point of the test: a page with a private history would find the feed
    // already emptied by the other.
    sourcePage->timerCallback();
    const auto& heard = sourcePage->scopeHistory().samples();
    // Asserted, not just expected, because the loop below subtracts 1024 from an unsigned size,
    // which would wrap around on a shorter history.
    ASSERT_EQ (heard.size(), 2048u);
    float loudest = 0.0f;
    for (size_t i = heard.size() - 1024; i < heard.size(); ++i)
        loudest = std::max (loudest, std::abs (heard[i]));
    EXPECT_GT (loudest, 0.01f) << "the SOURCE page saw the samples the SENDS page drained";
    EXPECT_EQ (&sourcePage->scopeHistory(), &sendsPage->scopeHistory());
    // Exact equality is fair, as both pages work from the same samples.
    for (int j = 0; j < MixPageBase::bandCount; ++j)
        EXPECT_EQ (sourcePage->spectrumBand (j), sendsPage->spectrumBand (j)) << j;
}

//==============================================================================
class MixPagesInTheEditor : public test::EditorTest
{
};

// Opens the whole editor and checks that the audit finds a control for every parameter the first
// two mixer pages say they own.
TEST_F (MixPagesInTheEditor, TheAuditReachesEveryMixerParameter)
{
    open();
    const auto controls = audit::controlIds (editor->getContent());
    auto* bridge = editor->getMixBridge();
    ASSERT_NE (bridge, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        auto* page = dynamic_cast<RoutingPage*> (bridge->page (i));
        ASSERT_NE (page, nullptr);
        const auto ids = page->ownedParameterIds();
        // A page that reported no ids would pass the loop below without checking anything.
        EXPECT_GT (ids.size(), 40);
        for (const auto& id : ids)
            EXPECT_EQ (controls.count (id), 1u) << id;
    }
}
} // namespace brevalon
