// The modulator panel's node readout: which node it shows, where it sits in
// the caption strip, and its drags and typed values turned into node moves
// through the page's curve model.

#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/NodeReadout.h"

namespace brevalon
{
// Builds a fresh readout and wires its callbacks to this panel. The old one is taken off the
// component tree before its owner pointer is replaced.
void ModulatorPanel::buildNodeReadout()
{
    if (nodeReadout != nullptr)
        removeChildComponent (nodeReadout.get());
    nodeReadout = std::make_unique<NodeReadout>();
    // A field's drag is one gesture from press to release, as a canvas drag is.
    nodeReadout->onPress = [this]
    {
        // The step callbacks measure from this snapshot, not from the node's present place, so
        // steps counts from the press: 20 steps from level 0.5 give 0.6, however many callbacks it
        // took.
        snapshotFocus();
        // Closes a gesture that may still be open before draggingModel is overwritten.
        endModelDrag();
        if (auto* model = currentModel())
        {
            draggingModel = model;
            model->beginDrag();
        }
    };
    nodeReadout->onRelease = [this] { endModelDrag(); };
    nodeReadout->onLevelStep = [this] (int steps) { setFocusLevel (focusSnapshot.level + 0.005f * (float) steps); };
    nodeReadout->onTimeStep = [this] (int steps) { nudgeFocusTime (steps); };
    nodeReadout->onLevelTyped = [this] (float level) { setFocusLevel (level); };
    nodeReadout->onTimeTyped = [this] (const juce::String& text) { applyTypedTime (text); };
    addAndMakeVisible (*nodeReadout);
}

void ModulatorPanel::layoutNodeReadout()
{
    if (nodeReadout == nullptr)
        return;
    const auto* page = currentPagePointer();
    // Empty bounds make updateNodeReadout, called below, hide the readout, as it tests the width
    // and height.
    if (page == nullptr || currentModel() == nullptr)
        nodeReadout->setBounds ({});
    else
        nodeReadout->setBounds (captionSlots (*page).readout);
    updateNodeReadout();
}

void ModulatorPanel::updateNodeReadout()
{
    if (nodeReadout == nullptr)
        return;
    auto* model = currentModel();
    const bool shown = model != nullptr && nodeReadout->getWidth() > 0 && nodeReadout->getHeight() > 0;
    nodeReadout->setVisible (shown);
    if (! shown)
        return;

    // With no focus node, a single selected node is shown instead. Several selected nodes leave
    // the fields cleared.
    int node = focusNode;
    if (node == -1 && selectedNodes.size() == 1)
        node = selectedNodes.front();
    const auto nodes = model->nodes();
    if (node >= 0 && node < (int) nodes.size() && model->canMoveNode (node))
    {
        const auto& n = nodes[(size_t) node];
        nodeReadout->showNode (n.level, model->canEditLevel (node), model->timeText (n.x));
    }
    else
    {
        nodeReadout->clear();
    }
}

void ModulatorPanel::setFocusNode (int node)
{
    // An unchanged focus skips the selection refresh.
    if (node == focusNode)
        return;
    focusNode = node;
    refreshSelection();
}

void ModulatorPanel::snapshotFocus()
{
    const auto nodes = currentNodes();
    // Without a valid focus the snapshot is a neutral node at mid level, so the callbacks still
    // have numbers to work from.
    focusSnapshot = focusNode >= 0 && focusNode < (int) nodes.size() ? nodes[(size_t) focusNode] : CurveNode { 0.0f, 0.5f, 0.0f, -1 };
}

// A non-finite level is refused at the start because jlimit would let NaN through into the curve.
void ModulatorPanel::setFocusLevel (float level)
{
    auto* model = currentModel();
    auto nodes = currentNodes();
    if (model == nullptr || focusNode < 0 || focusNode >= (int) nodes.size() || ! model->canEditLevel (focusNode)
        || ! std::isfinite (level))
        return;
    auto target = nodes[(size_t) focusNode];
    target.level = juce::jlimit (0.0f, 1.0f, level);
    model->moveNode (nodes, focusNode, target, false, model->gridColumns(), model->gridRows());
    commitNodes (nodes);
    // Shows the level the model accepted, which can differ from the one asked for.
    updateNodeReadout();
}

void ModulatorPanel::nudgeFocusTime (int steps)
{
    auto* model = currentModel();
    auto nodes = currentNodes();
    if (model == nullptr || focusNode < 0 || focusNode >= (int) nodes.size())
        return;
    auto target = nodes[(size_t) focusNode];
    // Starts from the snapshot's time, so rounding does not build up over a drag.
    target.x = model->nudgeTime (focusSnapshot.x, steps);
    model->moveNode (nodes, focusNode, target, false, model->gridColumns(), model->gridRows());
    commitNodes (nodes);
    updateNodeReadout();
}

void ModulatorPanel::applyTypedTime (const juce::String& text)
{
    auto* model = currentModel();
    auto nodes = currentNodes();
    if (model == nullptr || focusNode < 0 || focusNode >= (int) nodes.size())
        return;
    auto target = nodes[(size_t) focusNode];
    float x = target.x;
    if (model->parseTime (text, x))
    {
        // A time beyond the window moves the window, so the nodes are read again.
        nodes = currentNodes();
        // The moved window may hold fewer nodes, so the index is tested again before use.
        if (focusNode < (int) nodes.size())
        {
            target = nodes[(size_t) focusNode];
            target.x = x;
            model->moveNode (nodes, focusNode, target, false, model->gridColumns(), model->gridRows());
            commitNodes (nodes);
        }
        // Lays out the whole panel again, since the window may have changed.
        resized();
    }
    // Also runs when parsing fails, putting the node's present time back in place of the rejected
    // text.
    updateNodeReadout();
}
} // namespace brevalon
