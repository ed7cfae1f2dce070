/*
 * Checks the editable routing graph: its route list, its text form, the default graph built from
 * parameters, the module switches and the walks along the routes. Text and parameters are two ways
 * into the same list, so many tests build a graph one way and compare toText with an expected
 * string. Module switches are held beside the routes and come from the parameter tree, and
 * traceSignal uses both. Route order is part of the contract, since the text and the indices taken
 * by remove and setAmount depend on it.
 */
#include "engine/modulation/Graph.h"
#include "support/ParameterOnlyProcessor.h"

#include "TestParameterTree.h"

#include <gtest/gtest.h>

#include <limits>

namespace brevalon
{
namespace
{
using test::ParameterTree;

// The parameters the default graph reads, at the values the synthesiser ships with.
std::vector<std::pair<juce::String, float>> defaultGraphParameters()
{
    std::vector<std::pair<juce::String, float>> parameters;

    // Each route parameter starts at 0, then the seven listed below go to 1. That gives every
    // source one full filter route, so its sum reaches 1 and it needs no direct route to the
    // series lane.
    for (const auto& pair : Graph::parameterRoutes())
        parameters.emplace_back (pair.parameterId, 0.0f);

    for (auto* id : { "route-osc1-f1", "route-osc2-f2", "route-osc3-f3", "route-noise-f1",
                      "route-noise2-f2", "route-noise3-f3", "route-sub-f1" })
        for (auto& [name, value] : parameters)
            if (name == id)
                value = 1.0f;

    parameters.emplace_back ("fx-send", 1.0f);

    // Modules without a switch return an empty id and are left out, as the effect lanes, the
    // master filter and the output do.
    for (int m = 0; m < Graph::moduleCount; ++m)
        if (auto id = Graph::moduleSwitchId (m); id.isNotEmpty())
            parameters.emplace_back (id, 1.0f);

    return parameters;
}

// The order is part of the expectation: parameter-driven routes first, then filters into the
// series lane, then the fixed tail from fxser to out. Amounts are written with four decimals.
const char* const defaultGraphText =
    "osc1:flt1:0.3400;osc2:flt2:0.3400;osc3:flt3:0.3400;nse1:flt1:0.3400;nse2:flt2:0.3400;"
    "nse3:flt3:0.3400;sub:flt1:0.3400;flt1:fxser:0.3400;flt2:fxser:0.3400;flt3:fxser:0.3400;"
    "fxser:fxa:0.3400;fxser:fxb:0.3400;fxser:mflt:0.3400;fxa:mflt:0.3400;fxb:mflt:0.3400;mflt:out:0.3400";
} // namespace

TEST (Graph, AddRefusesInvalidRoutesAndLeavesTheGraphUnchanged)
{
    Graph graph;
    ASSERT_TRUE (graph.add (Graph::osc1, Graph::filter1, 0.5f));

    struct Case
    {
        int from, to;
        float amount;
    };

    // In order: source below range, destination above range, a module into itself, a repeated
    // pair, and two amounts that are not finite. The repeated pair carries 0.9 so that the check
    // for 0.5 below would notice an overwrite.
    const Case refused[] = {
        { -1, 7, 0.34f }, { 0, 15, 0.34f }, { 3, 3, 0.34f }, { 0, 7, 0.9f },
        { 0, 8, std::numeric_limits<float>::quiet_NaN() }, { 0, 8, std::numeric_limits<float>::infinity() },
    };

    for (const auto& c : refused)
    {
        EXPECT_FALSE (graph.add (c.from, c.to, c.amount)) << c.from << " -> " << c.to;
        ASSERT_EQ (graph.routes.size(), 1u);
        EXPECT_FLOAT_EQ (graph.routes[0].amount, 0.5f);
    }

    EXPECT_TRUE (graph.add (Graph::filter1, Graph::osc1)) << "backward routes are allowed";
    // Omitting the amount gives 0.34, the same default that text entries without an amount
    // receive.
    EXPECT_FLOAT_EQ (graph.routes[1].amount, 0.34f);
}

TEST (Graph, HoldsAtMost96Routes)
{
    Graph graph;
    int added = 0;

    for (int from = 0; from < Graph::moduleCount; ++from)
        for (int to = 0; to < Graph::moduleCount; ++to)
            if (graph.add (from, to))
                ++added;

    // There are 15 * 14 = 210 possible pairs, so the limit stops the loop and not a shortage of
    // pairs.
    EXPECT_EQ (added, 96);
    EXPECT_EQ (graph.routes.size(), 96u);
    // The loop fills up during source 6, so 14 to 0 is a new and valid pair. It is refused for the
    // limit alone, not as a duplicate.
    EXPECT_FALSE (graph.add (14, 0)) << "the 97th route";
}

TEST (Graph, RemoveAndSetAmountIgnoreBadIndicesAndLimitAmounts)
{
    Graph graph;
    graph.add (0, 7);
    graph.add (1, 8);
    graph.add (2, 9);

    // With three routes the valid indices are 0 to 2, so 3 is the first one past the end.
    graph.remove (3);
    graph.remove (-1);
    ASSERT_EQ (graph.routes.size(), 3u);

    // Removal closes the gap and keeps the order: the route from module 2 moves from index 2 to
    // index 1, so indices held by a caller go stale.
    graph.remove (1);
    ASSERT_EQ (graph.routes.size(), 2u);
    EXPECT_EQ (graph.routes[0].from, 0);
    EXPECT_EQ (graph.routes[1].from, 2);

    // Finite amounts outside 0..1 are clamped here instead of refused: 1.7 becomes 1 and -0.2
    // becomes 0. Index 5 does not exist and changes nothing.
    graph.setAmount (0, 1.7f);
    graph.setAmount (1, -0.2f);
    graph.setAmount (5, 0.5f);
    EXPECT_EQ (graph.routes[0].amount, 1.0f);
    EXPECT_EQ (graph.routes[1].amount, 0.0f);

    graph.setAmount (0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (graph.routes[0].amount, 1.0f) << "a NaN amount is ignored";
}

TEST (Graph, FromTextReadsEntriesAndDescribesEachBadOne)
{
    struct Case
    {
        const char* text;
        std::vector<float> amounts; // of the routes read, in order
        std::vector<juce::String> errors;
    };

    // A missing amount field and an empty one differ: "osc1:flt1" gets the default 0.34, while
    // "osc1:flt1:" reads as 0, as does text that is no number. Fields after the third are ignored,
    // and keys are case-sensitive. A trailing semicolon leaves an empty entry that is reported,
    // yet a wholly empty text is a valid empty graph. For a repeated pair the first amount wins.
    // 1e39 is beyond the float range but still clamps to 1, unlike inf, which falls back to 0.34.
    const Case cases[] = {
        { "osc1:flt1", { 0.34f }, {} },
        { "osc1:flt1:", { 0.0f }, {} },
        { "osc1:flt1:0.5:9", { 0.5f }, {} },
        { "osc1:flt1:abc", { 0.0f }, {} },
        { "osc1:flt1: 0.25", { 0.25f }, {} },
        { "OSC1:flt1", {}, { "\"OSC1:flt1\" names an unknown source key" } },
        { "osc1:FLT1", {}, { "\"osc1:FLT1\" names an unknown destination key" } },
        { "osc1", {}, { "\"osc1\" is not from:to[:amount]" } },
        { "osc1:osc1:", {}, { "\"osc1:osc1:\" routes a module into itself" } },
        { "osc1:flt1;", { 0.34f }, { "\"\" is not from:to[:amount]" } },
        { "osc1:flt1:0.2;osc1:flt1:0.7", { 0.2f }, { "\"osc1:flt1:0.7\" repeats a route already made" } },
        { "", {}, {} },
        // Amounts from text are limited to 0..1; numbers that are not finite count as missing.
        { "osc1:flt1:1.7;osc2:flt2:-3", { 1.0f, 0.0f }, {} },
        { "osc1:flt1:nan;osc2:flt2:inf;osc3:flt3:-inf;nse1:flt1:1e39", { 0.34f, 0.34f, 0.34f, 1.0f }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        Graph graph;
        graph.add (0, 14); // replaced by the text
        juce::StringArray errors;
        graph.fromText (c.text, &errors);

        ASSERT_EQ (graph.routes.size(), c.amounts.size());
        for (size_t i = 0; i < c.amounts.size(); ++i)
            EXPECT_EQ (graph.routes[i].amount, c.amounts[i]);

        // One bad entry yields one message and does not stop the parse, so routes and errors are
        // counted separately.
        ASSERT_EQ ((size_t) errors.size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i)
            EXPECT_EQ (errors[(int) i], c.errors[i]);

        Graph withoutList;
        withoutList.fromText (c.text);
        EXPECT_EQ (withoutList.routes.size(), c.amounts.size()) << "routes parse without an error list too";
    }
}

TEST (Graph, FromTextKeepsTheFirst96RoutesAndReportsTheRest)
{
    juce::StringArray entries;
    // Both loops check the size, so the list stops at exactly 100. Sources 0 to 6 supply 98
    // entries and source 7 the last two.
    for (int from = 0; from < Graph::moduleCount && entries.size() < 100; ++from)
        for (int to = 0; to < Graph::moduleCount && entries.size() < 100; ++to)
            if (from != to)
                entries.add (Graph::moduleKey (from) + ":" + Graph::moduleKey (to));

    ASSERT_EQ (entries.size(), 100);

    Graph graph;
    juce::StringArray errors;
    graph.fromText (entries.joinIntoString (";"), &errors);

    EXPECT_EQ (graph.routes.size(), 96u);
    ASSERT_EQ (errors.size(), 4);
    // Entries 96 to 99 are sub:mflt, sub:out, flt1:osc1 and flt1:osc2. Each is well formed, so the
    // message names the limit and not a syntax error.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (errors[i], "\"" + entries[96 + i] + "\" was refused by Graph::add (route limit reached)");
}

TEST (Graph, TextRoundTripKeepsOrderAndRoundsAmounts)
{
    Graph graph;
    graph.add (Graph::fxSeries, Graph::filter1, 0.123456f);
    graph.add (Graph::osc3, Graph::fxLaneB, 1.0f);
    graph.add (Graph::masterFilter, Graph::output, 0.0f);

    const auto text = graph.toText();
    // 0.123456 is rounded to 0.1235, so the first write can lose precision. Reading that text and
    // writing it again gives the same text, which keeps repeated saves stable.
    EXPECT_EQ (text, "fxser:flt1:0.1235;osc3:fxb:1.0000;mflt:out:0.0000");

    Graph read;
    read.fromText (text);
    ASSERT_EQ (read.routes.size(), 3u);
    EXPECT_EQ (read.routes[0].from, Graph::fxSeries);
    EXPECT_EQ (read.routes[0].to, Graph::filter1);
    EXPECT_FLOAT_EQ (read.routes[0].amount, 0.1235f);
    EXPECT_EQ (read.toText(), text);

    EXPECT_EQ (Graph().toText(), "");
}

TEST (Graph, BuildDefaultFollowsTheParameters)
{
    ParameterTree params (defaultGraphParameters());
    Graph graph;
    graph.add (0, 14);
    // Building replaces whatever the graph held, so the route from 0 to 14 must not show up in the
    // text.
    graph.buildDefault (params.tree);
    EXPECT_EQ (graph.toText(), defaultGraphText);

    // A source whose three filter routes sum below 0.999 also goes to the series lane.
    params.set ("route-osc2-f2", 0.5f);
    // 0.5 + 0.498 = 0.998 is just under the 0.999 threshold, so osc2 gains a route to fxser as
    // well as its two filter routes.
    params.set ("route-osc2-f3", 0.498f);
    params.set ("osc3-fx-send-a", 0.2f);
    params.set ("filter2-fx-send-b", 0.1f);
    // With this send at 0 the routes from fxser to fxa and fxb drop out, while routes from other
    // modules into those lanes stay.
    params.set ("fx-send", 0.0f);
    graph.buildDefault (params.tree);

    // Parameter values decide whether a route exists, not how strong it is: the sends of 0.2 and
    // 0.1 still give 0.3400. The osc2 route to fxser comes after all parameter routes and before
    // the filter ones.
    EXPECT_EQ (graph.toText(),
               "osc1:flt1:0.3400;osc2:flt2:0.3400;osc2:flt3:0.3400;osc3:flt3:0.3400;osc3:fxa:0.3400;"
               "nse1:flt1:0.3400;nse2:flt2:0.3400;nse3:flt3:0.3400;sub:flt1:0.3400;flt2:fxb:0.3400;"
               "osc2:fxser:0.3400;flt1:fxser:0.3400;flt2:fxser:0.3400;flt3:fxser:0.3400;"
               "fxser:mflt:0.3400;fxa:mflt:0.3400;fxb:mflt:0.3400;mflt:out:0.3400");

    // Without any parameter every source goes to the series lane.
    ParameterTree empty ({});
    graph.buildDefault (empty.tree);
    // Seven sources and three filters into the series lane, plus four fixed routes: the three
    // lanes into mflt, and mflt into out.
    EXPECT_EQ (graph.routes.size(), 7u + 3u + 4u);
    for (int m = 0; m < 10; ++m)
        EXPECT_TRUE (graph.isModuleOff (m)) << m;
}

TEST (Graph, TheSynthesiserDefaultsGiveTheDefaultGraph)
{
    test::ProductParameterHolder product;

    Graph graph;
    // Uses the product's own parameter defaults, so a changed default that alters the graph fails
    // here even though the hand-written list above still passes.
    graph.buildDefault (product.tree);
    EXPECT_EQ (graph.toText(), defaultGraphText);

    bool fed[Graph::moduleCount];
    bool feedsOutput[Graph::moduleCount];
    graph.traceSignal (fed, feedsOutput);
    EXPECT_TRUE (feedsOutput[Graph::osc1]);
    EXPECT_TRUE (graph.reaches (Graph::noise3, Graph::output));
}

TEST (Graph, ModuleSwitchesReadOnlyFromParameters)
{
    // A switch is on only above 0.5, so the values 0.5 and 0.51 sit on either side of the
    // boundary.
    ParameterTree params ({ { "osc1-on", 1.0f }, { "osc2-on", 0.5f }, { "noise-on", 0.51f }, { "filter-on", 0.0f } });
    Graph graph;

    // The result tells whether any switch state changed, so a caller can skip work when it is
    // false. It is not a success flag.
    EXPECT_TRUE (graph.readModuleSwitches (params.tree));
    EXPECT_FALSE (graph.isModuleOff (Graph::osc1));
    EXPECT_TRUE (graph.isModuleOff (Graph::osc2)) << "0.5 is off";
    EXPECT_TRUE (graph.isModuleOff (Graph::osc3)) << "a missing switch is off";
    EXPECT_FALSE (graph.isModuleOff (Graph::noise1));
    EXPECT_TRUE (graph.isModuleOff (Graph::filter1));
    // Modules 10 to 14 have no switch and so count as on. Indices outside the table are likewise
    // reported as not off.
    for (int m = Graph::fxSeries; m <= Graph::output; ++m)
        EXPECT_FALSE (graph.isModuleOff (m));
    EXPECT_FALSE (graph.isModuleOff (-1));
    EXPECT_FALSE (graph.isModuleOff (15));

    EXPECT_FALSE (graph.readModuleSwitches (params.tree)) << "nothing changed";
    params.set ("osc2-on", 1.0f);
    EXPECT_TRUE (graph.readModuleSwitches (params.tree));
    EXPECT_FALSE (graph.isModuleOff (Graph::osc2));
}

TEST (Graph, ReadFromStateUsesThePatchGraphProperty)
{
    ParameterTree params ({ { "osc1-on", 1.0f } });
    Graph graph;
    graph.add (0, 7);

    // Loading replaces the routes and also reads the switches from the same tree. The old route
    // must go even though no graph was stored, or it would leak into the next patch.
    graph.readFromState (params.tree);
    EXPECT_TRUE (graph.routes.empty()) << "a missing property reads as the empty text";
    EXPECT_TRUE (graph.isModuleOff (Graph::osc2));

    // The null argument is the undo manager, so this write is not undoable. The valid entry is
    // kept although "bad" is reported.
    params.tree.state.setProperty (Graph::stateKey(), "osc1:flt1:0.5;bad", nullptr);
    juce::StringArray errors;
    graph.readFromState (params.tree, &errors);
    ASSERT_EQ (graph.routes.size(), 1u);
    EXPECT_EQ (graph.routes[0].amount, 0.5f);
    EXPECT_EQ (errors.size(), 1);
    EXPECT_EQ (Graph::stateKey().toString(), "patchGraph");
}

TEST (Graph, ReachesFollowsRoutesIncludingCycles)
{
    Graph graph;
    // A module reaches itself even without routes, as the walk counts its starting point.
    EXPECT_TRUE (graph.reaches (3, 3));
    EXPECT_FALSE (graph.reaches (0, 14));

    // These two routes form a loop between 7 and 10, so the walk has to remember visited modules
    // in order to end.
    graph.add (Graph::filter1, Graph::fxSeries);
    graph.add (Graph::fxSeries, Graph::filter1);
    graph.add (Graph::fxSeries, Graph::masterFilter);
    graph.add (Graph::masterFilter, Graph::output);

    EXPECT_TRUE (graph.reaches (Graph::fxSeries, Graph::filter1));
    EXPECT_TRUE (graph.reaches (Graph::filter1, Graph::output));
    // Routes are followed in their direction only, and the output has no outgoing route here. An
    // index outside the table reaches nothing.
    EXPECT_FALSE (graph.reaches (Graph::output, Graph::filter1));
    EXPECT_FALSE (graph.reaches (Graph::osc1, Graph::output));
    EXPECT_FALSE (graph.reaches (-4, Graph::output));
}

TEST (Graph, TraceSignalMarksLiveAndDeadPaths)
{
    // Only osc1 is a live source: osc2 is switched off. The filter switch is off too, to show that
    // it has no effect on the walk.
    ParameterTree params ({ { "osc1-on", 1.0f }, { "osc2-on", 0.0f }, { "filter-on", 0.0f } });
    Graph graph;
    graph.add (Graph::osc1, Graph::filter1);
    graph.add (Graph::osc2, Graph::filter2);
    graph.add (Graph::filter1, Graph::fxSeries);
    graph.add (Graph::filter2, Graph::fxSeries);
    // Two halves that do not meet: osc1 gets as far as fxser, while the path to the output starts
    // at fxa. Modules in the first half are fed but do not feed the output, and those in the
    // second half are the reverse.
    graph.add (Graph::fxLaneA, Graph::masterFilter);
    graph.add (Graph::masterFilter, Graph::output);
    graph.readModuleSwitches (params.tree);

    // Both arrays are uninitialised and need moduleCount entries, because traceSignal writes a
    // result for each module.
    bool fed[Graph::moduleCount];
    bool feedsOutput[Graph::moduleCount];
    graph.traceSignal (fed, feedsOutput);

    EXPECT_TRUE (fed[Graph::osc1]);
    EXPECT_TRUE (fed[Graph::filter1]) << "filter switches do not stop the walk";
    EXPECT_TRUE (fed[Graph::fxSeries]);
    EXPECT_FALSE (fed[Graph::osc2]);
    EXPECT_FALSE (fed[Graph::filter2]);
    EXPECT_FALSE (fed[Graph::output]);

    EXPECT_TRUE (feedsOutput[Graph::output]);
    EXPECT_TRUE (feedsOutput[Graph::masterFilter]);
    EXPECT_TRUE (feedsOutput[Graph::fxLaneA]);
    EXPECT_FALSE (feedsOutput[Graph::fxSeries]);
    EXPECT_FALSE (feedsOutput[Graph::osc1]);
}

TEST (Graph, ModuleNamesAndParameterRoutes)
{
    EXPECT_EQ (Graph::moduleIndex ("nse2"), 4);
    EXPECT_EQ (Graph::moduleIndex ("out"), 14);
    EXPECT_EQ (Graph::moduleIndex ("Out"), -1);
    EXPECT_EQ (Graph::moduleKey (10), "fxser");
    EXPECT_EQ (Graph::moduleLabel (13), "M.FLT");
    EXPECT_EQ (Graph::moduleSwitchId (7), "filter-on");
    EXPECT_EQ (Graph::moduleSwitchId (10), "");
    EXPECT_EQ (Graph::moduleKey (15), "");
    EXPECT_EQ (Graph::moduleLabel (-1), "");
    // The first noise prefix carries no number. The prefix is meant for source indices: filter 9
    // also gives "sub", while its send parameter below starts with "filter3".
    EXPECT_EQ (Graph::moduleParameterPrefix (3), "noise");
    EXPECT_EQ (Graph::moduleParameterPrefix (6), "sub");
    EXPECT_EQ (Graph::moduleParameterPrefix (9), "sub");

    EXPECT_EQ (Graph::routeParameterId (0, 7), "route-osc1-f1");
    EXPECT_EQ (Graph::routeParameterId (4, 8), "route-noise2-f2");
    EXPECT_EQ (Graph::routeParameterId (6, 9), "route-sub-f3");
    EXPECT_EQ (Graph::routeParameterId (2, 11), "osc3-fx-send-a");
    EXPECT_EQ (Graph::routeParameterId (3, 12), "noise-fx-send-b");
    EXPECT_EQ (Graph::routeParameterId (7, 11), "filter1-fx-send-a");
    EXPECT_EQ (Graph::routeParameterId (9, 12), "filter3-fx-send-b");
    // Routes into the series lane have no parameter of their own, and neither do routes that start
    // at an effect lane, so both give an empty id.
    EXPECT_EQ (Graph::routeParameterId (7, 10), "");
    EXPECT_EQ (Graph::routeParameterId (10, 11), "");

    const auto& pairs = Graph::parameterRoutes();
    // Seven sources with three filters and two lanes each make 35 pairs, and three filters with
    // two lanes make 6, for 41. They are grouped by source, five at a time: index 3 is the first
    // lane of source 0, after filters 7 to 9, and index 5 starts source 1.
    ASSERT_EQ (pairs.size(), 41u);
    EXPECT_EQ (pairs.front().from, 0);
    EXPECT_EQ (pairs.front().to, 7);
    EXPECT_EQ (pairs[3].to, 11);
    EXPECT_EQ (pairs[5].from, 1);
    EXPECT_EQ (pairs.back().from, 9);
    EXPECT_EQ (pairs.back().to, 12);
    EXPECT_EQ (pairs.back().parameterId, "filter3-fx-send-b");
}
} // namespace brevalon
