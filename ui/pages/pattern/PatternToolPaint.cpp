// Painting of the pattern page's tools, group by group, with the texts that
// steppers and readouts show and the glyphs of the lane tools.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>
#include <numeric>

namespace brevalon
{
namespace
{
    juce::Font toolFont()
    {
        return fonts::make (fonts::roleRow (fonts::Tab).height, true, 0.05f, 0);
    }
} // namespace

// Scales each channel's distance from white by num / den, so a smaller fraction gives a lighter
// colour; alpha is kept. With 5 / 7, a channel of 100 is 155 away, which becomes 110 in whole
// numbers, giving 145. The fraction should lie between 0 and 1 to stay within a byte.
juce::Colour PatternPage::raisedTowardWhite (juce::Colour c, int num, int den)
{
    const auto lift = [num, den] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * num / den); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}

// A length found in the snap grid uses that row's label. Otherwise it is reduced to a fraction of
// a whole note, 20160 ticks: 25200 shares 5040 with it and reads 5/4. A denominator above 64 would
// be hard to read, so the length is given in quarter-note beats: 5000 shares 40, which means
// 504ths, and reads 0.99 BT.
juce::String PatternPage::noteLengthText (int ticks)
{
    for (const auto& row : snapGrid)
        if (row.ticks == ticks)
            return row.label;
    const int g = ticks == 0 ? 20160 : std::gcd (std::abs (ticks), 20160);
    if (g < 1 || 20160 / g > 64)
        return juce::String ((double) ticks / 5040.0, 2) + " BT";
    return juce::String (ticks / g) + "/" + juce::String (20160 / g);
}

juce::String PatternPage::toolText (const PageTool& tool) const
{
    switch (tool.command)
    {
        case 0:
            // Value 99 marks the note readout, which describes the first selected note in pattern
            // order. With nothing selected it is empty, and paintTools then leaves out the whole
            // box.
            if (tool.value == 99)
            {
                for (size_t i = 0; i < pattern.notes.size(); ++i)
                    if (isSelected ((int) i))
                    {
                        const auto& n = pattern.notes[i];
                        const int barTicks = timing::ticksPerBar (signatureIndex());
                        // Bars and beats count from one. With bars of 20160 and beats of 5040, a
                        // note at 45360 is two bars and one beat in and reads 3.2. The level is
                        // shown on a scale to 127, so 0.8 reads 102.
                        return midiNoteName (n.pitch) + "  " + juce::String (n.start / barTicks + 1) + "."
                               + juce::String ((n.start % barTicks) / beatTicks() + 1) + "  " + noteLengthText (n.len) + "  "
                               + juce::String (juce::roundToInt (n.level * 127.0f));
                    }
                return {};
            }
            return tool.label;
        case cmdLength:
            return juce::String (patternLengthTicks() / timing::ticksPerBar (signatureIndex()), 2) + " BARS";
        case cmdMeter: return timeSignatures[(size_t) signatureIndex()].name;
        // The index is clamped to rows 0 to 12, so an out-of-range snap setting shows the nearest
        // end row.
        case cmdGrid: return snapGrid[(size_t) juce::jlimit (0, 12, snapIndex)].label;
        default: return tool.label;
    }
}

void PatternPage::paintLaneToolGlyph (juce::Graphics& g, int tool, juce::Rectangle<float> b, juce::Colour colour)
{
    // Glyphs are drawn in a 12 by 8 box centred in the button, through its corners and midpoints,
    // so they keep their size whatever the button's.
    const float x0 = b.getX() + (b.getWidth() - 12.0f) / 2.0f, y0 = b.getY() + (b.getHeight() - 8.0f) / 2.0f;
    const float x1 = x0 + 12.0f, y1 = y0 + 8.0f, xm = x0 + 6.0f, ym = y0 + 4.0f;
    juce::Path path;
    const auto polyline = [&path] (std::initializer_list<juce::Point<float>> points)
    {
        bool first = true;
        for (auto q : points)
        {
            if (first)
                path.startNewSubPath (q);
            else
                path.lineTo (q);
            first = false;
        }
    };
    switch (tool)
    {
        case 0: polyline ({ { x0, y1 }, { xm, ym }, { x1, y0 } }); break;
        case 1: polyline ({ { x0, y1 }, { x1, y0 } }); break;
        // Steps: up, across to the middle, up again and across to the right edge.
        case 2: polyline ({ { x0, y1 }, { x0, ym }, { xm, ym }, { xm, y0 }, { x1, y0 } }); break;
        // Two falling ramps with an upright jump between them; the next case mirrors this with
        // rising ramps.
        case 3: polyline ({ { x0, y0 }, { xm, y1 }, { xm, y0 }, { x1, y1 } }); break;
        case 4: polyline ({ { x0, y1 }, { xm, y0 }, { xm, y1 }, { x1, y0 } }); break;
        case 5: polyline ({ { x0, y1 }, { x0 + 3.0f, y0 }, { x0 + 9.0f, y1 }, { x1, y0 } }); break;
        default:
            path.startNewSubPath (x0, ym);
            // One cycle of a wave, a rise and then a dip. The control points lie 2 pixels outside
            // the box because the curve covers three quarters of the way to them: 0.75 * 6 = 4.5
            // above the middle, about the box's half height of 4.
            path.cubicTo (x0 + 2.16f, y0 - 2.0f, xm - 2.16f, y0 - 2.0f, xm, ym);
            path.cubicTo (xm + 2.16f, y1 + 2.0f, x1 - 2.16f, y1 + 2.0f, x1, ym);
            break;
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // Dots on the three points set this glyph apart from the plain line of tool 1.
    if (tool == 0)
        for (auto q : { juce::Point<float> { x0, y1 }, { xm, ym }, { x1, y0 } })
            g.fillEllipse (q.x - 1.5f, q.y - 1.5f, 3.0f, 3.0f);
}

void PatternPage::paintTools (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto accent = inheritedAccent (this);
    const auto font = toolFont();
    g.setFont (font);

    // Takes the tools in runs of equal group number and lets the first of each run choose how the
    // run is drawn. A group's tools must therefore be adjacent in the list. The tool font is
    // current at the start of each run, so a branch that changes it must put it back.
    for (size_t first = 0; first < tools.size();)
    {
        size_t end = first + 1;
        while (end < tools.size() && tools[end].group == tools[first].group)
            ++end;
        const auto& lead = tools[first];
        const auto count = end - first;

        if (lead.command == cmdCategory || lead.command == cmdPatternRow)
        {
            g.setFont (fonts::forRole (fonts::Control));
            for (size_t i = first; i < end; ++i)
            {
                const auto& t = tools[i];
                // Lit wins over hovered, so the chosen row looks the same with the pointer on it.
                const bool lit = isToolLit (t);
                if (lit)
                {
                    g.setColour (accent.withAlpha (t.command == cmdCategory ? 1.0f : 0.85f));
                    g.fillRect (t.bounds);
                }
                else if ((int) i == hoveredTool)
                {
                    g.setColour (p.outline.withAlpha ((juce::uint8) 115));
                    g.fillRect (t.bounds);
                }
                g.setColour (lit ? p.windowBackground : p.textSecondary);
                g.drawText (t.label.toUpperCase(), t.bounds.getX() + 6, t.bounds.getY(), std::max (t.bounds.getWidth() - 12, 0),
                            t.bounds.getHeight(), juce::Justification::centredLeft, true);
            }
            g.setFont (font);
        }
        else if (lead.style == 1)
        {
            // A stepper is exactly three tools in order: back, value, forward. Only the middle one
            // has text, taken from toolText so that it shows the current setting.
            if (count == 3)
            {
                const auto u = tools[first].bounds.getUnion (tools[first + 2].bounds).toFloat();
                draw::well (g, { u.getX() - 2.0f, u.getY(), std::max (u.getWidth() + 4.0f, 0.0f), std::max (u.getHeight() + 2.0f, 0.0f) },
                            p.controlCorner);
                g.setColour (p.textPrimary);
                g.drawText (toolText (tools[first + 1]).toUpperCase(), tools[first + 1].bounds, juce::Justification::centred, true);
                // The flag is false for the first chevron and true for the last, so the two point
                // in opposite directions.
                for (size_t i : { first, first + 2 })
                    draw::chevron (g, tools[i].bounds.toFloat(), i != first,
                                   (int) i == hoveredTool ? p.textPrimary : p.textSecondary, 3.0f);
            }
        }
        else if (lead.style == 2)
        {
            if (const auto text = toolText (lead); text.isNotEmpty())
            {
                draw::well (g, lead.bounds.toFloat(), p.chipCorner);
                g.setFont (fonts::forRole (fonts::Caption));
                g.setColour (p.textPrimary);
                g.drawText (text.toUpperCase(), lead.bounds.getX() + 6, lead.bounds.getY(), std::max (lead.bounds.getWidth() - 12, 0),
                            lead.bounds.getHeight(), juce::Justification::centred, true);
                // Put back for the groups that follow, and for paintOverlays, which measures its
                // text in the font left here.
                g.setFont (font);
            }
        }
        else if (lead.style == 3)
        {
            g.setFont (fonts::forRole (fonts::Caption));
            g.setColour (lead.label == "PATTERN" ? accent : p.textSecondary);
            g.drawText (lead.label.toUpperCase(), lead.bounds, juce::Justification::centredLeft, true);
            g.setFont (font);
        }
        else if (lead.style == 4)
        {
            const auto c = lead.bounds.toFloat().getCentre();
            g.setColour (p.textSecondary);
            // Two arrows from the centre, 5 pixels each way, make one double-headed arrow. A value
            // of 0 lays it flat and other values stand it upright.
            for (float sign : { -1.0f, 1.0f })
            {
                const auto to = lead.value == 0 ? juce::Point<float> (c.x + 5.0f * sign, c.y) : juce::Point<float> (c.x, c.y + 5.0f * sign);
                juce::Path arrow;
                arrow.addArrow ({ c, to }, 1.2f, 4.0f, 3.0f);
                g.fillPath (arrow);
            }
        }
        else if (! lead.bounds.isEmpty())
        {
            // Positions are relative to the group's start, and -1 means none. Keeping one number
            // gives a single lit cell; if several tools report lit, the last one wins.
            int lit = -1, hovered = -1;
            for (size_t i = first; i < end; ++i)
            {
                if (isToolLit (tools[i]))
                    lit = (int) (i - first);
                if ((int) i == hoveredTool)
                    hovered = (int) (i - first);
            }
            // One well spans from the first tool to the last, so the cells read as a single
            // switch.
            draw::well (g, tools[first].bounds.getUnion (tools[end - 1].bounds).toFloat(), p.controlCorner);
            for (size_t i = first; i < end; ++i)
            {
                const auto b = tools[i].bounds.toFloat();
                const auto inner = b.reduced (2.0f).withWidth (std::max (b.getWidth() - 4.0f, 0.0f)).withHeight (std::max (b.getHeight() - 4.0f, 0.0f));
                const int index = (int) (i - first);
                juce::Colour text = p.textSecondary;
                if (index == lit)
                {
                    // A light palette has its own raised colour, while a dark one lifts the
                    // surface toward white. The faint white edge below sharpens the chip.
                    g.setColour (palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, p.chipLift));
                    g.fillRoundedRectangle (inner, p.chipCorner);
                    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
                    g.drawRoundedRectangle (inner.getX() + 0.5f, inner.getY() + 0.5f, std::max (inner.getWidth() - 1.0f, 0.0f),
                                            std::max (inner.getHeight() - 1.0f, 0.0f), p.chipCorner, 1.0f);
                    text = raisedTowardWhite (accent, 20, 23);
                }
                else if (index == hovered)
                {
                    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 9));
                    g.fillRoundedRectangle (inner, p.chipCorner);
                    text = p.textPrimary;
                }
                g.setColour (text);
                g.drawText (tools[i].label.toUpperCase(), b, juce::Justification::centred, true);
            }
            // A second pass, so that glyphs and lane bars lie over the chips painted above.
            for (size_t i = first; i < end; ++i)
            {
                const auto& t = tools[i];
                const auto b = t.bounds.toFloat();
                if (t.command == cmdLaneTool)
                    paintLaneToolGlyph (g, t.value, b, isToolLit (t) ? palette::inkOn (accent) : p.textSecondary);
                else if (t.command == cmdLaneTab)
                {
                    const float h = std::min (b.getHeight(), 2.0f);
                    // A bar of up to 2 pixels at the tab's foot shows the lane's colour, at a
                    // quarter strength while the lane is bypassed.
                    g.setColour (laneColour (t.value).withAlpha (isLaneBypassed (t.value) ? 0.25f : 1.0f));
                    g.fillRect (b.getX() + 4.0f, b.getBottom() - h, std::max (b.getWidth() - 8.0f, 0.0f), h);
                }
            }
        }
        // Moves on to the next group. end is at least first + 1, so the loop finishes even when a
        // branch draws nothing.
        first = end;
    }
}
} // namespace brevalon
