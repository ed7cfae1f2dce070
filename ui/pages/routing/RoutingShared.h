#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the routing pages share with the parameter controls: the colour of a
// modulation source, readable names of parameters and destinations, percent
// texts, the menu shown at the pointer, the grid well and the filled curve, and
// the route that the matrix page shows under the pointer.
//
// Message thread only.
namespace brevalon
{
// For a source index 0..51 an opaque colour of its own (hues spread by the
// golden ratio, the palette's modulation saturation and brightness); the
// palette's modulation colour for any other index.
juce::Colour modSourceColour (int sourceIndex);

// "osc1-wave" -> "OSC 1 WAVE": split at "-", a trailing number split off by a
// space, words upper-cased, joined by spaces.
juce::String readableParameterName (const juce::String& id);

// "-12.5%", "+3%" (with showPlus), "0%" for anything that prints as 0; at most
// two decimals, trailing zeros and point removed.
juce::String formatPercent (float value, bool showPlus);

// Shows the menu asynchronously at the pointer (a 1 x 1 target area) with the
// look-and-feel of the anchor or its nearest ancestor that has one, and calls
// the callback with the chosen item ID (0 when dismissed, and when the anchor
// has gone meanwhile).
void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback);

// A recessed well with columns - 1 vertical and rows - 1 horizontal grid lines.
void paintGridWell (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows);

// The area under a curve filled with a fading gradient of the colour, the curve
// stroked once faint and wide and once at width.
void paintFilledCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> plot,
                       juce::Colour colour, float width);

// The route under the pointer on the modulation routing page (both empty when
// none); the page writes it, the controls read it.
struct HoveredRoute
{
    juce::String source;
    juce::String destination;

    bool targets (const juce::String& destinationId) const
    {
        return source.isNotEmpty() && destination == destinationId;
    }
};
inline HoveredRoute hoveredRoute;
} // namespace brevalon
