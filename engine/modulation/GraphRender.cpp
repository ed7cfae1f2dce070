/*
 * Flattens an editable graph into fixed arrays and hands the result over through a triple buffer.
 * Loop searches and ordering are done while compiling, so the reader of a render only walks
 * arrays. publish() must finish compiling into the back copy before it swaps that copy in.
 */
#include "engine/modulation/GraphRender.h"

namespace brevalon
{
void GraphRender::compile (const Graph& graph)
{
    // Only the counts are reset. Entries past count may be left from an earlier compile, so
    // readers must stop at count.
    count = 0;
    orderCount = 0;

    for (const auto& route : graph.routes)
    {
        if (count >= Graph::maxRoutes)
            break;

        auto& compiled = routes[(size_t) count++];
        compiled.from = route.from;
        compiled.to = route.to;
        compiled.amount = route.amount;
        compiled.backward = route.from >= route.to;
        // The search starts at the route's destination: if it gets back to the source, this route
        // closes a loop.
        compiled.closesCycle = graph.reaches (route.to, route.from);
    }

    // Processing order: a module is ready once every forward route into it comes
    // from a module already placed. Backward routes are feedback and never block.
    std::array<bool, Graph::moduleCount> visited {};
    auto isVisited = [&visited] (int module)
    {
        return module >= 0 && module < Graph::moduleCount && visited[(size_t) module];
    };

    // Forward routes run from a lower to a higher number, so with valid module numbers the first
    // pass already places all modules in index order.
    for (int pass = 0; pass < Graph::moduleCount; ++pass)
    {
        for (int m = 0; m < Graph::moduleCount; ++m)
        {
            if (visited[(size_t) m])
                continue;

            bool ready = true;
            for (int r = 0; r < count && ready; ++r)
            {
                const auto& route = routes[(size_t) r];
                if (route.to == m && ! route.backward && ! isVisited (route.from))
                    ready = false;
            }

            if (ready)
            {
                visited[(size_t) m] = true;
                order[(size_t) orderCount++] = m;
            }
        }
    }

    // Adds modules that never became ready, for example behind a forward route whose from is
    // negative, so that order always lists every module.
    for (int m = 0; m < Graph::moduleCount && orderCount < Graph::moduleCount; ++m)
        if (! visited[(size_t) m])
            order[(size_t) orderCount++] = m;
}

bool GraphRender::hasRoute (int from, int to) const noexcept
{
    for (int r = 0; r < count; ++r)
        if (routes[(size_t) r].from == from && routes[(size_t) r].to == to)
            return true;

    return false;
}

void GraphRenderBuffer::publish (const Graph& graph)
{
    buffer.back().compile (graph);
    buffer.publish();
}
} // namespace brevalon
