#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// A picture of a component's device pixels, kept on the component (in its
// properties, so it goes with it) and painted again only when its key (every
// text, colour and measure it is drawn from), the component's size or the pixel
// scale change. For painters that run in the component's own paint, with g
// clipped to the component. At a pixel scale that is not whole, or where the
// component does not sit on whole device pixels, the painter paints straight.
// Message thread only.
namespace brevalon::kept
{
using Key = std::vector<juce::uint32>;

void draw (juce::Graphics& g, juce::Component& component, const juce::Identifier& id, const Key& key,
           const std::function<void (juce::Graphics&)>& painter);

// How many times the picture under id was painted; 0 while there is none.
int paints (const juce::Component& component, const juce::Identifier& id);

// Adds a float's bits, a text's characters (and an end mark), an address, or
// a font's name, size, style, kerning, horizontal scale and typeface to a key.
void add (Key& key, float value);
void add (Key& key, const juce::String& text);
void add (Key& key, const void* address);
void add (Key& key, const juce::Font& font);

// Whether the component's top-left corner falls on a device pixel at a whole
// pixel scale (a sliding page can put it between pixels).
bool onWholeDevicePixels (const juce::Component& component, int scale);
} // namespace brevalon::kept
