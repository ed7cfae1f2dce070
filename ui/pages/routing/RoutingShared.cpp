/*
 * Turns source indexes, parameter ids and numbers into colours and texts, opens menus at the
 * pointer, and draws a grid well and curves in layers. The painters take their positions from the
 * rectangles and paths passed in and their styling from the palette. A curve has to be painted
 * after the well, whose gradient fills the whole area. Both painters leave the graphics context
 * with another colour set, so a caller sets its own before drawing on.
 */
#include "ui/pages/routing/RoutingShared.h"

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
    // Source 4 is the anchor: x is 0.9371428, which the next line turns into hue 0.525. Each
    // further index moves on by 0.618034 of a turn, so neighbouring sources get clearly different
    // hues.
    const double x = (double) (sourceIndex - 4) * 0.618034 + 0.9371428;
    // Subtracting the floor keeps the fraction in 0..1 even for sources 0 to 2, where x is
    // negative: source 0 gives -1.535, fraction 0.465 and hue 0.295. The scale and offset hold
    // hues between about 0.069 and 0.556.
    const double hue = (x - std::floor (x)) * 0.4861111 + 0.06944445;
    return juce::Colour::fromHSV ((float) hue, p.modSaturation, p.modBrightness, 1.0f);
}

juce::String readableParameterName (const juce::String& id)
{
    juce::StringArray words;
    for (const auto& part : juce::StringArray::fromTokens (id, "-", {}))
    {
        // A doubled or trailing "-" yields an empty part, which would otherwise leave an extra
        // space in the name.
        if (part.isEmpty())
            continue;
        // Counts digits from the end of the part; the length test stops the scan when the part is
        // digits throughout. Such a part stays one word, because splitting it would add an empty
        // word before the number.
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
    // Zeros may only be trimmed behind a decimal point, or "100" would shrink to "1". The point
    // goes second: "3.00" becomes "3." and then "3".
    if (magnitude.containsChar ('.'))
    {
        magnitude = magnitude.trimCharactersAtEnd ("0");
        magnitude = magnitude.trimCharactersAtEnd (".");
    }
    // Tested on the rounded text, so -0.004 gives "0%" and not "-0%".
    if (magnitude.isEmpty() || magnitude == "0")
        return "0%";
    const juce::String sign = value < 0.0f ? "-" : (showPlus ? "+" : "");
    return sign + magnitude + "%";
}

void showMenuAtMouse (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> callback)
{
    menu.setLookAndFeel (&anchor.getLookAndFeel());
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ mouse.x, mouse.y, 1, 1 })
                             .withDeletionCheck (anchor);
    // The callback is moved into the lambda because the menu outlives this call. It can also run
    // after the anchor has gone, so it must not use the anchor unchecked.
    menu.showMenuAsync (options, [callback = std::move (callback)] (int result)
                        {
                            if (callback != nullptr)
                                callback (result);
                        });
}

void paintGridWell (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows)
{
    if (area.isEmpty())
        return;
    const auto& p = palette::get();
    const float corner = p.controlCorner;
    const auto panel = lighten (palette::wellColour(), 1.0f / (1.0f + p.gridWellLift));
    g.setGradientFill (juce::ColourGradient (lighten (panel, 1.0f / 1.04f), area.getX(), area.getY(),
                                             darken (panel, 1.0f / 1.04f), area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);

    {
        // The clip keeps the square-ended lines and the shade out of the rounded corners. It ends
        // with this block, so the outline below is drawn unclipped.
        const juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, corner);
        g.reduceClipRegion (clip);

        g.setColour (p.gridLine.withAlpha (juce::jlimit (0.0f, 1.0f, p.gridWellAlpha)));
        // Starting at 1 leaves the edges to the outline and also avoids a division by zero when
        // columns is 0. Four columns over a width of 100 put lines at 25, 50 and 75; rounding
        // keeps them on whole units.
        for (int c = 1; c < columns; ++c)
            g.fillRect (juce::Rectangle<float> (std::round (area.getX() + area.getWidth() * (float) c / (float) columns), area.getY(),
                                                1.0f, area.getHeight()));
        for (int r = 1; r < rows; ++r)
            g.fillRect (juce::Rectangle<float> (area.getX(), std::round (area.getY() + area.getHeight() * (float) r / (float) rows),
                                                area.getWidth(), 1.0f));

        const float shade = std::min (7.0f, area.getHeight());
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.22f), area.getX(), area.getY(),
                                                 juce::Colours::transparentBlack, area.getX(), area.getY() + shade, false));
        g.fillRect (area.withHeight (shade));
    }

    g.setColour (p.outline);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

void paintFilledCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> plot,
                       juce::Colour colour, float width)
{
    const auto& p = palette::get();
    // The fade runs over the plot's height and not the filled path's, so a low curve starts
    // fainter than a high one. The cast to uint8 selects the 0..255 alpha overload, making 5 about
    // 2 percent.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveFillAlpha)), plot.getX(), plot.getY(),
                                             colour.withAlpha ((juce::uint8) 5), plot.getX(), plot.getBottom(), false));
    g.fillPath (area);

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveLineAlpha)));
    // The wide faint stroke comes first so that the thin solid line lies on top of it; at width 2
    // it is 8 across.
    g.strokePath (curve, juce::PathStrokeType (4.0f * width, joint, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded));
}
} // namespace brevalon
