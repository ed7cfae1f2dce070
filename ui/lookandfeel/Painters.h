#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The shared painters of every page: sunken wells, raised surfaces, rims,
// chips, pill switches, segment rows, chevrons and the header chip shading.
// All colours come from the palette.
namespace brevalon::draw
{
void well (juce::Graphics& g, juce::Rectangle<float> bounds, float corner);
void surface (juce::Graphics& g, juce::Rectangle<float> bounds, float corner);
void rim (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, juce::Colour colour, int level);
void innerOutline (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float thickness);
void box (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour fill, juce::Colour rimColour);
void cross (juce::Graphics& g, juce::Rectangle<float> bounds, float thickness);
void fieldBackdrop (juce::Graphics& g, juce::Rectangle<float> bounds, float corner);

// A chip: filled when on (and fillWhenOn), a faint wash when hovered, its text
// (in the graphics context's current font) and an optional accent dot.
void chipButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, bool on, bool hovered,
                 bool dot, juce::Colour onText, juce::Justification justification, bool fillWhenOn);

// A pill switch; position 0..1 slides the knob (negative: from on).
void pillSwitch (juce::Graphics& g, juce::Rectangle<float> bounds, bool on, bool pressed, float highlight, float position);

struct Segment
{
    juce::String label;
    juce::Rectangle<int> bounds;
};

// A row of segments in one well; with animateOn the selection chip slides
// between segments.
void segmentRow (juce::Graphics& g, const std::vector<Segment>& segments, int selected, int hovered,
                 const juce::Font& font, juce::Colour selectedText, juce::Component* animateOn);

// A chevron of half-height size around the centre of bounds.
void chevron (juce::Graphics& g, juce::Rectangle<float> bounds, bool pointRight, juce::Colour colour, float size);

// Header chips. Tone: 0 plain, 1 lit, 2 muted; state: 0 idle, 1 hovered, 2
// pressed or editing.
void chipFill (juce::Graphics& g, juce::Rectangle<float> r, int tone, int state);
// The focus ring, drawn only when c or a component inside it has the keyboard focus.
void chipFocusRing (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> r);
} // namespace brevalon::draw

namespace brevalon
{
juce::Colour chipInk (int tone, int state);
// Brighter by amount when it is 0 or more, darker by -amount otherwise; alpha kept.
juce::Colour shadeColour (juce::Colour c, float amount);
} // namespace brevalon
