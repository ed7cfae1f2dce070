// The modulator panel's mouse editing: hover state, the page column (select,
// scroll, bypass, drag a source, the route menu), the time scroller, and on
// the canvas node adds, moves, rubber bands, group moves, curve bends, deletes
// and modulation-handle drags. Every node edit goes through the page's curve
// model; every route edit through the processor's route operations.

#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragHandCursor.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int nodeReachPixels = 9;
    constexpr int clickSlop = 3;       // a press that moves this far is a drag
    constexpr int tabDragDistance = 4; // a grip press that moves this far drags the source
    // On release, a route whose depth is nearer zero than this is reset.
    constexpr float removeBelowAmount = 0.02f;
    // Sideways handle travel: 50 pixels change the range width by 0.3, or by 0.075 with shift
    // held.
    constexpr float rangePerPixel = 0.006f;
    constexpr float fineFactor = 0.25f;
    // The most one drag event can pass to scrollBy, reached when the pointer is a whole plot width
    // outside.
    constexpr float edgeScrollRate = 0.025f;
    constexpr float stepGap = 0.005f; // the x distance under which nodes stand together

    // Euclidean distance truncated to whole pixels.
    int pixelDistance (juce::Point<int> a, juce::Point<int> b)
    {
        // Truncation favours clicks: a move of 2 by 2 pixels is 2.83 long, counts as 2 and stays
        // under clickSlop.
        return (int) a.toFloat().getDistanceFrom (b.toFloat());
    }
} // namespace

//==============================================================================
bool ModulatorPanel::isNodeAtPointSelected (juce::Point<float> point) const
{
    const int node = nodeNear (point);
    return node >= 0 && std::find (selectedNodes.begin(), selectedNodes.end(), node) != selectedNodes.end();
}

void ModulatorPanel::endModelDrag()
{
    // The model is owned by a page, so it outlives the press.
    if (draggingModel != nullptr)
        draggingModel->endDrag();
    draggingModel = nullptr;
}

void ModulatorPanel::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    const bool overColumn = pageColumnArea().contains (p);
    const bool overColumnScroll = tabScrollTrack().contains (p);
    // Each hover state is compared before it is stored, so a move that changes nothing causes no
    // repaint.
    if (overColumn != pageColumnHovered || overColumnScroll != tabScrollThumbHovered)
    {
        pageColumnHovered = overColumn;
        tabScrollThumbHovered = overColumnScroll;
        repaintArea (pageColumnArea());
    }

    const int tab = tabAt (p);

    // While a handle is held it stays the hovered one, even if the pointer passes over another.
    const int target = draggedTarget != -1 ? draggedTarget : handleAt (p);
    if (target != hoveredTarget)
    {
        hoveredTarget = target;
        repaintCanvas();
    }

    // Only one canvas item is hovered at a time: a handle hides nodes and segments, and a node
    // hides the segment under it. The values stay at -1 when there is no curve page.
    int node = -1, segment = -1;
    bool inCanvas = false;
    if (currentModel() != nullptr && target == -1)
    {
        node = nodeNear (p.toFloat());
        segment = node == -1 ? segmentAt (p.toFloat()) : -1;
        inCanvas = canvasBounds().contains (p);
    }

    // The first match sets the cursor: grip or running source drag, then handle, then node, canvas
    // or plain background. The last branch is left with the time buttons, the time track and the
    // tabs outside their grips.
    if (pageDragStarted || (tab >= 0 && tabGripArea (tab).contains (p)))
        setMouseCursor (draggingHandCursor());
    else if (target != -1)
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    else if (timeButtonAt (p) < 0 && ! timeTrackArea().contains (p) && tab < 0)
        setMouseCursor (node >= 0 ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                  : (inCanvas ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor));
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);

    if (tab != hoveredPage)
    {
        hoveredPage = tab;
        repaintArea (pageColumnArea());
    }

    if (node != hoveredNode || segment != hoveredSegment)
    {
        hoveredNode = node;
        hoveredSegment = segment;
        repaintCanvas();
    }

    const bool overCanvas = canvasBounds().contains (p);
    const bool overTimeTrack = timeTrackArea().contains (p);
    const int arrow = timeButtonAt (p);
    if (overCanvas != canvasHovered || overTimeTrack != timeScrollThumbHovered || arrow != hoveredScrollArrow)
    {
        canvasHovered = overCanvas;
        timeScrollThumbHovered = overTimeTrack;
        hoveredScrollArrow = arrow;
        repaintCanvas();
    }
}

void ModulatorPanel::mouseExit (const juce::MouseEvent&)
{
    if (pageColumnHovered || tabScrollThumbHovered)
    {
        pageColumnHovered = tabScrollThumbHovered = false;
        repaintArea (pageColumnArea());
    }
    if (canvasHovered || timeScrollThumbHovered || hoveredScrollArrow != -1)
    {
        canvasHovered = timeScrollThumbHovered = false;
        hoveredScrollArrow = -1;
        repaintCanvas();
    }
    if (hoveredTarget != -1)
    {
        hoveredTarget = -1;
        repaintCanvas();
    }
    if (hoveredPage != -1)
    {
        hoveredPage = hoveredNode = hoveredSegment = -1;
        repaint();
    }
}

//==============================================================================
void ModulatorPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The areas below are tested in a fixed order and each one that takes the press returns. The
    // state set here decides which branch of mouseDrag and mouseUp handles the rest of the
    // gesture.
    const bool popup = e.mods.isPopupMenu();

    // The page column's scroll bar.
    if (const auto track = tabScrollTrack(); track.contains (p))
    {
        tabScrollDragging = true;
        const auto thumb = tabScrollThumb();
        if (thumb.contains (p))
        {
            // The grab offset keeps the thumb from jumping to the pointer when the drag starts.
            tabScrollGrab = p.y - thumb.getY();
        }
        else
        {
            // A press beside the thumb centres it on the pointer. With a 40 pixel thumb and a
            // press 100 pixels down the track, the grab is 20 and the thumb's top goes to 80.
            tabScrollGrab = thumb.getHeight() / 2;
            dragTabScroll (p.y - track.getY() - tabScrollGrab);
        }
        repaintArea (pageColumnArea());
        return;
    }

    // The time scroller: its end buttons, then its track.
    if (const int button = timeButtonAt (p); button >= 0 && ! popup)
    {
        // The press is used up even when there is nothing to scroll, so it does not fall through
        // to the canvas.
        if (canScrollTime())
            scrollTimeToEnd (button == 1);
        return;
    }
    if (const auto track = timeTrackArea(); track.contains (p) && ! popup)
    {
        if (! canScrollTime())
            return;
        timeScrollDragging = true;
        const auto thumb = timeThumbArea();
        if (thumb.contains (p))
        {
            timeScrollGrab = p.x - thumb.getX();
        }
        else
        {
            timeScrollGrab = thumb.getWidth() / 2;
            scrollTimeToThumb (p.x - track.getX() - timeScrollGrab);
        }
        repaintCanvas();
        return;
    }

    // A tab.
    if (const int tab = tabAt (p); tab >= 0)
    {
        if (popup)
        {
            showModSourceRouteMenu (*this, &processor, entry (tab).id, copyToMenu (tab));
            return;
        }
        // The box is tested before pressedPage is set, so a click on it toggles the bypass without
        // selecting the page or arming a source drag.
        if (tabBypassArea (tab).contains (p))
        {
            processor.matrix.setSourceBypassed (pageSource (tab), ! isSourceBypassed (tab));
            repaintArea (pageColumnArea());
            return;
        }
        // From here until release, mouseDrag and mouseUp treat the gesture as a tab press and
        // leave the canvas alone.
        pressedPage = tab;
        pageDragStarted = false;
        pressedOnGrip = tabGripArea (tab).contains (p);
        pagePressPoint = p;
        selectPage (tab, true);
        repaintArea (pageColumnArea());
        return;
    }

    // The canvas of a curve page.
    auto* model = currentModel();
    if (model == nullptr || ! canvasBounds().contains (p))
        return;

    // Handles are tested before nodes and segments, so a handle lying over a node takes the press.
    if (const int target = handleAt (p); target != -1)
    {
        const auto source = handleSource (target);
        const auto destination = modTargetParameterId (target);
        if (popup)
        {
            // A popup press on a handle resets its route instead of starting a drag. A handle with
            // no source or destination has nothing to reset.
            if (source.isNotEmpty() && destination.isNotEmpty())
                resetRoute (source, destination);
            hoveredTarget = -1;
        }
        else
        {
            // The drag is relative. The amount, the range width, the pointer position and the
            // amount under the pointer are kept from the press, and mouseDrag adds only the change
            // since then.
            draggedTarget = target;
            draggedRouteSource = source;
            dragStartAmount = params::finiteOr (processor.matrix.getRouteAmount (source, destination), 0.0f);
            dragStartRange = routeRangeWidth (source, destination);
            dragAnchor = p;
            dragFine = e.mods.isShiftDown();
            dragStartPointerAmount = amountAtPointer (target, p);
            if (const int index = modSourceIndex (source); index >= 0)
                processor.selectedModSource.exchange (index);
        }
        repaintCanvas();
        return;
    }

    if (popup)
    {
        deleteNodeAt (p.toFloat());
        return;
    }

    // A lone selected node goes through the ordinary node drag below. Only a press on one node of
    // a larger selection moves the group.
    if (selectedNodes.size() > 1 && isNodeAtPointSelected (p.toFloat()))
    {
        groupMoving = true;
        groupAnchor = p;
        // moveGroup works from this copy on every drag event, so limiting and sorting do not build
        // up as the pointer travels.
        groupSnapshot = currentNodes();
        draggingModel = model;
        model->beginDrag();
        return;
    }

    // The second press of a double click must leave these two alone: mouseDoubleClick needs the
    // node that the first press hit or the one its click added.
    if (e.getNumberOfClicks() < 2)
    {
        addedNode = -1;
        pressedNode = nodeNear (p.toFloat());
    }

    draggedNode = nodeNear (p.toFloat());
    if (draggedNode >= 0)
    {
        draggingModel = model;
        model->beginDrag();
        // The press moves the focus at once, so a click without a drag also selects the node.
        if (focusNode != draggedNode)
        {
            focusNode = draggedNode;
            refreshSelection();
        }
        return;
    }

    // A press beside a node that stays where it is (the envelope's start)
    // neither adds a node nor starts a band.
    const auto nodes = currentNodes();
    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        // The distance is cut to whole pixels before the test, so 9.8 still counts as within 9.
        if (! model->canMoveNode (i) && (int) nodeToPoint (nodes[(size_t) i]).getDistanceFrom (p.toFloat()) <= nodeReachPixels)
        {
            // With pressedOnCanvas off, mouseDrag starts no band and mouseUp adds no node for this
            // press.
            pressedOnCanvas = false;
            draggedSegment = pressedNode = addedNode = -1;
            return;
        }
    }

    if (focusNode != -1)
    {
        focusNode = -1;
        refreshSelection();
    }
    pressPoint = p;
    // What the press means is still open. A release within clickSlop adds a node, while a longer
    // move bends the segment under the press or, with none there, starts a band.
    pressedOnCanvas = true;
    draggedSegment = segmentAt (p.toFloat());
    // Segment i runs from node i - 1 to node i and its bend is stored in node i, so there is no
    // segment 0 to bend.
    if (draggedSegment > 0 && draggedSegment < (int) nodes.size())
    {
        // The bend and the height at the press are kept, so mouseDrag can work out each new bend
        // from the start of the gesture.
        segmentStartCurve = nodes[(size_t) draggedSegment].curve;
        segmentPressY = p.y;
        draggingModel = model;
        model->beginDrag();
    }
}

void ModulatorPanel::deleteNodeAt (juce::Point<float> point)
{
    auto* model = currentModel();
    auto nodes = currentNodes();
    if (const int node = nodeNear (point); node >= 0)
    {
        // As the delete tool: only what the model lets go, and never below two nodes.
        if (node >= (int) nodes.size() || ! model->canDeleteNode (node) || nodes.size() <= 2)
            return;
        nodes.erase (nodes.begin() + node);
        // The focus is dropped when its node was the one erased or when its index now lies past
        // the end.
        if (focusNode >= (int) nodes.size() || focusNode == node)
            focusNode = -1;
        // The selection holds indices, which would point at other nodes once one has been erased.
        selectedNodes.clear();
        commitNodes (nodes);
        refreshSelection();
        return;
    }
    // With no node under the point, a bent segment is straightened instead. One that is already
    // straight is left alone, so no empty edit is committed.
    if (const int segment = segmentAt (point); segment > 0 && segment < (int) nodes.size())
    {
        if (std::abs (nodes[(size_t) segment].curve) > 0.0001f)
        {
            nodes[(size_t) segment].curve = 0.0f;
            commitNodes (nodes);
        }
    }
}

//==============================================================================
void ModulatorPanel::moveGroup (juce::Point<int> pointer)
{
    const auto plot = plotArea();
    auto* model = currentModel();
    auto nodes = groupSnapshot;
    // Pixels become fractions of the plot. Screen y grows downwards, hence the minus in dy, and
    // levels span 84 percent of the height: in a plot 100 high, 21 pixels up add 21 / 84 = 0.25.
    const float dx = (float) (pointer.x - groupAnchor.x) / plot.getWidth();
    const float dy = -(float) (pointer.y - groupAnchor.y) / (plot.getHeight() * 0.84f);
    const int n = (int) nodes.size();

    // A flag per node makes the neighbour search below cheap, and selected indices outside the
    // snapshot are dropped here.
    std::vector<bool> moved ((size_t) n, false);
    for (int i : selectedNodes)
        if (i >= 0 && i < n)
            moved[(size_t) i] = true;

    // On an envelope the order of the nodes carries the stage marks, so each
    // moved node stays between its unmoved neighbours; other curves re-sort.
    const bool keepOrder = currentEnvelopeModel() != nullptr;
    for (int i = 0; i < n; ++i)
    {
        if (! moved[(size_t) i])
            continue;
        float lo = 0.0f, hi = 1.0f;
        if (keepOrder)
        {
            // The search skips moved nodes, since they travel too. The nearest unmoved node on
            // each side sets the limit, and with none on a side the limit stays at 0 or 1.
            for (int k = i - 1; k >= 0; --k)
                if (! moved[(size_t) k])
                {
                    lo = groupSnapshot[(size_t) k].x;
                    break;
                }
            for (int k = i + 1; k < n; ++k)
                if (! moved[(size_t) k])
                {
                    hi = groupSnapshot[(size_t) k].x;
                    break;
                }
        }
        // Unmoved neighbours at 0.2 and 0.6 leave 0.205 to 0.595. When they stand 0.01 or less
        // apart there is no room for both gaps, so the bare positions are used.
        if (keepOrder && hi - lo > 2.0f * stepGap)
        {
            // Short of the neighbours, so no moved node shares a stage node's x.
            lo += i > 0 ? stepGap : 0.0f;
            hi -= i < n - 1 ? stepGap : 0.0f;
        }
        auto& node = nodes[(size_t) i];
        // The upper bound is never taken below lo, because jlimit needs an ordered range.
        node.x = juce::jlimit (lo, std::max (lo, hi), groupSnapshot[(size_t) i].x + dx);
        // A node whose level the model fixes still follows the group sideways.
        if (model == nullptr || model->canEditLevel (i))
            node.level = juce::jlimit (0.0f, 1.0f, groupSnapshot[(size_t) i].level + dy);
    }
    // Nodes at equal x keep their order. After a sort, selectedNodes still indexes the snapshot
    // and not this list, so mouseUp must clear the selection once the move ends.
    if (! keepOrder)
        std::stable_sort (nodes.begin(), nodes.end(), [] (const CurveNode& a, const CurveNode& b) { return a.x < b.x; });
    commitNodes (nodes);
}

void ModulatorPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    // The scroll bars and the tab press come first and return, so their drags never reach the
    // curve code even when the pointer strays over the canvas.
    if (tabScrollDragging)
    {
        dragTabScroll (p.y - tabScrollTrack().getY() - tabScrollGrab);
        return;
    }
    if (timeScrollDragging)
    {
        scrollTimeToThumb (p.x - timeTrackArea().getX() - timeScrollGrab);
        return;
    }
    if (pressedPage >= 0)
    {
        // pageDragStarted lets the source drag start only once per press, however far the pointer
        // goes on. A press outside the grip never starts one.
        if (pressedOnGrip && ! pageDragStarted && pixelDistance (p, pagePressPoint) >= tabDragDistance)
        {
            pageDragStarted = true;
            startSourceDrag (pressedPage);
        }
        return;
    }

    const auto plot = plotArea();
    auto* model = currentModel();
    // A held handle skips this whole block. The size test protects the divisions by the plot's
    // width and height further down.
    if (draggedTarget == -1 && model != nullptr && plot.getWidth() > 0.0f && plot.getHeight() > 0.0f)
    {
        if (groupMoving)
        {
            moveGroup (p);
            return;
        }

        const auto nodes = currentNodes();
        // bandActive is tested first because pressedOnCanvas is cleared once the band begins.
        if (bandActive || (draggedNode < 0 && draggedSegment < 1 && pressedOnCanvas && ! e.mods.isRightButtonDown()))
        {
            if (! bandActive)
            {
                if (pixelDistance (p, pressPoint) < clickSlop)
                    return;
                // Clearing this keeps mouseUp from also adding a node at the press point.
                pressedOnCanvas = false;
                bandStart = pressPoint;
                bandActive = true;
                selectedNodes.clear();
            }
            bandEnd = p;
            const auto band = bandRectangle();
            // The selection is rebuilt on every event, so nodes drop out again when the band
            // shrinks. Nodes that cannot move are not picked up.
            selectedNodes.clear();
            for (int i = 0; i < (int) nodes.size(); ++i)
            {
                if (! model->canMoveNode (i))
                    continue;
                const auto at = nodeToPoint (nodes[(size_t) i]);
                const int x = (int) at.x, y = (int) at.y;
                if (x >= band.getX() && x < band.getRight() && y >= band.getY() && y < band.getBottom())
                    selectedNodes.push_back (i);
            }
            refreshSelection();
            repaintCanvas();
            return;
        }

        if (draggedNode < 0 && draggedSegment >= 1)
        {
            // Once the pointer has passed the slop, pressedOnCanvas goes off and the bend follows
            // every move, even back near the press point.
            if (pressedOnCanvas && pixelDistance (p, pressPoint) < clickSlop)
                return;
            pressedOnCanvas = false;
            if (draggedSegment >= (int) nodes.size())
                return;
            auto edited = nodes;
            const auto a = nodeToPoint (nodes[(size_t) draggedSegment - 1]);
            const auto b = nodeToPoint (nodes[(size_t) draggedSegment]);
            // The same pointer travel changes the bend in opposite directions on segments that
            // rise and segments that fall on screen.
            const float sign = b.y >= a.y ? 1.0f : -1.0f;
            const float limit = model->curveLimit (draggedSegment);
            // Half the plot height is worth 3 units of bend. In a plot 200 high, 20 pixels up on a
            // falling segment add 20 / 100 * 3 = 0.6 to the starting bend, within the model's
            // limit.
            edited[(size_t) draggedSegment].curve =
                juce::jlimit (-limit, limit, segmentStartCurve + (float) (segmentPressY - p.y) * sign / (plot.getHeight() * 0.5f) * 3.0f);
            commitNodes (edited);
            return;
        }

        if (draggedNode >= 0 && draggedNode < (int) nodes.size())
        {
            const bool snap = snapActive (e.mods);
            if (model->hasTimeView())
            {
                const float px = (float) p.x;
                // This is how far the pointer lies outside the plot, negative on the left and zero
                // inside. In a plot 400 wide, 100 pixels past the right edge scroll by 0.25 *
                // 0.025 = 0.00625 per event.
                const float over = px < plot.getX() ? px - plot.getX() : (px > plot.getRight() ? px - plot.getRight() : 0.0f);
                if (over != 0.0f)
                    model->scrollBy (juce::jlimit (-1.0f, 1.0f, over / std::max (plot.getWidth(), 1.0f)) * edgeScrollRate);
            }
            // The nodes are read again after the possible scroll, and the index is checked against
            // the fresh list.
            auto edited = currentNodes();
            if (draggedNode >= (int) edited.size())
                return;
            auto target = pointToNode (p.toFloat(), snap);
            // The node keeps its link (its routes) and its curve while it moves.
            target.link = edited[(size_t) draggedNode].link;
            target.curve = edited[(size_t) draggedNode].curve;
            // The model places the node in this copy, and nothing is stored until commitNodes.
            model->moveNode (edited, draggedNode, target, snap, model->gridColumns(), model->gridRows());
            commitNodes (edited);
        }
        return;
    }

    if (draggedTarget != -1)
    {
        const auto destination = modTargetParameterId (draggedTarget);
        if (destination.isEmpty() || draggedRouteSource.isEmpty())
            return;
        const bool shift = e.mods.isShiftDown();
        // Pressing or releasing shift changes the speed in mid-drag. Without new starting values
        // the whole distance so far would be rescaled at once.
        if (shift != dragFine)
        {
            // The drag restarts from here, so the values do not jump.
            dragFine = shift;
            dragAnchor = p;
            dragStartAmount = params::finiteOr (processor.matrix.getRouteAmount (draggedRouteSource, destination), 0.0f);
            dragStartRange = routeRangeWidth (draggedRouteSource, destination);
            dragStartPointerAmount = amountAtPointer (draggedTarget, p);
        }
        const float fine = dragFine ? fineFactor : 1.0f;
        // Sideways travel sets the range width, while the amount comes from amountAtPointer, so
        // one drag edits both.
        setRouteRange (draggedRouteSource, destination, (float) (p.x - dragAnchor.x) * rangePerPixel * fine + dragStartRange);
        // Only the change in pointer amount counts, so grabbing a handle off centre does not shift
        // it. Grabbed at 0.42 with amount 0.4 and moved to 0.62 it becomes 0.6, or 0.45 with shift
        // held.
        const float amount = juce::jlimit (-1.0f, 1.0f, (amountAtPointer (draggedTarget, p) - dragStartPointerAmount) * fine + dragStartAmount);
        processor.matrix.setRouteAmount (draggedRouteSource, destination, amount);
        repaintCanvas();
    }
}

void ModulatorPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // This comes before the branches, each of which may return, so that no path leaves a model
    // with an open drag.
    endModelDrag();

    if (draggedTarget != -1)
    {
        const auto destination = modTargetParameterId (draggedTarget);
        // The test waits for the release, so a drag can pass through zero without losing the
        // route.
        if (destination.isNotEmpty() && draggedRouteSource.isNotEmpty()
            && std::abs (processor.matrix.getRouteAmount (draggedRouteSource, destination)) < removeBelowAmount)
            resetRoute (draggedRouteSource, destination);
        draggedTarget = -1;
        draggedRouteSource.clear();
        hoveredTarget = handleAt (p);
        repaintCanvas();
        return;
    }
    if (timeScrollDragging)
    {
        timeScrollDragging = false;
        // JUCE sends no mouseMove while a button is held, so the hover flags are brought up to
        // date here.
        canvasHovered = canvasBounds().contains (p);
        timeScrollThumbHovered = timeTrackArea().contains (p);
        repaintCanvas();
        return;
    }
    if (tabScrollDragging)
    {
        tabScrollDragging = false;
        pageColumnHovered = pageColumnArea().contains (p);
        tabScrollThumbHovered = tabScrollTrack().contains (p);
        repaintArea (pageColumnArea());
        return;
    }
    if (pressedPage >= 0)
    {
        pressedPage = -1;
        // Both flags are cleared with the page, or the next press could inherit a drag that has
        // already started.
        pageDragStarted = pressedOnGrip = false;
        repaintArea (pageColumnArea());
        return;
    }
    if (groupMoving)
    {
        groupMoving = false;
        groupSnapshot.clear();
        // The indices may no longer match the nodes after a re-sort.
        selectedNodes.clear();
        draggedNode = draggedSegment = -1;
        refreshSelection();
        repaintCanvas();
        return;
    }
    if (bandActive)
    {
        // selectedNodes is kept, so a press on one of the banded nodes can then move the whole
        // group.
        bandActive = false;
        pressedOnCanvas = false;
        refreshSelection();
        repaintCanvas();
        return;
    }

    // Only a press on the canvas that never became a bend or a band, and is released close by,
    // adds a node. It goes to the press point, not to where the pointer was let go.
    if (pressedOnCanvas && draggedNode < 0 && currentModel() != nullptr && canvasBounds().contains (p)
        && ! timeTrackArea().contains (p) && pixelDistance (p, pressPoint) < clickSlop)
    {
        const int before = focusNode;
        addNodeAt (pressPoint.toFloat(), snapActive (e.mods));
        // The selection is refreshed only if adding the node moved the focus.
        if (focusNode != before)
            refreshSelection();
    }
    pressedOnCanvas = false;
    draggedNode = draggedSegment = -1;
}

void ModulatorPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (const int tab = tabAt (p); tab >= 0)
    {
        if (onAssignSource != nullptr)
            onAssignSource (sourceIndexOf (entry (tab)));
        return;
    }

    auto* model = currentModel();
    if (model == nullptr)
        return;

    if (addedNode >= 0)
    {
        // The double click's first click added this node: take it away again.
        auto nodes = currentNodes();
        if (addedNode < (int) nodes.size())
        {
            nodes.erase (nodes.begin() + addedNode);
            if (focusNode == addedNode || focusNode >= (int) nodes.size())
                focusNode = -1;
            commitNodes (nodes);
        }
        addedNode = -1;
    }
    // Any gesture begun by the double click's own press is dropped, so it cannot drag or add a
    // node afterwards.
    draggedNode = draggedSegment = -1;
    pressedOnCanvas = false;

    // This is the node under the first press. It is -1 when that press hit empty canvas, so a
    // double click there ends with no new node and deletes nothing.
    if (pressedNode >= 0)
    {
        auto nodes = currentNodes();
        // These are the same limits as in deleteNodeAt: the model must allow it and two nodes must
        // remain.
        if (pressedNode < (int) nodes.size() && model->canDeleteNode (pressedNode) && nodes.size() > 2)
        {
            nodes.erase (nodes.begin() + pressedNode);
            if (focusNode == pressedNode || focusNode >= (int) nodes.size())
                focusNode = -1;
            selectedNodes.clear();
            commitNodes (nodes);
        }
    }
    pressedNode = -1;
    refreshSelection();
}
} // namespace brevalon
