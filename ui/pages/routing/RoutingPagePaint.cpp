// How a routing page paints its regions, and the section frames, captions and
// rules it offers the pages built on it.

#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/routing/RoutingPage.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float dropWashCorner = 2.0f;

    juce::Colour alphaOf (juce::Colour c, int alphaByte)
    {
        // The cast selects JUCE's byte overload of withAlpha, where 26 is about a tenth and 128
        // about half; a plain int would fit the float overload equally well and not compile.
        return c.withAlpha ((juce::uint8) alphaByte);
    }

    bool inkOverridden()
    {
        return palette::isPresent (palette::get().inkOverride);
    }

    // At rest: a bipolar value at its centre, any other at its floor.
    bool isAtRest (int format, float v)
    {
        // Both limits leave a little room around the exact value: a bipolar 0.501 is at rest,
        // 0.503 is not. The lower limit is also the one above which paintValueRegion draws a fill,
        // so readout and fill change together.
        return isBipolarFormat (format) ? std::abs (v - 0.5f) < 0.002f : v <= 0.0015f;
    }

    // A value held by the page is not clamped by currentValue, so it is brought into 0..1 here
    // before it becomes a position on the bar.
    float shownUnit (const RoutingPage::Region& r)
    {
        const float v = RoutingPage::currentValue (r);
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    juce::Font controlFont()
    {
        return fonts::forRole (fonts::Control);
    }
} // namespace

void RoutingPage::paint (juce::Graphics& g)
{
    paintContent (g);
    // Regions are painted in list order, so a later one covers an earlier one, while regionAt
    // gives the pointer to the earlier.
    for (int i = 0; i < (int) regions.size(); ++i)
        paintRegion (g, i);
    paintOverlay (g);
}

void RoutingPage::paintRegion (juce::Graphics& g, int index)
{
    const auto& r = regions[(size_t) index];
    switch (r.kind)
    {
        case valueRegion:
            // A plain region with its text inside gets the slim line; plain alone keeps the full
            // bar and just loses its well.
            if (r.plain && r.textInside)
                paintSlimValueRegion (g, index);
            else
                paintValueRegion (g, index);
            break;
        case chipRegion:
        case toggleRegion:
            paintChip (g, index);
            break;
        default:
            break;
    }
}

void RoutingPage::paintValueRegion (juce::Graphics& g, int index)
{
    const auto& p = palette::get();
    const auto& r = regions[(size_t) index];
    const float v = shownUnit (r);
    const bool active = isActive (index);
    const bool bipolar = isBipolarFormat (r.format);

    const auto bar = barArea (r);
    const float x1 = bar.getX() + 1.5f, y1 = bar.getY() + 1.5f;
    const float w1 = std::max (bar.getWidth() - 3.0f, 0.0f), h1 = std::max (bar.getHeight() - 3.0f, 0.0f);
    const float fillCorner = std::min (h1 / 2.0f, p.smallCorner);

    if (! r.plain)
        draw::well (g, bar, std::max (p.smallCorner, p.chipCorner));
    else if (active)
    {
        g.setColour (alphaOf (r.colour, 26));
        g.fillRect (bar);
    }

    // Stays empty when no fill is drawn, which tells paintInlineText to skip its second text pass.
    juce::Rectangle<float> fill;
    if (bipolar)
    {
        const float cx = x1 + w1 / 2.0f;
        // The signed length from the centre: with 100 px, 0.75 gives 25 and fills to the right,
        // 0.25 gives -25 and fills to the left. Half a pixel or less is not drawn.
        const float s = (v - 0.5f) * w1;
        g.setColour (alphaOf (p.outline, 128));
        g.drawLine (cx, y1, cx, y1 + h1, 1.0f);
        if (std::abs (s) > 0.5f)
        {
            fill = { std::min (cx + s, cx), y1, std::abs (s), h1 };
            g.setColour (alphaOf (r.colour, 230));
            g.fillRoundedRectangle (fill, fillCorner);
        }
    }
    else if (v > 0.0015f)
    {
        // A small value stays visible as 1 px: 0.002 over 100 px would be 0.2.
        const float fw = std::max (std::min (v, 1.0f) * w1, 1.0f);
        float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
        r.colour.getHSB (hue, saturation, brightness);
        const auto dark = juce::Colour::fromHSV (hue, saturation, std::min (brightness * 0.72f, 1.0f), (juce::uint8) 230);
        g.setGradientFill (draw::contrastGradient (dark, { x1, y1 }, alphaOf (r.colour, 230), { x1 + fw, y1 }));
        fill = { x1, y1, fw, h1 };
        g.fillRoundedRectangle (fill, fillCorner);
    }

    g.setColour (alphaOf (p.gridLine, 191));
    // Marks the first and last pixel of the bar. Below a width of 1 px a falls left of b, which is
    // why min and max sort them.
    const float a = x1 + w1 - 0.5f, b = x1 + 0.5f;
    g.fillRect (std::min (a, b) - 0.5f, y1, 1.0f, h1);
    g.fillRect (std::max (a, b) - 0.5f, y1, 1.0f, h1);

    // Kept 1 px off both ends so that the 2 px thumb stays inside: over 100 px a value of 0 draws
    // at 0 to 2 and a value of 1 at 98 to 100.
    const float tx = std::max (x1 + 1.0f, std::min (x1 + w1 * v, x1 + w1 - 1.0f));
    const auto thumbInk = (r.plain && inkOverridden()) ? p.inkOverride : p.textPrimary;
    g.setColour (r.colour.interpolatedWith (thumbInk, 0.55f).withAlpha (1.0f));
    g.fillRect (tx - 1.0f, y1, 2.0f, h1);

    if (r.textInside && r.format != ValueFormat::none)
        paintInlineText (g, r, { x1, y1, w1, h1 }, fill);

    const auto readout = juce::Rectangle<float> (bar.getRight(), r.area.getY(), r.area.getRight() - bar.getRight(), r.area.getHeight());
    if (r.format != ValueFormat::none && ! r.textInside && readout.getWidth() > 0.0f && readout.getHeight() > 0.0f)
    {
        g.setColour (isAtRest (r.format, v) ? alphaOf (palette::mutedInk(), 128) : r.colour.interpolatedWith (palette::brightInk(), 0.35f));
        g.setFont (controlFont());
        g.drawFittedText (regionValueText (r).toUpperCase(), readout.toNearestInt(), juce::Justification::centredRight, 1, 0.75f);
    }

    if (index == dropIndex)
        draw::dropTargetWash (g, *this, r.area, dropWashCorner);
}

void RoutingPage::paintInlineText (juce::Graphics& g, const Region& r, juce::Rectangle<float> inner, juce::Rectangle<float> fill)
{
    const auto box = juce::Rectangle<float> (inner.getX() + 4.0f, inner.getY(), std::max (inner.getWidth() - 8.0f, 0.0f), inner.getHeight())
                         .toNearestInt()
                         .toFloat();
    if (box.getWidth() <= 0.0f || box.getHeight() <= 0.0f)
        return;

    const float v = shownUnit (r);
    const bool rest = isAtRest (r.format, v);
    // Unless at rest or kept centred, bipolar text starts at the end the value leans towards, away
    // from a fill that grows out of the centre.
    const bool sideways = isBipolarFormat (r.format) && ! rest && ! r.centredText;
    const auto text = regionValueText (r).toUpperCase();
    const auto font = controlFont();
    const float t = std::min (font.getStringWidthFloat (text) + 2.0f, box.getWidth());

    float x = box.getX() + (box.getWidth() - t) / 2.0f;
    if (sideways && v < 0.5f)
        x = box.getX();
    else if (sideways)
        x = box.getRight() - t;

    const float m = inner.getX() + inner.getWidth() * v;
    // Keeps the text 4 px clear of the thumb, trying its right side first, then its left. In a bar
    // of 100 px the box runs from 4 to 96. A text of 30 px centred at 35 collides with a thumb at
    // 50 and moves to 54. With the thumb at 65 there is no room to the right, so it moves to 31. A
    // text too wide for either side stays put.
    if (x - 4.0f < m && m < x + t + 4.0f)
    {
        if (box.getRight() >= m + 4.0f + t)
            x = m + 4.0f;
        else if (box.getX() <= m - 4.0f - t)
            x = m - 4.0f - t;
    }
    const auto textArea = juce::Rectangle<float> (x, box.getY(), t, box.getHeight()).toNearestInt();

    const auto& p = palette::get();
    juce::Colour ink;
    if (r.plain && inkOverridden())
        ink = rest ? alphaOf (palette::mutedInk(), 128) : p.inkOverride;
    else
        ink = rest ? alphaOf (p.textSecondary, 128) : p.textBright;
    g.setFont (font);
    g.setColour (ink);
    g.drawFittedText (text, textArea, juce::Justification::centred, 1, 0.75f);

    if (fill.getWidth() > 0.0f && fill.getHeight() > 0.0f)
    {
        // The text is drawn again, clipped to the fill, in an ink chosen for the filled colour, so
        // a word half over the fill stays readable on both parts. Both passes need the same text
        // area, or the letters would not line up.
        const auto background = palette::tinted (1, palette::wellColour());
        // The mix of 0.9 matches the fill's alpha of 230 out of 255.
        const auto tone = background.interpolatedWith (r.colour, 0.9f);
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (fill.toNearestInt());
        g.setColour (palette::inkOn (tone));
        g.drawFittedText (text, textArea, juce::Justification::centred, 1, 0.75f);
    }
}

void RoutingPage::paintSlimValueRegion (juce::Graphics& g, int index)
{
    const auto& p = palette::get();
    const auto& r = regions[(size_t) index];
    const float v = shownUnit (r);
    const bool rest = isAtRest (r.format, v);

    if (isActive (index))
    {
        g.setColour (alphaOf (r.colour, 26));
        g.fillRect (r.area);
    }

    const float x0 = r.area.getX() + 7.0f;
    const float w = std::max (r.area.getWidth() - 14.0f, 0.0f);
    // The line lies near the bottom: in a region 24 px high it covers 19 to 21 and the marker 17
    // to 23, which leaves the space above for the text.
    const float ty = r.area.getY() + r.area.getHeight() - 5.0f;
    g.setColour (alphaOf (inkOverridden() ? p.inkOverride : p.outline, 140));
    g.fillRoundedRectangle (x0, ty, w, 2.0f, 1.0f);

    const float m = x0 + v * w;
    const auto valueColour = r.colour.withAlpha (rest ? 0.55f : 0.95f);
    if (isBipolarFormat (r.format))
    {
        const float cx = x0 + w / 2.0f;
        g.setColour (alphaOf (palette::mutedInk(), 204));
        g.fillRect (cx - 0.5f, ty - 2.0f, 1.0f, 6.0f);
        g.setColour (valueColour);
        // Runs between centre and value, starting at whichever is further left. Over 80 px a value
        // of 0.25 starts at 20 and is 20 px long.
        g.fillRect (std::min (m, cx), ty, std::abs (m - cx), 2.0f);
    }
    else
    {
        g.setColour (valueColour);
        g.fillRoundedRectangle (x0, ty, std::max (std::max (m, x0 + 1.0f) - x0, 0.0f), 2.0f, 1.0f);
    }

    const float tm = std::max (x0 + 1.0f, std::min (m, x0 + w - 1.0f));
    g.setColour (r.colour.interpolatedWith (palette::brightInk(), 0.45f));
    g.fillRoundedRectangle (tm - 1.0f, ty - 2.0f, 2.0f, 6.0f, 1.0f);

    if (r.format != ValueFormat::none)
    {
        const float top = std::min (ty - 1.0f, r.area.getY());
        const auto box = juce::Rectangle<float> (r.area.getX() + 4.0f, top, std::max (r.area.getWidth() - 8.0f, 0.0f),
                                                 std::max (ty - 1.0f - r.area.getY(), 0.0f));
        g.setColour (rest ? alphaOf (palette::mutedInk(), 153) : r.colour.interpolatedWith (palette::brightInk(), 0.3f));
        g.setFont (controlFont());
        g.drawFittedText (regionValueText (r).toUpperCase(), box.toNearestInt(), juce::Justification::centred, 1, 0.8f);
    }

    if (index == dropIndex)
        draw::dropTargetWash (g, *this, r.area, dropWashCorner);
}

void RoutingPage::paintChip (juce::Graphics& g, int index)
{
    const auto& p = palette::get();
    const auto& r = regions[(size_t) index];
    // A press dragged off the chip loses its pressed look, matching mouseUp, which ignores a
    // release outside.
    const bool pressed = index == pressIndex && pressInside;
    const bool lit = r.on || pressed;
    const bool hovered = isHovered (index);

    juce::Colour captionColour;
    // A plain chip is a bare caption until it is hovered or lit, then it gets a well like the
    // others.
    if (r.plain && ! lit && ! hovered)
    {
        captionColour = palette::mutedInk().withAlpha (0.55f);
    }
    else if (lit)
    {
        const auto c = pressed ? r.colour.brighter (0.15f) : r.colour;
        const float k = std::max (p.controlCorner, p.chipCorner);
        draw::well (g, r.area, k);
        g.setColour (c.withAlpha (0.17f));
        g.fillRoundedRectangle (r.area, k);
        g.setColour (c.withAlpha (0.7f));
        // A stroke runs centred on its path, so half a pixel of inset keeps the 1 px outline
        // within the area.
        g.drawRoundedRectangle (r.area.getX() + 0.5f, r.area.getY() + 0.5f, std::max (r.area.getWidth() - 1.0f, 0.0f),
                                std::max (r.area.getHeight() - 1.0f, 0.0f), k, 1.0f);
        captionColour = palette::contrastShade (r.colour, palette::tinted (1, palette::wellColour()));
    }
    else
    {
        draw::well (g, r.area, p.chipCorner);
        captionColour = hovered ? p.textPrimary : p.textSecondary;
    }

    g.setColour (captionColour);
    g.setFont (fonts::forRole (fonts::Switch));
    g.drawText (r.caption.toUpperCase(), r.area, juce::Justification::centred, false);
}

//==== Helpers for the derived pages ============================================
void RoutingPage::paintCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                                juce::Justification justification, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (controlFont());
    g.drawText (text.toUpperCase(), area, justification, false);
}

juce::Colour RoutingPage::sectionFill()
{
    return palette::get().surface.interpolatedWith (juce::Colours::white, 0.025f);
}

void RoutingPage::paintSectionWash (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (alphaOf (sectionFill(), 158));
    g.fillRect (area);
}

juce::Rectangle<float> RoutingPage::paintSection (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                                                  float titleIndent, bool strongTitle)
{
    const auto& p = palette::get();
    const int l = juce::roundToInt (p.layoutGapD);
    // An odd gap is split unevenly: 7 px leaves 3 before the frame and 4 after it, so the frames
    // of two adjoining sections stand exactly 7 apart.
    const float m = (float) (l / 2);
    const auto frame = juce::Rectangle<float> (area.getX() + m, area.getY() + m, std::max (area.getWidth() - (float) l, 0.0f),
                                               std::max (area.getHeight() - (float) l, 0.0f));
    g.setColour (sectionFill());
    g.fillRoundedRectangle (frame, p.controlCorner);
    g.setColour (palette::edgeColour());
    g.drawRoundedRectangle (frame.getX() + 0.5f, frame.getY() + 0.5f, std::max (frame.getWidth() - 1.0f, 0.0f),
                            std::max (frame.getHeight() - 1.0f, 0.0f), p.controlCorner, 1.0f);

    // Measured from the outer area, not from the frame. For a gap of 7 and an area of 100 by 60,
    // the content starts at 9 and 5 and is 82 by 50.
    auto content = juce::Rectangle<float> (area.getX() + m + 6.0f, area.getY() + 5.0f,
                                           std::max (area.getWidth() - 2.0f * (m + 6.0f), 0.0f), std::max (area.getHeight() - 10.0f, 0.0f));
    if (title.isNotEmpty())
    {
        // The title row takes 18 px, or what a lower section has, and comes off the returned area.
        // The indent shifts just the title.
        const float h = std::min (content.getHeight(), 18.0f);
        g.setColour (strongTitle ? p.surfaceText : p.surfaceTextSecondary);
        g.setFont (fonts::forRole (fonts::Title));
        g.drawText (title.toUpperCase(),
                    juce::Rectangle<float> (content.getX() + titleIndent, content.getY(), std::max (content.getWidth() - titleIndent, 0.0f), h),
                    juce::Justification::centredLeft, false);
        content.removeFromTop (h);
    }
    return content;
}

void RoutingPage::paintRowRule (juce::Graphics& g, float y)
{
    const auto& p = palette::get();
    g.setColour (p.outline.withAlpha (juce::jlimit (0.0f, 1.0f, p.routingShade)));
    // y is rounded and the rule fills the pixel row above it: 40.3 draws from 39 to 40, across the
    // page's full width.
    g.fillRect (0.0f, std::round (y) - 1.0f, (float) getWidth(), 1.0f);
}

void RoutingPage::paintColumnRule (juce::Graphics& g, float x)
{
    const auto& p = palette::get();
    g.setColour (p.outline.withAlpha (juce::jlimit (0.0f, 1.0f, p.routingShade)));
    g.fillRect (std::round (x) - 1.0f, 0.0f, 1.0f, (float) getHeight());
}
} // namespace brevalon
