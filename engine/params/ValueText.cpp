/*
 * Converts normalised parameter values to display text and typed text back to normalised values,
 * as pairs of functions packed into JUCE float attributes. Going out, a value is limited to 0..1,
 * scaled to its unit and formatted. Coming in, a number is picked out of the text, scaled back and
 * limited again. Text holding a non-finite or oversized number yields a NaN marker, which each
 * reader passes on before it looks at whether a number was found. The fixed scales are built once
 * and shared, those with a caller's range are built per call, and FloatParameter finally replaces
 * the marker with the parameter's current value.
 */
#include "engine/params/ValueText.h"

#include "engine/modulation/Curves.h"
#include "engine/params/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace brevalon
{
namespace
{
    using Attributes = juce::AudioParameterFloatAttributes;

    // Limits to 0..1; a value that is not a number counts as 0.
    float clamp01 (float v) noexcept { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

    juce::String fixed (float v, int decimals) { return juce::String (static_cast<double> (v), decimals); }
    // Zero decimals makes juce::String use the default stream format rather than rounding to an
    // integer: about six significant digits without trailing zeros, so 440 gives "440" and 123.456
    // keeps its fraction.
    juce::String general (float v) { return juce::String (static_cast<double> (v), 0); }
    juce::String whole (long long n) { return juce::String (static_cast<juce::int64> (n)); }

    // Round half away from zero, for values the text functions have already bounded.
    long long roundAway (float v) noexcept { return static_cast<long long> (std::llround (v)); }

    // A double read from text as a float, or NaN when it is not a finite float.
    float narrow (double d) noexcept
    {
        // The range test has to come before the cast, because converting a double beyond the float
        // range to float is undefined behaviour.
        if (! std::isfinite (d) || std::abs (d) > static_cast<double> (std::numeric_limits<float>::max()))
            return refusedTextValue;

        return static_cast<float> (d);
    }

    // The text's leading number as juce::String::getDoubleValue reads it (no
    // number reads as 0), or NaN when that number is not finite.
    float readDouble (const juce::String& text) noexcept { return narrow (text.getDoubleValue()); }

    // The framework's default text-to-value reading (the leading number is the value).
    float defaultValueFromText (const juce::String& text) noexcept { return readDouble (text); }

    // With toValue left null no reader is installed, and the text's leading number is then taken
    // as the parameter value itself, not as a number in the displayed unit. The pitch, LFO rate,
    // noise rate, noise frequency, limiter ceiling and CC attributes are built this way.
    Attributes make (Attributes::StringFromValue toText, Attributes::ValueFromString toValue = nullptr)
    {
        auto a = Attributes().withStringFromValueFunction (std::move (toText));
        if (toValue != nullptr)
            a = a.withValueFromStringFunction (std::move (toValue));
        return a;
    }

    // Adds the plus that number formatting leaves out; zero stays unsigned and negatives bring
    // their own minus.
    juce::String signedWhole (long long n)
    {
        return n > 0 ? "+" + whole (n) : whole (n);
    }

    // Bipolar amount: (number + range) / (2 range), after the number is limited to the range.
    float bipolarPosition (float number, float range) noexcept
    {
        // The limits are only ordered, and the divisor below only non-zero, for a positive range,
        // so callers return early when the range is 0. With range 12, -6 gives (-6 + 12) / 24 =
        // 0.25.
        const float x = std::clamp (number, -range, range);
        return clamp01 ((x + range) / (2.0f * range));
    }

    float envelopeSecondsOf (float v) noexcept { return curves::normalisedToSeconds (clamp01 (v)); }

    // Equal steps of v multiply the result by equal factors, from low at 0 to high at 1: with 20
    // and 2000, v = 0.5 gives 20 * 100^0.5 = 200. normaliseLog is the inverse. low must not be 0,
    // since it is the divisor.
    float exponentialOf (float v, float low, float high) noexcept
    {
        return low * std::pow (high / low, clamp01 (v));
    }

    // Precision falls as the number grows: 55 reads "55.0 Hz", 440 reads "440 Hz" and 2500 reads
    // "2.50 kHz".
    juce::String frequencyText (float f)
    {
        if (f < 1000.0f)
            return (f < 100.0f ? fixed (f, 1) : general (f)) + " Hz";

        return fixed (f / 1000.0f, 2) + " kHz";
    }

    // Reads "12", "1.5k" or "2 kHz" as Hz; NaN when refused, nothing when there is no number.
    std::optional<float> typedHertz (const juce::String& text, bool lowerCaseKOnly)
    {
        // Three outcomes leave here: an empty optional for no number, the NaN marker for a refused
        // one, or the frequency. Callers must test has_value() before dereferencing, and then test
        // for the marker.
        const auto n = parseLeadingNumber (text);
        if (n.notFinite)
            return refusedTextValue;
        if (! n.found)
            return std::nullopt;

        // A k in either case, anywhere in the text, scales by 1000, so "1.5k" becomes 1500.
        const bool kilo = lowerCaseKOnly ? text.toLowerCase().containsChar ('k')
                                         : (text.containsChar ('k') || text.containsChar ('K'));
        return kilo ? n.number * 1000.0f : n.number;
    }

    const juce::String& plusMinusSign()
    {
        // Building the sign from its code point keeps it independent of the encoding in which the
        // source is compiled. The static lives until the program ends, so returning a reference is
        // valid.
        static const auto sign = juce::String::charToString (static_cast<juce::juce_wchar> (0x00B1));
        return sign;
    }
} // namespace

//==============================================================================
ParsedNumber parseLeadingNumber (const juce::String& text)
{
    // Skips leading words and symbols up to the first character that can begin a number, so "CC 5"
    // reads 5. A refused number comes back with found false as well as notFinite true; callers
    // must therefore check notFinite first, or they would treat it as missing and apply their
    // fallback value.
    const auto trimmed = text.trim();

    // "nan", "inf" and numbers beyond the float range are refused, not read.
    if (isRefusedTextValue (readDouble (trimmed)))
        return { false, 0.0f, true };

    // start counts characters, not bytes, because substring takes a character index. It has to
    // advance in step with p, or text after a multi-byte symbol would be cut at the wrong place.
    int start = 0;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p, ++start)
    {
        const auto c = *p;
        if (juce::CharacterFunctions::isDigit (c) || c == '+' || c == '-' || c == '.')
        {
            // This second reading can fail where the first did not: in "x1e999" the leading x
            // makes the whole text read as 0, and the overflow only shows once the x is skipped.
            const float number = readDouble (trimmed.substring (start));
            if (isRefusedTextValue (number))
                return { false, 0.0f, true };

            return { true, number, false };
        }
    }

    // Reached for empty text and for text without a digit, sign or point; callers choose their own
    // fallback.
    return {};
}

// The result is in seconds, but a number without a unit counts as milliseconds: "250" and "250 ms"
// both give 0.25, while "2 s" gives 2.
ParsedNumber parseSeconds (const juce::String& text)
{
    // A missing or refused number is returned untouched, so the notFinite flag still reaches the
    // caller.
    auto n = parseLeadingNumber (text);
    if (! n.found)
        return n;

    const auto lower = text.toLowerCase();
    // "ms" also contains an s, so it has to be ruled out explicitly; otherwise "250 ms" would be
    // read as 250 seconds.
    const bool seconds = lower.containsChar ('s') && ! lower.contains ("ms");
    if (! seconds)
        n.number *= 0.001f;

    return n;
}

// Finds where x lies between low and high on a logarithmic scale: 200 between 20 and 2000 gives
// log(10) / log(100) = 0.5.
float normaliseLog (float x, float low, float high) noexcept
{
    // Logarithms need positive bounds, and equal bounds would make the divisor log(1) = 0. Writing
    // the tests as negated comparisons also catches NaN bounds.
    if (! (low > 0.0f) || ! (high > 0.0f) || low == high)
        return 0.0f;

    if (std::isnan (x))
        return 0.0f;

    // Limiting before the logarithm keeps its argument positive, so a typed 0 or negative number
    // lands on a bound. Taking min and max lets the bounds be given in descending order, where
    // both logarithms change sign and the quotient still runs from 0 at low to 1 at high.
    const float limited = std::clamp (x, std::min (low, high), std::max (low, high));
    return clamp01 (std::log (limited / low) / std::log (high / low));
}

// Returns the whole semitones that the pitch text shows, from -100 to 100. The scale has 2019800
// steps of 0.01 cent, 10000 to a semitone, with the centre at step 1009900.
int bipolarPercent (float v) noexcept
{
    const float product = clamp01 (v) * 2019800.0f;
    const long long e = std::llround (product);
    // Integer division truncates toward zero, so the remainder has the same sign as the pitch:
    // step 1019999 is 10099 above the centre, which gives 1 semitone and leaves 99 steps.
    const long long semis = (e - 1009900) / 10000;
    return static_cast<int> (std::clamp (semis, -100LL, 100LL));
}

//==============================================================================
namespace detail
{
    // The text carries no percent sign: 0.5 reads "50.00". Typed numbers are percentages, so "50"
    // gives 0.5 and "150" is limited to 1; text without a number gives 0.
    const Attributes& buildPercentAttributes()
    {
        // A function-local static is initialised on the first call, safely even with several
        // threads, and later calls return the same object. The other builders here rely on the
        // same pattern.
        static const auto a = make ([] (float v, int) { return fixed (clamp01 (v) * 100.0f, 2); },
                                    [] (const juce::String& text)
                                    {
                                        const auto n = parseLeadingNumber (text);
                                        if (n.notFinite)
                                            return refusedTextValue;
                                        return n.found ? clamp01 (n.number * 0.01f) : 0.0f;
                                    });
        return a;
    }

    const Attributes& buildCutoffAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // The scale runs from 20 Hz to 20 * 900 = 18000 Hz, and v = 0.5 gives 20 * 30 =
                // 600 Hz. The reader below must use the same two ends, or typed frequencies would
                // not come back as shown.
                const float f = 20.0f * std::pow (900.0f, clamp01 (v));
                if (f < 100.0f)
                    return fixed (f, 2) + " Hz";
                if (f < 1000.0f)
                    return fixed (f, 1) + " Hz";
                return fixed (f / 1000.0f, 3) + " kHz";
            },
            [] (const juce::String& text)
            {
                const auto hz = typedHertz (text, true);
                // Text without a number goes to 0, the 20 Hz end. This test also has to precede
                // the dereference in the next one.
                if (! hz.has_value())
                    return 0.0f;
                if (isRefusedTextValue (*hz))
                    return refusedTextValue;
                return normaliseLog (*hz, 20.0f, 18000.0f);
            });
        return a;
    }

    const Attributes& buildBipolarPercentAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Maps 0..1 to -100..100, so 0.3 reads "-40". Anything that would round to zero is
                // caught first, so that no "+0" or "-0" appears, and the sign is then added to the
                // rounded magnitude.
                const float x = (clamp01 (v) - 0.5f) * 200.0f;
                if (std::abs (x) < 0.5f)
                    return juce::String ("0");
                return juce::String (x > 0.0f ? "+" : "-") + whole (roundAway (std::abs (x)));
            },
            [] (const juce::String& text)
            {
                // Reads only a number at the very start of the text; other text counts as 0 and so
                // gives the centre, 0.5. Typing "-40" gives -0.2 + 0.5 = 0.3.
                const float number = readDouble (text);
                if (isRefusedTextValue (number))
                    return refusedTextValue;
                return clamp01 (number * 0.005f + 0.5f);
            });
        return a;
    }

    const Attributes& buildEnvelopeTimeAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // The curve functions define the time scale; only the unit and precision are
                // chosen here. 0.005 s reads "5.00 ms", 0.25 s reads "250.0 ms" and 2.5 s reads
                // "2.50 s".
                const float t = envelopeSecondsOf (v);
                if (t <= 0.0f)
                    return juce::String ("0 ms");
                if (t < 1.0f)
                    return fixed (t * 1000.0f, t < 0.01f ? 2 : 1) + " ms";
                return fixed (t, 2) + " s";
            },
            [] (const juce::String& text)
            {
                const auto t = parseSeconds (text);
                if (t.notFinite)
                    return refusedTextValue;
                // Zero and negative times end here, so secondsToNormalised receives only positive
                // numbers.
                if (! t.found || t.number <= 0.0f)
                    return 0.0f;
                return curves::secondsToNormalised (t.number);
            });
        return a;
    }

    const Attributes& buildBipolarOffAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Values close to the centre also round to 0 and read "Off": 0.501 gives 0.2,
                // hence 0. At 0.65 the text is "+30", and typing 30 gives 0.15 + 0.5 = 0.65 again.
                const long long n = roundAway ((2.0f * clamp01 (v) - 1.0f) * 100.0f);
                return n == 0 ? juce::String ("Off") : signedWhole (n);
            },
            [] (const juce::String& text)
            {
                if (text.trim().equalsIgnoreCase ("off"))
                    return 0.5f;
                const auto n = parseLeadingNumber (text);
                if (n.notFinite)
                    return refusedTextValue;
                return n.found ? clamp01 (n.number * 0.005f + 0.5f) : 0.5f;
            });
        return a;
    }

    const Attributes& buildCurveAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                // The lowest hundredth of the range is a separate setting shown by name, tested
                // before the curve amount is computed.
                if (v < 0.01f)
                    return juce::String ("Exp");
                const long long amount = roundAway (curves::curveAmount (v) * 100.0f);
                return amount == 0 ? juce::String ("Lin") : signedWhole (amount);
            },
            [] (const juce::String& text)
            {
                // The words have to be matched before number parsing, which finds no number in
                // "exp" and would return the middle, 0.5, instead of 0.
                const auto trimmed = text.trim();
                if (trimmed.equalsIgnoreCase ("exp"))
                    return 0.0f;
                if (trimmed.equalsIgnoreCase ("lin"))
                    return 0.5f;

                const auto n = parseLeadingNumber (trimmed);
                if (n.notFinite)
                    return refusedTextValue;
                if (! n.found)
                    return 0.5f;

                // Positive amounts spread over 0.5..1 and negative ones over roughly 0.01..0.5, so
                // a typed number does not reach the 0 that "Exp" gives. For example 50 becomes
                // 0.75, -50 becomes 0.255 and -100 about 0.01.
                const float c = std::clamp (n.number * 0.01f, -1.0f, 1.0f);
                return c >= 0.0f ? 0.5f + 0.5f * c : 0.5f + 0.49f * c;
            });
        return a;
    }

    const Attributes& buildSemitoneAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Divides 0..1 into 129 equal cells for -64..64 semitones. v = 0.5 gives 64.5,
                // cell 64, which is 0 st; v = 1 would give cell 129 and is held at 128.
                const int k = std::clamp (static_cast<int> (std::floor (clamp01 (v) * 129.0f)), 0, 128);
                const int n = k - 64;
                return (n > 0 ? "+" : "") + juce::String (n) + " st";
            },
            [] (const juce::String& text)
            {
                const auto n = parseLeadingNumber (text);
                if (n.notFinite)
                    return refusedTextValue;
                if (! n.found)
                    return 0.5f;
                // The number is limited before rounding so that the conversion to an integer stays
                // in range, and the cell is limited afterwards.
                const auto k = std::clamp (roundAway (std::clamp (n.number, -1000.0f, 1000.0f)) + 64, 0LL, 128LL);
                // Returns the middle of the cell, so a small float error cannot tip the value into
                // a neighbour: "7" gives 71.5 / 129, which reads back as cell 71, +7 st.
                return (static_cast<float> (k) + 0.5f) / 129.0f;
            });
        return a;
    }

    const Attributes& buildTempoAttributes()
    {
        // Covers 20 to 300 BPM. The display rounds to whole beats but a typed fraction is kept in
        // the value; "120" gives 100 / 280, about 0.357, and text without a number gives 0, which
        // is 20 BPM.
        static const auto a = make ([] (float v, int) { return whole (roundAway (clamp01 (v) * 280.0f + 20.0f)) + " BPM"; },
                                    [] (const juce::String& text)
                                    {
                                        const auto n = parseLeadingNumber (text);
                                        if (n.notFinite)
                                            return refusedTextValue;
                                        return n.found ? clamp01 ((n.number - 20.0f) / 280.0f) : 0.0f;
                                    });
        return a;
    }

    const Attributes& buildPitchAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Uses the same scaling and rounding as bipolarPercent, which keeps the semitones
                // and the rest consistent. At 0.505 the step is 1019999, total is 10099, semis is
                // 1 and rest is 99, so the text reads "+1 st +0.99 ct". If the two formulas
                // differed, the cents could exceed a semitone or take the wrong sign.
                const long long e = std::llround (clamp01 (v) * 2019800.0f);
                const long long total = e - 1009900;
                const long long semis = bipolarPercent (v);
                const long long rest = total - semis * 10000;

                auto text = (semis > 0 ? "+" : "") + whole (semis) + " st";
                // The cents carry their own sign because below one semitone the first part is only
                // "0 st" and shows no direction. Dividing by 100 turns steps into cents.
                if (rest != 0)
                    text << " " << (rest > 0 ? "+" : "-")
                         << juce::String (static_cast<double> (std::llabs (rest)) / 100.0, 2) << " ct";
                return text;
            });
        return a;
    }

    const Attributes& buildPanAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                // Distance from the centre sets the number and the side sets the letter: 0.25
                // gives 0.25 * 200, so "50 L". The small tolerance lets a value with float error
                // around 0.5 still read "C".
                const float b = std::abs (v - 0.5f);
                if (b < 0.0001f)
                    return juce::String ("C");
                return whole (roundAway (b * 200.0f)) + (v < 0.5f ? " L" : " R");
            },
            [] (const juce::String& text)
            {
                const auto lower = text.trim().toLowerCase();
                if (lower.startsWithChar ('c'))
                    return 0.5f;

                const auto n = parseLeadingNumber (lower);
                if (n.notFinite)
                    return refusedTextValue;
                if (! n.found)
                    return 0.5f;

                // A minus or an l means left. Taking the magnitude first keeps a text with both,
                // such as "-30 L", from changing sides twice; it gives 0.35, as "-30" and "30 L"
                // do.
                const bool left = n.number < 0.0f || lower.containsChar ('l');
                const float amount = std::abs (n.number);
                return clamp01 ((left ? -amount : amount) * 0.005f + 0.5f);
            });
        return a;
    }

    const Attributes& buildDetuneAttributes()
    {
        // Covers 0 to 50 cents, so "12.5" gives 0.25; negative numbers and text without a number
        // give 0.
        static const auto a = make ([] (float v, int) { return fixed (clamp01 (v) * 50.0f, 3) + " ct"; },
                                    [] (const juce::String& text)
                                    {
                                        const auto n = parseLeadingNumber (text);
                                        if (n.notFinite)
                                            return refusedTextValue;
                                        return n.found ? clamp01 (n.number / 50.0f) : 0.0f;
                                    });
        return a;
    }

    const Attributes& buildRateScaleAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                // Shows both the position, -100..100, and the factor it stands for, 2^-2 to 2^2:
                // 0.75 reads "+50  x2.00".
                const auto n = static_cast<long long> (std::nearbyint ((v - 0.5f) * 200.0f)); // halves to even
                const float m = std::pow (2.0f, (v - 0.5f) * 4.0f);
                return signedWhole (n) + "  x" + fixed (m, 2);
            },
            [] (const juce::String& text)
            {
                // Takes the first number as the position, not the factor, so the full displayed
                // text "+50  x2.00" reads back as 0.75.
                const auto n = parseLeadingNumber (text);
                if (n.notFinite)
                    return refusedTextValue;
                return n.found ? clamp01 (n.number * 0.005f + 0.5f) : 0.5f;
            });
        return a;
    }

    const Attributes& buildBarsAttributes()
    {
        // Covers 0 to 8 bars, hence the 0.125 in the reader. Text without a number gives 0.5,
        // which is 4 bars, not the low end.
        static const auto a = make ([] (float v, int) { return fixed (clamp01 (v) * 8.0f, 2) + " Bars"; },
                                    [] (const juce::String& text)
                                    {
                                        const auto n = parseLeadingNumber (text);
                                        if (n.notFinite)
                                            return refusedTextValue;
                                        return n.found ? clamp01 (n.number * 0.125f) : 0.5f;
                                    });
        return a;
    }

    const Attributes& buildLfoRateAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                // Zero is a true stop at 0 Hz, which an exponential scale cannot reach by itself.
                // Above it the rate runs from just over 0.01 Hz up to 60 Hz; 0.5 gives about 0.775
                // Hz.
                const float f = v <= 0.0f ? 0.0f : 0.01f * std::pow (6000.0f, v);
                return fixed (f, f < 10.0f ? 3 : (f < 100.0f ? 2 : 1)) + " Hz";
            });
        return a;
    }

    const Attributes& buildNoiseRateAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Runs from 0.25 Hz to 500 Hz, with 0.5 at about 11.2 Hz. There is no stop
                // position: 0 still means 0.25 Hz.
                const float f = 0.25f * std::pow (2000.0f, clamp01 (v));
                return fixed (f, f < 10.0f ? 2 : 1) + " Hz";
            });
        return a;
    }

    const Attributes& buildNoiseFrequencyAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Spans -64 to 64 semitones without steps, unlike the semitone attributes, so
                // fractions are shown: 0.75 reads "+32.0 st".
                const float s = (2.0f * clamp01 (v) - 1.0f) * 64.0f;
                return (s > 0.0f ? "+" : "") + fixed (s, 1) + " st";
            });
        return a;
    }

    const Attributes& buildLimiterCeilingAttributes()
    {
        // Maps 0..1 to -12..0 dB, so 0.5 reads "-6.00 dB".
        static const auto a = make ([] (float v, int) { return fixed (clamp01 (v) * 12.0f - 12.0f, 2) + " dB"; });
        return a;
    }

    // The depths must stay in ascending order, because the reader takes the first one that is
    // large enough. The bounds 10 and 11 in the two functions below follow from the length of this
    // table.
    constexpr int bitDepths[] = { 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16 };

    // Leading blanks, an optional sign and digits; anything else reads as 0.
    static int leadingInteger (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        // The cap is applied after each digit, so the intermediate result stays at or below
        // 10000009 and a long run of digits cannot overflow the int.
        int value = 0;
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            value = std::min (value * 10 + static_cast<int> (*p - '0'), 1000000); // large enough to be out of range

        return negative ? -value : value;
    }

    const Attributes& buildBitDepthAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                // Adding 0.5 before truncating picks the nearest of the evenly spaced positions:
                // 0.83 gives 8.8, index 8, which is 10 bits.
                const int index = std::min (static_cast<int> (clamp01 (v) * 10.0f + 0.5f), 10);
                return juce::String (bitDepths[index]) + " bits";
            },
            [] (const juce::String& text)
            {
                // Refusal needs its own check here, since leadingInteger reads "nan" as 0, which
                // would then select 16 bits.
                if (isRefusedTextValue (readDouble (text.trim())))
                    return refusedTextValue;

                // Depths between table entries go to the next higher one: "9" finds 10 at index 8
                // and gives 0.8. Zero, negative, missing and larger numbers give 1, the 16-bit
                // end.
                const int bits = leadingInteger (text);
                if (bits <= 0 || bits > 16)
                    return 1.0f;

                for (int i = 0; i < 11; ++i)
                    if (bitDepths[i] >= bits)
                        return static_cast<float> (i) / 10.0f;

                return 1.0f;
            });
        return a;
    }

    const Attributes& buildSquashCeilingAttributes()
    {
        // Covers -48 to 0 dB. Typing "-12" gives 36 / 48 = 0.75; positive numbers are held at 0
        // dB, and text without a number also gives that upper end.
        static const auto a = make ([] (float v, int) { return fixed (clamp01 (v) * 48.0f - 48.0f, 1) + " dB"; },
                                    [] (const juce::String& text)
                                    {
                                        const auto n = parseLeadingNumber (text);
                                        if (n.notFinite)
                                            return refusedTextValue;
                                        if (! n.found)
                                            return 1.0f;
                                        return (std::clamp (n.number, -48.0f, 0.0f) + 48.0f) / 48.0f;
                                    });
        return a;
    }

    const Attributes& buildRatioAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                if (v >= 1.0f)
                    return juce::String ("LIMIT");

                // The ratio's parameter holds multiples of 0.0001; 1 / (1 - v) magnifies the
                // float error of such a value near 1, so the ratio is taken from the decimal
                // value itself (0.9 reads "10:1" and 0.97 "33.3333:1", not "10.0:1" and "33.3334:1").
                const double decimal = std::round (static_cast<double> (v) * 10000.0) / 10000.0;
                // A value just below 1, such as 0.99996, can round up to exactly 1, so the test is
                // repeated before the division.
                if (decimal >= 1.0)
                    return juce::String ("LIMIT");
                const double r = 1.0 / (1.0 - decimal);
                return (r < 10.0 ? juce::String (r, 1) : juce::String (r, 0)) + ":1";
            },
            [] (const juce::String& text)
            {
                if (text.trim().startsWithIgnoreCase ("lim"))
                    return 1.0f;

                const auto n = parseLeadingNumber (text);
                if (n.notFinite)
                    return refusedTextValue;
                // Inverts r = 1 / (1 - v): "4:1" reads as 4 and gives 1 - 1/4 = 0.75. Ratios of 1
                // or less go to 0, which also keeps zero out of the division.
                if (! n.found || n.number <= 1.0f)
                    return 0.0f;
                return clamp01 (1.0f - 1.0f / n.number);
            });
        return a;
    }

    const Attributes& buildSquashAttackAttributes()
    {
        static const auto a = make (
            [] (float v, int)
            {
                v = clamp01 (v);
                // The exponential scale starts at 0.05 ms, so the bottom position is shown as zero
                // by a separate rule. Above it the time rises to 200 ms, with 0.5 at about 3.16
                // ms.
                if (v <= 0.0001f)
                    return juce::String ("0 ms");
                return fixed (0.05f * std::pow (4000.0f, v), 2) + " ms";
            },
            [] (const juce::String& text)
            {
                const auto t = parseSeconds (text);
                if (t.notFinite)
                    return refusedTextValue;
                if (! t.found || t.number <= 0.0f)
                    return 0.0f;
                // parseSeconds returns seconds while the scale's ends are in milliseconds, hence
                // the factor: "0.1 s" becomes 100.
                return normaliseLog (t.number * 1000.0f, 0.05f, 200.0f);
            });
        return a;
    }
} // namespace detail

// Pairs each shared attributes object with its name for lookup. The rows hold pointers, so the
// objects behind get() must outlive the table. The row count is part of the type: adding a row
// means raising it in the signature and in the static.
const std::array<NamedAttributes, 21>& parameterAttributes()
{
    static const std::array<NamedAttributes, 21> table { {
        { "percentAttributes", &percentAttributes.get() },
        { "cutoffAttributes", &cutoffAttributes.get() },
        { "bipolarPercentAttributes", &bipolarPercentAttributes.get() },
        { "envelopeTimeAttributes", &envelopeTimeAttributes.get() },
        { "bipolarOffAttributes", &bipolarOffAttributes.get() },
        { "curveAttributes", &curveAttributes.get() },
        { "semitoneAttributes", &semitoneAttributes.get() },
        { "tempoAttributes", &tempoAttributes.get() },
        { "pitchAttributes", &pitchAttributes.get() },
        { "panAttributes", &panAttributes.get() },
        { "detuneAttributes", &detuneAttributes.get() },
        { "rateScaleAttributes", &rateScaleAttributes.get() },
        { "barsAttributes", &barsAttributes.get() },
        { "lfoRateAttributes", &lfoRateAttributes.get() },
        { "noiseRateAttributes", &noiseRateAttributes.get() },
        { "noiseFrequencyAttributes", &noiseFrequencyAttributes.get() },
        { "limiterCeilingAttributes", &limiterCeilingAttributes.get() },
        { "bitDepthAttributes", &bitDepthAttributes.get() },
        { "squashCeilingAttributes", &squashCeilingAttributes.get() },
        { "ratioAttributes", &ratioAttributes.get() },
        { "squashAttackAttributes", &squashAttackAttributes.get() },
    } };
    return table;
}

//==============================================================================
juce::AudioParameterFloatAttributes choiceListAttributes (const juce::StringArray& names)
{
    // Both functions capture their own copy of names, so the caller's array need not outlive the
    // attributes.
    return make (
        [names] (float v, int)
        {
            if (names.isEmpty())
                return juce::String();
            return names[choiceIndexFromNormalised (v, names.size())];
        },
        [names] (const juce::String& text)
        {
            const int count = names.size();
            const auto trimmed = text.trim();

            // Names are tried before numbers because a name may itself contain digits; a choice
            // called "1/4" would otherwise be read as index 1. With duplicate names the first
            // match wins. The result is the middle of the choice's cell, so the third of four
            // gives 2.5 / 4 = 0.625.
            for (int i = 0; i < count; ++i)
                if (trimmed.equalsIgnoreCase (names[i]))
                    return (static_cast<float> (i) + 0.5f) / static_cast<float> (count);

            const auto n = parseLeadingNumber (trimmed);
            if (n.notFinite)
                return refusedTextValue;
            // An empty list must stop here: further down it would mean a division by zero and a
            // clamp whose upper limit lies below its lower one.
            if (! n.found || count < 1)
                return 0.0f;

            // A typed number is a zero-based index, so "2" selects the third name. It is limited
            // before rounding to keep the integer conversion in range, then held to the indexes
            // that exist.
            const float limited = std::clamp (n.number, -1.0f, static_cast<float> (count));
            const auto k = std::clamp (roundAway (limited), 0LL, static_cast<long long> (count - 1));
            return (static_cast<float> (k) + 0.5f) / static_cast<float> (count);
        });
}

// Scales 0..1 to -range..range, with range 12 and v = 0.25 giving -6.00. The unit is appended
// exactly as passed, so any space before it has to be part of the string.
juce::AudioParameterFloatAttributes bipolarUnitAttributes (float range, const juce::String& unit)
{
    return make (
        [range, unit] (float v, int)
        {
            const float c = 2.0f * range * clamp01 (v) - range;
            // Magnitudes that would round to 0.00 are shown without a sign, which avoids "-0.00".
            if (std::abs (c) < 0.005f)
                return "0.00" + unit;
            return juce::String (c > 0.0f ? "+" : "-") + fixed (std::abs (c), 2) + unit;
        },
        [range] (const juce::String& text)
        {
            const auto n = parseLeadingNumber (text);
            if (n.notFinite)
                return refusedTextValue;
            // A zero range would divide by zero below, so it has one fixed answer.
            if (range == 0.0f)
                return 0.0f;
            if (! n.found)
                return 0.5f;
            return clamp01 ((n.number + range) / (2.0f * range));
        });
}

juce::AudioParameterFloatAttributes linearMillisecondsAttributes (float maxSeconds)
{
    return make ([maxSeconds] (float v, int) { return whole (roundAway (clamp01 (v) * maxSeconds * 1000.0f)) + " ms"; },
                 [maxSeconds] (const juce::String& text)
                 {
                     // The number counts as milliseconds whatever unit follows it. With maxSeconds
                     // 2, "500" gives 0.5 / 2 = 0.25. The small floor on the divisor guards
                     // against a maximum of 0.
                     const float ms = readDouble (text);
                     if (isRefusedTextValue (ms))
                         return refusedTextValue;
                     return clamp01 (ms * 0.001f / std::max (maxSeconds, 0.000001f));
                 });
}

juce::AudioParameterFloatAttributes plusMinusCentsAttributes (float range)
{
    return make (
        [range] (float v, int)
        {
            // The value is a spread around a centre, so it runs from 0 to range and has no
            // direction of its own.
            const float x = clamp01 (v) * range;
            if (x < 0.005f)
                return juce::String ("0.00 ct");
            return plusMinusSign() + " " + fixed (x, 2) + " ct";
        },
        [range] (const juce::String& text)
        {
            // parseLeadingNumber is needed here because it skips the plus-minus sign of the
            // displayed text, where a plain reading would stop and give 0. The sign of a typed
            // number is dropped: with range 50, "-12.5" and "12.5" both give 0.25.
            const auto n = parseLeadingNumber (text);
            if (n.notFinite)
                return refusedTextValue;
            if (! n.found)
                return 0.0f;
            return clamp01 (std::abs (n.number) / std::max (range, 0.000001f));
        });
}

juce::AudioParameterFloatAttributes bipolarHertzAttributes (float range)
{
    return make (
        [range] (float v, int)
        {
            const float c = 2.0f * range * clamp01 (v) - range;
            // The threshold is half of the last displayed digit, so a signed zero is not shown.
            // With range 100, v = 0.75 reads "+50.0 Hz".
            if (std::abs (c) < 0.05f)
                return juce::String ("0.0 Hz");
            return juce::String (c > 0.0f ? "+" : "-") + fixed (std::abs (c), 1) + " Hz";
        },
        [range] (const juce::String& text)
        {
            // Text that does not begin with a number reads as 0 and so gives the centre.
            const float x = readDouble (text);
            if (isRefusedTextValue (x))
                return refusedTextValue;
            if (range == 0.0f)
                return 0.0f;
            return bipolarPosition (x, range);
        });
}

juce::AudioParameterFloatAttributes exponentialTimeAttributes (float lowSeconds, float highSeconds)
{
    return make (
        [lowSeconds, highSeconds] (float v, int)
        {
            // Times below one second are shown in whole milliseconds: with ends of 0.01 s and 10
            // s, 0.5 gives about 0.316 s and reads "316 ms". Both ends must be positive for the
            // reader to work.
            const float t = exponentialOf (v, lowSeconds, highSeconds);
            if (t < 1.0f)
                return whole (roundAway (t * 1000.0f)) + " ms";
            return fixed (t, 2) + " s";
        },
        [lowSeconds, highSeconds] (const juce::String& text)
        {
            const auto t = parseSeconds (text);
            if (t.notFinite)
                return refusedTextValue;
            if (! t.found)
                return 0.0f;
            return normaliseLog (t.number, lowSeconds, highSeconds);
        });
}

juce::AudioParameterFloatAttributes exponentialFrequencyAttributes (float lowHz, float highHz)
{
    return make ([lowHz, highHz] (float v, int) { return frequencyText (exponentialOf (v, lowHz, highHz)); },
                 [lowHz, highHz] (const juce::String& text)
                 {
                     const auto hz = typedHertz (text, false);
                     // Without a number the position goes to the middle of the scale, unlike the
                     // cutoff reader, which goes to the low end.
                     if (! hz.has_value())
                         return 0.5f;
                     if (isRefusedTextValue (*hz))
                         return refusedTextValue;
                     return normaliseLog (*hz, lowHz, highHz);
                 });
}

juce::AudioParameterFloatAttributes exponentialPlainAttributes (float low, float high)
{
    // Same exponential scale without a unit: between 0.5 and 8, v = 0.5 gives 0.5 * 16^0.5 and
    // reads "2.00".
    return make ([low, high] (float v, int) { return fixed (exponentialOf (v, low, high), 2); },
                 [low, high] (const juce::String& text)
                 {
                     const auto n = parseLeadingNumber (text);
                     if (n.notFinite)
                         return refusedTextValue;
                     return n.found ? normaliseLog (n.number, low, high) : 0.5f;
                 });
}

juce::AudioParameterFloatAttributes bipolarDecibelAttributes (float range)
{
    return make (
        [range] (float v, int)
        {
            const float c = 2.0f * range * clamp01 (v) - range;
            if (std::abs (c) < 0.05f)
                return juce::String ("0.0 dB");
            // Only the plus is added by hand, since the formatted number brings its own minus.
            // With range 12, 0.75 reads "+6.0 dB".
            return (c > 0.0f ? "+" : "") + fixed (c, 1) + " dB";
        },
        [range] (const juce::String& text)
        {
            const auto n = parseLeadingNumber (text);
            if (n.notFinite)
                return refusedTextValue;
            if (range == 0.0f)
                return 0.0f;
            return n.found ? bipolarPosition (n.number, range) : 0.5f;
        });
}

//==============================================================================
juce::String boostDecibelText (float v)
{
    // The range is 0 to 24 dB, so the plus can be fixed; 0 reads "+0.0 dB". boostDecibelValue
    // divides by the same 24, which makes "6" give 0.25.
    return "+" + fixed (clamp01 (v) * 24.0f, 1) + " dB";
}

float boostDecibelValue (const juce::String& text)
{
    const auto n = parseLeadingNumber (text);
    if (n.notFinite)
        return refusedTextValue;
    return n.found ? clamp01 (n.number / 24.0f) : 0.0f;
}

juce::AudioParameterFloatAttributes boostDecibelAttributes()
{
    return make ([] (float v, int) { return boostDecibelText (v); }, [] (const juce::String& text) { return boostDecibelValue (text); });
}

juce::String ccNumberText (float v)
{
    // Cell 0 means "Off" and cells 1 to 128 mean CC 0 to 127, hence k - 1. Only v = 1 reaches cell
    // 129, which is folded back to CC 127. For example 0.5 gives 64.5, cell 64, and reads "CC 63".
    const int k = static_cast<int> (clamp01 (v) * 129.0f);
    const int n = k >= 129 ? 127 : k - 1;
    return n < 0 ? juce::String ("Off") : "CC " + juce::String (n);
}

juce::AudioParameterFloatAttributes ccNumberAttributes()
{
    return make ([] (float v, int) { return ccNumberText (v); });
}

//==============================================================================
juce::String valueToText (const juce::AudioParameterFloatAttributes& attributes, float v)
{
    // Falls back to plain number formatting when the attributes have no text function. The 0 is
    // the length argument, which the text functions in this code ignore.
    const auto& toText = attributes.getStringFromValueFunction();
    return toText != nullptr ? toText (v, 0) : juce::String (v);
}

// Hands a refusal back to the caller as the marker, to be tested with isRefusedTextValue; a
// FloatParameter instead hides it behind its current value.
float textToValue (const juce::AudioParameterFloatAttributes& attributes, const juce::String& text)
{
    const auto& toValue = attributes.getValueFromStringFunction();
    const float value = toValue != nullptr ? toValue (text) : defaultValueFromText (text);
    return isRefusedTextValue (value) ? refusedTextValue : value;
}

//==============================================================================
namespace
{
    // The attributes with a text-to-value function that turns a refused text
    // into the parameter's current value.
    Attributes withRefusal (const Attributes& attributes, const FloatParameter* parameter)
    {
        // The original reader is moved into the new function, which wraps it, so one that is null
        // falls back to the same leading-number reading that textToValue uses.
        auto toValue = attributes.getValueFromStringFunction();
        return attributes.withValueFromStringFunction (
            [parameter, toValue = std::move (toValue)] (const juce::String& text)
            {
                const float value = toValue != nullptr ? toValue (text) : defaultValueFromText (text);
                // get() returns the value in the parameter's own range, the same scale in which
                // readers answer, so refused text leaves the setting where it was.
                return isRefusedTextValue (value) ? parameter->get() : value;
            });
    }
} // namespace

// Passes this to withRefusal before the base class is constructed. That works because the pointer
// is only stored then and first used when text is read, so nothing may call the reader during
// construction.
FloatParameter::FloatParameter (const juce::ParameterID& parameterId, const juce::String& parameterName,
                                const juce::NormalisableRange<float>& valueRange, float defaultValue,
                                const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (parameterId, parameterName, valueRange, defaultValue, withRefusal (attributes, this))
{
}
} // namespace brevalon
