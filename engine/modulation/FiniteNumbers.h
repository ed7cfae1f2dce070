#pragma once

#include <juce_core/juce_core.h>

namespace brevalon
{
// Readers for numbers that come from text, files or hosts. A number that is not
// finite (NaN, infinity, or too large for a float) counts as missing, so that it
// can never be clamped into a value the audio thread uses.

// Reads text leniently, as juce::String::getFloatValue does (leading blanks
// skipped, text that is not a number reads 0). False when the number is not
// finite, or when its exponent has more digits than JUCE's reader can take.
bool readFiniteFloat (const juce::String& text, float& result) noexcept;

// A var's number as a float; false when the var is not finite as a number.
bool finiteFloatFromVar (const juce::var& value, float& result) noexcept;

// A var's number as an int32, JUCE's conversion for texts and whole numbers but
// saturating at the int32 range instead of wrapping or overflowing; fallback
// when the number is not finite.
int intFromVar (const juce::var& value, int fallback) noexcept;

// The text's leading whole number as juce::String::getIntValue reads it
// (leading blanks, an optional minus, the digits that follow; 0 without
// digits), saturating at the int32 range where JUCE's reader overflows.
int readSaturatingInt (const juce::String& text) noexcept;
} // namespace brevalon
