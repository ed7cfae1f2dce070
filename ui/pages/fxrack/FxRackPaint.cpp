// How the FX page paints: the page and its regions, the slot cards, the
// editor heading, the inline palette, the tail header and the drag feedback.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/effects/EffectTable.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxRackHelpers.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
using fxrack::roleFont;

// Draws what stays put between edits: the backdrop, the surfaces of occupied slots, the three
// regions and the picture wells. ensureBackground calls it to fill the cached image, so a new
// input here needs its own field in BackgroundKey, or the page keeps showing the old image. An
// empty slot gets no surface, as paintSlotCard draws its dashed well live.
void FxRackPage::paintBackground (juce::Graphics& g)
{
    const auto& pal = palette::get();
    g.fillAll (pal.editorBackdrop);
    for (int s = 0; s < slotCount; ++s)
        if (slotType (s) != 0)
            draw::surface (g, slotBounds (s).toFloat(), pal.popupCorner);
    for (int r = 0; r < 3; ++r)
        if (const auto region = regionBounds (r); ! region.isEmpty())
            draw::surface (g, region.toFloat(), pal.popupCorner);
    // The wells the pictures are drawn in.
    for (int s = 0; s < slotCount; ++s)
        if (const auto trace = slotTraceBounds (s); ! trace.isEmpty())
            paintGridWell (g, trace.toFloat(), 6, 3);
}

// Subtracts the picture from the card and tests each leftover rectangle against the clip. When the
// timer repaints only a slot's picture, the answer is false and paint skips the card. A slot with
// empty trace bounds has nothing subtracted, so its whole card counts.
bool FxRackPage::cardNeedsPainting (juce::Graphics& g, int slot) const
{
    // The card's own parts lie around its picture, which is painted on its own.
    juce::RectangleList<int> rest (slotBounds (slot));
    rest.subtract (slotTraceBounds (slot));
    for (const auto& r : rest)
        if (g.clipRegionIntersects (r))
            return true;
    return false;
}

// Keeps backgroundCache in step with the size, strip height, occupancy, scale and colours, and
// redraws it only when one of them differs from the stored key or there is no valid image.
void FxRackPage::ensureBackground (float scale)
{
    const auto& pal = palette::get();
    BackgroundKey key;
    key.width = getWidth();
    key.height = getHeight();
    key.strip = stripHeight();
    // One bit per slot: slots 0 and 2 occupied give 1 + 4 = 5. Swapping one effect for another
    // leaves the mask alone, so the image is kept.
    for (int s = 0; s < slotCount; ++s)
        key.occupied |= slotType (s) != 0 ? 1 << s : 0;
    key.scale = scale;
    key.colours = { pal.editorBackdrop.getARGB(), pal.surface.getARGB(), pal.surfaceTop.getARGB(),
                    palette::edgeColour().getARGB(), pal.wellLight.getARGB(), pal.graphBackground.getARGB() };
    if (key == backgroundKey && backgroundCache.isValid())
        return;
    // Drops the old image before the new one is made, so both need not be held at once. With a
    // zero size it stays invalid, which paintBackgroundPart tests for.
    backgroundCache = {};
    const int w = (int) std::ceil ((float) key.width * key.scale), h = (int) std::ceil ((float) key.height * key.scale);
    if (w > 0 && h > 0)
    {
        // The pixels start out uncleared, which works because paintBackground fills the whole
        // image first.
        backgroundCache = juce::Image (juce::Image::RGB, w, h, false);
        juce::Graphics cache (backgroundCache);
        // The factor comes from the rounded-up size, not from key.scale, so the drawing reaches
        // the last pixel: 701 units at 1.5 give 1051.5, hence 1052 pixels and a factor of 1052 /
        // 701.
        cache.addTransform (juce::AffineTransform::scale ((float) w / (float) key.width, (float) h / (float) key.height));
        paintBackground (cache);
    }
    backgroundKey = key;
}

// Copies one area of the cached image to the screen, going from page units to image pixels and
// back, so small repaints cost little.
void FxRackPage::paintBackgroundPart (juce::Graphics& g, juce::Rectangle<int> area)
{
    ensureBackground (g.getInternalContext().getPhysicalPixelScaleFactor());
    if (! backgroundCache.isValid() || area.isEmpty())
        return;
    const float sx = (float) backgroundCache.getWidth() / (float) getWidth();
    const float sy = (float) backgroundCache.getHeight() / (float) getHeight();
    // Rounds outward to whole pixels so that no edge of the area is left unpainted, then trims to
    // the image. At a factor of 1.5, x = 10 and width 5 become 15 to 22.5, hence pixels 15 to 23.
    const auto source = juce::Rectangle<float> ((float) area.getX() * sx, (float) area.getY() * sy,
                                                (float) area.getWidth() * sx, (float) area.getHeight() * sy)
                            .getSmallestIntegerContainer()
                            .getIntersection (backgroundCache.getBounds());
    if (source.isEmpty())
        return;
    // The shift is in image pixels and must come before the scaling: at a factor of 2, a part
    // starting at pixel 40 lands at page x = 20.
    g.drawImageTransformed (backgroundCache.getClippedImage (source),
                            juce::AffineTransform::translation ((float) source.getX(), (float) source.getY())
                                .scaled (1.0f / sx, 1.0f / sy));
}

// Builds the page from the back: cached background, cards, editor heading, palette, tail header,
// signal diagram. JUCE then paints the child components and calls paintOverChildren last.
void FxRackPage::paint (juce::Graphics& g)
{
    const auto& pal = palette::get();

    // Only the part being painted: the timer's repaints are small.
    paintBackgroundPart (g, g.getClipBounds().getIntersection (getLocalBounds()));

    // The timer repaints the pictures (children of their own) and the signal
    // area alone: paint only what meets the region being painted.
    for (int s = 0; s < slotCount; ++s)
        if (cardNeedsPainting (g, s))
            paintSlotCard (g, s);

    const auto titleFont = roleFont (fonts::Title);
    if (const auto editor = regionBounds (0); ! editor.isEmpty() && g.clipRegionIntersects (editor))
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

    if (const auto area = paletteArea(); ! area.isEmpty() && g.clipRegionIntersects (area))
        paintEmptyRackPalette (g);

    if (g.clipRegionIntersects (tailTabRowBounds().getUnion (tailPowerBounds())))
        paintTailHeader (g);

    if (const auto signal = regionBounds (2); ! signal.isEmpty() && g.clipRegionIntersects (signal))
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
    draw::segmentRow (g, segments, tailTab, hoverPart == Part::tailTab ? hoverIndex : -1, roleFont (fonts::Tab), pal.accent, this);

    // The switch belongs to the selected tab, so its parameter is looked up again on each paint. A
    // missing parameter shows as off.
    auto* power = parameters.getParameter (tailPowerParameterId (tailTab));
    const bool on = power != nullptr && power->getValue() > 0.5f;
    const auto colour = on ? pal.accent : dimIfModuleOff (this, palette::mutedInk()).withAlpha ((juce::uint8) 128);
    // The tail switch goes by -2 in glowTarget and pulseTarget, since 0 and up are slots and -1
    // means none.
    fxrack::drawPillSwitch (g, tailPowerBounds().toFloat(), pulseColour (-2, colour), on, hoverPart == Part::tailPower,
                            glowTarget == -2 ? glowLevel : 0.0f);
}

namespace
{
    juce::Colour laneColour (int lane)
    {
        const auto& pal = palette::get();
        return lane == 1 ? pal.accentCool : (lane == 2 ? pal.accentDefault : palette::mutedInk());
    }
} // namespace

// Paints one card's live state over the cached surface. An empty slot gets a dashed well and a
// label and returns early, so the code after that can count on a type other than 0.
void FxRackPage::paintSlotCard (juce::Graphics& g, int slot)
{
    const auto& pal = palette::get();
    const auto card = slotBounds (slot);
    const auto s = card.toFloat();
    const float corner = pal.popupCorner;
    const auto ink = palette::brightInk(), dimInk = palette::mutedInk();
    const auto switchFont = roleFont (fonts::Switch);
    const int type = slotType (slot);

    if (type == 0)
    {
        const bool hovered = hoverPart == Part::titleRow && hoverIndex == slot;
        const juce::Rectangle<float> well (s.getX() + 1.0f, s.getY() + 1.0f, std::max (s.getWidth() - 2.0f, 0.0f),
                                           std::max (s.getHeight() - 2.0f, 0.0f));
        g.setColour (palette::wellColour().withAlpha (0.55f));
        g.fillRoundedRectangle (well, corner);
        g.setColour (dimInk.withAlpha (hovered ? 0.6f : 0.25f));
        fxrack::drawDashedRoundedRectangle (g, well, corner, 4.0f, 3.0f);
        g.setFont (switchFont);
        g.setColour (hovered ? ink.withAlpha (0.95f) : dimInk.withAlpha (0.6f));
        // Under 90 units wide only the plus is shown. The text box is 18 units shorter than the
        // card, which lifts the label 9 units above the middle.
        g.drawText (card.getWidth() < 90 ? "+" : "+ ADD FX", card.getX(), card.getY(), card.getWidth(),
                    std::max (card.getHeight() - 18, 0), juce::Justification::centred, true);
        return;
    }

    const bool active = isSlotActive (slot);
    const bool perNote = isSlotPerNote (slot);
    const int lane = slotLane (slot);
    const auto colour = laneColour (lane);
    const auto parts = cardParts (card, perNote);
    const float x = s.getX(), y = s.getY(), w = s.getWidth(), h = s.getHeight();

    // Its surface is in the background image.
    const float selection = ease::follow (this, 400 + slot, slot == activeSlot() ? 1.0f : 0.0f, 0.2f);
    // The ring fades with the eased value: halfway its alpha is 0.425. At 0.01 and below it is
    // left out.
    if (selection > 0.01f)
    {
        g.setColour (colour.withAlpha (0.85f * selection));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), corner, 1.4f);
    }

    g.setColour (slotAccentColour (slot).withAlpha (active ? 0.9f : 0.22f));
    g.fillRoundedRectangle (x + corner, y + 1.0f, std::max (w - 2.0f * corner, 0.0f), 2.0f, 1.0f);

    // Everything from here to endTransparencyLayer is drawn at 40 percent while this slot is
    // dragged. The selection ring and the accent bar come earlier and keep their strength.
    const bool lifted = dragging && dragSlot == slot;
    if (lifted)
        g.beginTransparencyLayer (0.4f);

    g.setColour (dimInk.withAlpha (hoverPart == Part::grip && hoverIndex == slot ? 0.85f : 0.42f));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (x + 4.0f + 4.0f * (float) j - 0.8f, y + 5.0f + 3.0f * (float) i - 0.8f, 1.6f, 1.6f);

    const auto badge = parts.badge.toFloat();
    g.setColour (colour.withAlpha (0.14f));
    g.fillRoundedRectangle (badge, pal.controlCorner);
    g.setColour (colour.withAlpha (0.55f));
    g.drawRoundedRectangle (x + 17.5f, y + 4.5f, badge.getWidth() - 1.0f, 13.0f, pal.controlCorner, 1.0f);
    g.setFont (roleFont (fonts::Chip));
    g.setColour (colour);
    g.drawText (perNote ? "NOTE" : (lane == 0 ? "S" : (lane == 1 ? "A" : "B")), parts.badge,
                juce::Justification::centred, true);

    // The last 72 units of the card are kept for the arrows, the cross and what lies right of
    // them. With the card ending at 160 and the badge at 45, the name starts at 51 and is 37 wide.
    // A badge that reaches too far leaves it a width of 0.
    const int nameX = std::min (card.getRight() - 72, parts.badge.getRight() + 6);
    g.setFont (switchFont);
    g.setColour (dimIfModuleOff (this, active ? ink : dimInk).withAlpha (active ? 1.0f : 0.45f));
    g.drawText (juce::String (fxrack::effectInfo[type].choiceName).toUpperCase(), nameX, card.getY() + 3,
                std::max (card.getRight() - 72 - (parts.badge.getRight() + 6), 0), 17,
                juce::Justification::centredLeft, true);

    for (int side = 0; side < 2; ++side)
    {
        const bool hovered = hoverIndex == slot && hoverPart == (side == 0 ? Part::previousEffect : Part::nextEffect);
        g.setColour (dimIfModuleOff (this, hovered ? ink : dimInk).withAlpha (hovered ? 0.95f : 0.4f));
        juce::Path triangle;
        if (side == 0)
            triangle.addTriangle (x + w - 61.0f, y + 7.5f, x + w - 67.0f, y + 11.0f, x + w - 61.0f, y + 14.5f);
        else
            triangle.addTriangle (x + w - 58.0f, y + 7.5f, x + w - 52.0f, y + 11.0f, x + w - 58.0f, y + 14.5f);
        g.fillPath (triangle);
    }

    const bool removeHovered = hoverPart == Part::remove && hoverIndex == slot;
    g.setColour (removeHovered ? pal.destructive.withAlpha (0.95f) : dimInk.withAlpha (0.4f));
    draw::cross (g, { x + w - 43.0f, y + 8.0f, 6.0f, 6.0f }, 1.2f);

    // Lane 0 would give the muted ink that an inactive switch also uses, so an active one takes
    // the accent.
    const auto power = ! active ? dimIfModuleOff (this, dimInk).withAlpha ((juce::uint8) 128)
                                : (lane == 0 ? pal.accent : colour);
    fxrack::drawPillSwitch (g, parts.power.toFloat(), pulseColour (slot, power), active,
                            hoverPart == Part::power && hoverIndex == slot, glowTarget == slot ? glowLevel : 0.0f);

    if (lifted)
        g.endTransparencyLayer();
}


// Draws the group boxes first and the items on top of them. hoverIndex counts in the order of
// paletteItems, so the loop index is compared with it directly.
void FxRackPage::paintEmptyRackPalette (juce::Graphics& g)
{
    const auto& pal = palette::get();
    const auto titleFont = roleFont (fonts::Title), switchFont = roleFont (fonts::Switch);
    for (int group = 0; group < 2; ++group)
    {
        const auto box = paletteGroupBounds (group);
        if (box.isEmpty())
            continue;
        draw::surface (g, box.toFloat(), pal.popupCorner);
        g.setFont (titleFont);
        g.setColour (pal.surfaceText);
        g.drawText (group == 0 ? "PER NOTE" : "MIX", box.getX() + 8, box.getY() + 2, std::max (box.getWidth() - 16, 0),
                    20, juce::Justification::centredLeft);
    }
    const auto items = paletteItems();
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto r = items[i].bounds;
        if (r.getWidth() <= 0)
            continue;
        const auto area = r.toFloat();
        draw::well (g, area, pal.controlCorner);
        const bool hovered = hoverPart == Part::paletteItem && hoverIndex == (int) i;
        if (hovered)
        {
            g.setColour (pal.accent.withAlpha ((juce::uint8) 31));
            g.fillRoundedRectangle (area, pal.controlCorner);
            g.setColour (pal.accent.withAlpha ((juce::uint8) 178));
            g.drawRoundedRectangle (area.reduced (0.5f), pal.controlCorner, 1.0f);
        }
        g.setFont (switchFont);
        g.setColour (hovered ? pal.textPrimary : pal.textSecondary);
        g.drawFittedText (fxrack::effectDisplayName (items[i].effect).toUpperCase(), r.getX() + 4, r.getY(),
                          std::max (r.getWidth() - 8, 0), r.getHeight(), juce::Justification::centred, 1, 0.8f);
    }
}

// JUCE calls this after the children are painted, so the drag feedback lies over the pictures and
// controls too.
void FxRackPage::paintOverChildren (juce::Graphics& g)
{
    if (dragging)
        paintDragFeedback (g);
}

// Veils the area below the strip first, so that the drop targets stand out on top of it, then
// veils the dragged card and draws the insertion mark last.
void FxRackPage::paintDragFeedback (juce::Graphics& g)
{
    const auto& pal = palette::get();
    const int m = margin();
    const auto below = belowStripBounds();
    g.setColour (pal.windowBackground.withAlpha ((juce::uint8) 140));
    g.fillRoundedRectangle ((float) m, (float) below.getY(), 348.0f, (float) below.getHeight(), pal.popupCorner);

    if (! regionBounds (2).isEmpty())
        for (int lane = 0; lane < 3; ++lane)
        {
            const auto colour = laneColour (lane);
            const auto target = dropTargetBounds (lane).toFloat();
            const bool hovered = dropLane == lane;
            g.setColour (colour.withAlpha (hovered ? 0.16f : 0.05f));
            g.fillRoundedRectangle (target, pal.boxCorner);
            if (hovered)
            {
                g.setColour (colour.withAlpha (0.95f));
                g.drawRoundedRectangle (target.reduced (0.5f), pal.boxCorner, 1.6f);
            }
            else
            {
                g.setColour (colour.withAlpha (0.4f));
                fxrack::drawDashedRoundedRectangle (g, target.reduced (0.5f), pal.boxCorner, 3.0f, 3.0f);
            }
        }

    if (dragSlot >= 0)
    {
        g.setColour (pal.windowBackground.withAlpha ((juce::uint8) 140));
        g.fillRoundedRectangle (slotBounds (dragSlot).toFloat(), pal.popupCorner);
    }
    // The mark stands at the left edge of slot dropIndex, while its colour comes from the dragged
    // slot's lane, so dragSlot must be a valid slot whenever dropIndex is set.
    if (dropIndex >= 0)
    {
        const auto colour = laneColour (slotLane (dragSlot));
        const float x0 = (float) slotBounds (dropIndex).getX();
        const float h = (float) stripHeight();
        g.setColour (colour);
        // The line covers 3.5 to 0.5 units left of the slot's edge, and the halo runs from 7 left
        // to 3 right; both are centred 2 units left of it.
        g.fillRoundedRectangle (x0 - 3.5f, (float) m, 3.0f, h, 1.5f);
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (x0 - 7.0f, (float) m, 10.0f, h, pal.controlCorner);
    }
}

juce::Colour FxRackPage::pulseColour (int target, juce::Colour c) const
{
    if (pulseLevel <= 0.0f || target != pulseTarget)
        return c;
    // pulseLevel falls from 1 to 0, so the sine runs through one full turn and its absolute value
    // peaks twice: the accent is full at 0.75 and 0.25, and absent at 1, 0.5 and 0.
    const float p = std::abs (std::sin ((1.0f - pulseLevel) * juce::MathConstants<float>::twoPi));
    return c.interpolatedWith (inheritedAccent (this), p);
}
} // namespace brevalon
