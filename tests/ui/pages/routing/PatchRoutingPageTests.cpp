// The patch chart: its model (route kinds, feedback, lanes, line ends, the dim
// rule, reachability), and editing by simulated mouse on a real processor:
// connect, remove, switch, amount drags, presets, undo and redo, and how the
// page follows the state text.

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace brevalon
{
namespace
{
    // Makes tick() callable, so a test decides itself when the page looks at the state and the
    // parameters.
    class PatchPageUnderTest : public PatchRoutingPage
    {
    public:
        using PatchRoutingPage::PatchRoutingPage;
        using PatchRoutingPage::tick;
    };

    // Every route parameter of the layout at 0, no routes: the CLEAR graph,
    // taken by the page as an outside change.
    void clearPatch (BrevalonProcessor& processor)
    {
        // Route parameters and graph text are two separate stores, so both are cleared; emptying
        // the text alone would leave filter sends up with no route drawn for them.
        for (const auto& route : Graph::parameterRoutes())
            if (auto* parameter = processor.parameters.getParameter (route.parameterId))
                parameter->setValueNotifyingHost (0.0f);
        processor.parameters.state.setProperty (Graph::stateKey(), "", nullptr);
        // Comes after the parameter writes, so that nothing they may have left in routeRises
        // reaches the test.
        processor.routeRises.reset();
    }

    class PatchPageTest : public test::UiTest
    {
    protected:
        PatchPageTest()
        {
            // The processor is cleared before the first tick, so the page's first look at it finds
            // an empty graph. The tests' fixed coordinates hold for the 964 x 228 size set next.
            clearPatch (processor);
            page.setSize (964, 228);
            page.tick();
        }
        // JUCE keeps the current modifiers in a static, so a simulated mouse button or key could
        // otherwise carry over into the next test.
        ~PatchPageTest() override { juce::ModifierKeys::currentModifiers = {}; }

        // Replaces the graph from outside the page, as a loaded sound would, and makes no undo
        // step. It leaves the parameters as they are, so a test that needs a filter send sets it
        // itself.
        void load (const juce::String& text)
        {
            processor.parameters.state.setProperty (Graph::stateKey(), text, nullptr);
            page.tick();
        }

        // The id must be one of the layout: the pointer is dereferenced without a check.
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }
        // The normalised value from 0 to 1, which is why switches are compared with 0 and 1.
        float value (const juce::String& id) { return parameter (id).getValue(); }
        juce::String stateText() const { return processor.parameters.state.getProperty (Graph::stateKey()).toString(); }

        juce::Point<float> centre (int m) const { return page.getModule (m).box.getCentre(); }

        // A whole gesture from box centre to box centre. It does not check that a route came of
        // it: the same module twice, a pair already joined or a full graph leaves the graph as it
        // was.
        void connect (int from, int to)
        {
            test::press (page, centre (from));
            test::drag (page, centre (from), centre (to));
            test::release (page, centre (from), centre (to));
        }

        // A point on route i that no module box (grown) takes.
        juce::Point<float> onRoute (int i) const
        {
            // Starts at the middle of the line, as its ends lie at the module ports, where a box
            // is more likely to take the click. The first half is searched too if the second has
            // no free point.
            const auto& points = page.getLines()[(size_t) i].points;
            for (size_t j = points.size() / 2; j < points.size(); ++j)
                if (page.moduleAt (points[j]) < 0 && page.routeAt (points[j]) == i)
                    return points[j];
            for (const auto& p : points)
                if (page.moduleAt (p) < 0 && page.routeAt (p) == i)
                    return p;
            // The test is marked as failed but goes on, with the origin as the point.
            ADD_FAILURE() << "no free point on route " << i;
            return {};
        }

        // Reads the graph handed to the audio side, not the page's own copy, so a test can tell an
        // edit still in progress from a committed one. The -1 means no such route and cannot be
        // taken for an amount used here.
        float publishedAmount (int from, int to) const
        {
            const auto& render = processor.graphRender.latest();
            for (int i = 0; i < render.count; ++i)
                if (render.routes[(size_t) i].from == from && render.routes[(size_t) i].to == to)
                    return render.routes[(size_t) i].amount;
            return -1.0f;
        }

        void rightClick (juce::Point<float> at) { test::click (page, at, juce::ModifierKeys::rightButtonModifier); }

        // The page holds a reference to the processor, so the processor is declared first: it is
        // built before the page and destroyed after it.
        BrevalonProcessor processor;
        PatchPageUnderTest page { processor };
    };

    using M = Graph::Module;
} // namespace

//==============================================================================
TEST_F (PatchPageTest, ChartModelCases)
{
    // A row loads a whole graph and checks one of its lines; route is the index of that line, in
    // the order of the text.
    struct Case
    {
        const char* text;
        int route;
        int kind;
        bool feedback;
        float lane; // design y of a skip or return lane; 0: not checked
    };
    // Backward covers routes within a column too, such as flt1 to flt2. Feedback is a separate
    // matter: that route feeds back only once flt2 to flt1 closes the loop, and then both routes
    // do, which is why the pair is checked at both indices. Skip lanes start at 31 and go up by
    // 4.5 for longer spans: spans 2, 3 and 4 get 31, 26.5 and 22. Return lanes start at 191 and go
    // down by 5.
    const Case cases[] = {
        { "osc1:flt1:0.34", 0, PatchRoutingPage::Adjacent, false, 0.0f },
        { "flt1:flt2:0.34", 0, PatchRoutingPage::Backward, false, 191.0f },
        { "flt1:flt2:0.34;flt2:flt1:0.34", 1, PatchRoutingPage::Backward, true, 0.0f },
        { "flt1:flt2:0.34;flt2:flt1:0.34", 0, PatchRoutingPage::Backward, true, 0.0f },
        { "osc1:fxser:0.34", 0, PatchRoutingPage::SkipAhead, false, 31.0f },
        // Spans 4, 2, 3 in route order: lanes by span, the shortest nearest.
        { "osc1:out:0.34;osc2:fxser:0.34;osc3:mflt:0.34", 0, PatchRoutingPage::SkipAhead, false, 22.0f },
        { "osc1:out:0.34;osc2:fxser:0.34;osc3:mflt:0.34", 1, PatchRoutingPage::SkipAhead, false, 31.0f },
        { "osc1:out:0.34;osc2:fxser:0.34;osc3:mflt:0.34", 2, PatchRoutingPage::SkipAhead, false, 26.5f },
        // Returns: span -1 after span 0 in the sorted list.
        { "fxser:flt1:0.34;flt1:flt2:0.34", 1, PatchRoutingPage::Backward, false, 191.0f },
        { "fxser:flt1:0.34;flt1:flt2:0.34", 0, PatchRoutingPage::Backward, false, 196.0f },
        { "out:osc1:0.34", 0, PatchRoutingPage::Backward, false, 191.0f },
    };
    for (const auto& c : cases)
    {
        load (c.text);
        SCOPED_TRACE (c.text);
        // Guards the index below, and stops the test if the text was not read as the routes it
        // lists.
        ASSERT_LT ((size_t) c.route, page.getLines().size());
        const auto& line = page.getLines()[(size_t) c.route];
        EXPECT_EQ (line.kind, c.kind);
        EXPECT_EQ (line.feedback, c.feedback);
        if (c.lane > 0.0f)
        {
            EXPECT_FLOAT_EQ (line.lane, c.lane);
            EXPECT_FLOAT_EQ (line.handle.y, c.lane) << "lanes sit at their design y on a 228 px chart";
        }
        EXPECT_GE (line.points.size(), 2u);
        // The last running length must agree with the total, so that a position measured along the
        // line ends at its end; the tolerance allows for float sums.
        EXPECT_NEAR (line.length, line.cumulative.back(), 1.0e-3f);
    }

    // Four returns: 191, 196, 201, 206.
    load ("flt1:flt2:0.34;flt2:flt3:0.34;fxser:fxa:0.34;fxa:fxb:0.34");
    // These four returns all have span 0, so the set checks that equal spans still get lanes of
    // their own, whichever route gets which.
    std::set<float> lanes;
    for (const auto& line : page.getLines())
        lanes.insert (line.lane);
    EXPECT_EQ (lanes, (std::set<float> { 191.0f, 196.0f, 201.0f, 206.0f }));

    // A source with three routes: its ends 4 px apart about the port.
    load ("osc1:flt1:0.34;osc1:flt2:0.34;osc1:flt3:0.34");
    // y grows downwards, so the first route in the text leaves highest: its end is at port - 4,
    // the second at the port itself, the third at port + 4.
    const float port = page.getModule (M::osc1).output.y;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (page.getLines()[(size_t) i].points.front().y, port - 4.0f + 4.0f * (float) i);

    // No routes: the sources that are on are reached but reach nothing.
    load ("");
    EXPECT_TRUE (page.getLines().empty());
    for (int m = 0; m < PatchRoutingPage::moduleCount; ++m)
    {
        // Relies on the sources coming first in the module order, up to sub. With no routes a
        // source is reached by being on, and the output reaches itself.
        EXPECT_EQ (page.isReachable (m), m <= M::sub && ! page.isModuleOff (m)) << m;
        EXPECT_EQ (page.reachesOutput (m), m == M::output) << m;
    }
}

TEST_F (PatchPageTest, DirectRoutesAreDimWhileTheFilterSendsTakeTheWholeSourceAndEverythingIsDimWithEverySourceOff)
{
    load ("osc1:flt1:0.34;osc1:out:0.34;flt1:out:0.34");
    parameter ("route-osc1-f1").setValueNotifyingHost (1.0f);
    page.tick();
    EXPECT_TRUE (page.getLines()[1].dim);
    EXPECT_FALSE (page.getLines()[0].dim);
    parameter ("route-osc1-f1").setValueNotifyingHost (0.5f);
    page.tick();
    EXPECT_FALSE (page.getLines()[1].dim) << "the tick follows the send";
    EXPECT_TRUE (page.reachesOutput (M::osc1) && page.isReachable (M::filter1));

    // Runs through the module numbers from osc1 to sub, all of which have a switch. With no source
    // on, even filters that still have routes into them are not reached.
    for (int m = M::osc1; m <= M::sub; ++m)
        parameter (Graph::moduleSwitchId (m)).setValueNotifyingHost (0.0f);
    page.tick();
    for (int m = 0; m < PatchRoutingPage::moduleCount; ++m)
        EXPECT_FALSE (page.isReachable (m)) << m;
    for (const auto& line : page.getLines())
        EXPECT_TRUE (line.dim);
    EXPECT_TRUE (page.isModuleOff (M::osc1));
}

TEST_F (PatchPageTest, AConnectDragWritesTheRouteItsParameterAndTheGraphAndUndoAndRedoRestoreBoth)
{
    test::OnScreen screen (page);
    auto& send = parameter ("route-osc1-f1");
    // Counts what a host would see on the send: a gesture begun, the value changed, the gesture
    // ended.
    test::GestureCounter gestures (send);

    test::press (page, centre (M::osc1));
    // The press fixes the source and the drag moves the hovered target; nothing is written before
    // the release.
    EXPECT_EQ (page.connectDragSource(), (int) M::osc1);
    test::drag (page, centre (M::osc1), centre (M::filter1));
    EXPECT_EQ (page.hoveredModule(), (int) M::filter1);
    test::release (page, centre (M::osc1), centre (M::filter1));

    // The page writes amounts with four decimals, so a new route at the default amount reads
    // 0.3400.
    EXPECT_EQ (stateText(), "osc1:flt1:0.3400");
    EXPECT_EQ (send.getValue(), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    // The send goes from 0 to 1 in one step, so host automation gets a single change inside a
    // single gesture.
    EXPECT_EQ (gestures.changes, 1);
    EXPECT_TRUE (gestures.balanced());
    EXPECT_TRUE (processor.graphRender.latest().hasRoute (M::osc1, M::filter1));
    // latest() is the graph last published, active() the one the render uses. The render takes the
    // new one up in processBlock, so a block has to run before active() can be checked.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (processor.graphRender.active().hasRoute (M::osc1, M::filter1)) << "the render runs the new graph";
    EXPECT_EQ (page.undoDepth(), 1);

    // Released on its own box, on empty space or on a module it already
    // feeds: nothing changes.
    connect (M::osc1, M::osc1);
    connect (M::osc1, M::filter1);
    test::press (page, centre (M::osc1));
    // This point lies between the columns, where no module box takes the release.
    test::release (page, centre (M::osc1), { 180.0f, 100.0f });
    EXPECT_EQ (page.undoDepth(), 1);
    EXPECT_EQ (stateText(), "osc1:flt1:0.3400");

    // The undo has to bring back two things, the graph text and the send, and also publish the old
    // graph to the audio side; the checks below take them one by one.
    test::click (page, page.getButton (PatchRoutingPage::undoButton).getCentre());
    EXPECT_EQ (stateText(), "");
    EXPECT_EQ (send.getValue(), 0.0f);
    EXPECT_FALSE (processor.graphRender.latest().hasRoute (M::osc1, M::filter1));
    EXPECT_EQ (page.redoDepth(), 1);
    test::click (page, page.getButton (PatchRoutingPage::redoButton).getCentre());
    EXPECT_EQ (stateText(), "osc1:flt1:0.3400");
    EXPECT_EQ (send.getValue(), 1.0f);
    EXPECT_EQ (page.undoDepth(), 1);
    EXPECT_EQ (page.redoDepth(), 0);
    // Undo and redo move the send as well, and must close the gestures they open.
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (PatchPageTest, TheRightButtonRemovesARouteOrSwitchesAModule)
{
    test::OnScreen screen (page);
    load ("osc1:flt1:0.34;flt1:out:0.34");
    // load() did not touch the send, so it is raised here to match the route; otherwise its fall
    // to 0 on removal would show nothing.
    parameter ("route-osc1-f1").setValueNotifyingHost (1.0f);

    rightClick (onRoute (0));
    // The route left over was loaded as 0.34 and now reads 0.3400, since the edit writes the whole
    // graph anew.
    EXPECT_EQ (stateText(), "flt1:out:0.3400");
    EXPECT_EQ (value ("route-osc1-f1"), 0.0f);
    EXPECT_EQ (page.undoDepth(), 1);

    // On a module (also just outside its box) its switch flips, and the
    // graph text stays.
    auto& on = parameter ("osc2-on");
    // Sets a known start, whatever the switch's default is, and does so before the counter is
    // made, so that the counter sees just the two clicks.
    on.setValueNotifyingHost (1.0f);
    page.tick();
    test::GestureCounter gestures (on);
    const auto box = page.getModule (M::osc2).box;
    // The hit area reaches beyond the drawn box: 3 px left of its edge still counts as the module.
    rightClick ({ box.getX() - 3.0f, box.getCentreY() });
    EXPECT_EQ (on.getValue(), 0.0f);
    EXPECT_TRUE (page.isModuleOff (M::osc2));
    EXPECT_FALSE (page.isReachable (M::osc2));
    rightClick (box.getCentre());
    EXPECT_EQ (on.getValue(), 1.0f);
    EXPECT_FALSE (page.isModuleOff (M::osc2));
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_TRUE (gestures.balanced());
    // The default of this switch is read, not assumed, and the checks below are written to hold
    // from either start.
    const bool masterOn = value ("filter4-on") > 0.5f;
    EXPECT_EQ (page.isModuleOff (M::masterFilter), ! masterOn);
    rightClick (centre (M::masterFilter));
    EXPECT_EQ (value ("filter4-on"), masterOn ? 0.0f : 1.0f);
    EXPECT_EQ (page.isModuleOff (M::masterFilter), masterOn);
    rightClick (centre (M::fxSeries)); // no switch: nothing
    EXPECT_EQ (stateText(), "flt1:out:0.3400");
    EXPECT_EQ (page.undoDepth(), 1) << "switches are no undo steps";
}

TEST_F (PatchPageTest, ADirectRouteTakesHalfOfTheFilterSendsAndGivesItBack)
{
    test::OnScreen screen (page);
    connect (M::osc1, M::filter1);
    ASSERT_EQ (value ("route-osc1-f1"), 1.0f);
    connect (M::osc1, M::output);
    EXPECT_FLOAT_EQ (value ("route-osc1-f1"), 0.5f);
    EXPECT_EQ (stateText(), "osc1:flt1:0.3400;osc1:out:0.3400");
    // Route 1 is the direct one, as a new route is added at the end of the list.
    rightClick (onRoute (1));
    EXPECT_FLOAT_EQ (value ("route-osc1-f1"), 1.0f);
    EXPECT_EQ (stateText(), "osc1:flt1:0.3400");
}

TEST_F (PatchPageTest, AnAmountDragEndsAtOneAndIsCommittedAtMouseUp)
{
    test::OnScreen screen (page);
    load ("flt1:flt2:0.34;flt2:flt1:0.34");
    const auto handle = page.getLines()[1].handle;
    // The two handles overlap, their lanes being 5 px apart, and the earlier route wins the hit.
    // The drag below therefore starts from route 0's handle and moves route 0.
    ASSERT_EQ (page.amountHandleAt (handle), 0) << "the first feedback route's box";
    const auto h = page.getLines()[0].handle;
    const auto before = stateText();

    test::press (page, h);
    // The full range of an amount is 0.14 of the page width, 0.14 x 964 = 134.96 px. A drag of 135
    // px from 0.34 would reach about 1.34, so this checks that the amount stops at exactly 1.
    test::drag (page, h, h.translated (135.0f, 0.0f));
    // During the drag just the page's own graph moves; the state text and the published graph keep
    // 0.34 until the release.
    EXPECT_EQ (page.getGraph().routes[0].amount, 1.0f);
    EXPECT_EQ (stateText(), before) << "nothing committed during the drag";
    EXPECT_FLOAT_EQ (publishedAmount (M::filter1, M::filter2), 0.34f) << "the audio side hears it only at mouse-up";
    test::release (page, h, h.translated (135.0f, 0.0f));
    EXPECT_EQ (stateText(), "flt1:flt2:1.0000;flt2:flt1:0.3400");
    EXPECT_FLOAT_EQ (publishedAmount (M::filter1, M::filter2), 1.0f);
    EXPECT_EQ (page.undoDepth(), 0) << "an amount drag is no undo step";
}

TEST_F (PatchPageTest, AnAmountDragStaysWithItsRouteWhenTheStateReloadsUnderIt)
{
    test::OnScreen screen (page);
    // Two feedback routes whose handles lie apart: FX SER and M.FLT back
    // into FLT 1.
    load ("flt1:fxser:0.34;fxser:flt1:0.34;flt1:mflt:0.34;mflt:flt1:0.34");
    const auto h = page.getLines()[3].handle;
    ASSERT_EQ (page.amountHandleAt (h), 3);
    test::press (page, h);

    // The same routes in another order: the drag still moves mflt -> flt1,
    // now the first route, and leaves the route now at its old index alone.
    load ("mflt:flt1:0.34;flt1:mflt:0.34;flt1:fxser:0.34;fxser:flt1:0.34");
    // 30 px to the left is 30 / 134.96 = 0.222 of the range, so the amount goes from 0.34 to about
    // 0.118. The drag finds its route by its two modules, not by the index it had at the press.
    test::drag (page, h, h.translated (-30.0f, 0.0f));
    EXPECT_NEAR (page.getGraph().routes[0].amount, 0.34f - 30.0f / (0.14f * 964.0f), 1.0e-5f);
    // Index 3 now belongs to fxser to flt1, which a drag that kept the old index would have moved.
    EXPECT_FLOAT_EQ (page.getGraph().routes[3].amount, 0.34f);

    // Its pair gone: the graph is left alone, the release still commits.
    load ("fxser:flt1:0.34;flt1:fxser:0.34");
    test::drag (page, h, h.translated (60.0f, 0.0f));
    EXPECT_FLOAT_EQ (page.getGraph().routes[0].amount, 0.34f);
    EXPECT_FLOAT_EQ (page.getGraph().routes[1].amount, 0.34f);
    test::release (page, h, h.translated (60.0f, 0.0f));
    // The text was loaded with 0.34 and now reads 0.3400: that is how the commit shows, although
    // no amount changed.
    EXPECT_EQ (stateText(), "fxser:flt1:0.3400;flt1:fxser:0.3400");
}

TEST_F (PatchPageTest, EachPresetGivesItsRoutesAndParameters)
{
    test::OnScreen screen (page);
    // The numbers are button indices. Button 0, which clears the chart, comes last, so it has
    // routes and sends to remove and the test ends on an empty chart.
    const std::vector<std::pair<int, std::set<juce::String>>> onSends = {
        { 1, { "route-osc1-f1", "route-osc2-f2", "route-osc3-f3", "route-noise3-f3" } },
        { 2, { "route-osc1-f1", "route-osc2-f2", "route-osc3-f3", "route-noise2-f2", "filter2-fx-send-a", "filter3-fx-send-b" } },
        { 3, { "route-osc1-f1", "route-osc2-f1", "route-osc3-f1", "route-noise-f1" } },
        { 4, { "route-osc1-f1", "route-osc2-f2", "route-osc3-f3", "route-noise-f1" } },
        { 0, {} },
    };
    const std::map<int, size_t> routeCounts = { { 0, 0 }, { 1, 10 }, { 2, 10 }, { 3, 9 }, { 4, 9 } };
    for (const auto& [preset, sends] : onSends)
    {
        SCOPED_TRACE (PatchRoutingPage::buttonLabel (preset));
        test::click (page, page.getButton (preset).getCentre());
        EXPECT_EQ (page.getGraph().routes.size(), routeCounts.at (preset));
        for (const auto& route : page.getGraph().routes)
            EXPECT_FLOAT_EQ (route.amount, Graph::defaultAmount);
        // Checks the sends that must be 0 as well as those at 1, so a preset has to lower what the
        // one before it raised: route-noise3-f3 is up after preset 1 and must be down after preset
        // 2.
        for (const auto& route : Graph::parameterRoutes())
            EXPECT_EQ (value (route.parameterId), sends.count (route.parameterId) != 0 ? 1.0f : 0.0f) << route.parameterId;
        // Reads the graph back from the processor's state, to show that the preset was stored and
        // not just drawn.
        Graph stored;
        stored.readFromState (processor.parameters);
        EXPECT_EQ (stored.toText(), page.getGraph().toText());
    }
    // Five clicks give five steps; the clearing one counts too.
    EXPECT_EQ (page.undoDepth(), 5);
    EXPECT_TRUE (page.getLines().empty());
}

TEST_F (PatchPageTest, FiftyOneAdditionsAllowFiftyUndos)
{
    test::OnScreen screen (page);
    int added = 0;
    // Goes through ordered pairs of different modules. No pair comes twice, so each connect adds a
    // route and makes a step.
    for (int from = 0; from < PatchRoutingPage::moduleCount && added < 51; ++from)
        for (int to = 0; to < PatchRoutingPage::moduleCount && added < 51; ++to)
            if (from != to)
            {
                connect (from, to);
                ++added;
            }
    ASSERT_EQ (page.getGraph().routes.size(), 51u);
    EXPECT_EQ (page.undoDepth(), 50);
    // One click more than there are steps: the last finds an empty stack and must leave the graph
    // and the redo stack alone.
    for (int i = 0; i < 51; ++i)
        test::click (page, page.getButton (PatchRoutingPage::undoButton).getCentre());
    EXPECT_EQ (page.undoDepth(), 0);
    EXPECT_EQ (page.redoDepth(), 50);
    // The route left is the first one added, since its step was dropped when the 51st came in.
    EXPECT_EQ (page.getGraph().routes.size(), 1u) << "the oldest step fell off the stack";
}

TEST_F (PatchPageTest, ARefusedConnectLeavesTheUndoAndRedoStacksAlone)
{
    test::OnScreen screen (page);
    juce::StringArray entries;
    // Fills the graph to its limit but keeps sub to output out, so that this pair is still free
    // for the connect that is refused.
    for (int from = 0; from < PatchRoutingPage::moduleCount && entries.size() < Graph::maxRoutes; ++from)
        for (int to = 0; to < PatchRoutingPage::moduleCount && entries.size() < Graph::maxRoutes; ++to)
            if (from != to && ! (from == M::sub && to == M::output))
                entries.add (Graph::moduleKey (from) + ":" + Graph::moduleKey (to) + ":0.34");
    load (entries.joinIntoString (";"));
    ASSERT_EQ (page.getGraph().routes.size(), (size_t) Graph::maxRoutes);

    // A removal and its undo leave the graph full again with one redo step and no undo step. A
    // connect that went through would turn that into no redo and one undo, so both stacks can show
    // a mistake.
    rightClick (onRoute (0));
    test::click (page, page.getButton (PatchRoutingPage::undoButton).getCentre());
    ASSERT_EQ (page.getGraph().routes.size(), (size_t) Graph::maxRoutes);
    ASSERT_EQ (page.redoDepth(), 1);

    connect (M::sub, M::output); // the 97th route
    EXPECT_EQ (page.getGraph().routes.size(), (size_t) Graph::maxRoutes);
    EXPECT_EQ (page.redoDepth(), 1) << "a refused route is no step and clears no redo";
    EXPECT_EQ (page.undoDepth(), 0);
}

TEST_F (PatchPageTest, APatchLoadedWhileThePageIsOpenShowsInOneTickWithEmptyStacksAndNoRouteAdded)
{
    test::OnScreen screen (page);
    // Gives the page an undo step, so that the empty stacks checked after the load mean something.
    connect (M::osc1, M::filter1);
    ASSERT_EQ (page.undoDepth(), 1);

    // A sound whose "route-osc2-f2" is up but whose graph lacks the route.
    clearPatch (processor);
    parameter ("route-osc2-f2").setValueNotifyingHost (0.4f);
    processor.parameters.state.setProperty (Graph::stateKey(), "osc3:flt3:0.5000", nullptr);
    // The sound is captured to XML and then cleared from the processor and the page, so what shows
    // later can come from applyPatchXml alone.
    const auto patch = processor.capturePatchXml();
    clearPatch (processor);
    page.tick();

    ASSERT_TRUE (processor.applyPatchXml (patch));
    page.tick();
    EXPECT_EQ (page.getGraph().toText(), "osc3:flt3:0.5000");
    EXPECT_EQ (page.getLines().size(), 1u);
    EXPECT_EQ (page.undoDepth(), 0);
    EXPECT_EQ (page.redoDepth(), 0);
    EXPECT_FALSE (processor.applyRouteRises()) << "a reload is no rise";
    // Lets messages still waiting be handled, so that a route added late, on account of the raised
    // send, would show in the last check.
    test::pumpMessages (80);
    page.tick();
    EXPECT_EQ (page.getGraph().toText(), "osc3:flt3:0.5000");
}

TEST_F (PatchPageTest, HoverAndHitTests)
{
    test::OnScreen screen (page);
    load ("osc1:flt1:0.34;flt1:flt2:0.34;flt2:flt1:0.34");
    page.mouseMove (test::dragEvent (page, centre (M::filter1), centre (M::filter1), {}));
    EXPECT_EQ (page.hoveredModule(), (int) M::filter1);
    const auto button = page.getButton (0).getCentre();
    // The pointer goes straight from the module to a button, without leaving the page, so the
    // module's hover has to be dropped by the move itself.
    page.mouseMove (test::dragEvent (page, button, button, {}));
    EXPECT_EQ (page.hoveredButton(), 0);
    EXPECT_EQ (page.hoveredModule(), -1);
    const auto onLine = onRoute (0);
    page.mouseMove (test::dragEvent (page, onLine, onLine, {}));
    EXPECT_EQ (page.hoveredRoute(), 0);
    // The position is still on the route: the exit has to clear the hover whatever the point would
    // hit.
    page.mouseExit (test::dragEvent (page, onLine, onLine, {}));
    EXPECT_EQ (page.hoveredRoute(), -1);

    // Buttons right to left: CLEAR at the right edge, UNDO leftmost.
    EXPECT_NEAR (page.getButton (0).getRight(), 958.0f, 1.0e-4f);
    EXPECT_LT (page.getButton (PatchRoutingPage::undoButton).getX(), page.getButton (PatchRoutingPage::redoButton).getX());
    // Button 5 stands to the left of button 4, with a gap of 10 px between them.
    EXPECT_NEAR (page.getButton (4).getX() - page.getButton (5).getRight(), 10.0f, 1.0e-4f);
    // The boxes are centred on whole units, and their height of 19 puts the top edge on a half:
    // 35.5 + 9.5 = 45 for OSC 1 and 80.5 + 9.5 = 90 for OUT.
    EXPECT_EQ (page.getModule (M::osc1).box, juce::Rectangle<float> (22.0f, 35.5f, 96.0f, 19.0f));
    EXPECT_EQ (page.getModule (M::output).box, juce::Rectangle<float> (870.0f, 80.5f, 72.0f, 19.0f));
}

TEST_F (PatchPageTest, TheOwnedIdsAreTheRouteParametersAndTheModuleSwitchesOfTheLayout)
{
    const auto ids = page.ownedParameterIds();
    // The 11 are the module switches; modules without one, such as fxSeries, add no id. A new
    // switch or a duplicate id changes the sum.
    EXPECT_EQ (ids.size(), (int) Graph::parameterRoutes().size() + 11);
    // An id the layout does not know would give a null parameter here.
    for (const auto& id : ids)
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
    EXPECT_TRUE (ids.contains ("filter4-on"));
    EXPECT_TRUE (ids.contains ("route-osc2-f2"));
    EXPECT_TRUE (ids.contains ("noise3-on"));
}
} // namespace brevalon
