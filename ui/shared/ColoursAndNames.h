#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours and texts every page and control shares: the colour of a
// modulation source, the theme's tone adjustment, readable names of parameters
// and destinations, percent texts.
//
// Message thread only.
namespace brevalon
{
// For a source index 0..51 an opaque colour of its own (hues spread by the
// golden ratio over 25 to 200 degrees, the palette's modulation saturation and
// brightness); the palette's modulation colour for any other index.
juce::Colour modSourceColour (int sourceIndex);

// The colour as the theme's tone wants it: while the palette's toneOverride is
// present, saturation x 1.15 and brightness x 0.7 (each at most 1, alpha kept);
// otherwise unchanged.
juce::Colour lookAdjustedColour (juce::Colour c);

// "lfo3" -> "LFO 3", "level" -> "LEVEL", "12" -> "12": a trailing number after
// something else is split off by a space; the rest is upper-cased.
juce::String readableWord (const juce::String& word);

// "osc1-level" -> "OSC 1 LEVEL": the parts between "-" made readable and joined
// by spaces; an empty part stays an empty word ("a--b" -> "A  B").
juce::String readableParameterName (const juce::String& id);

// "-12.5%", "+3%" (with showPlus), "0%" for anything that prints as 0; at most
// two decimals, trailing zeros and point removed.
juce::String formatPercent (float value, bool showPlus);
} // namespace brevalon
