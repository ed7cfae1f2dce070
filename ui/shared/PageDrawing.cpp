#include "ui/shared/PageDrawing.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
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
        const juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, corner);
        g.reduceClipRegion (clip);

        g.setColour (p.gridLine.withAlpha (juce::jlimit (0.0f, 1.0f, p.gridWellAlpha)));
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
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveFillAlpha)), plot.getX(), plot.getY(),
                                             colour.withAlpha ((juce::uint8) 5), plot.getX(), plot.getBottom(), false));
    g.fillPath (area);

    const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, p.curveLineAlpha)));
    g.strokePath (curve, juce::PathStrokeType (4.0f * width, joint, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded));
}

void paintRailTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, int state, bool dimmed,
                   juce::Colour accent, bool fillWhenOn)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> box (area.getX() + 1.0f, area.getY(), std::max (area.getWidth() - 2.0f, 0.0f),
                                      area.getHeight());
    if (dimmed && state != 3)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 71));
        g.fillRoundedRectangle (box, p.controlCorner);
    }
    draw::chipButton (g, box, {}, state == 3, state == 1, false, accent, juce::Justification::centred, fillWhenOn);
    if (state == 2)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 26));
        g.fillRoundedRectangle (box, p.controlCorner);
    }

    juce::Colour ink;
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
    const juce::Rectangle<float> box (target.getX() + 1.0f, target.getY(), std::max (target.getWidth() - 2.0f, 0.0f),
                                      target.getHeight());
    const auto r = ease::bounds (&component, box);
    g.setColour (palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, 0.12f));
    g.fillRoundedRectangle (r, p.controlCorner);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                              std::max (r.getHeight() - 1.0f, 0.0f) },
                            p.controlCorner, 1.0f);
}
} // namespace brevalon
