// The signal diagram of the FX page: where each occupied slot sends its
// signal (the SERIES row, BUS A and BUS B), the chain toggle of lane A into
// lane B, and the end boxes of the outputs.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/effects/EffectTable.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon
{
namespace
{
    // Both lists, like rowColour and the rows of RoutingLayout, are indexed by lane: 0 is the
    // series row, 1 is bus A and 2 is bus B.
    constexpr const char* rowNames[] = { "SERIES", "BUS A", "BUS B" };
    constexpr const char* endNames[] = { "DRY", "A", "B" };

    juce::Colour rowColour (int row)
    {
        const auto& pal = palette::get();
        return row == 0 ? pal.traceLight : (row == 1 ? pal.accentCool : pal.accentDefault);
    }

    // x + 0.5 .. inside by half a pixel, widths clamped at 0.
    juce::Rectangle<float> inset (juce::Rectangle<int> r, float by)
    {
        return { (float) r.getX() + by, (float) r.getY() + by, std::max ((float) r.getWidth() - 2.0f * by, 0.0f),
                 std::max ((float) r.getHeight() - 2.0f * by, 0.0f) };
    }

    // Lays the plain surface down first, so the wash tints the box and not the track line that
    // runs behind it. A wash with zero alpha is left out.
    void fillBox (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour wash, float corner)
    {
        const auto area = inset (r, 0.5f);
        if (area.isEmpty())
            return;
        g.setColour (palette::get().surface);
        g.fillRoundedRectangle (area, corner);
        if (wash.getAlpha() > 0)
        {
            g.setColour (wash);
            g.fillRoundedRectangle (area, corner);
        }
    }

    void outlineBox (juce::Graphics& g, juce::Rectangle<int> r, float by, juce::Colour colour, float corner)
    {
        const auto area = inset (r, by);
        if (area.isEmpty())
            return;
        g.setColour (colour);
        g.drawRoundedRectangle (area, corner, 1.0f);
    }
} // namespace

// Works out the positions of the diagram from region 2 and the current lanes, and paints nothing.
// Slots are sorted into three rows first, because the fullest row sets the one node width that the
// rows share.
FxRackPage::RoutingLayout FxRackPage::routingLayout() const
{
    RoutingLayout layout;
    const auto a = regionBounds (2);
    // 6 units are kept at each side, with 24 above the rows for the heading and 2 below them. A
    // region 146 high leaves 120, so each row gets 40.
    const int w0 = std::max (0, a.getWidth() - 12), h0 = std::max (0, a.getHeight() - 26);
    const int rowTop = a.getY() + 24, rowH = h0 / 3;

    std::array<std::vector<RoutingNode>, 3> rows;
    for (int s = 0; s < slotCount; ++s)
        if (const int type = slotType (s); type != 0)
        {
            // A slot without a lane parameter is put in the bus A row. The lane indexes rows
            // directly, so slotLane must stay within 0 to 2.
            const int lane = slotLaneParameters[(size_t) s] != nullptr ? slotLane (s) : 1;
            rows[(size_t) lane].push_back ({ type, s, lane, {} });
        }

    // Label, end box and gap each take no more than is left, so a narrow page gives zero widths
    // and not negative ones. With w0 = 336 the label takes 50, the end box 40 and the gap 14,
    // leaving a track of 232.
    const int labelX = a.getX() + 6, labelW = std::min (w0, 50);
    const int trackX = labelX + labelW;
    int rest = w0 - labelW;
    const int endW = std::min (rest, 40);
    const int endX = trackX + rest - endW;
    rest -= endW;
    rest -= std::min (rest, 14);
    const int trackW = rest;

    // Counting at least four keeps the nodes of a sparse rack from growing wide. The 44 units are
    // the chain toggle's 30 plus a gap of 14: a track of 232 gives (232 - 56 - 44) / 4 = 33 per
    // node. Too narrow a track gives zero or less, and paintRouting skips such nodes.
    const int most = std::max ({ 4, (int) rows[0].size(), (int) rows[1].size(), (int) rows[2].size() });
    const int nodeW = std::min (112, (trackW - 14 * most - 44) / most);
    const int nodeH = std::min (24, rowH - 8);
    const int rowHeight = std::max (0, rowH);
    const int firstX = trackX + 14;
    const int nodeTop = rowTop + rowHeight / 2 - nodeH / 2;
    const int endTop = rowTop + (rowHeight - nodeH) / 2;

    for (int r = 0; r < 3; ++r)
    {
        const auto i = (size_t) r;
        const int rowY = rowTop + r * rowH;
        layout.trackBounds[i] = { trackX, rowY, trackW, rowHeight };
        layout.labelBounds[i] = { labelX, rowY, labelW, rowHeight };
        layout.endBounds[i] = { endX, endTop + r * rowH, endW, nodeH };
        layout.rowBounds[i] = { labelX, rowY, std::max (0, trackW + labelW), rowHeight };
        int x = firstX;
        for (auto node : rows[i])
        {
            node.bounds = { x, nodeTop + r * rowH, nodeW, nodeH };
            layout.nodes.push_back (node);
            x += nodeW + 14;
        }
        layout.rowEmpty[i] = rows[i].empty();
        if (layout.rowEmpty[i])
            layout.placeholderBounds[i] = { firstX, nodeTop + r * rowH, nodeW, nodeH };
    }
    // Sits on the bus A row at the right end of the track. Being 4 units shorter and 2 lower than
    // a node, it shares the nodes' centre line.
    layout.chainBounds = { trackX + trackW - 30, nodeTop + rowH + 2, 30, nodeH - 4 };

    // The traces appear from a height of 319, the same limit at which the timer starts filling
    // their history, so the two must change together.
    if (getHeight() > 318)
        for (int r = 0; r < 3; ++r)
        {
            int right = firstX + nodeW;
            for (const auto& node : layout.nodes)
                if (node.lane == r)
                    right = std::max (right, node.bounds.getRight());
            // 28 is a gap of 14 at each end; the bus A row adds the toggle's 30. With a track of
            // 232 and one node of 33, row 0 has 232 - 47 - 28 = 157 left. Anything under 60 gets
            // no trace.
            const int freeWidth = trackX + trackW - right - (r == 1 ? 58 : 28);
            if (freeWidth > 59)
                layout.traceBounds[(size_t) r] = { right + 14, rowTop + r * rowH + 3, freeWidth, rowHeight - 6 };
        }
    return layout;
}

// Paints from back to front: the track lines run behind the nodes and the boxes are drawn over
// them, so the order of the loops matters. routingLayout gives the places, while the parameters
// and output buses give the states.
void FxRackPage::paintRouting (juce::Graphics& g)
{
    const auto& pal = palette::get();
    const auto layout = routingLayout();
    const int active = activeSlot();
    const bool busOn = isFxBusOn();
    auto* chain = parameters.getParameter ("fx-chain-ab");
    const bool chained = chain != nullptr && chain->getValue() > 0.5f;
    const auto ink = palette::brightInk(), dimInk = palette::mutedInk();
    const float corner = pal.controlCorner;
    const auto tabFont = fxrack::roleFont (fonts::Tab), chipFont = fxrack::roleFont (fonts::Chip),
               switchFont = fxrack::roleFont (fonts::Switch);

    std::array<int, 3> centre {};
    for (int r = 0; r < 3; ++r)
    {
        const auto i = (size_t) r;
        const bool lit = r == 0 || busOn;
        const auto track = layout.trackBounds[i];
        const int cy = track.getY() + track.getHeight() / 2;
        centre[i] = cy;

        g.setFont (tabFont);
        g.setColour ((r == 0 ? dimInk : rowColour (r)).withAlpha (lit ? 0.9f : 0.4f));
        g.drawText (rowNames[r], layout.labelBounds[i], juce::Justification::centredLeft, false);

        const auto line = rowColour (r).withAlpha (lit ? 0.5f : 0.18f);
        const float x0 = (float) layout.labelBounds[i].getRight() - 4.0f;
        // When chained, lane A's line stops at the toggle and loses its end arrow, because the
        // link below carries it on to lane B.
        const float x1 = (float) (r == 1 && chained ? layout.chainBounds.getX() : layout.endBounds[i].getX());
        g.setColour (line);
        g.fillRect (x0, (float) cy - 0.75f, x1 - x0, 1.5f);
        g.fillEllipse (x0 - 2.5f, (float) cy - 2.5f, 5.0f, 5.0f);
        if (! (r == 1 && chained))
            fxrack::paintArrowHead (g, x1, (float) cy, line);
        for (const auto& node : layout.nodes)
            if (node.lane == r)
                fxrack::paintArrowHead (g, (float) node.bounds.getX(), (float) cy, line);
    }

    // The link leaves the toggle on the right, drops to the top of row B, runs back to the left
    // and comes down on B's line near its label, ahead of B's nodes.
    if (chained)
    {
        const auto c = layout.chainBounds;
        const float laneB = (float) centre[2];
        const float x = (float) layout.labelBounds[2].getRight() + 4.0f;
        juce::Path link;
        link.startNewSubPath ((float) c.getRight(), (float) c.getCentreY());
        link.lineTo ((float) c.getRight() + 6.0f, (float) c.getCentreY());
        link.lineTo ((float) c.getRight() + 6.0f, (float) layout.trackBounds[2].getY());
        link.lineTo (x, (float) layout.trackBounds[2].getY());
        link.lineTo (x, laneB - 3.0f);
        const auto colour = pal.accentCool.withAlpha (busOn ? 0.6f : 0.2f);
        g.setColour (colour);
        g.strokePath (link.createPathWithRoundedCorners (4.0f), juce::PathStrokeType (1.5f));
        juce::Path head;
        head.addTriangle (x - 3.0f, laneB - 6.0f, x + 3.0f, laneB - 6.0f, x, laneB - 1.0f);
        g.fillPath (head);
    }

    for (int r = 0; r < 3; ++r)
        if (const auto i = (size_t) r; layout.rowEmpty[i] && ! layout.placeholderBounds[i].isEmpty()
                                       && layout.placeholderBounds[i].getWidth() > 0)
        {
            const auto box = layout.placeholderBounds[i].toFloat();
            g.setColour (pal.surface);
            g.fillRoundedRectangle (box, corner);
            g.setColour (dimInk.withAlpha ((juce::uint8) 76));
            fxrack::drawDashedRoundedRectangle (g, box.reduced (0.5f), corner, 3.0f, 3.0f);
        }

    for (int r = 0; r < 3; ++r)
        if (const auto area = layout.traceBounds[(size_t) r]; ! area.isEmpty())
            paintLaneTrace (g, r, area);

    {
        const bool hovered = hoverPart == Part::chainLink;
        const auto c = layout.chainBounds;
        const float wash = chained ? (hovered ? 0.34f : 0.24f) : (hovered ? 0.12f : 0.0f);
        fillBox (g, c, pal.accentDefault.withAlpha (wash), corner);
        outlineBox (g, c, 1.0f, pal.accentDefault.withAlpha (chained ? 0.75f : (hovered ? 0.45f : 0.25f)), corner);
        g.setFont (chipFont);
        g.setColour (chained ? ink.withAlpha ((juce::uint8) 242) : dimInk.withAlpha (hovered ? 0.75f : 0.5f));
        // The bytes are passed as UTF-8 explicitly, because juce::String expects a plain char
        // pointer to hold ASCII.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")) + "B", c, juce::Justification::centred, false);
    }

    for (int r = 0; r < 3; ++r)
    {
        // While chained, the end box of A is dimmed, since its signal goes to B.
        const bool lit = r == 0 || (busOn && ! (r == 1 && chained));
        // Output bus 0 is the main output, so rows 0 to 2 look at buses 1 to 3. An enabled bus
        // gives the box a stronger fill; a missing or disabled one leaves it faint.
        auto* bus = processor.getBus (false, r + 1);
        const bool ownOutput = bus != nullptr && bus->isEnabled();
        const auto colour = rowColour (r);
        const auto box = layout.endBounds[(size_t) r];
        fillBox (g, box, colour.withAlpha (ownOutput ? (lit ? 0.3f : 0.12f) : (lit ? 0.1f : 0.04f)), corner);
        outlineBox (g, box, 1.0f, colour.withAlpha (lit ? 0.7f : 0.25f), corner);
        g.setFont (chipFont);
        g.setColour (lit ? ink.withAlpha (0.95f) : dimInk.withAlpha (0.45f));
        g.drawText (endNames[r], box, juce::Justification::centred, false);
    }

    for (const auto& node : layout.nodes)
    {
        const auto b = node.bounds;
        if (b.getWidth() <= 0 || b.getHeight() <= 0)
            continue;
        const bool live = isSlotActive (node.slot);
        const bool hovered = hoverPart == Part::signalNode && hoverIndex == node.slot;
        const auto colour = rowColour (node.lane);
        fillBox (g, b, colour.withAlpha (live ? (hovered ? 0.3f : 0.2f) : (hovered ? 0.14f : 0.06f)), corner);
        if (getHeight() > 318 && live)
        {
            const auto& ring = traceHistory[(size_t) node.slot];
            const float v = juce::jlimit (0.0f, 1.0f, ring[(size_t) ((traceWriteIndex + traceLength - 1) % traceLength)]);
            g.setColour (colour.withAlpha ((juce::uint8) 56));
            // The level bar grows from the left inside a border of 2: a node 34 wide at v = 0.5
            // gets a bar of 15.
            g.fillRoundedRectangle ((float) b.getX() + 2.0f, (float) b.getY() + 2.0f,
                                    std::max (((float) b.getWidth() - 4.0f) * v, 0.0f),
                                    std::max ((float) b.getHeight() - 4.0f, 0.0f), corner);
        }
        outlineBox (g, b, 1.0f, colour.withAlpha (node.slot == active ? 0.95f : (live ? 0.6f : 0.24f)), corner);
        // A second outline one unit further in makes the active node's border twice as thick.
        if (node.slot == active)
            outlineBox (g, b, 2.0f, colour.withAlpha (0.95f), corner);
        g.setFont (switchFont);
        g.setColour (live ? ink.withAlpha (0.95f) : dimInk.withAlpha (0.45f));
        g.drawFittedText (juce::String (fxrack::displayName (node.effect)).toUpperCase(), b.getX() + 3, b.getY(),
                          std::max (0, b.getWidth() - 6), std::max (0, b.getHeight()), juce::Justification::centred,
                          1, 0.8f);
    }
}

} // namespace brevalon
