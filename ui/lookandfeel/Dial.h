#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rotary dial: an arc dial (track, value arc and glow) or a ring of 15
// lamps, optionally bipolar, around a shaded knob with a pointer. Variants come
// from the slider's properties "bipolar", "pieDialBipolar", "lampRing" and
// "dialInk".
namespace brevalon
{
namespace dial
{
    // Travel of the knobs, clockwise from 12 o'clock: the dial 1.2π..2.8π
    // (288°), the pie dial 1.25π..2.75π (270°).
    inline constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;
    inline constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;
    inline constexpr float pieStartAngle = 1.25f * juce::MathConstants<float>::pi;
    inline constexpr float pieEndAngle = 2.75f * juce::MathConstants<float>::pi;

    // The knob's mouse behaviour: rotary with horizontal-and-vertical drag over
    // JUCE's 250 px full drag, no text box, no velocity mode, stopping at the
    // ends of the travel.
    void configureKnob (juce::Slider& slider, bool pie = false);

    // Lit level of lamp j (0..14) of a lamp ring at a position.
    float lampLevel (int j, float position, bool bipolar);

    // When the newest editor first painted (high-resolution milliseconds);
    // -1e9 until then. Dials that appear in the 900 ms after it sweep to their
    // values.
    inline double editorFirstPaintMs = -1.0e9;

    // How many times the slider's kept dial picture (see draw::keptDial) was
    // painted; 0 while it has none.
    int keptDialPaints (const juce::Slider& slider);
} // namespace dial

namespace draw
{
    void dial (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> bounds, float position,
               float startAngle, float endAngle, float hover, bool enabled);

    // The same dial, drawn in the slider's own paint (g clipped to the
    // slider) from a picture of its device pixels that the slider keeps: the
    // picture is painted again only when anything the dial is drawn from
    // changes (position, hover, angles, enabled state, ink, variant, palette,
    // size, pixel scale). At a pixel scale that is not whole, or where the
    // slider does not sit on whole device pixels, the dial is drawn straight.
    void keptDial (juce::Graphics& g, juce::Slider& slider, juce::Rectangle<float> bounds, float position,
                   float startAngle, float endAngle, float hover, bool enabled);
}

juce::Path dialPointerPath (juce::Rectangle<float> bounds, float angle);
} // namespace brevalon
