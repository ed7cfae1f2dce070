/*
 * Converts parameter values to text and typed text back to values, and paints the pieces that
 * controls share. Typed input runs from applyTypedValue through readTypedValue, which decides
 * whether the text is acceptable, to setParameterAsGesture, where the parameter changes. The
 * painters take their geometry as arguments, read the current palette on each call and keep
 * nothing between calls. The state that does persist is the per-ID cache behind the percentage
 * text.
 */
#include "ui/controls/ControlPainting.h"

#include "engine/params/ValueText.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>
#include <map>

namespace brevalon
{
namespace
{
    // Rounds first and clamps second: 0.5 gives 128, and anything above 1 gives 255 instead of
    // wrapping in the 8-bit cast.
    juce::uint8 alphaByte (float alpha)
    {
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
    }

    // Whether the parameter shows plain 0..100 texts, probed once per ID.
    bool showsPlainPercent (juce::RangedAudioParameter& parameter)
    {
        // The answer is kept for the life of the process and keyed by ID alone, so two parameters
        // with the same ID share the first one's result.
        static std::map<juce::String, bool> probed;
        const auto id = parameter.getParameterID();
        const auto found = probed.find (id);
        if (found != probed.end())
            return found->second;
        // Two probes are needed because another range or a skewed one could match at a single
        // point. The comparison is exact, so a text with a unit also fails.
        const bool plain = parameter.getText (0.37f, 32) == "37.00" && parameter.getText (0.81f, 32) == "81.00";
        probed.emplace (id, plain);
        return plain;
    }

    // Where the first number of a typed text from a position lies, as the
    // parameter readers find it (from the first digit, sign or point); empty
    // when the rest holds no digit.
    juce::Range<int> numberSpan (const juce::String& text, int from = 0)
    {
        const int n = text.length();
        int start = from;
        while (start < n && ! (juce::CharacterFunctions::isDigit (text[start]) || text[start] == '+' || text[start] == '-'
                               || text[start] == '.'))
            ++start;
        int end = start;
        if (end < n && (text[end] == '+' || text[end] == '-'))
            ++end;
        // Digits on both sides of the point count together, so ".5" and "5." are numbers while a
        // lone sign or point is not.
        int digits = 0;
        while (end < n && juce::CharacterFunctions::isDigit (text[end]))
            ++end, ++digits;
        if (end < n && text[end] == '.')
        {
            ++end;
            while (end < n && juce::CharacterFunctions::isDigit (text[end]))
                ++end, ++digits;
        }
        // A sign or point without digits is skipped and the search resumes one character later: "-
        // 5" fails at index 0 and then yields the span 2 to 3.
        if (digits == 0)
            return start < n ? numberSpan (text, start + 1) : juce::Range<int>();
        if (end < n && (text[end] == 'e' || text[end] == 'E'))
        {
            // The exponent joins the span only if a digit follows it, so "2e3" is taken whole
            // while "2em" ends after the 2.
            int e = end + 1;
            if (e < n && (text[e] == '+' || text[e] == '-'))
                ++e;
            if (e < n && juce::CharacterFunctions::isDigit (text[e]))
            {
                while (e < n && juce::CharacterFunctions::isDigit (text[e]))
                    ++e;
                end = e;
            }
        }
        return { start, end };
    }

    // Acts as a gate before the parameter's own conversion, which would otherwise give some value
    // even for an unknown word.
    bool isBoolWord (const juce::String& text)
    {
        for (const char* word : { "on", "off", "true", "false", "yes", "no", "0", "1" })
            if (text.equalsIgnoreCase (word))
                return true;
        return false;
    }
} // namespace

//==============================================================================
juce::String parameterValueText (juce::RangedAudioParameter& parameter)
{
    if (showsPlainPercent (parameter))
    {
        const auto& range = parameter.getNormalisableRange();
        const float v = juce::jlimit (0.0f, 1.0f, parameter.getValue());
        const float snapped = range.convertTo0to1 (range.convertFrom0to1 (v));
        return formatPercent (snapped * 100.0f, false);
    }
    return parameter.getCurrentValueAsText();
}

void setParameterAsGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    // The begin and end calls must stay paired around the change so that a host sees one edit.
    // Nothing is clamped here; callers pass a value in 0..1.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

std::optional<float> readTypedValue (juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    const auto text = typed.trim();
    if (text.isEmpty())
        return std::nullopt;

    // Choices match by whole name, so a typed index is refused unless it is itself a name. Of
    // equal names the first wins. With five choices the third has index 2 and normalises to 0.5.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
            if (choice->choices[i].trim().equalsIgnoreCase (text))
                return choice->convertTo0to1 ((float) i);
        return std::nullopt;
    }
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (! isBoolWord (text))
            return std::nullopt;
        return parameter.getValueForText (text) > 0.5f ? 1.0f : 0.0f;
    }

    const auto number = parseLeadingNumber (text);
    if (number.notFinite)
        return std::nullopt;

    // The finite test has to precede the clamp, which would turn an infinity into an ordinary end
    // value.
    const float v = parameter.getValueForText (text);
    if (! std::isfinite (v))
        return std::nullopt;
    const float value = juce::jlimit (0.0f, 1.0f, v);

    const auto span = numberSpan (text);
    if (span.isEmpty())
    {
        // No number: only one of the parameter's own value names ("Off",
        // "Lin", "LIMIT") reads as a value.
        if (parameter.getText (value, 64).trim().equalsIgnoreCase (text))
            return value;
        return std::nullopt;
    }
    if (! number.found)
        return std::nullopt;

    // The parameter's own text of the value reads as it. Otherwise a number
    // inside the range moves the value when it is nudged a little (up to 5 %,
    // or, for a list of named values read by index, by one); a number past an
    // end does neither, as every such number reads as that end. Every number
    // of the text is tried, as a reader may take any of them ("+100  x4.00").
    constexpr float edge = 1.0e-6f;
    if (parameter.getText (value, 64).trim().equalsIgnoreCase (text))
        return value;
    // Each search starts at the end of the previous span, so the loop advances until no number is
    // left. "+100  x4.00" gives the spans 0 to 4 and 7 to 11.
    for (auto at = span; ! at.isEmpty(); at = numberSpan (text, at.getEnd()))
    {
        const double n = text.substring (at.getStart(), at.getEnd()).getDoubleValue();
        if (! std::isfinite (n))
            return std::nullopt;
        // Rewrites just this number, leaving units and other text in place, then reads the whole
        // text again and compares the clamped result. Trailing zeros are trimmed only behind a
        // point, so 100 does not shrink to 1.
        const auto movesWith = [&] (double nudged)
        {
            auto written = juce::String (nudged, 9, false);
            if (written.containsChar ('.'))
                written = written.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            const float w = parameter.getValueForText (text.replaceSection (at.getStart(), at.getLength(), written));
            return std::isfinite (w) && std::abs (juce::jlimit (0.0f, 1.0f, w) - value) > edge;
        };
        // Both directions are tried because either end may be the near one. If a 0..100 reader
        // clamps, "150" still reads as the top at 142.5 and at 149, so it is refused, while "100"
        // moves at 99.99 and is accepted. Zero cannot be scaled, so the step itself is used
        // instead.
        for (double step : { 1.0e-4, 1.0e-3, 1.0e-2, 5.0e-2 })
            for (double direction : { -1.0, 1.0 })
                if (movesWith (n == 0.0 ? direction * step : n * (1.0 + direction * step)))
                    return value;
        // For an index such as 2 the largest nudge above is 0.1, too little to reach a neighbour
        // when the reader rounds.
        if (movesWith (n - 1.0) || movesWith (n + 1.0))
            return value;
    }
    return std::nullopt;
}

bool applyTypedValue (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto value = readTypedValue (parameter, text);
    if (! value.has_value())
        return false;
    setParameterAsGesture (parameter, *value);
    return true;
}

int nearestStopIndex (const std::vector<float>& stops, float value)
{
    // The 0 returned here is not a valid index, so callers must know the list has entries before
    // using it.
    if (stops.empty())
        return 0;
    int best = 0;
    float distance = std::abs (stops[0] - value);
    for (size_t i = 1; i < stops.size(); ++i)
    {
        // Stops need not be sorted, as each one is measured. The strict comparison keeps the
        // earlier of two equals: with stops 0 and 10, a value of 5 gives index 0.
        const float d = std::abs (stops[i] - value);
        if (d < distance)
        {
            distance = d;
            best = (int) i;
        }
    }
    return best;
}

void holdValueReadout (ReadoutHold& hold)
{
    // Sets only the deadline and leaves the held flag to the caller. Calling again restarts the
    // full hold time.
    hold.untilMs = ease::clockMs() + readoutHoldMs;
}

void applyControlFont (juce::Label& label)
{
    fonts::setRoleFont (label, fonts::Control);
}

FieldChrome paintFieldChrome (juce::Graphics& g, juce::Component* component, juce::Rectangle<float> area, bool muted)
{
    const auto& p = palette::get();
    juce::Colour ink;
    // The flush band ignores the area's left edge and width and spans the whole component; only
    // the vertical extent comes from the area.
    if (component != nullptr && getFlag (*component, props::flushSides))
    {
        g.setColour (fieldFillColour (component));
        g.fillRect (juce::Rectangle<float> (0.0f, area.getY(), (float) component->getWidth(), area.getHeight()));
        ink = muted ? p.textSecondary : p.textPrimary.withAlpha ((juce::uint8) 230);
    }
    else
    {
        draw::well (g, area, p.controlCorner);
        ink = muted ? p.textSecondary.withAlpha ((juce::uint8) 153) : p.textPrimary;
    }
    // Muted ink is already subdued, so the dimming for a switched-off module applies to normal ink
    // alone.
    if (! muted)
        ink = dimIfModuleOff (component, ink);

    // The insets are proportional, 22 % at each side and 26 % above and below: a 100 x 20 field
    // leaves a text area of 56 x 9.6. The lower bound of zero guards against negative sizes.
    const float w = area.getWidth(), h = area.getHeight();
    const auto text = juce::Rectangle<float> (area.getX() + 0.22f * w, area.getY() + 0.26f * h,
                                              std::max (0.0f, w - 0.44f * w), std::max (0.0f, h - 0.52f * h));
    return { text, ink };
}

juce::Colour fieldFillColour (const juce::Component* component)
{
    // The order matters: the accent is mixed in after the lightening, so its 12 % share is not
    // lightened as well.
    const auto w = palette::tinted (1, palette::wellColour());
    const auto lifted = lighten (w, 0.9259259f);
    return palette::tinted (4, lifted.interpolatedWith (accentFor (component), 0.12f));
}

void paintDialPointer (juce::Graphics& g, juce::Rectangle<float> bounds, float angle, bool enabled)
{
    const auto c = palette::get().dialPointer;
    // Disabling halves the palette colour's own alpha instead of setting a fixed one: 0.8 becomes
    // 0.4, or 102 of 255.
    g.setColour (c.withAlpha (alphaByte (std::min (1.0f, c.getFloatAlpha() * (enabled ? 1.0f : 0.5f)))));
    g.fillPath (dialPointerPath (bounds, angle));
}

juce::Colour modSourceColourFor (const juce::String& sourceId, bool dimmed)
{
    const auto c = modSourceColour (modSourceIndex (sourceId));
    return dimmed ? c.interpolatedWith (palette::get().textPrimary, 0.35f) : c;
}

juce::Colour palette::contrastShade (juce::Colour c, juce::Colour background)
{
    // The background only selects the direction of the shift and is never blended into the result.
    if (brightness (background) < 0.55f)
        return c.interpolatedWith (juce::Colours::white, 0.25f);
    return darken (c, 0.64516133f);
}

juce::Colour palette::levelShade (juce::Colour c, float level)
{
    const float l = juce::jlimit (0.0f, 1.0f, level);
    float h = 0.0f, s = 0.0f, b = 0.0f;
    c.getHSB (h, s, b);
    // At level 0 saturation is scaled by 1.34, brightness by 0.44 and alpha by 0.82. At level 1
    // the first two are unchanged and alpha is scaled by 0.98, so a full level stays slightly
    // translucent.
    s = std::min (1.0f, s * (1.0f + 0.34f * (1.0f - l)));
    b = std::min (1.0f, b * (0.44f + 0.56f * l));
    return juce::Colour::fromHSV (h, s, b, c.getFloatAlpha() * (0.82f + 0.16f * l));
}

//==============================================================================
void draw::dropTargetWash (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> area, float corner)
{
    const auto& p = palette::get();
    const auto c = onStandingSurface (&component) ? p.accent : p.accentWarm;
    g.setColour (c.withAlpha ((juce::uint8) 46));
    g.fillRoundedRectangle (area, corner);
    g.setColour (c.withAlpha (1.0f));
    // The inset of 1 keeps the 2 px stroke inside the area, and the half-size limit stops a tiny
    // area from being inset past its centre.
    g.drawRoundedRectangle (area.reduced (std::min (1.0f, area.getWidth() / 2.0f), std::min (1.0f, area.getHeight() / 2.0f)),
                            corner, 2.0f);
}

void draw::sourcePulse (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float corner,
                        juce::Component* component)
{
    float factor = 0.7f;
    // The surface is looked up from the parent, not the component itself. There the hue is kept,
    // but saturation is raised to at least 0.85 and brightness fixed at 0.62.
    if (component != nullptr && onStandingSurface (component->getParentComponent()))
    {
        float h = 0.0f, s = 0.0f, b = 0.0f;
        colour.getHSB (h, s, b);
        colour = juce::Colour::fromHSV (h, std::max (s, 0.85f), 0.62f, colour.getFloatAlpha());
        factor = 0.85f;
    }
    const double t = ease::clockMs() / 1000.0;
    // Swings between 0.72 and 1.0 at 0.55 Hz, about 1.8 seconds per breath. The phase comes from
    // the clock alone, so all pulses breathe together, and motion needs repeated repaints.
    const float breath = (float) ((std::sin (juce::MathConstants<double>::twoPi * 0.55 * t) * 0.5 + 0.5) * 0.28 + 0.72);
    g.setColour (colour.withAlpha (breath * 0.07f));
    g.fillRoundedRectangle (area.reduced (1.0f), corner);
    g.setColour (colour.withAlpha (breath * factor));
    g.drawRoundedRectangle (area.reduced (1.5f), corner, 1.2f);
}

//==============================================================================
SelectorZones selectorZones (juce::Rectangle<int> field)
{
    const int w = std::max (field.getWidth(), 0);
    // Arrows take a quarter of the width, at most 13 px, and the text gets the rest without gaps:
    // 80 splits into 13, 54 and 13, and 20 into 5, 10 and 5.
    const int e = std::min (std::min (w / 4, 13), w);
    const int m = std::min (w - e, e);
    return { { field.getX(), field.getY(), e, field.getHeight() },
             { field.getX() + e, field.getY(), w - e - m, field.getHeight() },
             { field.getX() + w - m, field.getY(), m, field.getHeight() } };
}

void drawSelectorText (juce::Graphics& g, const juce::Component& component, const juce::String& rawText,
                       juce::Rectangle<float> zone, juce::Font font)
{
    const auto text = displayCase (&component, rawText);
    if (text.isEmpty() || zone.getWidth() <= 0.0f || zone.getHeight() <= 0.0f)
        return;
    const float width = zone.getWidth();
    float textWidth = stringWidth (font, text);
    // The height shrinks only if squeezing to 84 % cannot make the text fit. A 100 px text in a 60
    // px zone is first shrunk to about 80, then squeezed to about 67, and finally cut.
    if (textWidth > 0.0f && width < 0.84f * textWidth)
    {
        font.setHeight (font.getHeight() * juce::jlimit (0.8f, 1.0f, width / (0.84f * textWidth)));
        textWidth = stringWidth (font, text);
    }
    if (textWidth > 0.0f)
        font.setHorizontalScale (juce::jlimit (0.84f, 1.0f, width / textWidth));
    g.setFont (font);

    auto shown = text;
    if (stringWidth (font, shown) > width)
    {
        // The dots are measured together with the text so the result fits. If no character fits,
        // the dots are drawn alone.
        while (shown.isNotEmpty() && stringWidth (font, shown + "....") > width)
            shown = shown.dropLastCharacters (1);
        shown = shown.trimEnd() + "....";
    }
    g.drawText (shown, zone, juce::Justification::centredLeft, false);
}

void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> zone, bool forward, juce::Colour colour)
{
    if (zone.getWidth() < 3.0f || zone.getHeight() < 3.0f)
        return;
    // The arrow is a third of the zone's shorter side, capped at 3: a 6 px side gives 2.
    const float size = std::min (3.0f, std::min (zone.getWidth(), zone.getHeight()) / 3.0f);
    draw::chevron (g, zone, forward, colour, size);
}

void draw::selectorBox (juce::Graphics& g, juce::Component& component, juce::Rectangle<int> area, const juce::String& text,
                        int litArrow, bool outline)
{
    const auto& p = palette::get();
    const auto zones = selectorZones (area);
    draw::well (g, area.toFloat().reduced (0.5f), p.controlCorner);

    const auto accent = accentFor (&component);
    // A litArrow other than 0 or 1 matches neither pass, so both arrows stay plain.
    for (int arrow = 0; arrow < 2; ++arrow)
    {
        const auto zone = (arrow == 0 ? zones.back : zones.forward).toFloat();
        if (arrow == litArrow)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 36));
            g.fillRoundedRectangle (zone.reduced (1.5f, 2.5f), p.chipCorner);
        }
        drawStepArrow (g, zone, arrow == 1, arrow == litArrow ? p.textPrimary : p.textSecondary);
    }

    const auto t = zones.text.toFloat();
    g.setColour (p.textPrimary);
    drawSelectorText (g, component, text, { t.getX() + 4.0f, t.getY() + 1.0f, std::max (0.0f, t.getWidth() - 8.0f),
                                            std::max (0.0f, t.getHeight() - 2.0f) },
                      fonts::forRole (fonts::Control));
    if (outline)
    {
        // Drawn last so the fills cannot cover it; the half-pixel inset centres the 1 px line on
        // whole pixels.
        g.setColour (accent.withAlpha (0.6f));
        g.drawRoundedRectangle (area.toFloat().reduced (0.5f), p.controlCorner, 1.0f);
    }
}

void draw::curveNode (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool large, bool square, float level)
{
    // Below about one step of 8-bit alpha nothing would show, so drawing is skipped.
    if (level <= 0.004f)
        return;
    const float l = std::min (level, 1.0f);
    const auto& p = palette::get();
    const float r = large ? 5.0f : 3.5f;
    if (square)
    {
        // The square is slightly wider than the disc, 11.6 against 10 when large. Its colours are
        // reversed: filled with the node colour and edged with the background.
        const float side = 2.0f * (r + 0.8f);
        const auto box = juce::Rectangle<float> (side, side).withCentre (centre);
        g.setColour (colour.withMultipliedAlpha (l));
        g.fillRect (box);
        g.setColour (p.graphBackground.withMultipliedAlpha (l));
        g.drawRect (box, 1.0f);
        return;
    }
    const auto disc = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre);
    g.setColour (p.graphBackground.withMultipliedAlpha (l));
    g.fillEllipse (disc);
    g.setColour (colour.withMultipliedAlpha (l));
    g.drawEllipse (disc, 1.6f);
    g.setColour (p.textPrimary.withMultipliedAlpha (l));
    g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (centre));
}
} // namespace brevalon
