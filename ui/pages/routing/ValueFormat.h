#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

// How the routing and mix pages show a 0..1 value as text and read a typed text
// back: ten formats, five of them bipolar (drawn from the centre, at rest at
// 0.5).
//
// Pure functions, any thread.
namespace brevalon
{
struct ValueFormat
{
    enum : std::int32_t
    {
        none = 0,       // no readout
        percent,        // "37%"
        pan,            // "L50", "C", "R30"
        parameterText,  // the bound parameter's own text
        bipolarPercent, // "+25%"
        pitch,          // +-100.99 semitones: "+40 ct", "-12.00 st"
        pitchOctave,    // +-12 semitones, the same texts
        curve,          // "LIN", "+40", "-12"
        bendRange,      // "±2 st" .. "±24 st"
        percent200,     // 0 .. 200%
    };
};

bool isBipolarFormat (int format) noexcept;

// The value text of v in a format, not upper-cased; empty for none, for
// parameterText (the page asks the parameter) and for an unknown format.
juce::String formatValueText (int format, float v);

// The 0..1 value a typed text asks for in a format (parameterText read as a
// percentage, as for a value the page holds itself). Nothing when the number
// the text gives is not finite ("nan", "inf", "1e999"); a text without a
// number reads as 0.
//
// Pan: "c..." is the centre; an "l" or "r" at either end gives the side with
// the number's size ("L50", "50l", "r30"), else the number's sign does ("-50").
// Pitch: a text holding "ct" is in cents, else in semitones.
std::optional<float> readFormatValue (int format, const juce::String& text);
} // namespace brevalon
