#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing that the pages share with the controls and the page rails: the grid
// well, the filled and the glowing curve, rail tabs and their sliding
// highlight.
//
// Message thread only.
namespace brevalon
{
// A recessed well: a rounded fill shaded from top to bottom, columns - 1
// vertical and rows - 1 horizontal grid lines (at the palette's grid lift, none
// in the dark theme), a shade along the top and a dark outline.
void paintGridWell (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows);

// The area under a curve filled with a fading gradient of the colour, the curve
// stroked once faint and wide and once at width.
void paintFilledCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> plot,
                       juce::Colour colour, float width);

// A modulation curve as the modulator canvases draw it, inside bounds only: the
// area washed with the colour fading downward, two glow strokes, the line
// (1.6 px) and, unless the theme's tone override is present, a thin pale core.
// Either path may be empty. Leaves the graphics state as it found it.
void paintGlowingCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> bounds,
                        juce::Colour colour);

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
