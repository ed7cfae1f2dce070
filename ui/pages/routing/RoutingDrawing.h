#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing helpers that the routing and mix pages share with the rest of the
// editor (page rails, the source strip): rail tabs and their sliding
// highlight, and the colour of a modulation source.
namespace brevalon
{
// One rail tab. state: 0 normal, 1 hovered, 2 marked, 3 current; a dimmed tab
// that is not current sits in a dark wash; the caption is upper-cased and
// centred in area.
void paintRailTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, int state, bool dimmed,
                   juce::Colour accent, bool fillWhenOn);

// The current rail tab's box, eased toward target per component, so it slides
// between tabs. The accent does not change the painting.
void paintRailHighlight (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> target,
                         juce::Colour accent);

// The colour of modulation source 0..51 (hues from 25 to 200 degrees spread by
// the golden ratio); the palette's modulation colour for any other index.
juce::Colour modSourceColour (int source);
} // namespace brevalon
