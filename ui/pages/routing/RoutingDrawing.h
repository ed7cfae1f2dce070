#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing helpers that the routing and mix pages share with the page rails:
// rail tabs and their sliding highlight.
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
} // namespace brevalon
