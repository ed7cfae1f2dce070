/*
 * Checks how a Graph is flattened into a GraphRender and how that copy crosses from a writer
 * thread to a reader. Compiling fills the routes, their count, the per-route flags and the module
 * order, so the first tests compile small graphs and read those fields back. The buffer tests go
 * through publish on the writing side and acquire on the reading side, with active returning the
 * copy held since the last acquire. The last test runs both sides at once and recognises a torn
 * copy by contents that disagree with each other.
 */
#include "engine/modulation/GraphRender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace brevalon
{
namespace
{
std::vector<int> orderOf (const GraphRender& render)
{
    return { render.order.begin(), render.order.begin() + render.orderCount };
}

std::vector<int> identityOrder()
{
    std::vector<int> order;
    for (int m = 0; m < Graph::moduleCount; ++m)
        order.push_back (m);
    return order;
}
} // namespace

TEST (GraphRender, EmptyGraphCompilesToNoRoutesAndTheIdentityOrder)
{
    GraphRender render;
    render.compile (Graph());
    EXPECT_EQ (render.count, 0);
    EXPECT_EQ (orderOf (render), identityOrder());
    EXPECT_FALSE (render.hasRoute (13, 14));
}

TEST (GraphRender, KeepsAll96RoutesInGraphOrder)
{
    Graph graph;
    // Descending sources make most routes run backward, so graph order differs from any sorted
    // order. Self-routes are refused, leaving 14 per source: sources 14 to 9 give 84 routes and
    // source 8 gives the last 12. The amounts 0.00 to 0.95 are distinct, so a swapped pair would
    // show.
    for (int from = Graph::moduleCount - 1; from >= 0; --from)
        for (int to = 0; to < Graph::moduleCount; ++to)
            graph.add (from, to, (float) graph.routes.size() / 100.0f);
    ASSERT_EQ (graph.routes.size(), 96u);

    auto render = std::make_unique<GraphRender>();
    render->compile (graph);
    ASSERT_EQ (render->count, 96);
    for (int i = 0; i < 96; ++i)
    {
        EXPECT_EQ (render->routes[(size_t) i].from, graph.routes[(size_t) i].from);
        EXPECT_EQ (render->routes[(size_t) i].to, graph.routes[(size_t) i].to);
        EXPECT_EQ (render->routes[(size_t) i].amount, graph.routes[(size_t) i].amount);
    }
    // Backward routes put no constraint on the order, so even this dense graph keeps the modules
    // in index order.
    EXPECT_EQ (orderOf (*render), identityOrder());
}

TEST (GraphRender, FlagsBackwardAndCycleClosingRoutes)
{
    Graph graph;
    graph.add (Graph::fxSeries, Graph::filter1);
    graph.add (Graph::osc2, Graph::filter2);
    GraphRender render;
    render.compile (graph);
    // A route is backward when its source index is above its destination index, here 10 to 7. That
    // is independent of closesCycle, which needs a path from the destination back to the source.
    EXPECT_TRUE (render.routes[0].backward);
    EXPECT_FALSE (render.routes[0].closesCycle) << "flt1 does not reach fxser yet";
    EXPECT_FALSE (render.routes[1].backward);

    graph.add (Graph::filter1, Graph::fxSeries);
    // The same render is compiled again, so flags from the earlier compile must be overwritten.
    // The new route 7 to 10 completes the loop, which also turns the flag on for route 0, though
    // that route itself did not change.
    render.compile (graph);
    EXPECT_TRUE (render.routes[0].closesCycle);
    EXPECT_TRUE (render.routes[2].closesCycle);
    EXPECT_FALSE (render.routes[2].backward);
    EXPECT_FALSE (render.routes[1].closesCycle);
    EXPECT_EQ (orderOf (render), identityOrder());

    Graph loop;
    loop.add (Graph::osc1, Graph::filter1);
    loop.add (Graph::filter1, Graph::osc1);
    render.compile (loop);
    EXPECT_TRUE (render.routes[0].closesCycle);
    EXPECT_TRUE (render.routes[1].closesCycle);
    EXPECT_FALSE (render.routes[0].backward);
    EXPECT_TRUE (render.routes[1].backward);
    EXPECT_TRUE (render.hasRoute (7, 0));
    EXPECT_FALSE (render.hasRoute (0, 8));
}

TEST (GraphRender, ModulesFedFromOutsideTheTableGoLast)
{
    // Route lists built without Graph::add can break the low-to-high rule; a
    // module whose feed can never be placed is appended after the others.
    Graph graph;
    // Source -1 is below 3, so the route counts as forward, yet no module -1 is ever placed.
    // Module 3 therefore waits for good and module 5 waits on 3; both end up at the tail in index
    // order.
    graph.routes.push_back ({ -1, 3, 0.5f });
    graph.routes.push_back ({ 3, 5, 0.5f });

    GraphRender render;
    render.compile (graph);
    EXPECT_EQ (orderOf (render), (std::vector<int> { 0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 3, 5 }));
}

TEST (GraphRenderBuffer, TheReaderSeesTheNewestPublishAfterItsNextAcquire)
{
    auto buffer = std::make_unique<GraphRenderBuffer>();
    EXPECT_EQ (buffer->active().count, 0) << "nothing published yet";

    Graph first;
    first.add (13, 14);
    buffer->publish (first);
    EXPECT_FALSE (buffer->active().hasRoute (13, 14)) << "not before the reader takes it";
    EXPECT_TRUE (buffer->acquire().hasRoute (13, 14));

    Graph second;
    second.add (0, 7);
    second.add (7, 10);
    // Three publishes without an acquire in between: the reader skips the earlier ones and gets
    // the last. The middle graph has one route and the last has two, so the counts below tell them
    // apart.
    buffer->publish (second);
    buffer->publish (first);
    buffer->publish (second);
    EXPECT_TRUE (buffer->latest().hasRoute (7, 10));

    // The copy in use never changes until the reader acquires again.
    EXPECT_EQ (buffer->active().count, 1);
    EXPECT_TRUE (buffer->active().hasRoute (13, 14));

    EXPECT_EQ (buffer->acquire().count, 2);
    EXPECT_TRUE (buffer->active().hasRoute (7, 10));
    EXPECT_EQ (buffer->acquire().count, 2) << "acquiring again without a publish keeps the copy";
}

// A writer publishes graphs back to back while a reader acquires and inspects
// them as the audio thread does. Every graph is internally consistent (its
// route count and every amount derive from one generation number), so a copy
// written while it is read would show mismatching routes.
TEST (ConcurrencyGraph, PublishesNeverTearTheCopyInUse)
{
    auto buffer = std::make_unique<GraphRenderBuffer>();
    constexpr int generations = 20000;
    std::atomic<bool> done { false };

    auto makeGraph = [] (int generation)
    {
        Graph graph;
        // Generation 257 gives 1 + 257 % 90 = 78 routes of amount 0.257. The count stays between 1
        // and 90, below the limit of 96, so no route is refused for lack of room.
        const int routes = 1 + generation % 90;
        const float amount = (float) (generation % 1000) / 1000.0f;
        for (int from = 0; from < Graph::moduleCount && (int) graph.routes.size() < routes; ++from)
            for (int to = 0; to < Graph::moduleCount && (int) graph.routes.size() < routes; ++to)
                graph.add (from, to, amount);
        return graph;
    };

    // Graphs are built before the race so the writer does nothing but publish.
    std::vector<Graph> graphs;
    for (int g = 0; g < 1000; ++g)
        graphs.push_back (makeGraph (g));

    std::thread writer ([&]
    {
        for (int g = 0; g < generations; ++g)
            buffer->publish (graphs[(size_t) (g % 1000)]);
        done.store (true);
    });

    long torn = 0, reads = 0, changes = 0;
    int lastCount = -1;

    // The minimum of 1000 reads keeps the reader going even if the writer finishes early.
    while (! done.load() || reads < 1000)
    {
        const auto& render = buffer->acquire();
        ++reads;

        // Read the copy twice over, as a block would, while the writer keeps going.
        for (int pass = 0; pass < 2; ++pass)
        {
            const float amount = render.routes[0].amount;
            // Recovers the generation from the amount: 0.257 rounds back to 257. Rounding is
            // needed because the float product may fall just below the whole number.
            const int generation = (int) std::lround (amount * 1000.0f);
            // Before the first publish the copy has no routes, which matches no generated graph,
            // so it is skipped instead of counted as torn.
            if (render.count == 0)
                continue;
            if (render.count != 1 + generation % 90)
                ++torn;
            for (int r = 0; r < render.count; ++r)
                if (render.routes[(size_t) r].amount != amount || render.routes[(size_t) r].from >= Graph::moduleCount)
                    ++torn;
            if (render.orderCount != Graph::moduleCount)
                ++torn;
        }

        if (render.count != lastCount)
        {
            // The first non-tearing check is meaningless if the reader sees a single graph. Since
            // lastCount starts at -1 the first read counts as one change, so the test asks for
            // more than one.
            ++changes;
            lastCount = render.count;
        }
    }

    // Joining comes before the final acquire, so the last publish is complete. That is generation
    // 19999, graph 999, with 1 + 999 % 90 = 10 routes.
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (changes, 1);
    EXPECT_EQ ((size_t) buffer->acquire().count, makeGraph ((generations - 1) % 1000).routes.size());
}
} // namespace brevalon
