// Numbers read from outside text: JUCE's readings where they are sound, and
// saturation or refusal where JUCE's own readers would overflow.

#include "engine/modulation/FiniteNumbers.h"

#include <gtest/gtest.h>


namespace
{
using namespace brevalon;

TEST (FiniteNumbers, WholeNumbersSaturateWhereJuceOverflows)
{
    // Reading stops at the first character that doesn't fit, so "12abc" gives 12, and a leading
    // plus sign gives 0. The smallest int is written as a subtraction because 2147483648 doesn't
    // fit in an int.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { "42", 42 }, { "  -7", -7 }, { "3.9", 3 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 }, { "+3", 0 },
        { "2147483647", 2147483647 }, { "2147483648", 2147483647 }, { "-2147483648", -2147483647 - 1 },
        { "-99999999999999999999999", -2147483647 - 1 }, { "99999999999999999999999", 2147483647 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readSaturatingInt (c.text), c.expected) << c.text;
    // The fallback of 5 isn't used when the text holds a number, even at the limit of the range.
    EXPECT_EQ (intFromVar (juce::var ("-2147483648"), 5), -2147483647 - 1);
    EXPECT_EQ (intFromVar (juce::var ("123"), 5), 123);
}

TEST (FiniteNumbers, LongExponentsAreNotFinite)
{
    float f = 1.0f;
    EXPECT_TRUE (readFiniteFloat (" -1.5e3", f));
    EXPECT_EQ (f, -1500.0f);
    // Huge exponents are refused whatever their sign, even where the mantissa is zero and the
    // value would be 0.
    for (const char* text : { "1e99999999999", "-3.5E123456789012", "1e-99999999999", "0.E337999880313873" })
    {
        EXPECT_FALSE (readFiniteFloat (text, f)) << text;
        EXPECT_FALSE (finiteFloatFromVar (juce::var (text), f)) << text;
    }
}
} // namespace
