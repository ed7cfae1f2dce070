/*
 * Works out which modulation source a control should show, how far a route moves its parameter,
 * and how a drag or a parameter id maps to a number. The answers are computed on each call from
 * the interface's hover state, the processor's selected source and the route matrix, and nothing
 * here writes to them. A hovered route into the destination outranks a source hovered in the
 * drawer, which outranks the stored selection. The list of incoming routes marks its entries by
 * that same order.
 */
#include "ui/controls/ModLookups.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/shared/HoveredRoute.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Depths of this size or smaller count as no route, both for the list and for the sticky
    // choice, so a control does not switch to a source that the list would leave out.
    constexpr float routeThreshold = 1.0e-6f;

    bool defaultBipolar (int sourceIndex)
    {
        if (sourceIndex < 0 || sourceIndex >= modulationSourceCount)
            return false;
        const juce::String id (modulationSources[sourceIndex]);
        return id.startsWith ("lfo") || id.startsWith ("track") || id == "voice-random" || id.startsWith ("lane");
    }
} // namespace

juce::String pickedModSourceName (BrevalonProcessor* processor)
{
    if (processor == nullptr)
        return {};
    if (hoveredModSource.isNotEmpty())
        return hoveredModSource;
    // Loaded once, so the range check and the table read use the same value.
    const int selected = processor->selectedModSource.load();
    if (selected < 0 || selected >= modulationSourceCount)
        return {};
    return modulationSources[selected];
}

juce::String shownModSourceFor (BrevalonProcessor* processor, const juce::String& destinationId)
{
    if (destinationId.isNotEmpty() && hoveredRoute.targets (destinationId))
        return hoveredRoute.source;
    return pickedModSourceName (processor);
}

juce::String nextShownModSource (BrevalonProcessor* processor, const juce::String& destinationId,
                                 const juce::String& currentShown)
{
    if (destinationId.isNotEmpty() && hoveredRoute.targets (destinationId))
        return hoveredRoute.source;
    const auto picked = pickedModSourceName (processor);
    if (picked.isNotEmpty() && picked != currentShown)
    {
        const float amount = processor != nullptr && destinationId.isNotEmpty()
                                 ? processor->matrix.getRouteAmount (picked, destinationId)
                                 : 0.0f;
        // The size decides, so a depth of -0.2 switches to the picked source, while 0 keeps the
        // one shown.
        return std::abs (amount) > routeThreshold ? picked : currentShown;
    }
    return currentShown;
}

std::vector<IncomingModRoute> collectIncomingModRoutes (BrevalonProcessor* processor, const juce::String& destinationId)
{
    std::vector<IncomingModRoute> routes;
    if (processor == nullptr || destinationId.isEmpty())
        return routes;
    const int d = modulationIndex (destinationId, modulationDestinations);
    if (d < 0)
        return routes;

    // Resolved here rather than through shownModSourceFor, because the hovered flag below also
    // needs to know that the routing page made the choice.
    juce::String highlighted;
    bool fromRoutingPage = false;
    if (hoveredRoute.targets (destinationId))
    {
        highlighted = hoveredRoute.source;
        fromRoutingPage = true;
    }
    else
    {
        highlighted = pickedModSourceName (processor);
    }

    for (int s = 0; s < modulationSourceCount; ++s)
    {
        const auto& cell = processor->matrix.cell (s, d);
        const float amount = cell.amount.load();
        if (std::abs (amount) <= routeThreshold)
            continue;
        IncomingModRoute route;
        route.source = modulationSources[s];
        route.amount = amount;
        route.min = cell.min.load();
        route.max = cell.max.load();
        route.shown = route.source == highlighted;
        route.hovered = fromRoutingPage && route.shown;
        routes.push_back (std::move (route));
    }

    // With the 0.5 route shown, depths 0.2, 0.5 and -0.7 come out as -0.7, 0.2, 0.5. Equal sizes
    // keep their source order because the sort is stable.
    std::stable_sort (routes.begin(), routes.end(), [] (const IncomingModRoute& a, const IncomingModRoute& b)
                      {
                          if (a.shown != b.shown)
                              return ! a.shown;
                          return std::abs (a.amount) > std::abs (b.amount);
                      });
    return routes;
}

bool anyRouteHighlighted (const std::vector<IncomingModRoute>& routes)
{
    for (const auto& r : routes)
        if (r.hovered)
            return true;
    if (modSourcesPageShown.load())
        for (const auto& r : routes)
            if (r.shown)
                return true;
    return false;
}

bool isSourceBipolar (BrevalonProcessor* processor, int sourceIndex)
{
    if (sourceIndex < 0 || sourceIndex >= modulationSourceCount)
        return false;
    return processor != nullptr ? processor->isModSourceBipolar (sourceIndex) : defaultBipolar (sourceIndex);
}

juce::Point<float> modulationSpan (float amount, const juce::String& sourceId, BrevalonProcessor* processor,
                                   float min, float max)
{
    if (isSourceBipolar (processor, modSourceIndex (sourceId)))
    {
        // A bipolar source stretches the 0..1 range onto -1..1: 0.25..1 becomes -0.5..1, and a
        // depth of 0.4 then spans -0.2..0.4.
        min = 2.0f * min - 1.0f;
        max = 2.0f * max - 1.0f;
    }
    const float a = amount * min, b = amount * max;
    return { std::min ({ 0.0f, a, b }), std::max ({ 0.0f, a, b }) };
}

float modAmountFromDrag (float start, float pixels, float span)
{
    // span must be above zero, as it divides. With a start of 0.5 and a span of 100, 50 pixels
    // give 0.5 - 1.0 = -0.5.
    const float p = juce::jlimit (-span, span, pixels);
    return juce::jlimit (-1.0f, 1.0f, start - p / span * 2.0f);
}

int macroIndexOf (const juce::String& parameterId)
{
    if (! parameterId.startsWith ("macro"))
        return -1;
    // Leading digits only; a long run of digits is a number far beyond 8, never
    // one that wrapped into range.
    int number = 0;
    for (auto p = parameterId.getCharPointer() + 5; ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        number = number * 10 + (int) (*p - '0');
        if (number > 1000)
            return -1;
    }
    // An id without digits leaves 0, which fails here just as "macro12" does; "macro3-bipolar"
    // stops at the hyphen with 3 and gives 2.
    return number >= 1 && number <= 8 ? number - 1 : -1;
}

std::uint64_t routeRevisionOf (const BrevalonProcessor* processor)
{
    return processor != nullptr ? processor->revisions.routeRevision.load() : 0;
}
} // namespace brevalon
