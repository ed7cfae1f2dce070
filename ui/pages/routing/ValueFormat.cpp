/*
 * Converts between a stored 0..1 value and its text through a pair of switches over the format,
 * one for writing and one for reading. Bipolar formats measure their number from 0.5, the others
 * from the bottom of the range. A scale changed in one switch must be changed in the other too, or
 * a text typed back would give another value. Every number read passes through one helper that
 * rejects non-finite results and clamps the rest.
 */
#include "ui/pages/routing/ValueFormat.h"

#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Semitones from the centre to either end, shared by writing and reading so that both use the
    // same scale.
    constexpr double pitchRange (int format) noexcept
    {
        return format == ValueFormat::pitch ? 100.99 : 12.0;
    }

    // The number the text starts with (after spaces and a sign), 0 when none.
    double leadingNumber (const juce::String& text)
    {
        return text.getDoubleValue();
    }

    // The number read from only the characters of the text that may be part of one.
    double numberAmong (const juce::String& text, const char* allowed)
    {
        return text.retainCharacters (allowed).getDoubleValue();
    }

    // The finite test has to come first: clamping would let a NaN through and turn an infinity
    // into an ordinary end value.
    std::optional<float> unit (double v)
    {
        if (! std::isfinite (v))
            return std::nullopt;
        return (float) juce::jlimit (0.0, 1.0, v);
    }

    juce::String pitchText (float v, int format)
    {
        // In the octave format 0.75 gives 0.25 * 2 * 12 = 6, shown as "+6.00 st".
        const double e = ((double) v - 0.5) * 2.0 * pitchRange (format);
        if (std::abs (e) < 1.0)
        {
            // The sign is chosen after rounding, so a tiny offset reads "0 ct" without a plus. An
            // e of 0.4 gives "+40 ct".
            const auto cents = (int) std::lround (e * 100.0);
            return (cents > 0 ? "+" : "") + juce::String (cents) + " ct";
        }
        return (e > 0.0 ? "+" : "") + juce::String (e, 2) + " st";
    }

    std::optional<float> readPan (const juce::String& typed)
    {
        const auto t = typed.trim().toLowerCase();
        if (t.startsWith ("c"))
            return 0.5f;
        const double n = numberAmong (t, "0123456789.-+");
        if (! std::isfinite (n))
            return std::nullopt;
        // Taking the size first makes the letter decide the side, so "L-50" is still left. "L50"
        // becomes -50 and then 0.25, which is written as "L50" again. With different letters at
        // the two ends, a leading one wins over a trailing "r".
        double signedAmount = n;
        if (t.startsWith ("l") || t.endsWith ("l"))
            signedAmount = -std::abs (n);
        else if (t.startsWith ("r") || t.endsWith ("r"))
            signedAmount = std::abs (n);
        return unit (signedAmount * 0.005 + 0.5);
    }

    std::optional<float> readPitch (const juce::String& typed, int format)
    {
        const auto t = typed.toLowerCase();
        double n = numberAmong (t, "0123456789.-+");
        if (t.contains ("ct"))
            n *= 0.01;
        // The inverse of pitchText: "+40 ct" in the octave format is 0.4 semitones, so 0.4 / 24 +
        // 0.5 gives about 0.517.
        return unit (n / (2.0 * pitchRange (format)) + 0.5);
    }
} // namespace

bool isBipolarFormat (int format) noexcept
{
    // These are the formats whose text at 0.5 is the neutral one: "C", "0%", "0 ct" or "LIN".
    return format == ValueFormat::pan || format == ValueFormat::bipolarPercent || format == ValueFormat::pitch
           || format == ValueFormat::pitchOctave || format == ValueFormat::curve;
}

juce::String formatValueText (int format, float v)
{
    switch (format)
    {
        case ValueFormat::percent:
            return formatPercent (v * 100.0f, false);
        case ValueFormat::pan:
        {
            const auto c = (int) std::lround ((v - 0.5f) * 200.0f);
            if (c < 0)
                return "L" + juce::String (-c);
            if (c > 0)
                return "R" + juce::String (c);
            return "C";
        }
        case ValueFormat::bipolarPercent:
            return formatPercent ((v - 0.5f) * 200.0f, true);
        case ValueFormat::pitch:
        case ValueFormat::pitchOctave:
            return pitchText (v, format);
        case ValueFormat::curve:
        {
            const float c = (v - 0.5f) * 200.0f;
            // Anything below half a unit would round to 0, so it reads "LIN" and never "+0".
            if (std::abs (c) < 0.5f)
                return "LIN";
            return juce::String (c > 0.0f ? "+" : "-") + juce::String ((int) std::lround (std::abs (c)));
        }
        case ValueFormat::bendRange:
            // The explicit UTF-8 pointer is needed because a juce::String built from a plain char
            // pointer expects ASCII. The range is linear: 0.5 gives 13 st.
            return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + juce::String ((int) std::lround (v * 22.0f + 2.0f))
                   + " st";
        case ValueFormat::percent200:
            return formatPercent (v * 200.0f, false);
        default:
            return {};
    }
}

std::optional<float> readFormatValue (int format, const juce::String& text)
{
    switch (format)
    {
        case ValueFormat::pan:
            return readPan (text);
        case ValueFormat::bipolarPercent:
            return unit (leadingNumber (text) * 0.005 + 0.5);
        case ValueFormat::pitch:
        case ValueFormat::pitchOctave:
            return readPitch (text, format);
        case ValueFormat::curve:
            // Accepts the "LIN" that formatValueText writes; read as a number it would give 0,
            // which is also the centre.
            if (text.startsWithIgnoreCase ("l"))
                return 0.5f;
            return unit (leadingNumber (text) * 0.005 + 0.5);
        case ValueFormat::bendRange:
            // The number is filtered out first because the written text starts with a sign symbol
            // that would stop a plain read at 0. "12 st" gives 10 / 22, about 0.45, and anything
            // under 2 clamps to 0.
            return unit ((numberAmong (text, "0123456789.") - 2.0) / 22.0);
        case ValueFormat::percent200:
            return unit (leadingNumber (text) / 200.0);
        default:
            return unit (leadingNumber (text) * 0.01);
    }
}
} // namespace brevalon
