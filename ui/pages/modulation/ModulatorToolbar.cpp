// The tool strips of a curve page and the operations they run on its curve,
// the envelope page's sync switch, grid, curve knobs and division texts, and
// the caption strip that holds the strips.

#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/pages/modulation/CurveTools.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/ShapeCurveModels.h"

#include <algorithm>

namespace brevalon
{
namespace
{
    const juce::Identifier flatFields { "flatFields" };

    using Tool = CurveTools::Tool;

    // The division a synced envelope time stands for: larger values, longer divisions.
    juce::String stageDivisionText (float v)
    {
        // The value is cut into 24 equal bands and the table is read from its far end: 0 gives row
        // 23, 0.5 gives row 11. A value of exactly 1 would land in band 24, so the inner minimum
        // holds it at 23, which is row 0.
        const int row = 23 - std::min (23, (int) (juce::jlimit (0.0f, 1.0f, v) * 24.0f));
        return tempoDivisions[(size_t) row].name;
    }
} // namespace

//==============================================================================
void ModulatorPanel::buildToolbar (Page& page, const Entry& e)
{
    // Pages of other kinds keep null tool strips. captionSlots, layoutToolStrips and the repaint
    // and visibility methods therefore test the pointers before they use them.
    if (! (e.tracker >= 1 || e.envelope >= 0 || e.lfo >= 1))
        return;

    // The tools hold copies of this lambda, and it looks up the current model on each call. The
    // answer thus follows the page being shown and not the model that existed when the strip was
    // built.
    const auto zoomable = [this]
    {
        const auto* model = currentModel();
        return model != nullptr && model->hasTimeView();
    };
    const Tool reset { "RESET", [this] { resetCurve(); }, {}, {}, CurveTools::resetGlyph, false };
    const Tool snap { "SNAP", [this] { toggleSnap(); }, [this] { return isSnapOn(); },
                      [this]
                      {
                          // The page's snap id is read when the tool asks, not when it is made.
                          // That matters because buildEnvelopeExtras sets the id only after the
                          // strips exist.
                          const auto* p = currentPagePointer();
                          return p != nullptr && p->snapParameterId.isNotEmpty();
                      },
                      CurveTools::noGlyph, false };
    const Tool straight { "STRAIGHT", [this] { straightenCurve(); }, {}, {}, CurveTools::straightGlyph, false };
    const Tool remove { "DELETE", [this] { deleteSelectedNodes(); }, {}, [this] { return ! deletableSelection().empty(); },
                        CurveTools::deleteGlyph, true };

    std::vector<Tool> view, edit;
    if (e.envelope >= 0)
    {
        view.push_back (reset);
        // The two zoom factors are reciprocals, 1.5 and 2/3, so one step in cancels one step out.
        // Change them together.
        view.push_back ({ "ZOOM OUT", [this] { zoomView (1.5f); }, {}, zoomable, CurveTools::zoomOutGlyph, false });
        view.push_back ({ "ZOOM IN", [this] { zoomView (0.6666667f); }, {}, zoomable, CurveTools::zoomInGlyph, false });
        // zoomable() is false for a null model and the && stops there, so currentModel() is
        // dereferenced only when there is one.
        view.push_back ({ "FIT", [this] { fitView(); }, {},
                          [this, zoomable] { return zoomable() && ! currentModel()->isViewAtDefault(); },
                          CurveTools::noGlyph, false });
        // The order of the view tools matters: layoutToolStrips gives the last one a place of its
        // own, so a tool added after this would take over that place.
        view.push_back (snap);
        edit = { straight, remove };
    }
    else
    {
        if (e.lfo >= 1)
            view = { reset, snap };
        else
            view = { { "STAIRCASE", [this] { staircaseCurve(); }, {}, {}, CurveTools::noGlyph, false }, reset };
        edit = { { "SMOOTH", [this] { smoothCurve(); }, {}, {}, CurveTools::smoothGlyph, false },
                 straight,
                 { "MIRROR", [this] { mirrorCurve(); }, {}, {}, CurveTools::mirrorGlyph, false },
                 { "INVERT", [this] { invertCurve(); }, {}, {}, CurveTools::invertGlyph, false },
                 remove };
    }
    page.viewTools = std::make_unique<CurveTools> (std::move (view));
    page.editTools = std::make_unique<CurveTools> (std::move (edit));
    addAndMakeVisible (*page.viewTools);
    addAndMakeVisible (*page.editTools);

    if (e.envelope >= 0)
        buildEnvelopeExtras (page, e);
}

void ModulatorPanel::buildEnvelopeExtras (Page& page, const Entry& e)
{
    // The index is used on envelopeIdTable just below, so an envelope beyond the table gets its
    // tools but no extras.
    if (e.envelope >= envelopeCount)
        return;
    const int envelope = e.envelope;
    const juce::String p = envelopeIdTable[envelope][0];
    const auto syncId = p + "-sync";
    auto* sync = state.getParameter (syncId);

    if (sync != nullptr)
    {
        auto stack = makeSwitchStack (state, { { syncId, "SEC", "BPM" } });
        // The envelope index is captured by value, because the entry is only a reference for the
        // length of this call. The new switch state goes on as the target mode, and
        // convertEnvelopeTiming reads the stored stage values as still belonging to the opposite
        // mode.
        stack->onSwitch = [this, envelope] (const juce::String& id, bool on)
        {
            if (id.endsWith ("-sync"))
                convertEnvelopeTiming (envelope, on);
        };
        stack->getProperties().set (flatFields, true);
        addAndMakeVisible (*stack);
        page.switchStacks[1] = std::move (stack);
    }

    // Snap and grid ids carry no envelope prefix, unlike the sync and curve ids, so all envelope
    // pages share one snap setting and one grid.
    page.snapParameterId = "env-snap";

    page.gridStepper = std::make_unique<GridStepper> (state, "env-grid", "env-grid-down", "Grid");
    page.gridStepper->isSynced = [this]
    {
        const auto* model = currentEnvelopeModel();
        return model != nullptr && model->isSynced();
    };
    addAndMakeVisible (*page.gridStepper);

    const std::pair<const char*, const char*> knobs[] { { "-curve-attack", "Attack Curve" },
                                                        { "-curve-decay", "Decay Curve" },
                                                        { "-curve-release", "Release Curve" } };
    for (const auto& [suffix, label] : knobs)
    {
        // A knob is made only where the parameter exists, so curveKnobs can hold fewer than three
        // entries and a position in it does not tell which curve a knob belongs to.
        const auto id = p + suffix;
        if (state.getParameter (id) == nullptr)
            continue;
        ControlSpec spec;
        spec.parameterId = keepString (id);
        spec.label = label;
        spec.kind = 7;
        spec.keepCaption = true;
        auto knob = std::make_unique<ParameterControl> (state, spec);
        setFlag (*knob, props::squareCorners, true);
        addAndMakeVisible (*knob);
        page.curveKnobs.push_back (std::move (knob));
    }

    // Parameters can also change without a click here, for instance through host automation, so
    // the canvas is repainted from attachments. They live in the page because an attachment stops
    // listening once it is destroyed.
    for (const char* id : { "env-grid", "env-grid-down", "env-snap" })
        if (auto* parameter = state.getParameter (id))
            page.watchers.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaintCanvas(); }));
    if (sync != nullptr)
        page.watchers.push_back (std::make_unique<juce::ParameterAttachment> (*sync, [this] (float) { repaint(); }));

    // Delay, attack, hold, decay and release show their division while synced.
    const int count = std::min ((int) page.controls.size(), (int) e.controls.size());
    // Index 4 is left out because it is not one of these five stage times. A page with fewer
    // controls than expected is covered by the count test.
    for (int index : { 0, 1, 2, 3, 5 })
    {
        if (index >= count)
            continue;
        auto* control = page.controls[(size_t) index].get();
        // Sync is read each time the text is asked for, so flipping the switch needs no new
        // provider. In free mode, or when a parameter is missing, the provider returns an empty
        // string instead of a division.
        control->setValueTextProvider ([this, control, syncId]() -> juce::String
        {
            auto* parameter = control->getParameter();
            auto* syncParameter = state.getParameter (syncId);
            if (parameter == nullptr || syncParameter == nullptr || ! (syncParameter->getValue() > 0.5f))
                return {};
            return stageDivisionText (parameter->getValue());
        });
    }
}

//==============================================================================
void ModulatorPanel::resetCurve()
{
    auto* model = currentModel();
    if (model == nullptr)
        return;
    // Selected indices refer to the nodes about to be replaced, so they are dropped before the
    // reset.
    selectedNodes.clear();
    model->resetToDefault();
    model->resetView();
    refreshSelection();
    repaintCanvas();
}

void ModulatorPanel::fitView()
{
    auto* model = currentModel();
    if (model == nullptr)
        return;
    model->resetView();
    refreshSelection();
    repaintCanvas();
}

void ModulatorPanel::editCurrentNodes (size_t minimumNodes,
                                       const std::function<std::vector<CurveNode> (std::vector<CurveNode>)>& edit)
{
    if (currentModel() == nullptr)
        return;
    // The edit works on a copy, and the model sees the result only through commitNodes. An empty
    // curve never reaches the edit, even with a minimum of 0, so the edits may use front() and
    // back() without a test.
    auto nodes = currentNodes();
    if (nodes.empty() || nodes.size() < minimumNodes)
        return;
    commitNodes (edit (std::move (nodes)));
}

void ModulatorPanel::straightenCurve()
{
    editCurrentNodes (1,
                      [] (std::vector<CurveNode> nodes)
                      {
                          for (auto& node : nodes)
                              node.curve = 0.0f;
                          return nodes;
                      });
}

void ModulatorPanel::smoothCurve()
{
    editCurrentNodes (2,
                      [] (std::vector<CurveNode> nodes)
                      {
                          // Bends alternate from segment to segment: node 1 gets -0.257, node 2
                          // gets 0.257, node 3 gets -0.257 again. Node 0 is skipped because no
                          // segment ends there.
                          for (size_t i = 1; i < nodes.size(); ++i)
                              nodes[i].curve = (i % 2 == 1) ? -0.257f : 0.257f;
                          return nodes;
                      });
}

void ModulatorPanel::mirrorCurve()
{
    editCurrentNodes (2,
                      [this] (std::vector<CurveNode> old)
                      {
                          // Mirroring reverses the node order, so old indices would select other
                          // nodes afterwards.
                          selectedNodes.clear();
                          const size_t n = old.size();
                          // Subtracting each x from the sum of the two end positions swaps the
                          // ends and keeps the curve in the same range. With ends at 0 and 1, a
                          // node at 0.25 moves to 0.75.
                          const float span = old.front().x + old.back().x;
                          std::vector<CurveNode> mirrored (n);
                          for (size_t i = 0; i < n; ++i)
                          {
                              // Reading from the back keeps the new x values ascending. With three
                              // nodes, new node 1 takes the negated curve of old node 2 and new
                              // node 2 that of old node 1; new node 0 ends no segment and gets 0.
                              const auto& from = old[n - 1 - i];
                              // A segment's curve belongs to the node that ends it: reversed, the
                              // segment ending at new node i is the one old node n - i ended.
                              mirrored[i] = { span - from.x, from.level, i == 0 ? 0.0f : -old[n - i].curve, -1 };
                          }
                          return mirrored;
                      });
}

void ModulatorPanel::invertCurve()
{
    editCurrentNodes (1,
                      [] (std::vector<CurveNode> nodes)
                      {
                          for (auto& node : nodes)
                          {
                              node.level = 1.0f - node.level;
                              node.curve = -node.curve;
                          }
                          return nodes;
                      });
}

std::vector<int> ModulatorPanel::deletableSelection() const
{
    const auto* model = currentModel();
    if (model == nullptr)
        return {};
    if (selectedNodes.empty())
    {
        const int count = (int) model->nodes().size();
        if (focusNode >= 0 && focusNode < count && model->canMoveNode (focusNode) && model->canDeleteNode (focusNode))
            return { focusNode };
        return {};
    }
    std::vector<int> result;
    for (int index : selectedNodes)
        if (model->canDeleteNode (index))
            result.push_back (index);
    return result;
}

void ModulatorPanel::deleteSelectedNodes()
{
    if (currentModel() == nullptr)
        return;
    auto indices = deletableSelection();
    if (indices.empty())
        return;
    auto nodes = currentNodes();
    // Erasing runs from the highest index down so that the indices still to come stay valid. For
    // nodes 1 and 3, erasing 1 first would shift the old node 3 to index 2 and the wrong node
    // would go.
    std::sort (indices.begin(), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it)
        if (*it >= 0 && *it < (int) nodes.size())
            nodes.erase (nodes.begin() + *it);
    // Selection and focus are cleared before anything is stored, since their indices no longer fit
    // the shortened list. They stay cleared even when the deletion is dropped for leaving too few
    // nodes.
    selectedNodes.clear();
    focusNode = -1;
    refreshSelection();
    // A curve needs two nodes: a deletion that leaves fewer is not stored.
    if (nodes.size() >= 2)
        commitNodes (nodes);
    else
        repaintCanvas();
}

void ModulatorPanel::staircaseCurve()
{
    editCurrentNodes (1,
                      [this] (std::vector<CurveNode> old)
                      {
                          selectedNodes.clear();
                          return staircaseOf (old);
                      });
}

std::vector<CurveNode> ModulatorPanel::staircaseOf (const std::vector<CurveNode>& old) const
{
    const auto* tracker = dynamic_cast<const TrackerCurveModel*> (currentModel());
    // Note mode uses steps of 12/127, and eleven of them are needed to reach 1; otherwise the
    // range is split into eighths.
    const bool noteMode = tracker != nullptr && tracker->isSourceFirst();
    const int steps = noteMode ? 11 : 8;

    const auto levelAt = [&old] (float c)
    {
        // The curve must not be empty, as size() - 1 would wrap around below; staircaseCurve
        // ensures this by asking for at least one node. A single node has no segment, so its level
        // holds everywhere.
        if (old.size() == 1)
            return juce::jlimit (0.0f, 1.0f, old.front().level);
        size_t i = 1;
        // The search stops at the last segment. A position before the first node or after the last
        // one still gets a segment, and the limit on t then holds it at that end's level. The
        // 1.0e-4 floor covers two nodes at the same x.
        while (i < old.size() - 1 && c > old[i].x)
            ++i;
        const auto& a = old[i - 1];
        const auto& b = old[i];
        const float t = juce::jlimit (0.0f, 1.0f, (c - a.x) / std::max (1.0e-4f, b.x - a.x));
        return juce::jlimit (0.0f, 1.0f, curves::shape (t, b.curve) * (b.level - a.level) + a.level);
    };

    std::vector<CurveNode> stairs;
    for (int g = 0; g < steps; ++g)
    {
        // In note mode the last step starts at 120/127 and would end at 132/127, so its end is cut
        // to 1.
        const float lo = noteMode ? std::min (1.0f, 12.0f * (float) g / 127.0f) : (float) g / 8.0f;
        const float hi = noteMode ? std::min (1.0f, (12.0f * (float) g + 12.0f) / 127.0f) : (float) (g + 1) / 8.0f;
        if (hi <= lo)
            break;
        // Each step takes the level at its middle: the first of eight spans 0 to 0.125 and samples
        // the old curve at 0.0625.
        const float level = levelAt ((lo + hi) * 0.5f);
        stairs.push_back ({ lo, level, 0.0f, -1 });
        // The step ends 0.002 before the next begins, which gives the riser two separate x
        // positions, such as 0.123 and 0.125. The maximum keeps the end from falling before the
        // step's own start.
        stairs.push_back ({ std::max (hi - 0.002f, lo), level, 0.0f, -1 });
    }
    if (stairs.size() > 64)
        stairs.resize (64);
    return stairs;
}

void ModulatorPanel::toggleSnap()
{
    const auto* p = currentPagePointer();
    if (p != nullptr && p->snapParameterId.isNotEmpty())
        if (auto* parameter = state.getParameter (p->snapParameterId))
            setParameterAsGesture (*parameter, parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    refreshSelection();
    repaintCanvas();
}

void ModulatorPanel::repaintToolStrips()
{
    const auto* p = currentPagePointer();
    if (p == nullptr)
        return;
    if (p->editTools != nullptr)
        p->editTools->repaint();
    if (p->viewTools != nullptr)
        p->viewTools->repaint();
}

juce::StringArray ModulatorPanel::ownedParameterIds() const
{
    juce::StringArray ids;
    // Pages can name the same snap parameter, so each id is listed once, and an id without a
    // parameter behind it is left out.
    for (const auto& p : pages)
        if (p->snapParameterId.isNotEmpty() && state.getParameter (p->snapParameterId) != nullptr)
            ids.addIfNotAlreadyThere (p->snapParameterId);
    return ids;
}

//==============================================================================
ModulatorPanel::CaptionSlots ModulatorPanel::captionSlots (const Page& page) const
{
    // Areas are only worked out here; layoutToolStrips applies them. A slot left empty means that
    // the part has no place on this page.
    CaptionSlots slots;
    const auto strip = captionStripAreaOf (&page);
    if (strip.isEmpty() || page.viewTools == nullptr)
        return slots;
    const bool isCurrent = &page == currentPagePointer();

    if (isCurrent && memberSelector.getSegments().size() > 0 && (page.entry.hasCanvas || page.entry.hasPreview))
    {
        const auto column = pageColumnAreaOf (&page);
        const int segments = memberSelector.getSegments().size();
        // Four segments fit a row and a started row counts in full: five segments make (5 + 3) / 4
        // = 2 rows, which is 40 pixels high.
        const int rows = std::max (1, (segments + 3) / 4);
        const int height = rows * 18 + 4;
        // The selector sits below the visible tabs, but moves up when the column is short so that
        // it ends 7 pixels above the column's bottom.
        const int y = std::min (column.getY() + 12 + tabHeight() * (int) visibleTabs().size(),
                                column.getY() + 7 + (column.getHeight() - 14) - height);
        slots.memberSelector = { column.getX() + 6, y, std::max (0, column.getWidth() - 12), height };
    }

    auto inner = strip.reduced (1);
    // The glyph's cell is cut off first, so on a low LFO panel it keeps its place at the right end
    // whatever the other parts need.
    if (isCurrent && isLfoPage (current) && getHeight() <= 318)
    {
        const auto cell = inner.removeFromRight (std::min (inner.getWidth(), 26));
        slots.moreGlyph = juce::Rectangle<int> (22, 16).withCentre (cell.getCentre());
    }
    // The order of the cuts sets who gives way: readout, then edit tools at their preferred width,
    // then view tools with whatever is left. Each cut is limited to the remaining width, so a
    // narrow strip squeezes the view tools first, down to nothing.
    if (isCurrent)
        slots.readout = inner.removeFromLeft (std::min (inner.getWidth(), 104));
    if (page.editTools != nullptr)
        slots.editTools = inner.removeFromLeft (std::min (inner.getWidth(), page.editTools->preferredWidth()));
    slots.viewTools = inner;
    return slots;
}

void ModulatorPanel::layoutToolStrips (Page& page)
{
    const auto slots = captionSlots (page);
    const bool isCurrent = &page == currentPagePointer();
    // The member selector and the glyph are shared by all pages, so only the current page may
    // place them. With an empty slot they keep their previous bounds.
    if (isCurrent && ! slots.memberSelector.isEmpty())
    {
        // This must match the four segments per row that captionSlots assumes when it works out
        // the height.
        memberSelector.columns = 4;
        memberSelector.setBounds (slots.memberSelector);
    }
    if (isCurrent && ! slots.moreGlyph.isEmpty())
        moreGlyph.setBounds (slots.moreGlyph);
    if (page.editTools != nullptr)
        page.editTools->setBounds (slots.editTools);
    if (page.viewTools != nullptr)
    {
        page.viewTools->setBounds (slots.viewTools);
        // The last tool (SNAP, RESET) stands over the side column, right of
        // where the canvas ends.
        const auto& e = page.entry;
        const bool besideSide = (e.lfo > 0 || e.envelope >= 0 || e.hasPreview) && hasSideColumnOf (&page);
        // The position is measured from the strip's own left edge: a canvas ending at 600 with a
        // strip starting at 250 gives 350. Without a side column, -1 is passed instead.
        page.viewTools->setLastToolLeft (besideSide ? canvasBoundsOf (&page).getRight() - slots.viewTools.getX() : -1);
    }
}

void ModulatorPanel::updateToolVisibility()
{
    // buildToolbar makes every strip visible as it adds it, so this has to run after pages are
    // built as well as after the current page changes, or strips of several pages would show at
    // once.
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto& p = *pages[i];
        const bool shown = (int) i == current;
        for (auto* strip : { p.viewTools.get(), p.editTools.get() })
            if (strip != nullptr)
                strip->setVisible (shown);
    }
}
} // namespace brevalon
