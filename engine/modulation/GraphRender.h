#pragma once

#include "engine/modulation/Graph.h"
#include "engine/modulation/TripleBuffer.h"

#include <array>
#include <cstdint>

namespace brevalon
{
// The compiled, fixed-size form of a Graph that the audio thread reads: the
// routes with two precomputed flags each and a processing order of the modules.
struct GraphRender
{
    struct Route
    {
        std::int32_t from = 0;
        std::int32_t to = 0;
        float amount = 0.0f;
        bool backward = false;    // from >= to: runs from a later module to an earlier one
        bool closesCycle = false; // from can be reached from to: the route completes a loop
    };

    std::array<Route, Graph::maxRoutes> routes {};
    std::int32_t count = 0;
    std::array<std::int32_t, Graph::moduleCount> order {};
    std::int32_t orderCount = 0;

    // Compiles a graph (message thread).
    void compile (const Graph& graph);

    // True when one of the first count routes runs exactly from -> to.
    bool hasRoute (int from, int to) const noexcept;
};

// The processor's hand-over of the compiled graph to the audio thread. publish()
// compiles into a copy the audio thread is not using; the audio thread takes the
// newest complete copy with acquire() once at the start of each block and reads
// it through active() for the rest of the block. The copy it holds is never
// written until its next acquire(), however many publishes come in between, and
// neither side waits.
class GraphRenderBuffer
{
public:
    GraphRenderBuffer() = default;

    // Message thread: compiles the graph and makes it the newest copy.
    void publish (const Graph& graph);

    // Audio thread, once per block before any use: takes the newest published
    // copy (keeps the current one when nothing new was published). Returns it.
    const GraphRender& acquire() noexcept
    {
        buffer.take();
        return buffer.front();
    }

    // Audio thread: the copy taken by the last acquire(). Until the first
    // acquire() it is an empty render (no routes, no order).
    const GraphRender& active() const noexcept { return buffer.front(); }

    // Message thread: the copy published last.
    const GraphRender& latest() const noexcept { return buffer.latest(); }

private:
    TripleBuffer<GraphRender> buffer;
};
} // namespace brevalon
