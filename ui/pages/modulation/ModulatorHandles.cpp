// The modulation handles of an envelope canvas: which targets receive routes,
// which source a handle stands for, where it lies, the amount a pointer height
// means, the route edits a handle makes and the trace of the hovered source.
// A modulation source dropped onto a target makes its route.

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/Curves.h"
#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/editor/InterfaceSettings.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float handleOffset = 18.0f; // a level handle's distance right of its node
    // Radius in pixels around the handle's centre; a pointer at exactly this distance still hits.
    constexpr float handleReach = 10.0f;
    // handlePoint and amountAtPointer must share this value, or a dragged curve handle would not
    // stay at the pointer's height.
    constexpr float handlePosition = 0.72f; // where along its segment a curve handle sits
    constexpr float minimumRouteWidth = 0.02f;
    // A drag of 50 px upwards on a flat segment adds 0.3 to the amount.
    constexpr float flatSegmentAmountPerPixel = 0.006f;
    constexpr float dropAmount = 0.5f;

    // Links count from 0 but the ids count from 1, so link 0 with "-level" gives "node1-level".
    juce::String linkDestination (int link, const char* what)
    {
        return "node" + juce::String (link + 1) + what;
    }

    // An index outside the table gives an empty string, which stageTimeSource skips.
    juce::String destinationName (int index)
    {
        return index >= 0 && index < modulationDestinationCount ? juce::String (modulationDestinations[index]) : juce::String();
    }
} // namespace

// Only the last route's shown flag is tested. If it is not set, the first route's source is
// returned, even when a route in between is flagged. Without routes the result is empty.
juce::String shownRouteSource (BrevalonProcessor* processor, const juce::String& destinationId)
{
    const auto routes = collectIncomingModRoutes (processor, destinationId);
    if (routes.empty())
        return {};
    return routes.back().shown ? routes.back().source : routes.front().source;
}

// Solves for the curve value c whose curve passes through the given point. On or below the
// diagonal it solves p^(1+3c) = q, above it the mirrored form. Position 0.5 with level 0.25 gives
// 1/3, level 0.75 gives -1/3, and equal values give 0. The result can lie outside -1 to 1, so the
// caller clamps it.
float curveThroughPoint (float position, float level)
{
    // The limits keep both logarithms finite and the divisors away from zero.
    const float p = juce::jlimit (0.001f, 0.999f, params::finiteOr (position, 0.5f));
    const float q = juce::jlimit (0.0001f, 0.9999f, params::finiteOr (level, 0.5f));
    if (p >= q)
        return (std::log (q) / std::log (p) - 1.0f) / 3.0f;
    return (1.0f - std::log (1.0f - q) / std::log (1.0f - p)) / 3.0f;
}

//==============================================================================
juce::StringArray ModulatorPanel::targetDestinations() const
{
    // The result has four places with or without a model, in the order attack curve, decay curve,
    // release curve, sustain; empty strings stand for missing targets.
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return { juce::String(), juce::String(), juce::String(), juce::String() };
    const juce::String prefix = envelopeIdTable[model->envelopeIndex()][0];
    return { prefix + "-curve-attack", prefix + "-curve-decay", prefix + "-curve-release", sustainDestinationId() };
}

std::vector<juce::String> ModulatorPanel::nodeLinkDestinations() const
{
    std::vector<juce::String> ids;
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return ids;
    for (const auto& node : processor.curveStore.envelopeNodes (model->envelopeIndex()))
    {
        // A node without a valid link has no destinations of its own; envelopeFingerprint skips
        // the same nodes.
        if (node.link >= 0 && node.link < nodeLinkCount)
        {
            ids.push_back (linkDestination (node.link, "-level"));
            ids.push_back (linkDestination (node.link, "-curve"));
        }
    }
    return ids;
}

// One route to a curve, the sustain or a linked node is enough. Routes to the stage times do not
// count, so they bring up no handles by themselves.
bool ModulatorPanel::hasTargetRoutes() const
{
    const auto routed = [this] (const juce::String& id) { return id.isNotEmpty() && ! collectIncomingModRoutes (&processor, id).empty(); };
    for (const auto& id : targetDestinations())
        if (routed (id))
            return true;
    for (const auto& id : nodeLinkDestinations())
        if (routed (id))
            return true;
    return false;
}

juce::StringArray ModulatorPanel::stageTimeDestinations() const
{
    const auto* model = currentEnvelopeModel();
    if (model == nullptr)
        return { juce::String(), juce::String(), juce::String() };
    const auto& row = envelopeStageDestinations()[(size_t) model->envelopeIndex()];
    // Column 2 is left out because it is the sustain, a level and not a time.
    return { destinationName (row[0]), destinationName (row[1]), destinationName (row[3]) };
}

// The first stage with a source wins, in the order of stageTimeDestinations.
juce::String ModulatorPanel::stageTimeSource() const
{
    for (const auto& id : stageTimeDestinations())
        if (id.isNotEmpty())
            if (auto source = shownRouteSource (&processor, id); source.isNotEmpty())
                return source;
    return {};
}

//==============================================================================
juce::String ModulatorPanel::handleSource (int code) const
{
    // During a drag the handle keeps the source it was grabbed with, whatever shownRouteSource
    // would pick for that destination.
    if (code == draggedTarget && draggedRouteSource.isNotEmpty())
        return draggedRouteSource;
    const auto destination = modTargetParameterId (code);
    return destination.isNotEmpty() ? shownRouteSource (&processor, destination) : juce::String();
}

// The handle lies where the modulated value would be, not at the base value. A code without a
// source, destination or node gives the origin, which is a real point, so handleAt checks the
// source before it measures the distance.
juce::Point<float> ModulatorPanel::handlePoint (int code) const
{
    const auto source = handleSource (code);
    const auto destination = modTargetParameterId (code);
    if (source.isEmpty() || destination.isEmpty())
        return {};
    const float amount = params::finiteOr (processor.matrix.getRouteAmount (source, destination), 0.0f);
    const auto nodes = currentNodes();
    const auto plot = plotArea();

    if (isSpecialTarget (code))
    {
        const int k = nodeTargetIndex (code);
        if (k < 0 || k >= (int) nodes.size())
            return {};
        // A level of 0.6 with an amount of 0.3 puts the handle at 0.9; with an amount of 0.5 it
        // stops at 1.
        const float level = juce::jlimit (0.0f, 1.0f, nodeTargetValue (code) + amount);
        return { plot.getX() + plot.getWidth() * nodes[(size_t) k].x + handleOffset, levelY (level, plot) };
    }
    // A positive code names a segment by its end node: code 2 runs from node 1 to node 2.
    if (code >= 1 && code < (int) nodes.size())
    {
        const auto& a = nodes[(size_t) code - 1];
        const auto& b = nodes[(size_t) code];
        const float c = curves::curveParameter (juce::jlimit (0.0f, 1.0f, modTargetValue (code) + amount));
        const float x = a.x + handlePosition * (b.x - a.x);
        const float level = curves::shape (handlePosition, c) * (b.level - a.level) + a.level;
        return { plot.getX() + plot.getWidth() * x, levelY (level, plot) };
    }
    return {};
}

int ModulatorPanel::handleAt (juce::Point<int> pointer) const
{
    // Without any target route no handle exists, so the search over the nodes is skipped.
    if (! canvasBounds().contains (pointer) || ! hasTargetRoutes())
        return -1;
    const auto p = pointer.toFloat();
    // Where handles overlap, the order of the tests below decides: sustain first, then node
    // levels, then curves.
    const auto near = [&] (int code) { return handleSource (code).isNotEmpty() && handlePoint (code).getDistanceFrom (p) <= handleReach; };
    if (near (sustainTarget))
        return sustainTarget;
    const int n = (int) currentNodes().size();
    for (int i = 1; i < n; ++i)
        if (nodeLinkOf (i) >= 0 && near (nodeLevelTarget (i)))
            return nodeLevelTarget (i);
    for (int i = 1; i < n; ++i)
        if (near (i))
            return i;
    return -1;
}

// The inverse of handlePoint: the amount that would bring the handle to the pointer's height. When
// the code has no route or segment, the amount from the start of the drag is returned, so nothing
// jumps.
float ModulatorPanel::amountAtPointer (int code, juce::Point<int> pointer) const
{
    if (handleSource (code).isEmpty() || modTargetParameterId (code).isEmpty())
        return dragStartAmount;
    const float level = levelAtY ((float) pointer.y);
    // The amount is the distance from the base value: a pointer at 0.8 over a value of 0.6 gives
    // 0.2.
    if (isSpecialTarget (code))
        return juce::jlimit (-1.0f, 1.0f, level - nodeTargetValue (code));

    const auto nodes = currentNodes();
    if (code < 1 || code >= (int) nodes.size())
        return dragStartAmount;
    const float from = nodes[(size_t) code - 1].level;
    const float d = nodes[(size_t) code].level - from;
    // Between equal levels every curve looks the same and the division below would fail, so the
    // vertical travel since the drag began sets the amount. Screen y grows downwards, hence anchor
    // minus pointer.
    if (std::abs (d) < 0.0001f)
        return juce::jlimit (-1.0f, 1.0f, (float) (dragAnchor.y - pointer.y) * flatSegmentAmountPerPixel + dragStartAmount);
    // The pointer's share of the segment's height. It works for falling segments too: from 1 to
    // 0.2, a pointer at 0.6 gives -0.4 / -0.8 = 0.5.
    const float f = juce::jlimit (0.0001f, 0.9999f, (level - from) / d);
    // With f at 0.5 this gives c of about 0.37, which normalises to about 0.685; over a base value
    // of 0.5 the amount is then about 0.185.
    const float c = juce::jlimit (-1.0f, 1.0f, curveThroughPoint (handlePosition, f));
    // The inverse of curves::curveAmount.
    const float normalised = c >= 0.0f ? 0.5f + 0.5f * c : 0.5f + 0.49f * c;
    return juce::jlimit (-1.0f, 1.0f, normalised - modTargetValue (code));
}

ModulatorPanel::ModulationBand ModulatorPanel::targetRange (int code) const
{
    return modulationRange (modTargetParameterId (code), modTargetValue (code));
}

//==============================================================================
float ModulatorPanel::routeRangeWidth (const juce::String& source, const juce::String& destination) const
{
    const auto transfer = processor.matrix.getRouteTransfer (source, destination);
    // A range whose max lies below its min counts as width 0, and a width that is not finite as
    // the full 1.
    return juce::jlimit (0.0f, 1.0f, params::finiteOr (transfer.max - transfer.min, 1.0f));
}

void ModulatorPanel::setRouteRange (const juce::String& source, const juce::String& destination, float width)
{
    // A width that is not finite leaves the route as it was.
    if (! std::isfinite (width))
        return;
    // Starting from the current transfer keeps whatever else it holds; only min and max are
    // replaced.
    auto transfer = processor.matrix.getRouteTransfer (source, destination);
    const float a = juce::jlimit (minimumRouteWidth, 1.0f, width);
    // A bipolar source keeps its range centred on 0.5, a unipolar one starts at 0: a width of 0.4
    // gives 0.3 to 0.7 or 0 to 0.4.
    transfer.min = isSourceBipolar (&processor, modSourceIndex (source)) ? (1.0f - a) * 0.5f : 0.0f;
    transfer.max = transfer.min + a;
    processor.matrix.setRouteTransfer (source, destination, transfer);
}

// Sets the amount to 0 and opens the range to 0 to 1; the rest of the transfer is written back as
// it was read.
void ModulatorPanel::resetRoute (const juce::String& source, const juce::String& destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return;
    auto transfer = processor.matrix.getRouteTransfer (source, destination);
    processor.matrix.setRouteAmount (source, destination, 0.0f);
    transfer.min = 0.0f;
    transfer.max = 1.0f;
    processor.matrix.setRouteTransfer (source, destination, transfer);
}

// followEnvelope calls this each frame, with an empty id when no routed handle or segment is
// hovered.
void ModulatorPanel::recordTrace (const juce::String& sourceId)
{
    if (! trailsEnabled)
    {
        // The name must be cleared too, because followEnvelope repaints on every frame while
        // tracedSource is set.
        tracedSource.clear();
        traceCount = 0;
        traceWriteIndex = 0;
        return;
    }
    // A new source restarts the trace, so values of two sources never mix in one line.
    if (sourceId != tracedSource)
    {
        tracedSource = sourceId;
        traceCount = 0;
        traceWriteIndex = 0;
    }
    if (sourceId.isEmpty())
        return;
    const int index = modulationIndex (sourceId, modulationSources);
    // An unknown source records 0, so the trace still advances.
    const float value = index >= 0 ? params::finiteOr (processor.matrix.sourceValues[(size_t) index].load (std::memory_order_relaxed), 0.0f) : 0.0f;
    traceRing[(size_t) traceWriteIndex] = value;
    // The index points at the slot to write next. Once traceLength values are in, the oldest is
    // overwritten and traceCount stays at traceLength.
    traceWriteIndex = (traceWriteIndex + 1) % traceLength;
    traceCount = std::min (traceLength, traceCount + 1);
}

//==============================================================================
bool ModulatorPanel::isInterestedInDragSource (const SourceDetails& details)
{
    const auto* p = currentPagePointer();
    // Drops are taken on envelope pages alone, and only with a source id in the description.
    return p != nullptr && p->entry.envelope >= 0 && details.description.toString().isNotEmpty();
}

void ModulatorPanel::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void ModulatorPanel::itemDragMove (const SourceDetails& details)
{
    const auto source = details.description.toString();
    const int target = modTargetAt (details.localPosition.toFloat());
    // Moves that change neither source nor target cost no repaint.
    if (source != dropSource || target != dropTarget)
    {
        dropSource = source;
        dropTarget = target;
        repaintCanvas();
    }
}

void ModulatorPanel::itemDragExit (const SourceDetails&)
{
    if (dropTarget != noTarget || dropSource.isNotEmpty())
    {
        dropTarget = noTarget;
        dropSource.clear();
        repaintCanvas();
    }
}

void ModulatorPanel::itemDropped (const SourceDetails& details)
{
    // The target is the one the last move found; the drop point is not tested again.
    const int code = dropTarget;
    const auto source = details.description.toString();
    // This resets dropTarget, so the code had to be copied first.
    itemDragExit (details);
    if (code == noTarget)
        return;

    // A user node's level and the curve of its segment need its node link.
    const int node = code <= -100 ? -code - 100 : code;
    // Codes from -100 down hold a node, so -103 means node 3; a positive code is already the
    // segment's end node. linkNode runs only for a user node that has no link yet, and if it fails
    // the drop ends without a route.
    if (node > 0 && isUserNode (node) && nodeLinkOf (node) < 0 && linkNode (node) < 0)
    {
        repaintCanvas();
        return;
    }

    // Asked after the link step, because a user node's destination id is built from its link.
    const auto destination = modTargetParameterId (code);
    if (source.isNotEmpty() && destination.isNotEmpty())
    {
        processor.matrix.setRouteAmount (source, destination, dropAmount);
        // A source missing from the table leaves the selected source unchanged.
        if (const int index = modSourceIndex (source); index >= 0)
            processor.selectedModSource.store (index);
    }
    repaintCanvas();
}
} // namespace brevalon
