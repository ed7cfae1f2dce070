// The route-parameter rule of the processor: a filter or bus send rising from
// zero adds its module route to the patch graph on the message thread, with or
// without an editor; a restored state is no rise.

#include "CallbackTestSupport.h"
#include "ProcessorTestsSupport.h"
#include "support/HeldOnAnotherThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace brevalon
{
namespace
{
    juce::String graphText (BrevalonProcessor& p)
    {
        return p.parameters.state.getProperty (Graph::stateKey()).toString();
    }

    // Every route send at 0 and the given graph, taken as the starting point.
    void startFrom (BrevalonProcessor& p, const juce::String& text)
    {
        for (const auto& route : Graph::parameterRoutes())
            test::setNormalised (p, route.parameterId, 0.0f);
        p.parameters.state.setProperty (Graph::stateKey(), text, nullptr);
        Graph graph;
        graph.readFromState (p.parameters);
        p.publishPatchGraph (graph);
        p.routeRises.reset();
    }

    // Lets the processor's own message-thread poll run.
    void letThePollRun()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    }
} // namespace

TEST (RouteRise, AnAutomatedSendRisingFromZeroAddsItsRouteWithoutAnEditor)
{
    test::CallbackRig rig;
    auto& p = rig.p();
    ASSERT_EQ (p.getActiveEditor(), nullptr);
    startFrom (p, "osc1:flt1:0.3400");
    const auto revision = p.revisions.stateRevision.load();

    // The host automates from its own thread: the listener only flags.
    std::thread host ([&] { test::setNormalised (p, "route-osc2-f2", 0.4f); });
    host.join();
    EXPECT_TRUE (p.routeRises.hasPendingRise());
    EXPECT_EQ (graphText (p), "osc1:flt1:0.3400") << "nothing changes on the listener's thread";

    letThePollRun();
    EXPECT_EQ (graphText (p), "osc1:flt1:0.3400;osc2:flt2:0.3400");
    EXPECT_GT (p.revisions.stateRevision.load(), revision);
    rig.render();
    EXPECT_TRUE (p.graphRender.active().hasRoute (Graph::osc2, Graph::filter2)) << "the render runs it";

    // A further rise of a send already above zero adds nothing, even when the
    // route went away in between.
    startFrom (p, "osc1:flt1:0.3400");
    test::setNormalised (p, "route-osc2-f2", 0.4f);
    p.routeRises.reset();
    test::setNormalised (p, "route-osc2-f2", 0.6f);
    letThePollRun();
    EXPECT_EQ (graphText (p), "osc1:flt1:0.3400");

    // A rise taken back before the poll ran adds nothing either.
    startFrom (p, "");
    test::setNormalised (p, "filter1-fx-send-a", 1.0f);
    test::setNormalised (p, "filter1-fx-send-a", 0.0f);
    EXPECT_FALSE (p.applyRouteRises());
    EXPECT_EQ (graphText (p), "");
}

TEST (RouteRise, ARestoredStateOrPatchIsNoRise)
{
    test::CallbackRig rig;
    auto& p = rig.p();
    startFrom (p, "osc3:flt3:0.5000");
    test::setNormalised (p, "route-osc2-f2", 0.4f);
    test::setNormalised (p, "osc2-fx-send-b", 0.7f);
    p.routeRises.reset();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto patch = p.capturePatchXml();

    for (int pass = 0; pass < 2; ++pass)
    {
        startFrom (p, "");
        if (pass == 0)
            p.setStateInformation (saved.getData(), (int) saved.getSize());
        else
            ASSERT_TRUE (p.applyPatchXml (patch));
        EXPECT_FALSE (p.routeRises.hasPendingRise()) << pass;
        letThePollRun();
        EXPECT_EQ (graphText (p), "osc3:flt3:0.5000") << pass;
        EXPECT_FLOAT_EQ (test::normalised (p, "route-osc2-f2"), 0.4f);
    }
}

TEST (RouteRise, AStateSavedBeforeThePollRanHoldsTheRouteItWillAdd)
{
    // A host sets a send and saves at once: what it stores must restore the
    // sound the instance goes on playing, from the message thread or another.
    for (const bool fromAnotherThread : { false, true })
    {
        SCOPED_TRACE (fromAnotherThread ? "saved from another thread" : "saved on the message thread");
        test::CallbackRig rig;
        auto& p = rig.p();
        startFrom (p, "osc1:flt1:0.3400");
        test::setNormalised (p, "route-osc2-f2", 0.4f);
        ASSERT_TRUE (p.routeRises.hasPendingRise());

        juce::MemoryBlock saved;
        if (fromAnotherThread)
        {
            std::thread host ([&] { p.getStateInformation (saved); });
            host.join();
            EXPECT_EQ (graphText (p), "osc1:flt1:0.3400") << "the live graph is the poll's to change";
        }
        else
        {
            p.getStateInformation (saved);
            EXPECT_EQ (graphText (p), "osc1:flt1:0.3400;osc2:flt2:0.3400") << "the rise is applied first";
        }
        EXPECT_EQ (p.capturePatchXml().contains ("osc2:flt2"), ! fromAnotherThread)
            << "a patch capture keeps the graph as it stands";

        letThePollRun();
        EXPECT_EQ (graphText (p), "osc1:flt1:0.3400;osc2:flt2:0.3400");

        test::CallbackRig restoredRig;
        auto& q = restoredRig.p();
        q.setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_EQ (graphText (q), graphText (p));
        letThePollRun();
        EXPECT_EQ (graphText (q), graphText (p)) << "a restore is no rise, and needs none";
    }
}

TEST (RouteRise, ThePollLeavesTheStateAloneWhileAHostOnAnotherThreadSavesOrRestoresIt)
{
    test::CallbackRig rig;
    auto& p = rig.p();
    startFrom (p, "osc1:flt1:0.3400");
    test::setNormalised (p, "route-osc2-f2", 0.4f);
    {
        // A host's save or restore in progress on a thread of its own.
        test::HeldOnAnotherThread host ([&p] (auto wait)
        {
            const juce::ScopedLock held (p.stateLock);
            wait();
        });
        letThePollRun();
        EXPECT_EQ (graphText (p), "osc1:flt1:0.3400") << "the poll waits for the host";
        EXPECT_TRUE (p.routeRises.hasPendingRise());
    }
    letThePollRun();
    EXPECT_EQ (graphText (p), "osc1:flt1:0.3400;osc2:flt2:0.3400") << "and adds the route once the host is done";
}

TEST (RouteRise, AHostSavingAndRestoringOnItsOwnThreadGetsBackWhatItSavedWhileThePollRuns)
{
    // Inside a host the message thread is the plug-in's own, and the host
    // saves and restores from another: sends rise, the host saves, lowers them
    // again and restores what it saved, which raises them once more. A restore
    // is no rise, so the state saved right after it is the saved one, byte
    // for byte, wherever the poll's ticks fall.
    test::CallbackRig rig;
    auto& p = rig.p();
    startFrom (p, "osc1:flt1:0.3400");
    const auto& routes = Graph::parameterRoutes();
    std::atomic<bool> done { false };
    int rounds = 0, differing = 0;
    std::thread host ([&]
    {
        juce::Random random (11);
        for (; rounds < 120; ++rounds)
        {
            std::vector<juce::String> raised;
            for (int k = 0; k < 4; ++k)
                raised.push_back (routes[(size_t) random.nextInt ((int) routes.size())].parameterId);
            for (const auto& id : raised)
                test::setNormalised (p, id, 0.2f + 0.6f * random.nextFloat());
            juce::MemoryBlock saved, again;
            p.getStateInformation (saved);
            for (const auto& id : raised)
                test::setNormalised (p, id, 0.0f);
            p.setStateInformation (saved.getData(), (int) saved.getSize());
            p.getStateInformation (again);
            if (again != saved)
                ++differing;
        }
        done = true;
    });
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    host.join();
    EXPECT_EQ (differing, 0) << "of " << rounds << " rounds";
}
} // namespace brevalon
