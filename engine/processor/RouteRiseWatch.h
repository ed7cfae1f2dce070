#pragma once

#include "engine/modulation/Graph.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace brevalon
{
// The rule that a route parameter rising from zero (a filter send or an FX bus
// send, set by a host, a mix page or automation) adds its module route to the
// patch graph, so that the engine, which feeds a filter only through a graph
// route, hears what the parameter asks for whether or not an editor is open.
//
// The processor's parameter listener calls noteChange on whatever thread the
// change came from (possibly the audio thread): it only compares and flags. The
// processor's message-thread poll calls takeRises, which adds the routes.
class RouteRiseWatch
{
public:
    // Watches every parameter route whose parameter the tree has, starting from
    // the current values. Message thread, before any listener is registered.
    void bind (juce::AudioProcessorValueTreeState& tree);

    // Any thread. Flags a rise from zero of a watched parameter; false when the
    // id is not watched. Never allocates or locks.
    bool noteChange (const juce::String& parameterId, float newValue) noexcept;

    bool hasPendingRise() const noexcept { return pending.load (std::memory_order_acquire); }

    // Message thread: takes the current values as the ones seen and drops
    // every flagged rise (a restored state or patch is no rise).
    void reset() noexcept;

    // Message thread: adds a route (default amount) for every flagged rise
    // whose parameter is still above zero and whose route the graph lacks;
    // true when the graph took one.
    bool takeRises (Graph& graph) noexcept;

    // Any thread: adds to graph the routes takeRises would add, leaving the
    // flags for the poll; true when the graph took one.
    bool addPendingRises (Graph& graph) const noexcept;

    int watchCount() const noexcept { return count; }

private:
    struct Watch
    {
        int from = 0;
        int to = 0;
        juce::String parameterId;
        const std::atomic<float>* value = nullptr;
        std::atomic<float> last { 0.0f };
        std::atomic<bool> rose { false };
    };

    std::unique_ptr<Watch[]> watches;
    int count = 0;
    std::atomic<bool> pending { false };
};
} // namespace brevalon
