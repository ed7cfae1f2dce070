/*
 * Draws one tab of a rail and the highlight box that goes with it. Both functions trim 1 unit from
 * the left and right of the given area and round by the same palette corner, so tab and highlight
 * cover the same shape when they share a rectangle. Neither keeps state here: the tab's look comes
 * from an integer and a dimmed flag, and the highlight's position from the easing tied to the
 * given component.
 */
#include "ui/pages/routing/RoutingDrawing.h"

#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"


namespace brevalon
{
void paintRailTab (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, int state, bool dimmed,
                   juce::Colour accent, bool fillWhenOn)
{
    const auto& p = palette::get();
    const juce::Rectangle<float> box (area.getX() + 1.0f, area.getY(), std::max (area.getWidth() - 2.0f, 0.0f),
                                      area.getHeight());
    // The dark underlay goes on before the chip so that it lies beneath it. State 3 does without
    // it even when dimmed.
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

    // Dimmed is tested first, so a dimmed tab in state 3 gets the faint ink and not the accent.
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
    // What is painted is the rectangle returned here for this component, which need not be the
    // target yet.
    const auto r = ease::bounds (&component, box);
    g.setColour (palette::isLight() ? p.raised : p.surface.interpolatedWith (juce::Colours::white, 0.12f));
    g.fillRoundedRectangle (r, p.controlCorner);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 15));
    // Half a unit of inset keeps the 1-unit outline within the fill: a width of 80 is outlined at
    // 79.
    g.drawRoundedRectangle ({ r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                              std::max (r.getHeight() - 1.0f, 0.0f) },
                            p.controlCorner, 1.0f);
}

} // namespace brevalon
