#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A curve's wash and its strokes, laid over one another in one pass: what a
// fill of the wash with its gradient and then path strokes of the curve (curved
// joints, rounded ends) in order would give, for a fraction of their cost on
// long, dense curves. The distance of each device pixel to the curve gives each
// stroke's cover (the width's overlap with the pixel across the line), the
// wash's cover comes from the renderer's own edge table, everything is blended
// in order into a scratch image, and that image is laid over the target only
// where anything was drawn.
//
// Message thread only.
namespace brevalon::glowstrokes
{
struct Stroke
{
    juce::Colour colour;
    float width; // in the graphics' units
};
constexpr int maxStrokes = 4;

// Draws the wash (may be empty) filled with washFill, which must run straight
// down (a gradient without colours draws no wash), then the first count (up to maxStrokes) strokes of curve (ignored when
// count is 0), inside the current clip. Returns false, having drawn nothing,
// where the graphics' pixels are not whole multiples of its units or a path
// holds a point that is not finite: the caller then draws them the usual way.
bool draw (juce::Graphics& g, const juce::Path& curve, const juce::Path& wash, const juce::ColourGradient& washFill,
           const Stroke* strokes, int count);
} // namespace brevalon::glowstrokes
