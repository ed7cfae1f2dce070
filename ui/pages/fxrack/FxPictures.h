#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The live pictures of the effects on the FX rack page's slot cards, and the
// per-type tables the page colours and repaints its slots by.
//
// Message thread only.
namespace brevalon::fxpictures
{
// The colour of an effect's family: one hue per family at saturation 0.58 and
// brightness 0.96 (hue 188 for Empty, DELAY and any number outside 1..25).
juce::Colour effectHue (int effect);
} // namespace brevalon::fxpictures
