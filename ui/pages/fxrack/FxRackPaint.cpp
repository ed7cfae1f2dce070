// How the FX page paints: the page and its regions, the slot cards, the
// editor heading, the inline palette, the tail header and the drag feedback.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/effects/EffectTable.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // A font role at its current height, on face 0.
    juce::Font roleFont (int role)
    {
        const auto& row = fonts::roleRow (role);
        return fonts::make (row.height, row.medium, row.kerning, 0);
    }
} // namespace

void FxRackPage::paint (juce::Graphics& g)
{
    const auto& pal = palette::get();
    g.fillAll (pal.editorBackdrop);

    for (int s = 0; s < slotCount; ++s)
        paintSlotCard (g, s);

    for (int r = 0; r < 3; ++r)
        if (const auto region = regionBounds (r); ! region.isEmpty())
            draw::surface (g, region.toFloat(), pal.popupCorner);

    const auto titleFont = roleFont (fonts::Title);
    if (const auto editor = regionBounds (0); ! editor.isEmpty())
    {
        const auto heading = toCaps ("Slot " + juce::String (activeSlot() + 1));
        const int tw = (int) std::ceil (titleFont.getStringWidthFloat (heading));
        g.setFont (titleFont);
        g.setColour (pal.surfaceTextSecondary.withAlpha (0.7f));
        g.drawText (heading, editor.getX() + 8, editor.getY() + 2, std::max (editor.getWidth() - 16, 0), 20,
                    juce::Justification::centredLeft);
        g.setColour (pal.surfaceText);
        g.drawText (toCaps (fxrack::displayName (slotType (activeSlot()))), editor.getX() + 8 + tw + 10,
                    editor.getY() + 2, std::max (editor.getWidth() - 16 - tw - 10, 0), 20,
                    juce::Justification::centredLeft);
    }

    for (int s = 0; s < slotCount; ++s)
        if (! slotTraceBounds (s).isEmpty())
            paintSlotTrace (g, s);

    if (! paletteArea().isEmpty())
        paintEmptyRackPalette (g);

    paintTailHeader (g);

    if (const auto signal = regionBounds (2); ! signal.isEmpty())
    {
        g.setFont (titleFont);
        g.setColour (pal.surfaceText);
        g.drawText ("SIGNAL", signal.getX() + 8, signal.getY() + 2, std::max (signal.getWidth() - 16, 0), 20,
                    juce::Justification::centredLeft);
        paintRouting (g);
    }
}

void FxRackPage::paintTailHeader (juce::Graphics& g)
{
    const auto& pal = palette::get();
    std::vector<draw::Segment> segments { { "BUS", {} }, { "PLACE", {} }, { "EQ", {} }, { "DYN", {} } };
    auto row = tailTabRowBounds();
    fxrack::layoutSegments (segments, row);
    draw::segmentRow (g, segments, tailTab, -1, roleFont (fonts::Tab), pal.accent, this);

    auto* power = parameters.getParameter (tailPowerParameterId (tailTab));
    const bool on = power != nullptr && power->getValue() > 0.5f;
    const auto colour = on ? pal.accent : dimIfModuleOff (this, palette::mutedInk()).withAlpha ((juce::uint8) 128);
    fxrack::drawPillSwitch (g, tailPowerBounds().toFloat(), pulseColour (-2, colour), on, false,
                            glowTarget == -2 ? glowLevel : 0.0f);
}

void FxRackPage::paintSlotCard (juce::Graphics&, int) {}

void FxRackPage::paintSlotTrace (juce::Graphics&, int) {}

void FxRackPage::paintEmptyRackPalette (juce::Graphics&) {}

void FxRackPage::paintRouting (juce::Graphics&) {}

void FxRackPage::paintOverChildren (juce::Graphics&) {}

juce::Colour FxRackPage::pulseColour (int, juce::Colour c) const
{
    return c;
}
} // namespace brevalon
