#pragma once

#include <juce_core/juce_core.h>

// The route under the pointer on the modulation routing page: the page writes
// it, the controls that show that destination read it to light up.
//
// Message thread only.
namespace brevalon
{
struct HoveredRoute
{
    juce::String source;
    juce::String destination;

    bool targets (const juce::String& destinationId) const
    {
        return source.isNotEmpty() && destination == destinationId;
    }
};

// Both texts empty when no route is under the pointer.
inline HoveredRoute hoveredRoute;
} // namespace brevalon
