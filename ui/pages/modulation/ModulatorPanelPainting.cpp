// The panel's own painting: the card, the page column (sliding highlight,
// tabs with labels, route counts, activity previews, grips, bypass boxes,
// separators, scroll bar), the wells, the current page's canvas, and over the
// children the envelope time scroller.

#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CanvasPainters.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/ScaleKeyboard.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Samples kept per page in the shared activity ring. Page i owns slots i * 64 to i * 64 + 63,
    // so the code that writes the ring must use the same length.
    constexpr int historyLength = 64;
    // Both limits are compared with a strict "greater than": a panel 318 high or a tab 26 high
    // still shows its label without a preview.
    constexpr int tallPanel = 318;
    constexpr int tallTab = 26;

    // Reads the parameter's normalised value, held to 0..1. A missing parameter gives 0.5, the
    // same middle value passed as the fallback for a reading that is not finite.
    float masterValue (const juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* p = state.getParameter (id);
        return p != nullptr ? juce::jlimit (0.0f, 1.0f, params::finiteOr (p->getValue(), 0.5f)) : 0.5f;
    }

    void strokePreview (juce::Graphics& g, const juce::Path& path)
    {
        g.strokePath (path, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

// Maps a sample to a height in the box, clamping it first so the trace cannot leave the box. For a
// box from y 10 to 30, bipolar 1, 0 and -1 land at 10, 20 and 30, while unipolar 0.25 lands at 25.
float historySampleY (juce::Rectangle<float> box, float value, bool bipolar)
{
    if (bipolar)
        return box.getY() + box.getHeight() * 0.5f - box.getHeight() * juce::jlimit (-1.0f, 1.0f, value) * 0.5f;
    return box.getBottom() - box.getHeight() * juce::jlimit (0.0f, 1.0f, value);
}

// Recounts when the route revision or the number of pages has changed, so ordinary repaints cost
// one comparison. Pages without a source keep the 0 they are assigned here. paint() calls this
// before it asks for any count.
void ModulatorPanel::refreshRouteCounts()
{
    const auto revision = routeRevisionOf (&processor);
    if (revision == countedRevision && (int) routeCounts.size() == pageCount())
        return;
    ++routeRecounts;
    countedRevision = revision;
    routeCounts.assign ((size_t) pageCount(), 0);
    for (int i = 0; i < pageCount(); ++i)
        if (const auto source = pageSource (i); source.isNotEmpty())
            routeCounts[(size_t) i] = processor.matrix.countSourceRoutes (source);
}

// A page outside the counted range, or any page before the first count, reads as 0 and so shows no
// number.
int ModulatorPanel::routeCountOf (int page) const
{
    return page >= 0 && page < (int) routeCounts.size() ? routeCounts[(size_t) page] : 0;
}

// Draws a canvas's still part through a cached layer. Whatever the painter's output depends on
// must be in layerKey, either from the caller or from the words added here, or a change to it
// would leave an old picture on screen.
void ModulatorPanel::drawCanvasLayer (juce::Graphics& g, juce::Rectangle<float> plot,
                                      const std::function<void (juce::Graphics&)>& painter)
{
    // The caller's words first; then what every canvas's still part is drawn from.
    LayerKeyWriter key { layerKey };
    key.word ((juce::uint32) currentPage());
    key.rect (plot);
    key.rect (wellUnderCanvas);
    key.word (curveColour().getARGB());
    key.word (isSnapOn() ? 1u : 0u);
    const auto* model = currentModel();
    // No model is written as -1, which becomes the largest 32-bit value and so cannot be mistaken
    // for a real grid size.
    key.word ((juce::uint32) (model != nullptr ? model->gridColumns() : -1));
    key.word ((juce::uint32) (model != nullptr ? model->gridRows() : -1));
    key.palette();
    // Grown outwards to whole pixels, so a plot from 10.4 to 50.2 gets a layer from 10 to 51 and
    // loses no edge.
    const auto inPlot = plot.getSmallestIntegerContainer();
    // Without a well to hold, the layer covers the plot alone. paint() sets wellUnderCanvas for
    // LFO and envelope pages and empties it again at its end, so this choice depends on where in
    // the paint the call comes.
    if (wellUnderCanvas.isEmpty())
    {
        canvasLayer.draw (g, inPlot.toFloat(), layerKey, painter);
        return;
    }
    canvasLayer.draw (g, wellUnderCanvas.toFloat(), layerKey,
                      [&] (juce::Graphics& layer)
                      {
                          // The well goes in before the clip is narrowed, because it reaches
                          // beyond the plot. The painter then draws on top and cannot mark the
                          // well outside the plot.
                          paintGridWell (layer, wellUnderCanvas.toFloat(), 8, 4);
                          const juce::Graphics::ScopedSaveState save (layer);
                          layer.reduceClipRegion (inPlot);
                          painter (layer);
                      });
}

// Paints from back to front: backdrop and card, page column, scroll bar, switch captions, wells,
// then the current page's canvas. wellUnderCanvas is set at the start for the canvas painting at
// the end.
void ModulatorPanel::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto accent = panelAccentOf (*this);
    const auto* page = currentPagePointer();
    // An LFO's or an envelope's canvas keeps its well in its cached layer; the
    // well's fill hides what lies under it, all but its rounded corners.
    const bool curvePage = page != nullptr && page->custom == nullptr && (page->entry.envelope >= 0 || page->entry.lfo >= 1);
    wellUnderCanvas = curvePage ? canvasBounds() : juce::Rectangle<int>();
    const auto grid = tabGridArea();
    {
        const juce::Graphics::ScopedSaveState save (g);
        // Skips pixels the canvas well will cover later. The inset keeps its rounded corners
        // painted: a corner of 4 leaves a 5 pixel rim. A translucent well needs the card beneath
        // it, so nothing is skipped then.
        if (! wellUnderCanvas.isEmpty() && p.graphBackground.isOpaque() && p.wellLight.isOpaque())
            g.excludeClipRegion (wellUnderCanvas.reduced ((int) std::ceil (p.controlCorner) + 1));
        {
            // The card's opaque fill covers the backdrop, all but its rounded corners.
            const juce::Graphics::ScopedSaveState backdrop (g);
            if (p.surface.isOpaque() && p.surfaceTop.isOpaque())
                g.excludeClipRegion (cardArea().reduced ((int) std::ceil (p.popupCorner) + 1));
            g.fillAll (p.editorBackdrop);
        }
        draw::surface (g, cardArea().toFloat(), p.popupCorner);
    }
    // The empty test matters because expanding an empty rectangle by 3 would still give a 6 by 6
    // well.
    if (! grid.isEmpty())
        draw::well (g, grid.toFloat().expanded (3.0f), p.controlCorner);

    g.setFont (fonts::tab());
    {
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (pageColumnArea());
        refreshRouteCounts();

        // The highlight eases on every paint, drawn or not.
        juce::Rectangle<float> eased;
        if (const auto currentTab = tabBounds (currentPage()).toFloat(); ! currentTab.isEmpty())
        {
            const float scroll = (float) tabScroll;
            // The easing runs in unscrolled coordinates, so scrolling moves the highlight at once
            // and only a change of tab glides. A tab at y 40 with a scroll of 30 eases towards 70,
            // and after scrolling to 50 it sits at y 20, still 70.
            eased = ease::bounds (this, currentTab.translated (0.0f, scroll)).translated (0.0f, -scroll);
        }
        // A repaint of the canvas alone lays out no tab.
        const bool columnShows = ! g.isClipEmpty();
        if (columnShows && ! eased.isEmpty())
            draw::chipButton (g, eased, {}, true, false, false, accent, juce::Justification::centred, true);

        const bool tall = showActivity && getHeight() > tallPanel;
        for (int i = 0; columnShows && i < pageCount(); ++i)
        {
            const auto tab = tabBounds (i).toFloat();
            if (tab.isEmpty())
                continue;
            const auto& e = entry (i);
            const bool isCurrent = i == currentPage(), hovered = i == hoveredPage && ! isCurrent;
            const bool bypassed = isSourceBypassed (i);
            const bool withPreview = tall && tab.getHeight() > (float) tallTab;
            if (bypassed && ! isCurrent)
            {
                g.setColour (juce::Colours::black.withAlpha (0.28f));
                g.fillRoundedRectangle (tab, p.chipCorner);
            }
            draw::chipButton (g, tab, {}, isCurrent, hovered, false, accent, juce::Justification::centred, false);

            // Bypass outranks the other states, so even the current page's label goes faint when
            // its source is bypassed.
            const auto labelColour = bypassed ? palette::mutedInk().withAlpha (0.5f)
                                   : isCurrent ? accent.brighter (0.15f)
                                   : hovered   ? palette::brightInk()
                                               : palette::mutedInk();
            // With a preview the label keeps the top 24 pixels. In a tab 60 high that leaves 36
            // below, or 26 for the trace after its margins.
            auto label = withPreview ? tab.withHeight (24.0f) : tab;
            const int count = routeCountOf (i);
            if (count > 0)
            {
                const auto box = label;
                // The label gives up 9 pixels on the right so its centred text moves away from the
                // number, which is placed from the untrimmed box.
                label = label.withTrimmedRight (9.0f);
                g.setColour ((isCurrent ? labelColour : palette::mutedInk()).withAlpha (0.75f));
                g.drawText (juce::String (count), box.withLeft (box.getRight() - 12.0f).withTrimmedRight (1.0f),
                            juce::Justification::centredRight, false);
            }
            g.setColour (labelColour);
            g.drawFittedText ((e.groupCaption.isNotEmpty() ? e.groupCaption : e.title).toUpperCase(), label.toNearestInt(),
                              juce::Justification::centred, 1, 0.8f);

            if (withPreview)
            {
                const auto box = tab.withTrimmedTop (24.0f).reduced (6.0f, 5.0f);
                g.setColour (juce::Colours::black.withAlpha (isCurrent ? 0.22f : 0.16f));
                g.fillRoundedRectangle (box.expanded (3.0f, 2.0f), 2.0f);
                const auto stroke = accent.withAlpha (bypassed ? 0.25f : (isCurrent ? 0.95f : 0.6f));
                if (e.special == 2 && e.lfo < 1 && e.envelope < 0)
                {
                    constexpr float hold = 0.375f;
                    const float a = curves::timeScale (masterValue (state, "master-env-attack")) * 0.25f;
                    const float d = curves::timeScale (masterValue (state, "master-env-decay")) * 0.4f;
                    const float s = curves::tilt (0.6f, masterValue (state, "master-env-sustain"));
                    const float r = curves::timeScale (masterValue (state, "master-env-release")) * 0.6f;
                    // The floor 1.625 is 0.25 + 0.4 + 0.375 + 0.6, the length of the dashed
                    // reference shape. Shorter settings therefore look shorter instead of being
                    // stretched to fit. Longer ones widen the span: 0.5 + 0.8 + 0.375 + 1.2 gives
                    // 2.875, and the reference then takes about 57% of the width.
                    const float span = std::max (a + d + hold + r, 1.625f);
                    const auto mapper = [&] (float t, float level)
                    { return juce::Point<float> (box.getX() + t / span * box.getWidth(), box.getBottom() - box.getHeight() * level); };
                    juce::Path dashed;
                    const float dashes[] { 2.0f, 2.0f };
                    // The dashes come back as an outline, so they are filled, not stroked. The
                    // reference goes first, leaving the live curve on top.
                    juce::PathStrokeType (1.0f).createDashedStroke (dashed, buildAdsrPath (mapper, 0.25f, 0.4f, 0.6f, 0.6f, hold), dashes, 2);
                    g.setColour (palette::mutedInk().withAlpha (0.45f));
                    g.fillPath (dashed);
                    g.setColour (stroke);
                    strokePreview (g, buildAdsrPath (mapper, a, d, s, r, hold));
                }
                else if (e.lfo >= 1 || e.envelope >= 0)
                {
                    auto* unipolar = e.lfo >= 1 ? state.getParameter ("lfo" + juce::String (e.lfo) + "-unipolar") : nullptr;
                    // An LFO whose parameter is missing counts as bipolar. Envelopes are unipolar
                    // here, with their base line on the bottom pixel row instead of the centre.
                    const bool bipolar = e.lfo >= 1 && (unipolar == nullptr || unipolar->getValue() <= 0.5f);
                    g.setColour (palette::mutedInk().withAlpha (0.18f));
                    g.fillRect (juce::Rectangle<float> (box.getX(), bipolar ? box.getCentreY() : box.getBottom() - 1.0f, box.getWidth(), 1.0f));
                    // Page 2 needs 192 samples, for example. Until the ring is that long the page
                    // shows its base line alone, and no read runs past the end.
                    if ((int) activityHistory.size() >= (i + 1) * historyLength)
                    {
                        juce::Path history;
                        for (int j = 0; j < historyLength; ++j)
                        {
                            // Oldest first: the slot after the one written last, wrapped into the ring.
                            const int slot = (((activityWriteIndex + 1 + j) % historyLength) + historyLength) % historyLength;
                            const float v = params::finiteOr (activityHistory[(size_t) (i * historyLength + slot)], 0.0f);
                            // Dividing by 63 rather than 64 puts the last sample exactly on the
                            // right edge.
                            const juce::Point<float> point (box.getX() + (float) j * box.getWidth() / (float) (historyLength - 1),
                                                            historySampleY (box, v, bipolar));
                            if (j == 0)
                                history.startNewSubPath (point);
                            else
                                history.lineTo (point);
                        }
                        g.setColour (stroke);
                        strokePreview (g, history);
                    }
                }
            }

            // A pressed page keeps its grip even when the pointer is no longer over it. Pages
            // without a source get neither grip nor bypass box.
            if ((i == hoveredPage || i == pressedPage) && pageSource (i).isNotEmpty())
                paintGrip (g, i, isCurrent);
            if (pageSource (i).isNotEmpty())
                paintBypassBox (g, i, i == hoveredPage, bypassed);
            if (tabHasSeparator (i))
            {
                g.setColour (palette::mutedInk().withAlpha (0.25f));
                g.fillRect (juce::Rectangle<float>::leftTopRightBottom (tab.getX() + 6.0f, tab.getY() - 1.0f, tab.getRight() - 6.0f, tab.getY()));
            }
        }
    }

    // Adding half the column count rounds each divider to the nearest pixel: a width of 100 in 3
    // columns puts them at 33 and 67.
    if (const int columns = tabColumns(); columns > 1 && ! grid.isEmpty())
    {
        g.setColour (palette::mutedInk().withAlpha (0.14f));
        for (int j = 1; j < columns; ++j)
            g.fillRect (grid.getX() + (grid.getWidth() * j + columns / 2) / columns, grid.getY() + 4, 1, grid.getHeight() - 8);
    }
    if ((pageColumnHovered || tabScrollDragging) && maxTabScroll() > 0)
    {
        // The cast picks the 0..255 form of alpha, so 18 is about 7%; the float form expects 0..1.
        g.setColour (palette::brightInk().withAlpha ((juce::uint8) 18));
        g.fillRoundedRectangle (tabScrollTrack().toFloat(), 2.0f);
        g.setColour (palette::brightInk().withAlpha (tabScrollDragging ? 0.62f : (tabScrollThumbHovered ? 0.45f : 0.28f)));
        g.fillRoundedRectangle (tabScrollThumb().toFloat(), 2.0f);
    }
    paintSwitchCaptions (g);

    if (page == nullptr)
        return;
    if (page->custom == nullptr)
    {
        draw::well (g, captionStripArea().reduced (0, 1).toFloat(), p.controlCorner);
        if (hasSideColumn())
        {
            const auto side = sideColumnArea();
            const int left = canvasBounds().getRight() + 3;
            // When the side column ends at or before the gap beside the canvas, the width would be
            // zero or negative, so no well is drawn.
            if (side.getRight() > left)
                draw::well (g, juce::Rectangle<int> (left, side.getY(), side.getRight() - left, canvasBounds().getHeight()).toFloat(), p.controlCorner);
        }
        // Curve pages skip this because drawCanvasLayer paints the same well into their layer.
        if (! curvePage)
            paintGridWell (g, canvasBounds().toFloat(), 8, 4);
    }
    const auto plot = plotArea();
    const auto& e = page->entry;
    // The first match wins. Envelopes count from 0, LFOs and trackers from 1, which is why the
    // tests differ.
    if (e.envelope >= 0)
        paintEnvelopeCanvas (g, plot, e.envelope);
    else if (e.lfo >= 1)
        paintLfoCanvas (g, plot, e.lfo);
    else if (e.tracker >= 1)
        paintTrackerCanvas (g, plot, e.tracker);
    else if (e.special == 1)
        paintScaleKeyboard (g, plot, *this, state);
    else if (e.special == 2)
        paintMasterEnvelope (g, plot);
    // Cleared so that a drawCanvasLayer call made outside this paint caches the plot alone.
    wellUnderCanvas = {};
}

// Draws the time scroll bar above the child components. An empty thumb or canvas means there is
// nothing to show.
void ModulatorPanel::paintOverChildren (juce::Graphics& g)
{
    const auto thumb = timeThumbArea().toFloat();
    if (canvasBounds().isEmpty() || thumb.isEmpty())
        return;
    const float alpha = timeScrollDragging ? 0.62f : (timeScrollThumbHovered ? 0.45f : (canvasHovered ? 0.28f : 0.18f));
    const bool full = timeScrollDragging || timeScrollThumbHovered;
    // At rest the bar shrinks to a strip at most 3 pixels high, 2 above the bottom edge: an area
    // from y 90 to 100 shows 95 to 98. Hovering the thumb or dragging brings back the full height.
    const auto band = [full] (juce::Rectangle<float> r)
    { return full ? r : juce::Rectangle<float> (r.getX(), r.getBottom() - 2.0f - std::min (3.0f, r.getHeight()), r.getWidth(), std::min (3.0f, r.getHeight())); };
    const float corner = full ? 2.0f : 1.5f;
    g.setColour (palette::brightInk().withAlpha ((juce::uint8) 18));
    g.fillRoundedRectangle (band (timeTrackArea().toFloat()), corner);
    g.setColour (palette::brightInk().withAlpha (alpha));
    g.fillRoundedRectangle (band (thumb), corner);

    const auto bar = timeBarArea().toFloat();
    if (bar.getWidth() > 37.0f && bar.getHeight() > 0.0f && (timeScrollDragging || timeScrollThumbHovered || canvasHovered))
    {
        const float cy = bar.getCentreY();
        // The direction sets which side of the tip the arms lie on: -1 puts them to the right, so
        // the chevron points left.
        const auto chevron = [&] (float tipX, float direction)
        {
            juce::Path c;
            c.startNewSubPath (tipX - direction * 2.5f, cy - 2.5f);
            c.lineTo (tipX, cy);
            c.lineTo (tipX - direction * 2.5f, cy + 2.5f);
            g.strokePath (c, juce::PathStrokeType (1.0f));
        };
        for (int side = 0; side < 2; ++side)
        {
            // Side 0 is the left pair and 1 the right, so any other hoveredScrollArrow value
            // lights neither. Unlit arrows reach at most 0.72 while dragging, still below the 0.8
            // of a hovered one.
            g.setColour (palette::brightInk().withAlpha (hoveredScrollArrow == side ? 0.8f : juce::jmin (1.0f, alpha + 0.1f)));
            if (side == 0)
            {
                chevron (bar.getX() + 2.5f, -1.0f);
                chevron (bar.getX() + 6.0f, -1.0f);
            }
            else
            {
                chevron (bar.getRight() - 3.5f, 1.0f);
                chevron (bar.getRight() - 7.0f, 1.0f);
            }
        }
    }
}
} // namespace brevalon
