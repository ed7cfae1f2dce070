/*
 * Turns indices, parameter IDs and numbers into the colours and texts the interface shows. The
 * functions keep no state of their own; the two colour functions read the current palette on each
 * call, so their results follow a theme change. The parameter name is built word by word through
 * readableWord.
 */
#include "ui/shared/ColoursAndNames.h"

#include "engine/params/ModulationTables.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
juce::Colour modSourceColour (int sourceIndex)
{
    const auto& p = palette::get();
    if (sourceIndex < 0 || sourceIndex >= modulationSourceCount)
        return p.modulation;
    // In single precision as the hues were tuned; the 1000 keeps the argument
    // positive for the first four sources.
    const float x = (float) (sourceIndex - 4) * 0.618034f + 0.9371428f + 1000.0f;
    // The fraction of x picks a place between hue 0.069 and 0.556. Index 4 has the fraction 0.937,
    // so its hue is about 0.525, or 189 degrees.
    const float hue = (x - std::floor (x)) * 0.4861111f + 0.0694444f;
    return juce::Colour::fromHSV (hue, p.modSaturation, p.modBrightness, 1.0f);
}

juce::Colour lookAdjustedColour (juce::Colour c)
{
    if (! palette::isPresent (palette::get().toneOverride))
        return c;
    const auto richer = juce::Colour::fromHSV (c.getHue(), std::min (c.getSaturation() * 1.15f, 1.0f), c.getBrightness(),
                                               c.getFloatAlpha());
    return juce::Colour::fromHSV (richer.getHue(), richer.getSaturation(), std::min (richer.getBrightness() * 0.7f, 1.0f),
                                  richer.getFloatAlpha());
}

juce::String readableWord (const juce::String& word)
{
    int digits = 0;
    while (digits < word.length() && juce::CharacterFunctions::isDigit (word[word.length() - 1 - digits]))
        ++digits;
    // A word made only of digits fails the second test, so it gets no leading space.
    if (digits > 0 && digits < word.length())
        return word.dropLastCharacters (digits).toUpperCase() + " " + word.getLastCharacters (digits);
    return word.toUpperCase();
}

juce::String readableParameterName (const juce::String& id)
{
    if (id.isEmpty())
        return {};
    // Tokens keep the empty parts between two dashes.
    juce::StringArray words;
    for (const auto& part : juce::StringArray::fromTokens (id, "-", {}))
        words.add (readableWord (part));
    return words.joinIntoString (" ");
}

juce::String formatPercent (float value, bool showPlus)
{
    auto magnitude = juce::String (std::abs ((double) value), 2);
    // Zeros go before the point, and only when there is a point: "10.00" becomes "10." and then
    // "10", so zeros of the whole part stay.
    if (magnitude.containsChar ('.'))
    {
        magnitude = magnitude.trimCharactersAtEnd ("0");
        magnitude = magnitude.trimCharactersAtEnd (".");
    }
    if (magnitude.isEmpty() || magnitude == "0")
        return "0%";
    // The sign is added after the zero test, so -0.004, which prints as 0.00, gives "0%" and not
    // "-0%".
    const juce::String sign = value < 0.0f ? "-" : (showPlus ? "+" : "");
    return sign + magnitude + "%";
}
} // namespace brevalon
