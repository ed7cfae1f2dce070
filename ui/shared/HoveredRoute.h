#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The route under the pointer on the modulation routing page: the page writes
// it, the controls that show that destination read it to light up. Hovering
// changes no route, so it moves no revision of the matrix: a widget that shows
// it follows the texts, or the counter that moves with every change of them.
//
// Message thread only.
namespace brevalon
{
struct HoveredRoute
{
    juce::String source;
    juce::String destination;
    // Moves on every change of the two texts.
    std::uint64_t changes = 0;

    bool targets (const juce::String& destinationId) const
    {
        return source.isNotEmpty() && destination == destinationId;
    }

    // True when the texts changed.
    bool set (const juce::String& newSource, const juce::String& newDestination)
    {
        if (newSource == source && newDestination == destination)
            return false;
        source = newSource;
        destination = newDestination;
        ++changes;
        return true;
    }

    bool clear() { return set ({}, {}); }
};

// Both texts empty when no route is under the pointer.
inline HoveredRoute hoveredRoute;
} // namespace brevalon
