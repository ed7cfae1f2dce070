#pragma once

#include "ui/lookandfeel/Painters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The small pieces of the FX rack page: how effects are named and listed in
// the effect palette, a slot's accent colour and knob values read from the
// parameters, and the page's own drawing helpers (pill switch, dashed outline,
// arrow head, segment row layout).
//
// Message thread only.
namespace brevalon::fxrack
{
// The effect's long name, or its choice name when it has none, with every
// space-separated word capitalised ("CONVOLUTION" -> "Convolution", "EQ" ->
// "Eq"); empty for a number outside 0..25.
juce::String effectDisplayName (int type);

// Types 1..25 sorted by display name (code-point order).
const std::vector<int>& effectsByName();
// The palette's "PER NOTE" list: DRIVE, CRUSH, RUIN and RING to DRIFT, by name.
const std::vector<int>& perNoteEffectList();
// The palette's "MIX" list: every type but the per-note-only STRING, VOWEL,
// SUB, PUNCH and DRIFT, by name.
const std::vector<int>& mixEffectList();

// The effect type of slot 0..5 from its "fx-slotN" parameter; 0 when the
// parameter or the slot does not exist.
int slotEffect (juce::AudioProcessorValueTreeState& tree, int slot);

// The accent of a slot: the hue of its effect's family (fxpictures::effectHue).
juce::Colour slotAccentColour (juce::AudioProcessorValueTreeState& tree, int slot);

// The normalised value of parameter `index` of the effect in slot 0..5; 0 when
// the slot is empty or the parameter does not exist.
float slotParameterValue (juce::AudioProcessorValueTreeState& tree, int slot, int index);

// The FX page's power switch: a 1.85:1 pill at most 12 px high centred in
// area, in the accent with a glow ring when on (glow 0..1 swells the ring once),
// a faint track when off, lighter when hovered.
void drawPillSwitch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent, bool on, bool hovered,
                     float glow);

// A 1 px dashed outline of a rounded rectangle in the current colour.
void drawDashedRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> r, float corner, float dash, float gap);

// A small head pointing right with its tip at (x, y).
void paintArrowHead (juce::Graphics& g, float x, float y, juce::Colour colour);

// A font role at its current height, on face 0.
juce::Font roleFont (int role);

// Shares area's width among the segments left to right, each taking the
// remaining width divided by the segments left (so the last ones get the
// remainder); area is consumed.
void layoutSegments (std::vector<draw::Segment>& segments, juce::Rectangle<int>& area);
} // namespace brevalon::fxrack
