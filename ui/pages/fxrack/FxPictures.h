#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The live pictures of the effects on the FX rack page's slot cards, and the
// per-type tables the page colours and repaints its slots by.
//
// The painters keep no state between calls and allocate only the paths they
// draw. Message thread only.
namespace brevalon::fxpictures
{
// Draws the picture of effect type `effect` (1..25; anything else draws
// nothing) into area, which must be at least 12 x 12. knobValue(i) gives the
// normalised value of the effect's parameter i; time is a steadily rising
// clock in seconds; level (0..1) is the slot's output level and lifts the
// colour's brightness by up to 25 %. Only the picture: the slot's background
// and frame are the caller's.
void paint (juce::Graphics& g, int effect, juce::Rectangle<float> area, juce::Colour colour,
            const std::function<float (int)>& knobValue, double time, float level);

// The colour of an effect's family: one hue per family at saturation 0.58 and
// brightness 0.96 (hue 188 for Empty, DELAY and any number outside 1..25).
juce::Colour effectHue (int effect);

// The indices of the effect parameters the picture depends on, in a fixed
// order (the page folds their values in this order into a change signature);
// empty for Empty and numbers outside 1..25.
std::vector<int> pictureParameters (int effect);

// Whether the picture moves by itself, so it is repainted every frame.
bool pictureAnimates (int effect);
} // namespace brevalon::fxpictures
