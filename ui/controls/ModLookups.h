#pragma once

#include "engine/params/ModulationTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class BrevalonProcessor;

// Which modulation a control shows: the source picked in the interface, the
// source a destination shows, the routes that come into a destination, their
// excursion, the route depth of a drag and the macro a parameter belongs to.
// Message thread only; a null processor gives empty results everywhere.
namespace brevalon
{
// One route into a destination.
struct IncomingModRoute
{
    juce::String source;
    float amount = 0.0f; // -1..1, never 0 in a collected list
    float min = 0.0f;
    float max = 1.0f;
    bool shown = false;   // the source shown for the destination
    bool hovered = false; // the route hovered on the modulation routing page
};

// Entry i: the parameter that destination i modulates (empty for "pitch").
inline const DestinationParameterTable& destinationParameterIds = modulationDestinationParameters;

// The source hovered in the drawer, else the processor's selected source;
// empty without a processor or with no valid selection.
juce::String pickedModSourceName (BrevalonProcessor* processor);

// The routing page's hovered source when its route targets this destination,
// else the picked source.
juce::String shownModSourceFor (BrevalonProcessor* processor, const juce::String& destinationId);

// The sticky choice of a control: the hovered route's source when it targets
// here; else the picked source when it routes here and differs from the one
// shown; else the one shown.
juce::String nextShownModSource (BrevalonProcessor* processor, const juce::String& destinationId,
                                 const juce::String& currentShown);

// Every route into the destination in source order, then sorted so that the
// shown route comes last and larger depths come first.
std::vector<IncomingModRoute> collectIncomingModRoutes (BrevalonProcessor* processor, const juce::String& destinationId);

// A hovered route, or (while the drawer shows the modulation sources) a shown one.
bool anyRouteHighlighted (const std::vector<IncomingModRoute>& routes);

// Whether a source runs from -1 to 1: the processor's answer, or without one the
// fixed default (LFOs, trackers, the voice random value and the lanes).
bool isSourceBipolar (BrevalonProcessor* processor, int sourceIndex);

// The normalised excursion {low, high} a route adds to its parameter (always
// containing 0).
juce::Point<float> modulationSpan (float amount, const juce::String& sourceId, BrevalonProcessor* processor,
                                   float min, float max);

// start - clamp (pixels, -span, span) / span x 2, limited to -1..1.
float modAmountFromDrag (float start, float pixels, float span);

// 0..7 for "macro1".."macro8" (and "macro3-bipolar"), -1 otherwise.
int macroIndexOf (const juce::String& parameterId);

// The processor's route revision (0 without one): it moves with every route,
// bypass or matrix reset, not with pattern edits. Every page that rebuilds what
// it shows of the routes follows this one number.
std::uint64_t routeRevisionOf (const BrevalonProcessor* processor);
} // namespace brevalon
