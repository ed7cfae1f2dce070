/*
 * Turns text and loosely typed values into floats and ints that stay within range. Both float
 * readers go through one gate: the exponent of a text is checked before JUCE parses it, then the
 * double is tested and narrowed. The int readers saturate at the int32 limits instead of failing,
 * and the caller's fallback is used just for a double that is not finite.
 */
#include "engine/modulation/FiniteNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevalon
{
namespace
{
// result is written on success alone, so a default the caller put there survives a failure.
bool finiteFloatFromDouble (double d, float& result) noexcept
{
    if (! std::isfinite (d))
        return false;

    // A finite number beyond the float range saturates rather than overflowing.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    result = (float) std::clamp (d, -largest, largest);
    return true;
}

// JUCE's text-to-number reader gathers the digits of an exponent into an int
// without an overflow check. False when the number that begins the text has
// an exponent with more digits than an int holds.
bool exponentFits (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    bool anyDigit = false;
    bool point = false;
    for (;; ++p)
    {
        if (p.isDigit())
            anyDigit = true;
        else if (*p == '.' && ! point)
            point = true;
        else
            break;
    }
    if (! anyDigit || (*p != 'e' && *p != 'E'))
        return true;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    // Leading zeros add nothing to the exponent's size, so e0000000000005 counts as one digit.
    while (*p == '0')
        ++p;
    // Nine digits reach at most 999999999, which an int holds; a tenth might not fit.
    for (int digits = 0; p.isDigit(); ++p)
        if (++digits > 9)
            return false;
    return true;
}

// Casting an out-of-range double to int is undefined, so both limits are tested first. NaN would
// pass both tests, so the caller must rule it out.
int saturate (double d) noexcept
{
    if (d >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (d <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) d;
}
} // namespace

int readSaturatingInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    juce::int64 value = 0;
    // The cap is 2147483648, one above the largest int, so that a minus sign can still give the
    // smallest int. Capping at each digit keeps value * 10 far inside int64 however long the text
    // is.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (value * 10 + (juce::int64) (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
    value = negative ? -value : value;
    return (int) std::clamp (value, (juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max());
}

bool readFiniteFloat (const juce::String& text, float& result) noexcept
{
    return exponentFits (text) && finiteFloatFromDouble (text.getDoubleValue(), result);
}

bool finiteFloatFromVar (const juce::var& value, float& result) noexcept
{
    if (value.isString() && ! exponentFits (value.toString()))
        return false;
    return finiteFloatFromDouble ((double) value, result);
}

int intFromVar (const juce::var& value, int fallback) noexcept
{
    if (value.isString())
        return readSaturatingInt (value.toString());

    if (value.isDouble())
    {
        const auto d = (double) value;
        return std::isfinite (d) ? saturate (d) : fallback;
    }

    if (value.isInt64())
    {
        const auto i = (juce::int64) value;
        if (i > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (i < std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return (int) i;
    }

    return (int) value;
}
} // namespace brevalon
