// The FX page's live pictures: each slot's effect picture with its level bar,
// and the scrolling level traces of the three lanes in the signal diagram.

#include "ui/pages/fxrack/FxRackPage.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxPictures.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>

namespace brevalon
{
// Sample 0 is the oldest entry, just past traceWriteIndex in the ring, and sample traceLength - 1
// wraps round to the newest. The top 48 dB map onto 0..1 before scale is applied: 0.1 is -20 dB,
// so (-20 + 48) / 48 gives about 0.58.
float FxRackPage::traceLevel (int ring, int sample, float scale) const
{
    if (ring < 0 || ring >= (int) traceHistory.size())
        return 0.0f;
    const float v = traceHistory[(size_t) ring][(size_t) ((traceWriteIndex + sample + 1) % traceLength)];
    // Written as a negated test so that NaN is turned away along with zero and negative values,
    // before the logarithm.
    if (! (v > 0.0f))
        return 0.0f;
    const float db = std::max (20.0f * std::log10 (std::min (v, 1.0f)), -48.0f);
    return juce::jlimit (0.0f, 1.0f, (db + 48.0f) / 48.0f) * scale;
}

// Linear, unlike traceLevel(), and without a range check, so the slot must be a valid ring index.
float FxRackPage::newestSlotLevel (int slot) const
{
    return juce::jlimit (0.0f, 1.0f, traceHistory[(size_t) slot][(size_t) traceWriteIndex]);
}

juce::Colour FxRackPage::slotPictureColour (int slot) const
{
    auto c = lookAdjustedColour (slotAccentColour (slot));
    // An inactive slot keeps its hue with 30% of its saturation and 55% of its alpha, so an opaque
    // 255 becomes 140.
    if (! isSlotActive (slot))
        c = c.withSaturation (std::min (1.0f, c.getSaturation() * 0.3f))
                .withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * 0.55f)));
    return c;
}

FxRackPage::SlotPicture::SlotPicture (FxRackPage& owner, int s) : page (owner), slot (s)
{
    // An opaque component promises JUCE to fill its whole bounds, which is why paint() lays the
    // page's background first. Clicks pass through to the page.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void FxRackPage::SlotPicture::paint (juce::Graphics& g)
{
    // Drawn in the page's coordinates, over the page's background there.
    g.setOrigin (-getPosition());
    page.paintBackgroundPart (g, getBounds());
    page.paintSlotTrace (g, slot);
}

void FxRackPage::placeSlotPictures()
{
    // Pictures are made on the first call and reused after it, so a new layout just moves them. A
    // slot without room has its picture hidden.
    for (int s = 0; s < slotCount; ++s)
    {
        auto& picture = slotPictures[(size_t) s];
        if (picture == nullptr)
        {
            picture = std::make_unique<SlotPicture> (*this, s);
            addChildComponent (*picture);
        }
        const auto bounds = slotTraceBounds (s);
        picture->setBounds (bounds);
        picture->setVisible (! bounds.isEmpty());
    }
}

void FxRackPage::paintSlotTrace (juce::Graphics& g, int slot)
{
    const auto r = slotTraceBounds (slot);
    if (r.isEmpty())
        return;
    ++slotTracePaints[(size_t) slot];

    const auto& pal = palette::get();
    // Its well is in the page's background image.
    const auto area = r.toFloat();

    const auto c = slotPictureColour (slot);
    const float level = newestSlotLevel (slot);
    const int type = slotType (slot);
    {
        // The saved state ends the rounded clip with this block, so that the level bar below is
        // drawn without it.
        const juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, pal.controlCorner);
        g.reduceClipRegion (clip);
        // 16 px go to the margins and 7 to the level bar on the right: an area 100 px wide leaves
        // 77 for the picture.
        const float w = std::max (std::max (area.getWidth() - 16.0f, 0.0f) - 7.0f, 0.0f);
        const float h = std::max (area.getHeight() - 14.0f, 0.0f);
        fxpictures::paint (g, type, { area.getX() + 8.0f, area.getY() + 7.0f, w, h }, c,
                           [this, slot] (int i) { return slotParameterValue (slot, i); },
                           juce::Time::getMillisecondCounterHiRes() / 1000.0, isSlotActive (slot) ? level : 0.0f);
    }

    const float innerW = std::max (area.getWidth() - 6.0f, 0.0f);
    const float bw = std::min (innerW, 4.0f), bh = std::max (area.getHeight() - 6.0f, 0.0f);
    const float x = area.getX() + 3.0f + innerW - bw, y = area.getY() + 3.0f;
    g.setColour (pal.textSecondary.withAlpha ((juce::uint8) 46));
    g.fillRoundedRectangle (x, y, bw, bh, pal.smallCorner);
    g.setColour (c);
    g.fillRoundedRectangle (x, y + bh - bh * level, bw, bh * level, pal.smallCorner);
}

int FxRackPage::seriesTraceSlot() const
{
    // Searched from the end, so the last active slot of lane 0 supplies the lane's trace; -1 means
    // there is none and nothing is drawn.
    for (int s = slotCount - 1; s >= 0; --s)
        if (slotLane (s) == 0 && isSlotActive (s))
            return s;
    return -1;
}

void FxRackPage::paintLaneTrace (juce::Graphics& g, int lane, juce::Rectangle<int> area)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    const int ring = lane == 0 ? seriesTraceSlot() : (lane == 1 ? 6 : 7);
    if (ring < 0)
        return;

    const auto& pal = palette::get();
    const auto colour = lane == 0 ? pal.traceLight : (lane == 1 ? pal.accentCool : pal.accentDefault);
    const auto t = area.toFloat();
    const float centre = t.getY() + t.getHeight() * 0.5f, amplitude = 0.32f * t.getHeight();
    const float step = t.getWidth() / (float) (traceLength - 1);

    juce::Path trace;
    // A point takes a marker and two coordinates, for two edges of traceLength points, plus one
    // marker for the close.
    trace.preallocateSpace (3 * 2 * traceLength + 1);
    for (int j = 0; j < traceLength; ++j)
    {
        const float px = t.getX() + (float) j * step, py = centre - amplitude * traceLevel (ring, j);
        if (j == 0)
            trace.startNewSubPath (px, py);
        else
            trace.lineTo (px, py);
    }
    // Back from right to left along the mirrored lower edge, so that both edges form one closed
    // outline around the centre.
    for (int j = traceLength - 1; j >= 0; --j)
        trace.lineTo (t.getX() + (float) j * step, centre + amplitude * traceLevel (ring, j));
    trace.closeSubPath();

    g.setColour (colour.withAlpha ((juce::uint8) 36));
    g.fillPath (trace);
    g.setColour (colour.withAlpha ((juce::uint8) 140));
    g.strokePath (trace, juce::PathStrokeType (1.0f));
}
} // namespace brevalon
