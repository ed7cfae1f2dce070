// The value texts of the routing pages' formats and the typed texts they read.

#include "ui/pages/routing/ValueFormat.h"

#include <gtest/gtest.h>

#include <optional>

namespace brevalon
{
namespace
{
    // A row pairs a 0..1 value with the text expected for it. The format is a plain int, so a
    // number that names no format, 42 in the tables, can be tested as well.
    struct TextCase
    {
        int format;
        float value;
        // UTF-8 bytes, decoded with CharPointer_UTF8 before comparing; juce::String's plain const
        // char* constructor expects ASCII and would not read the plus-minus sign as one character.
        const char* text;
    };

    struct ParseCase
    {
        int format;
        const char* typed;
        // An empty optional means the typed text must be refused, which differs from text that
        // reads as some value.
        std::optional<float> value;
    };

    // Pitch spreads -100.99 to +100.99 semitones over 0..1 with zero at 0.5, so 0.4 semitones lie
    // 0.4 / 201.98, about 0.00198, above the centre.
    const float fortyCents = 0.5f + 0.4f / (2.0f * 100.99f);
} // namespace

TEST (RoutingValueFormat, TextOfEveryFormat)
{
    // Several rows sit near a switch of form. Pitch shows cents for 0.4 semitones, but semitones
    // with two decimals for 12. Curve at 0.502 is (0.502 - 0.5) * 200 = 0.4, which rounds to zero
    // and reads LIN. Bend range is 2 + 22 * value, so 10 / 22 gives 12. The sign's bytes are a
    // separate literal because a hex escape would otherwise take the digits after it as its own.
    const TextCase cases[] = {
        { ValueFormat::none, 0.4f, "" },
        { ValueFormat::percent, 0.37f, "37%" },
        { ValueFormat::percent, 0.0f, "0%" },
        { ValueFormat::pan, 0.25f, "L50" },
        { ValueFormat::pan, 0.5f, "C" },
        { ValueFormat::pan, 0.65f, "R30" },
        { ValueFormat::parameterText, 0.3f, "" },
        { ValueFormat::bipolarPercent, 0.625f, "+25%" },
        { ValueFormat::bipolarPercent, 0.5f, "0%" },
        { ValueFormat::pitch, fortyCents, "+40 ct" },
        { ValueFormat::pitch, 0.5f - 0.12f / (2.0f * 100.99f), "-12 ct" },
        { ValueFormat::pitch, 0.5f, "0 ct" },
        { ValueFormat::pitch, 0.5f - 12.0f / (2.0f * 100.99f), "-12.00 st" },
        { ValueFormat::pitch, 1.0f, "+100.99 st" },
        { ValueFormat::pitchOctave, 0.5f + 3.5f / 24.0f, "+3.50 st" },
        { ValueFormat::pitchOctave, 0.0f, "-12.00 st" },
        { ValueFormat::curve, 0.5f, "LIN" },
        { ValueFormat::curve, 0.502f, "LIN" },
        { ValueFormat::curve, 0.7f, "+40" },
        { ValueFormat::curve, 0.44f, "-12" },
        { ValueFormat::bendRange, 10.0f / 22.0f, "\xc2\xb1" "12 st" },
        { ValueFormat::bendRange, 0.0f, "\xc2\xb1" "2 st" },
        { ValueFormat::bendRange, 1.0f, "\xc2\xb1" "24 st" },
        { ValueFormat::percent200, 1.0f, "200%" },
        { ValueFormat::percent200, 0.5f, "100%" },
        { 42, 0.5f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatValueText (c.format, c.value), juce::String (juce::CharPointer_UTF8 (c.text)))
            << "format " << c.format << " value " << c.value;

    // On screen the texts are upper-cased.
    EXPECT_EQ (formatValueText (ValueFormat::pitch, fortyCents).toUpperCase(), "+40 CT");
    EXPECT_EQ (formatValueText (ValueFormat::bendRange, 10.0f / 22.0f).toUpperCase(), juce::String (juce::CharPointer_UTF8 ("\xc2\xb1" "12 ST")));
}

TEST (RoutingValueFormat, TypedTextOfEveryFormat)
{
    const std::optional<float> refused;
    // Numbers beyond a range stop at its end: 150 percent reads 1.0. Text without a number counts
    // as 0, which is the centre, 0.5, in the bipolar rows and the lowest range, 2 st, for bend.
    // NaN and infinities are refused in the percent and curve rows, while pan, pitch and bend
    // range answer with a value. Format 42 reads as a percentage although it shows no text.
    const ParseCase cases[] = {
        { ValueFormat::percent, "37", 0.37f },
        { ValueFormat::percent, "37%", 0.37f },
        { ValueFormat::percent, "150", 1.0f },
        { ValueFormat::percent, "-5", 0.0f },
        { ValueFormat::percent, "abc", 0.0f },
        { ValueFormat::percent, "", 0.0f },
        { ValueFormat::percent, "nan", refused },
        { ValueFormat::percent, "inf", refused },
        { ValueFormat::percent, "-inf", refused },
        { ValueFormat::percent, "1e999", refused },
        { ValueFormat::none, "40", 0.4f },
        { ValueFormat::none, "nan", refused },
        { ValueFormat::parameterText, "50", 0.5f },
        { ValueFormat::parameterText, "1e999", refused },
        // Pan: a letter at either end gives the side, else the sign counts.
        { ValueFormat::pan, "L50", 0.25f },
        { ValueFormat::pan, "l50", 0.25f },
        { ValueFormat::pan, "50l", 0.25f },
        { ValueFormat::pan, "50L", 0.25f },
        { ValueFormat::pan, "-50", 0.25f },
        { ValueFormat::pan, "L-50", 0.25f },
        { ValueFormat::pan, "R30", 0.65f },
        { ValueFormat::pan, "30", 0.65f },
        { ValueFormat::pan, "30r", 0.65f },
        { ValueFormat::pan, "C", 0.5f },
        { ValueFormat::pan, "centre", 0.5f },
        { ValueFormat::pan, "L500", 0.0f },
        { ValueFormat::pan, "", 0.5f },
        { ValueFormat::pan, "abc", 0.5f },
        { ValueFormat::pan, "nan", 0.5f },
        { ValueFormat::pan, "1e999", 1.0f },
        { ValueFormat::bipolarPercent, "+25", 0.625f },
        { ValueFormat::bipolarPercent, "-100%", 0.0f },
        { ValueFormat::bipolarPercent, "abc", 0.5f },
        { ValueFormat::bipolarPercent, "nan", refused },
        { ValueFormat::pitch, "+40 ct", fortyCents },
        { ValueFormat::pitch, "+40 CT", fortyCents },
        { ValueFormat::pitch, "-12 st", 0.5f - 12.0f / (2.0f * 100.99f) },
        { ValueFormat::pitch, "inf", 0.5f },
        { ValueFormat::pitchOctave, "+3.5", 0.5f + 3.5f / 24.0f },
        { ValueFormat::pitchOctave, "-12.00 st", 0.0f },
        { ValueFormat::pitchOctave, "24", 1.0f },
        { ValueFormat::pitchOctave, "", 0.5f },
        { ValueFormat::curve, "LIN", 0.5f },
        { ValueFormat::curve, "lin", 0.5f },
        { ValueFormat::curve, "+40", 0.7f },
        { ValueFormat::curve, "-12", 0.44f },
        { ValueFormat::curve, "", 0.5f },
        { ValueFormat::curve, "nan", refused },
        { ValueFormat::curve, "1e999", refused },
        { ValueFormat::bendRange, "\xc2\xb1" "12 st", 10.0f / 22.0f },
        { ValueFormat::bendRange, "24", 1.0f },
        { ValueFormat::bendRange, "2", 0.0f },
        { ValueFormat::bendRange, "abc", 0.0f },
        { ValueFormat::bendRange, "1e999", 1.0f },
        { ValueFormat::percent200, "200%", 1.0f },
        { ValueFormat::percent200, "100", 0.5f },
        { ValueFormat::percent200, "inf", refused },
        { 42, "30", 0.3f },
    };
    for (const auto& c : cases)
    {
        const auto v = readFormatValue (c.format, juce::String (juce::CharPointer_UTF8 (c.typed)));
        // A mismatch ends the test here, so the optionals are not dereferenced below unless both
        // hold a value.
        ASSERT_EQ (v.has_value(), c.value.has_value()) << "format " << c.format << " text \"" << c.typed << "\"";
        if (v.has_value())
        {
            EXPECT_NEAR (*v, *c.value, 1.0e-6f) << "format " << c.format << " text \"" << c.typed << "\"";
        }
    }
}

TEST (RoutingValueFormat, ShownTextReadsBackToItsValue)
{
    // none and parameterText are left out, since their text is empty in the table above and holds
    // nothing to read back.
    for (int format : { (int) ValueFormat::percent, (int) ValueFormat::pan, (int) ValueFormat::bipolarPercent,
                        (int) ValueFormat::pitch, (int) ValueFormat::pitchOctave, (int) ValueFormat::curve,
                        (int) ValueFormat::percent200 })
        for (float v : { 0.0f, 0.25f, 0.5f, fortyCents, 0.8f, 1.0f })
        {
            // Upper case is what the screen shows, so CT must still be read as cents; taken as
            // semitones, +40 would come back a hundred times too far.
            const auto text = formatValueText (format, v).toUpperCase();
            const auto back = readFormatValue (format, text);
            ASSERT_TRUE (back.has_value()) << text;
            // Texts are compared, not values, because a text rounds: fortyCents as a percentage
            // shows 50%, reads back as 0.5, and 0.5 shows 50% again.
            EXPECT_EQ (formatValueText (format, *back).toUpperCase(), text) << "format " << format << " value " << v;
        }
}
} // namespace brevalon
