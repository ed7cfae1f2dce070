#include "ui/shared/ColoursAndNames.h"

#include "engine/params/ModulationTables.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
juce::Colour modSourceColour (int sourceIndex)
{
    const auto& p = palette::get();
    if (sourceIndex < 0 || sourceIndex >= modulationSourceCount)
        return p.modulation;
    const double x = (double) (sourceIndex - 4) * 0.618034 + 0.9371428;
    const double hue = (x - std::floor (x)) * 0.4861111 + 0.06944445;
    return juce::Colour::fromHSV ((float) hue, p.modSaturation, p.modBrightness, 1.0f);
}

juce::String readableParameterName (const juce::String& id)
{
    juce::StringArray words;
    for (const auto& part : juce::StringArray::fromTokens (id, "-", {}))
    {
        if (part.isEmpty())
            continue;
        int digits = 0;
        while (digits < part.length() && juce::CharacterFunctions::isDigit (part[part.length() - 1 - digits]))
            ++digits;
        if (digits > 0 && digits < part.length())
        {
            words.add (part.dropLastCharacters (digits).toUpperCase());
            words.add (part.getLastCharacters (digits));
        }
        else
        {
            words.add (part.toUpperCase());
        }
    }
    return words.joinIntoString (" ");
}

juce::String formatPercent (float value, bool showPlus)
{
    auto magnitude = juce::String (std::abs ((double) value), 2);
    if (magnitude.containsChar ('.'))
    {
        magnitude = magnitude.trimCharactersAtEnd ("0");
        magnitude = magnitude.trimCharactersAtEnd (".");
    }
    if (magnitude.isEmpty() || magnitude == "0")
        return "0%";
    const juce::String sign = value < 0.0f ? "-" : (showPlus ? "+" : "");
    return sign + magnitude + "%";
}
} // namespace brevalon
