#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours and texts every page and control shares: the colour of a
// modulation source, readable names of parameters and destinations, percent
// texts.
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
} // namespace brevalon
