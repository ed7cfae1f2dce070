/*
 * Caches the answer to whether a widget pulses: seven inputs are compared with copies from the
 * last call, and the modulation matrix is asked only when one of them moved. A separate
 * millisecond stamp limits how often that answer may lead to a repaint.
 */
#include "ui/pages/sources/SourcePulseState.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/shared/HoveredRoute.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // The size of an amount counts, not its sign, so a route of -0.5 pulses too.
    constexpr float silentRoute = 1.0e-6f;

    bool routes (BrevalonProcessor* processor, const juce::String& source, const juce::String& destination)
    {
        return processor != nullptr && source.isNotEmpty() && destination.isNotEmpty()
               && std::abs (processor->matrix.getRouteAmount (source, destination)) > silentRoute;
    }
} // namespace

bool SourcePulseState::update (BrevalonProcessor* processor, const juce::String& destinationId)
{
    const auto revision = routeRevisionOf (processor);
    const int selected = processor != nullptr ? processor->selectedModSource.load (std::memory_order_relaxed) : -1;
    const bool pageFlag = modSourcesPageShown.load (std::memory_order_relaxed);

    if (cached && revision == routeRevisionSeen && selected == selectedSourceSeen && pageFlag == pageFlagSeen
        && hoveredModSource == drawerSourceSeen && hoveredRoute.source == matrixSourceSeen
        && hoveredRoute.destination == matrixDestinationSeen && destinationId == destinationSeen)
        return result;

    // An input left out of these copies would keep a stale answer alive.
    cached = true;
    routeRevisionSeen = revision;
    selectedSourceSeen = selected;
    pageFlagSeen = pageFlag;
    drawerSourceSeen = hoveredModSource;
    matrixSourceSeen = hoveredRoute.source;
    matrixDestinationSeen = hoveredRoute.destination;
    destinationSeen = destinationId;

    // A hovered route into this destination decides alone: at amount 0 there is no pulse, even if
    // the picked source is routed here.
    if (hoveredRoute.targets (destinationId))
        result = routes (processor, hoveredRoute.source, destinationId);
    else
        result = pageFlag && routes (processor, pickedModSourceName (processor), destinationId);
    return result;
}

bool SourcePulseState::frameDue()
{
    const auto now = clockMs();
    // Unsigned subtraction stays right when the millisecond counter wraps round.
    if (now - lastFrameMs < (std::uint32_t) frameIntervalMs())
        return false;
    // A true answer uses up the period, so callers ask only once they have something to repaint.
    lastFrameMs = now;
    return true;
}
} // namespace brevalon
