/*
 * Changes of route parameters are turned into graph routes in two steps: noteChange compares and
 * flags through atomics, and takeRises later consumes the flags and adds the routes. bind must
 * come first, because it builds the array that the other methods walk without a lock. One pending
 * flag stands for all the single flags, so an idle poll ends after one exchange.
 */
#include "engine/processor/RouteRiseWatch.h"

#include <cmath>

namespace brevalon
{
namespace
{
bool isRoutePrefix (const juce::String& id) noexcept
{
    return id.startsWith ("route-") || id.contains ("-fx-send-");
}
} // namespace

void RouteRiseWatch::bind (juce::AudioProcessorValueTreeState& tree)
{
    const auto& routes = Graph::parameterRoutes();
    // The array has room for every route, but count covers only those whose parameter exists. Its
    // entries hold atomics, which cannot be moved as a growing vector would require.
    watches = std::make_unique<Watch[]> (routes.size());
    count = 0;
    for (const auto& route : routes)
    {
        const auto* value = tree.getRawParameterValue (route.parameterId);
        if (value == nullptr)
            continue;
        auto& watch = watches[(size_t) count++];
        watch.from = route.from;
        watch.to = route.to;
        watch.parameterId = route.parameterId;
        watch.value = value;
    }
    reset();
}

bool RouteRiseWatch::noteChange (const juce::String& parameterId, float newValue) noexcept
{
    if (! isRoutePrefix (parameterId))
        return false;

    for (int i = 0; i < count; ++i)
    {
        auto& watch = watches[(size_t) i];
        if (watch.parameterId != parameterId)
            continue;

        const float value = std::isfinite (newValue) ? newValue : 0.0f;
        // The exchange gives each of two racing callers its own earlier value. A step from 0 to
        // 0.3 is a rise, one from 0.3 to 0.6 is not.
        const float before = watch.last.exchange (value, std::memory_order_acq_rel);
        if (before <= 0.0f && value > 0.0f)
        {
            watch.rose.store (true, std::memory_order_release);
            pending.store (true, std::memory_order_release);
        }
        return true;
    }
    return false;
}

void RouteRiseWatch::reset() noexcept
{
    pending.store (false, std::memory_order_release);
    for (int i = 0; i < count; ++i)
    {
        auto& watch = watches[(size_t) i];
        const float value = watch.value->load (std::memory_order_relaxed);
        watch.last.store (std::isfinite (value) ? value : 0.0f, std::memory_order_release);
        watch.rose.store (false, std::memory_order_release);
    }
}

bool RouteRiseWatch::takeRises (Graph& graph) noexcept
{
    // Clearing pending before the scan means that a rise arriving meanwhile sets it again for the
    // next poll.
    if (! pending.exchange (false, std::memory_order_acq_rel))
        return false;

    bool added = false;
    for (int i = 0; i < count; ++i)
    {
        auto& watch = watches[(size_t) i];
        if (! watch.rose.exchange (false, std::memory_order_acq_rel))
            continue;
        const float value = watch.value->load (std::memory_order_relaxed);
        if (! (value > 0.0f))
            continue;
        // add stands first so that an earlier success does not short-circuit it.
        added = graph.add (watch.from, watch.to) || added;
    }
    return added;
}

bool RouteRiseWatch::addPendingRises (Graph& graph) const noexcept
{
    bool added = false;
    for (int i = 0; i < count; ++i)
    {
        const auto& watch = watches[(size_t) i];
        if (watch.rose.load (std::memory_order_acquire) && watch.value->load (std::memory_order_relaxed) > 0.0f)
            added = graph.add (watch.from, watch.to) || added;
    }
    return added;
}
} // namespace brevalon
