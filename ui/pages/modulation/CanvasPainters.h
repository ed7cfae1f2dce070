#pragma once

#include "engine/modulation/Curves.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// What every modulator canvas draws with: the curve path and segment bands,
// the grid, flowing dashes along a modulated curve, link rings and modulation
// handles, envelope time captions, the two animation clocks and the glow
// scaling of the palette. Curves map a node {x, level} into a rectangle R at
// x = R.x + x R.width and y = centre - (2 level - 1) 0.42 R.height.
//
// Message thread only.
namespace brevalon
{
// The y of a level 0..1 in the rectangle (levels fill the middle 84 %).
float canvasLevelY (juce::Rectangle<float> r, float level);
juce::Point<float> canvasPoint (juce::Rectangle<float> r, float x, float level);

// The nodes as a path of 24 straight steps per segment (empty below 2 nodes).
juce::Path buildCurvePath (const std::vector<CurveNode>& nodes, juce::Rectangle<float> r);
// Segment i (from node i - 1 to node i) drawn with curve c.
juce::Path buildSegmentPath (const std::vector<CurveNode>& nodes, int segment, float curve, juce::Rectangle<float> r);
// The closed band between segment i drawn with curve a and with curve b.
juce::Path segmentBandPath (const std::vector<CurveNode>& nodes, int segment, float a, float b, juce::Rectangle<float> r);

// The grid well of a canvas: its background, columns - 1 vertical and rows + 1
// horizontal lines (none within 0.5 px of the edges; with 9 or more divisions
// every (divisions / 4)-th line major), and for a bipolar canvas a centre line.
void paintCurveGrid (juce::Graphics& g, juce::Rectangle<float> r, bool bipolar, int columns, int rows, float levelScale,
                     float alpha, bool themed);
// Whether grid line i of divisions lines is drawn major.
bool isMajorGridLine (int line, int divisions);

// One piece of a flowing dash: a stretch of the path by distance, and its strength.
struct DashPiece
{
    float from = 0.0f, to = 0.0f, strength = 0.0f;
};
// The pieces of the dashes along a path of the length: a dash of 7 px every
// 11.5 px from the phase, each cut in five pieces strongest in the middle,
// faded within 17.25 px of either end and cut at both ends.
std::vector<DashPiece> flowingDashPieces (float length, float phase, float level, float alpha);
void paintFlowingDashes (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float phase, float level);

// The disc and ring that mark a node a dragged source can link to.
void paintLinkRing (juce::Graphics& g, juce::Point<float> p, juce::Colour colour, bool active, float pulse);
// A route's handle: a pill as wide as the route's range, on a dark backing.
void paintModulationHandle (juce::Graphics& g, juce::Point<float> p, juce::Colour colour, bool active, float range);

// An envelope time as a caption: ms or s, or when synced beats (" bt") and bars (" bar").
juce::String formatEnvelopeTime (bool synced, double bpm, float seconds);

// The canvas clock: ease::clockMs, resynchronised when it jumps back by more
// than a second. glowPulse breathes 0..1 every 2.4 s; flowPhase moves the
// dashes 7 px a second.
double canvasClockMs();
float glowPulse();
float flowPhase();
// Whether the theme's tone override is present (canvases then take their dark
// fills from it).
bool isCanvasThemed();

// A glow stroke's width and alpha under the palette's curve emphasis.
float glowWidth (float width);
float glowAlpha (float alpha);

// An ADSR outline: (0, 0) to (a, 1), (a + d, s), (a + d + hold, s), (a + d + hold + r, 0),
// each point through the mapper (time, level).
juce::Path buildAdsrPath (const std::function<juce::Point<float> (float time, float level)>& mapper, float attack, float decay,
                          float sustain, float release, float hold);

// Words of a still layer's key: what a cached layer is drawn from.
struct LayerKeyWriter
{
    std::vector<juce::uint32>& key;

    void word (juce::uint32 v) { key.push_back (v); }
    void bits (float v);
    void bits (double v);
    void rect (juce::Rectangle<int> r);
    void rect (juce::Rectangle<float> r);
    void nodes (const std::vector<CurveNode>& list);
    // The whole palette (a theme or an override).
    void palette();
};
} // namespace brevalon
