/*
 * Paints the wells, curves and rail tabs that several pages share, as free functions that keep
 * nothing between calls. Colours, corner radii and strengths come from the current palette on each
 * call, so a theme change shows at the next paint. Within each function the order of the fills
 * matters, as later ones are blended over earlier ones. The curve functions take the line and the
 * closed area under it as separate paths made by the caller, and the sliding highlight gets its
 * moving position from the ease module.
 */
#include "ui/shared/PageDrawing.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/GlowStrokes.h"

#include <cmath>

namespace brevalon
{
void paintGridWell (juce::Graphics& g, juce::Rectangle<float> area, int columns, int rows)
{
    // An empty area has no height to shade over and nothing to clip to, so nothing is drawn and g
    // stays as it was.
    if (area.isEmpty())
        return;
    const auto& p = palette::get();
    const float corner = p.controlCorner;
    const auto top = p.graphBackground.interpolatedWith (p.wellLight, 0.35f);
    const auto bottom = p.wellLight.darker (0.18f);
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRoundedRectangle (area, corner);

    {
        // The clip holds the lines and the shade inside the rounded corners, and the saved state
        // lifts it again at the end of the block. The well's own fill is drawn before it, so its
        // gradient stays set in g after the call.
        const juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, corner);
        g.reduceClipRegion (clip);

        // Lines where the divisions fall, not snapped to pixels; the dark theme
        // lifts them by nothing, so it shows none.
        g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, p.gridWellLift)));
        // Starting at 1 leaves the outer edges to the outline: a 200 px wide well of 4 columns
        // gets lines at 50, 100 and 150. With one column or fewer the loop does not run, so there
        // is no division by zero.
        for (int c = 1; c < columns; ++c)
            g.fillRect (juce::Rectangle<float> (area.getX() + (float) c * area.getWidth() / (float) columns, area.getY(),
                                                1.0f, area.getHeight()));
        for (int r = 1; r < rows; ++r)
            g.fillRect (juce::Rectangle<float> (area.getX(), area.getY() + (float) r * area.getHeight() / (float) rows,
                                                area.getWidth(), 1.0f));

        // The gradient ends at 7 px, just where the filled strip ends, so the shade fades out
        // without an edge. In a well lower than 7 px the clip cuts the strip off.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (p.gridWellAlpha), area.getX(), area.getY(),
                                                 juce::Colours::transparentBlack, area.getX(), area.getY() + 7.0f, false));
        g.fillRect (area.withHeight (7.0f));

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        // Moved in by half a pixel, the 1 px stroke lies wholly inside the area instead of being
        // half cut away by the clip. The limits at zero keep an area under 1 px from giving a
        // negative size.
        g.drawRoundedRectangle ({ area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                                  std::max (area.getHeight() - 1.0f, 0.0f) },
                                corner, 1.0f);
    }
}

namespace
{
    // Strokes nothing where nothing would show.
    void strokeCurve (juce::Graphics& g, const juce::Path& curve, float width)
    {
        if (curve.isEmpty() || g.isClipEmpty())
            return;
        g.strokePath (curve, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

void paintFilledCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> plot,
                       juce::Colour colour, float width)
{
    // The fill comes first so that both strokes lie over it. The gradient spans plot and not the
    // area path, so the same height has the same strength whatever the curve's shape.
    const auto& p = palette::get();
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveFillAlpha)), plot.getX(), plot.getY(),
                                             colour.withAlpha ((juce::uint8) 5), plot.getX(), plot.getBottom(), false));
    g.fillPath (area);

    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveLineAlpha)));
    // The faint stroke is four times the line's width, so a width of 1.5 gives a 6 px halo, and
    // the full line then covers its middle. The state of g is not saved: the plain colour stays
    // set afterwards.
    strokeCurve (g, curve, 4.0f * width);
    g.setColour (colour);
    strokeCurve (g, curve, width);
}

void paintGlowingCurve (juce::Graphics& g, const juce::Path& curve, const juce::Path& area, juce::Rectangle<float> bounds,
                        juce::Colour colour)
{
    const juce::Graphics::ScopedSaveState save (g);
    // Rounding the edges, not the width, keeps the clip inside the bounds.
    const int left = juce::roundToInt (bounds.getX());
    const int top = juce::roundToInt (bounds.getY());
    // Where the right or bottom edge would come before its opposite, the limits make the clip
    // empty, and the test further down then ends the call.
    g.reduceClipRegion (juce::Rectangle<int>::leftTopRightBottom (left, top, std::max (left, juce::roundToInt (bounds.getRight())),
                                                                  std::max (top, juce::roundToInt (bounds.getBottom()))));

    const auto washFill = draw::contrastGradient (colour.withAlpha ((juce::uint8) 82), bounds.getTopLeft(),
                                                  colour.withAlpha ((juce::uint8) 4), bounds.getBottomLeft());
    const auto& p = palette::get();
    // The pale core is the last entry of the array, so it is left out by passing a count of 3
    // instead of 4. Anything added after it would be left out too.
    const bool core = ! palette::isPresent (p.toneOverride);
    const glowstrokes::Stroke strokes[] = { { colour.withAlpha ((juce::uint8) juce::roundToInt (0.06f * 255.0f)), 7.0f },
                                            { colour.withAlpha ((juce::uint8) juce::roundToInt (0.15f * 255.0f)), 3.5f },
                                            { colour, 1.6f },
                                            { colour.interpolatedWith (p.traceLight, 0.65f), 0.65f } };
    // An empty curve gives a count of 0, which still lets the area be washed.
    const int count = curve.isEmpty() ? 0 : (core ? 4 : 3);
    // In one pass where it can be, else filled and stroked in turn.
    if (g.isClipEmpty() || glowstrokes::draw (g, curve, area, washFill, strokes, count))
        return;

    // This way takes the same wash and the same strokes, widest first, as the single pass, so a
    // change to the look belongs in the shared values above and not here.
    g.setGradientFill (washFill);
    g.fillPath (area);
    for (int i = 0; i < count; ++i)
    {
        g.setColour (strokes[i].colour);
        strokeCurve (g, curve, strokes[i].width);
    }
}

void paintRailTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, int state, bool dimmed,
                   juce::Colour accent, bool fillWhenOn)
{
    const auto& p = palette::get();
    // One pixel is left free on each side, so tabs laid edge to edge show a 2 px gap: a 60 px tab
    // gets a 58 px box.
    const juce::Rectangle<float> box (area.getX() + 1.0f, area.getY(), std::max (area.getWidth() - 2.0f, 0.0f),
                                      area.getHeight());
    if (dimmed && state != 3)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 71));
        g.fillRoundedRectangle (box, p.chipCorner);
    }
    // The chip gets an empty text because the caption is drawn below, in an ink that also depends
    // on dimmed, which the chip is not told.
    draw::chipButton (g, box, {}, state == 3, state == 1, false, accent, juce::Justification::centred, fillWhenOn);
    if (state == 2)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (box, p.chipCorner);
    }

    juce::Colour ink;
    // Dimmed is tested first, so a tab both dimmed and current gets the faint ink, though it has
    // no dark wash. A marked tab falls through to the secondary ink and differs from a normal one
    // by its accent wash alone.
    if (dimmed)
        ink = p.textSecondary.withAlpha ((juce::uint8) 128);
    else if (state == 3)
        ink = accent.brighter (0.15f);
    else if (state == 1)
        ink = p.textPrimary;
    else
        ink = p.textSecondary;
    g.setColour (ink);
    g.setFont (fonts::forRole (fonts::Tab));
    g.drawText (text.toUpperCase(), area, juce::Justification::centred, false);
}

void paintRailHighlight (juce::Graphics& g, juce::Component& component, juce::Rectangle<float> target, juce::Colour)
{
    const auto& p = palette::get();
    // The inset must stay the same as in paintRailTab, or the highlight would come to rest beside
    // the tab's box.
    const juce::Rectangle<float> box (target.getX() + 1.0f, target.getY(), std::max (target.getWidth() - 2.0f, 0.0f),
                                      target.getHeight());
    // From here on only the eased box is used, since box is where the highlight is heading and not
    // where it is now.
    const auto r = ease::bounds (&component, box);
    g.setColour (palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, p.chipLift));
    g.fillRoundedRectangle (r, p.chipCorner);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                              std::max (r.getHeight() - 1.0f, 0.0f) },
                            p.chipCorner, 1.0f);
}
} // namespace brevalon
