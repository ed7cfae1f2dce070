/*
 * Splits the command line into tokens, parses what follows the prefix in each matching one, and
 * lets a later valid number replace an earlier one.
 */
#include "app/standalone/CommandLine.h"

#include <charconv>
#include <cmath>

namespace brevalon::standalone
{
namespace
{
    // The whole text as a decimal number, or nothing (trailing characters,
    // out-of-range exponents and empty text included).
    std::optional<double> strictDecimal (const juce::String& text)
    {
        const std::string utf8 = text.toStdString();
        double value = 0.0;
        const auto* const end = utf8.data() + utf8.size();
        const auto [ptr, error] = std::from_chars (utf8.data(), end, value, std::chars_format::general);
        // For "1.5x" the parse succeeds but ptr stops at the x, short of end.
        if (utf8.empty() || error != std::errc() || ptr != end)
            return std::nullopt;
        return value;
    }
} // namespace

std::optional<double> scaleFromCommandLine (const juce::String& commandLine)
{
    static const juce::String prefix ("--scale=");

    std::optional<double> scale;
    for (auto token : juce::StringArray::fromTokens (commandLine, " \t\r\n", "\""))
    {
        // Tokens keep their quotes, and a leading one would make the prefix test fail.
        token = token.removeCharacters ("\"");
        if (! token.startsWith (prefix))
            continue;

        const auto value = strictDecimal (token.substring (prefix.length()));
        // from_chars also accepts "inf" and "nan". A rejected value leaves the earlier one
        // standing: "--scale=2 --scale=9" gives 2.
        if (value && std::isfinite (*value) && *value >= minimumScale && *value <= maximumScale)
            scale = value;
    }
    return scale;
}
} // namespace brevalon::standalone
