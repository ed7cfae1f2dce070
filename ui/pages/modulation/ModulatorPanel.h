#pragma once

#include "ui/controls/ControlSpec.h"
#include "ui/controls/OwnsParameters.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/Popover.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/modulation/CurveModel.h"
#include "ui/pages/modulation/PlayheadSmoother.h"
#include "ui/shared/CachedLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class BrevalonProcessor;

// A modulator panel: the pages of the LFOs, the key trackers or the envelopes,
// one page per entry of a table. Each page has its tab in the page column, a
// curve canvas or a custom component, a control strip, a side column and a
// mode column; every child of every page is made once, at construction, and a
// page switch only changes which of them show.
//
// Message thread only; the selected modulation source is the one value the
// panel writes for other threads.
namespace brevalon
{
class CurveTools;
class EnvelopeCurveModel;
class GridStepper;
class PopoverCard;
class NodeReadout;
struct ModRouteMenuExtra;
class SwitchStack;
class ZoneEditor;

class ModulatorPanel : public juce::Component,
                       public juce::DragAndDropTarget,
                       public FrameTimer,
                       public audit::OwnsParameters
{
public:
    // One page: its tab, its controls and what it stands for.
    struct Entry
    {
        juce::String title;                     // tab title ("LFO 1", "ENV 3", "MASTER")
        std::vector<ControlSpec> controls;      // the control strip under the canvas
        std::vector<ControlSpec> extraControls; // the side column right of the canvas
        std::vector<ControlSpec> modeControls;  // the mode column's selectors
        bool showsZones = false;                // the page holds the key and velocity zones
        std::function<std::unique_ptr<juce::Component> (juce::AudioProcessorValueTreeState&)> factory;
        std::int32_t lfo = -1;      // LFO 1..6
        std::int32_t tracker = -1;  // tracker 1..4
        std::int32_t envelope = -1; // envelope 0..17, a row of envelopeIdTable
        bool hasCanvas = false;
        std::int32_t sideColumnCells = 1; // 56-px cells; below 1 counts as 1
        std::int32_t controlCells = -1;   // 56-px cells; <= 0: the panel's default
        std::int32_t special = 0;         // 1 the key page, 2 the master envelope page
        std::vector<juce::String> watchedIds; // parameters the canvas follows
        juce::String id;                      // the modulation source the page stands for; empty for none
        juce::String groupCaption;            // pages of one caption share a tab
        juce::String memberLabel;             // the page's text in its group's member selector
        std::int32_t pairStartControl = -1;   // a control after which the layout leaves a cell
        bool separatorAbove = false;
        bool hasPreview = false; // laid out as a curve page without a curve
        bool pinnedLast = false; // the tab takes the last cell of the tab grid
    };

    // What the panel made of one entry; owned by the panel.
    struct Page
    {
        Page();
        ~Page();

        Entry entry;
        std::unique_ptr<CurveModel> model;
        std::vector<std::unique_ptr<ParameterControl>> controls, modeControls, extraControls;
        juce::String snapParameterId;
        std::array<std::unique_ptr<SwitchStack>, 6> switchStacks;
        std::unique_ptr<GridStepper> gridStepper;
        std::vector<std::unique_ptr<ParameterControl>> curveKnobs;
        std::unique_ptr<ZoneEditor> zoneEditor;
        std::unique_ptr<juce::Component> custom;

        // The tool strips over the canvas and the watchers that repaint it
        // when a parameter it draws changes.
        std::unique_ptr<CurveTools> viewTools, editTools;
        std::unique_ptr<juce::ParameterAttachment> triggerWatcher;
        std::vector<std::unique_ptr<juce::ParameterAttachment>> watchers;
    };

    ModulatorPanel (BrevalonProcessor& processor, std::vector<Entry> entries);
    ~ModulatorPanel() override;

    int pageCount() const noexcept { return (int) pages.size(); }
    int currentPage() const noexcept { return current; }
    const Entry& entry (int page) const { return pages[(size_t) page]->entry; }
    const Page& page (int index) const { return *pages[(size_t) index]; }
    Page& page (int index) { return *pages[(size_t) index]; }

    // Shows a page (nothing for an index outside the pages); with notify the
    // page's modulation source becomes the processor's selected source.
    void selectPage (int index, bool notify);
    // Shows the page whose entry has the id (unless it is current); false when
    // no page has it.
    bool selectPageById (const juce::String& id);
    // Shows the member-th page of the current page's group.
    void selectGroupMember (int member);

    // The right edge's mode in the editor's split view: -2 where it borders
    // the other panel (the card stops short of the seam), -1 a plain edge.
    void setSplitSlot (int edgeMode);
    int getSplitSlot() const noexcept { return rightEdgeMode; }
    // Both edge modes (a positive mode keeps that many pixels free at the edge).
    void setEdgeModes (int left, int right);
    int getLeftEdgeMode() const noexcept { return leftEdgeMode; }

    // Refreshes the node readout and the tool strips after a selection change.
    void refreshSelection();
    // After a patch load: the models read the new curves on their next call.
    void reloadCurves();

    // Settings the owner applies after construction; each lays out and repaints.
    void setControlRowLimit (int cells); // the strip width of pages without their own
    void setSideColumn (bool shown);     // per-page activity histories in the page column
    void setPageColumnRight (bool right);
    void setPageListColumns (int columns); // 1: a single tab column
    int getControlRowLimit() const noexcept { return defaultControlCells; }
    bool showsActivity() const noexcept { return showActivity; }
    bool hasPageColumnRight() const noexcept { return pageColumnOnRight; }
    int getPageListColumns() const noexcept { return fixedTabColumns; }

    // Hides or shows the tab of page 0 (other pages are never hidden); the
    // panel moves off a hidden current page and back when it shows again.
    void setPageHidden (int page, bool hidden);
    bool isPageHidden (int page) const;

    // Every envelope page's time window back to its automatic span.
    void resetAllTimeViews();

    // Rewrites an envelope's stage times, or an LFO's rate ("lfo1".."lfo6"), for
    // the sync mode it switches to, so that its timing stays as near as the new
    // mode allows; each changed parameter is one gesture.
    void convertEnvelopeTiming (int envelope, bool toSync);
    void convertLfoRate (const juce::String& lfoPrefix, bool toSync);

    // The playhead of LFO 1..6 as its canvas shows it: the published phase,
    // smoothed between display refreshes, then shifted back by the LFO's phase
    // offset (in "One Shot" mode the raw phase); -1 for no LFO.
    float lfoDisplayPhase (int lfo);
    // The distinct input values (0.0001 apart) that tracker 1..4 reads from
    // the sounding voices, written to out; returns how many.
    int trackerVoiceValues (int tracker, float* out, int capacity) const;

    // The current page's model, and that model when it is an envelope's.
    CurveModel* currentModel() const;
    EnvelopeCurveModel* currentEnvelopeModel() const;

    // The modulation source index a page stands for, -1 for none.
    static int sourceIndexOf (const Entry& entry);

    // A page tab double-clicked (with the page's source index) and a page's
    // source dragged from its tab.
    std::function<void (int source)> onAssignSource;
    std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)> onStartDrag;

    //==== Regions ================================================================
    // Computed on demand, never cached, in panel coordinates, for the current
    // page (the page overloads for any page). Control positions lie on a 56-px
    // grid measured in the parent: cell k covers parent x 56 k + 2 .. 56 k + 58.
    static constexpr int cellWidth = 56;
    // The local x where grid cell k starts.
    int cellX (int cell) const;

    juce::Rectangle<int> cardArea() const;
    juce::Rectangle<int> contentArea() const;
    juce::Rectangle<int> pageColumnArea() const;
    int contentFirstCell() const;
    juce::Rectangle<int> modeColumnArea() const;
    int firstCell() const;
    int stripCells() const;
    int stripHeight() const;
    int canvasHeight() const;
    juce::Rectangle<int> canvasBounds() const;
    juce::Rectangle<int> sideColumnArea() const;
    bool hasSideColumn() const;
    juce::Rectangle<int> sideGap() const;
    juce::Rectangle<int> captionStripArea() const;
    juce::Rectangle<int> controlStripArea() const;
    int captionHeight() const;
    juce::Rectangle<int> clampToCard (juce::Rectangle<int> area) const;

    //==== Canvas geometry and hit targets =======================================
    // Everything where canvas pixels and curve coordinates meet, for the
    // current page. The plot is the canvas inset by 4 px; levels 0 and 1 lie 8 %
    // of its height inside its edges; a periodic curve (an LFO) is shown rotated
    // by its phase offset. Points are panel pixels.
    juce::Rectangle<float> plotArea() const;
    // Curve x to shown x and back (the rotation of a periodic curve).
    float toShownX (float x) const;
    float toCurveX (float shownX) const;
    juce::Point<float> nodeToPoint (const CurveNode& node) const;
    float yForLevel (float level) const;
    float levelAtY (float y) const;
    // The node a point stands for (curve 0, no link); with snap on the grid of
    // the current model, x snapped in curve units. A plot of no width maps every
    // point to its left edge.
    CurveNode pointToNode (juce::Point<float> point, bool snap) const;
    int gridColumnsNow() const; // 8 without a model
    int gridRowsNow() const;
    // The curve handle of segment i (the segment that ends at node i), (0, 0) for none.
    juce::Point<float> segmentHandlePoint (int segment) const;

    // A copy of the current model's nodes, and an edited copy handed back.
    std::vector<CurveNode> currentNodes() const;
    void commitNodes (const std::vector<CurveNode>& nodes);

    // Hit tests; -1 (or false) when nothing is hit.
    int nodeNear (juce::Point<float> point) const; // a movable node within 9 px; the later of equals
    int segmentAt (juce::Point<float> point) const; // within 8 px of the drawn curve
    int sustainNodeIndex() const;                   // none in the envelope's mode 3
    bool isOnSustainHandle (juce::Point<float> point) const;
    bool isOnSustainLine (juce::Point<float> point) const;
    int linkedNodeAt (juce::Point<float> point) const; // a user node within 14 px

    // Modulation target codes: what a canvas point, a dropped source or a
    // modulation handle aims at. Codes from 1 up are the curve of the segment
    // that ends at that node.
    static constexpr int noTarget = -1;
    static constexpr int sustainTarget = -2;
    static constexpr int nodeLevelTarget (int node) noexcept { return -(100 + node); }
    static bool isSpecialTarget (int code) noexcept { return code == sustainTarget || code <= -100; }

    // The sustain handle, a user node, a modulatable segment, the sustain line.
    int modTargetAt (juce::Point<float> point) const;
    // Adds the node under the point where the model takes one and no node lies
    // within 9 px (at most 64 nodes; one at an end, two at an inner x); it
    // becomes the added and focused node.
    void addNodeAt (juce::Point<float> point, bool snap);

    bool isUserNode (int node) const; // an envelope node that carries no stage mark
    int nodeLinkOf (int node) const;  // 0..15, else -1
    int stageCurveSlot (int node) const; // 0 attack, 1 decay, 2 release, else -1
    bool isModTarget (int segment) const;
    juce::String sustainDestinationId() const;
    // The destination (a parameter id where one exists) a code aims at; empty for none.
    juce::String modTargetParameterId (int code) const;
    // The value a target shows, 0..1, without and with its live modulation.
    float modTargetValue (int code) const;
    float modTargetLiveValue (int code) const;
    // The node a sustain or node-level code stands on, and that target's level.
    int nodeTargetIndex (int code) const;
    float nodeTargetValue (int code) const;
    float sustainValue() const;

    // The band a target's value sweeps under its incoming routes.
    struct ModulationBand
    {
        float low = 0.0f, high = 0.0f;
    };
    ModulationBand modulationRange (const juce::String& destinationId, float base) const;

    // The node link of user node i: its own, else the first free one (its old
    // routes cleared) given to it and committed; -1 when none is free.
    int linkNode (int node);

    // Snapping: the page's snap parameter (on without one), inverted while Alt is held.
    bool isSnapOn() const;
    bool snapActive (juce::ModifierKeys modifiers) const;
    // Zooms an envelope's time window around its middle.
    void zoomView (float factor);

    int getAddedNode() const noexcept { return addedNode; }
    int getFocusNode() const noexcept { return focusNode; }

    //==== Envelope modulation handles ===========================================
    // Every target of an envelope canvas that receives a route has a handle
    // where the target would sit with the route at its full amount. Nothing
    // here is stored: handles follow the routes, nodes and parameters.

    // The "-curve-attack", "-curve-decay" and "-curve-release" destinations and
    // the sustain destination (empty without a sustain node); four empty ids
    // off an envelope.
    juce::StringArray targetDestinations() const;
    // "nodeK-level" and "nodeK-curve" of each linked node of the stored curve.
    std::vector<juce::String> nodeLinkDestinations() const;
    bool hasTargetRoutes() const;
    // The attack, decay and release time destinations, and the source shown on the first with a route.
    juce::StringArray stageTimeDestinations() const;
    juce::String stageTimeSource() const;

    // The source whose handle a target shows (a dragged handle keeps its route).
    juce::String handleSource (int code) const;
    juce::Point<float> handlePoint (int code) const; // (0, 0) for none
    int handleAt (juce::Point<int> pointer) const;    // within 10 px; -1 for none
    // The route amount that would put the handle at the pointer's height.
    float amountAtPointer (int code, juce::Point<int> pointer) const;
    ModulationBand targetRange (int code) const;

    float routeRangeWidth (const juce::String& source, const juce::String& destination) const;
    // The route's transfer range made width wide (at least 0.02), centred for a bipolar source.
    void setRouteRange (const juce::String& source, const juce::String& destination, float width);
    // Removes the route and puts its range back to 0..1.
    void resetRoute (const juce::String& source, const juce::String& destination);

    // Appends the source's current value to the trace (restarted on a new
    // source, kept empty while trails are off).
    void recordTrace (const juce::String& sourceId);
    static constexpr int traceLength = 128;
    const std::array<float, traceLength>& getTraceRing() const noexcept { return traceRing; }
    int getTraceCount() const noexcept { return traceCount; }
    int getTraceWriteIndex() const noexcept { return traceWriteIndex; }
    const juce::String& getTracedSource() const noexcept { return tracedSource; }

    // The handle being dragged, written by the canvas mouse editing.
    int draggedTarget = -1;
    juce::String draggedRouteSource;
    float dragStartAmount = 0.0f;
    juce::Point<int> dragAnchor;

    // The target and the source under a hovering source drag.
    int getDropTarget() const noexcept { return dropTarget; }
    const juce::String& getDropSource() const noexcept { return dropSource; }

    //==== Canvas painting ======================================================
    // Each painter draws inside the plot rectangle it is given (the plot area).
    void paintEnvelopeCanvas (juce::Graphics& g, juce::Rectangle<float> plot, int envelope);
    void paintModulatedCurve (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintNodeModulation (juce::Graphics& g, juce::Rectangle<float> plot);
    void paintTargetColumn (juce::Graphics& g, juce::Rectangle<float> plot, int code);
    void paintEnvelopePlayhead (juce::Graphics& g, juce::Rectangle<float> plot, int envelope);
    void paintLiveSegment (juce::Graphics& g, juce::Rectangle<float> plot, const std::vector<CurveNode>& nodes, int segment,
                           float stageValue);
    void paintEnvelopeTimes (juce::Graphics& g, juce::Rectangle<float> plot);
    juce::Path segmentPath (const std::vector<CurveNode>& nodes, int segment, float curve, juce::Rectangle<float> r) const;
    // The editable nodes, the curve handles and the rubber band.
    void paintNodes (juce::Graphics& g, const std::vector<CurveNode>& nodes, juce::Colour colour);
    void paintLfoCanvas (juce::Graphics& g, juce::Rectangle<float> plot, int lfo);
    void paintTrackerCanvas (juce::Graphics& g, juce::Rectangle<float> plot, int tracker);
    void paintMasterEnvelope (juce::Graphics& g, juce::Rectangle<float> plot);

    // The panel accent as the curves draw it, and a source's colour.
    juce::Colour curveColour() const;
    static juce::Colour sourceColour (const juce::String& sourceId);
    juce::Rectangle<int> bandRectangle() const;

    // The canvas pointer state the mouse editing writes and painting reads.
    int hoveredNode = -1, draggedNode = -1;
    int hoveredSegment = -1, draggedSegment = -1;
    int hoveredTarget = -1;
    std::vector<int> selectedNodes;
    bool bandActive = false;
    juce::Point<int> bandStart, bandEnd;
    // Eased display levels 0..1: the glows and dashes of modulation, and the nodes.
    float canvasGlow = 0.0f, nodeFade = 0.0f;

    //==== Envelope time scroller ================================================
    // An 11-px bar along the bottom of an envelope's plot: a track whose thumb
    // shows and moves the time window, with a button at each end when there is
    // room. Every area is empty off an envelope page.
    bool isEnvelopePage() const;
    bool canScrollTime() const;
    juce::Rectangle<int> timeBarArea() const;
    juce::Rectangle<int> timeButtonArea (bool right) const;
    int timeButtonAt (juce::Point<int> point) const; // 0 left, 1 right, -1 none
    juce::Rectangle<int> timeTrackArea() const;
    juce::Rectangle<int> timeThumbArea() const;
    // The same rules for any plot and bar.
    static juce::Rectangle<int> timeBarFor (juce::Rectangle<int> plot);
    static juce::Rectangle<int> timeButtonFor (juce::Rectangle<int> bar, bool right);
    static juce::Rectangle<int> timeTrackFor (juce::Rectangle<int> bar);
    // Moves the thumb's left edge to offset pixels into the track.
    void scrollTimeToThumb (int offset);
    // The buttons: the window to the envelope's start, or to its end.
    void scrollTimeToEnd (bool toEnd);

    //==== Page layout ============================================================
    // A row of the mode column: a component, its height, a companion that
    // shares the row, and how far it reaches up into the row above.
    struct ModeRow
    {
        juce::Component* component = nullptr;
        int height = 0;
        juce::Component* companion = nullptr;
        int extension = 0;
    };
    std::vector<ModeRow> modeColumnRows (const Page& page) const;
    static std::vector<int> rowHeights (juce::Rectangle<int> area, const std::vector<ModeRow>& rows);
    static std::vector<int> rowTops (juce::Rectangle<int> area, const std::vector<ModeRow>& rows);
    static void layoutColumn (juce::Rectangle<int> area, const std::vector<ModeRow>& rows);

    //==== Page column =============================================================
    // One tab per page, or per group of pages; tabs fill the grid column by column.
    std::vector<int> visibleTabs() const;
    juce::String tabLabel (int page) const;
    bool tabHasSeparator (int page) const;
    juce::Rectangle<int> tabGridArea() const;
    int tabHeight() const;
    int selectorSpace() const;
    int tabColumns() const;
    int tabRows() const;
    int tabSlots() const;
    int tabColumnX (int column) const;
    juce::Rectangle<int> tabBounds (int page) const;
    int tabAt (juce::Point<int> point) const;
    int maxTabScroll() const;
    int getTabScroll() const noexcept { return tabScroll; }
    void scrollTabsBy (int delta);
    void ensureTabVisible (int page);
    juce::Rectangle<int> tabScrollTrack() const;
    juce::Rectangle<int> tabScrollThumb() const;
    void dragTabScroll (int thumbOffset);
    juce::Rectangle<int> tabGripArea (int page) const;
    juce::Rectangle<int> tabBypassArea (int page) const;
    bool isSourceBypassed (int page) const;
    void paintBypassBox (juce::Graphics& g, int page, bool hovered, bool bypassed) const;
    void paintGrip (juce::Graphics& g, int page, bool highlighted) const;
    juce::Image sourceDragImage (int page) const;
    void startSourceDrag (int page);
    // Moves an eased level one frame toward 1 (on) or 0; false once it is there.
    static bool stepFade (float& value, bool on);

    // The page's modulation source id when it is one of the 52 sources, else empty.
    juce::String pageSource (int page) const;

    MoreGlyph& getMoreGlyph() noexcept { return moreGlyph; }
    SegmentRun& getMemberSelector() noexcept { return memberSelector; }

    //==== Panel painting =========================================================
    // Recounts each page's routes when the matrix changed since the last count.
    void refreshRouteCounts();
    int routeCountOf (int page) const;
    int getRouteRecounts() const noexcept { return routeRecounts; }
    // How often the canvas's still layer (its well when the panel paints it,
    // its grid and its drawn curve) was drawn afresh.
    int getCanvasLayerPaints() const noexcept { return canvasLayer.paintCount(); }
    // Forgets the cached layer: the next paint draws it afresh.
    void dropCanvasLayer() { canvasLayer.invalidate(); }
    // The page-column pointer state the mouse handling writes.
    int hoveredPage = -1, pressedPage = -1;
    bool pageColumnHovered = false, tabScrollThumbHovered = false, tabScrollDragging = false;
    // The time scroller's pointer state.
    bool timeScrollDragging = false, timeScrollThumbHovered = false, canvasHovered = false;
    int hoveredScrollArrow = -1;
    // 64 activity values per page (page i at 64 i), a ring with a shared write index.
    std::vector<float> activityHistory;
    int activityWriteIndex = 0;

    //==== Tool strips, curve operations, sync switches and watchers ============
    // The operations of the tool strips, on the current page's curve; each does
    // nothing without a curve model or with too few nodes.
    void resetCurve();
    void fitView();
    void staircaseCurve();
    // STAIRS' nodes: the old curve sampled in 8 equal steps (11 octaves of
    // notes on a tracker whose source comes first), at most 64 nodes.
    std::vector<CurveNode> staircaseOf (const std::vector<CurveNode>& old) const;
    void straightenCurve();
    void smoothCurve();
    void mirrorCurve();
    void invertCurve();
    // The frame of those operations: with a curve model and at least
    // minimumNodes nodes, the edit turns the current nodes into the ones stored.
    void editCurrentNodes (size_t minimumNodes, const std::function<std::vector<CurveNode> (std::vector<CurveNode>)>& edit);
    void deleteSelectedNodes();
    // The nodes DELETE would remove: the deletable selected ones, or with no
    // selection the focus node when it may move and go.
    std::vector<int> deletableSelection() const;
    // Flips the page's snap parameter as one gesture (nothing without one).
    void toggleSnap();
    // Repaints the current page's strips (their lit and enabled states).
    void repaintToolStrips();

    // The LFO settings card of the current page (titled, empty off an LFO
    // page), the parameters the glyph watches for a page, and whether a page is
    // an LFO's.
    std::unique_ptr<PopoverCard> buildLfoPopover();
    juce::StringArray lfoPopoverIds (int page) const;
    bool isLfoPage (int page) const;

    // Where the caption strip's parts go on a page; empty rectangles for the
    // parts the page does not show. The node readout takes the readout slot.
    struct CaptionSlots
    {
        juce::Rectangle<int> memberSelector, moreGlyph, readout, editTools, viewTools;
    };
    CaptionSlots captionSlots (const Page& page) const;

    // The captions under the current LFO page's switch stacks.
    void paintSwitchCaptions (juce::Graphics& g) const;

    //==== audit::OwnsParameters =================================================
    // The snap parameters, which only the SNAP tools switch.
    juce::StringArray ownedParameterIds() const override;

    //==== juce::Component ======================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    //==== juce::DragAndDropTarget ==============================================
    // A modulation source dropped on an envelope target routes to it at 0.5
    // (a user node first gets a node link).
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    //==== FrameTimer ============================================================
    void onFrame() override;

    //==== Canvas and page-column mouse editing, node readout, copy-to menu ======
    // Pointer input turned into edits: tabs are selected, scrolled, bypassed,
    // dragged and opened as route menus; on the canvas nodes are added, moved,
    // band-selected, moved as a group, bent and deleted, and modulation handles
    // set their route's amount and range; the wheel zooms an envelope's time.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    // Whether the node under the point is one of the selected nodes.
    bool isNodeAtPointSelected (juce::Point<float> point) const;

    // The "Copy to" part of a tab's route menu: the panel's other pages of the
    // same kind; choosing one copies the page's whole modulator onto it.
    ModRouteMenuExtra copyToMenu (int page);

    // The strip under the canvas that shows the focused node's level and time,
    // each dragged or typed; null until built.
    NodeReadout* getNodeReadout() const noexcept { return nodeReadout.get(); }
    void buildNodeReadout();
    void updateNodeReadout();
    void setFocusNode (int node);
    void snapshotFocus();
    void setFocusLevel (float level);
    void nudgeFocusTime (int steps);
    void applyTypedTime (const juce::String& text);
    // Places the readout in the current page's readout slot of the caption strip.
    void layoutNodeReadout();

    // The pointer state of a press, read by painting and tests.
    bool pageDragStarted = false, pressedOnGrip = false;
    juce::Point<int> pagePressPoint;
    int tabScrollGrab = 0, timeScrollGrab = 0;
    juce::Point<int> pressPoint;
    bool pressedOnCanvas = false;
    float segmentStartCurve = 0.0f;
    int segmentPressY = 0;
    int pressedNode = -1;
    bool groupMoving = false;
    juce::Point<int> groupAnchor;
    std::vector<CurveNode> groupSnapshot;
    float dragStartRange = 1.0f, dragStartPointerAmount = 0.0f;
    bool dragFine = false;
    CurveNode focusSnapshot { 0.0f, 0.5f, 0.0f, -1 };

private:
    // Ends the curve model's drag bracket opened by a press, if one is open.
    void endModelDrag();
    void refreshPointerState (juce::Point<int> pointer);
    void deleteNodeAt (juce::Point<float> point);
    void moveGroup (juce::Point<int> pointer);

    std::unique_ptr<NodeReadout> nodeReadout;
    CurveModel* draggingModel = nullptr;

public:
    //==== Frame updates ==========================================================
    // Each frame repaints only what moved: the page column when a history, the
    // master envelope settings or the matrix changed; the canvas when its eased
    // levels, its time window or its fingerprint moved. A still panel costs a
    // few reads per frame.
    // The master envelope's attack, decay, sustain and release as the frames last saw them (-1 before).
    const std::array<float, 4>& getMasterEnvSeen() const noexcept { return masterEnvSeen; }
    float getShownEnvelopeSum() const noexcept { return shownEnvelopeSum; }
    double getLastFrameMs() const noexcept { return lastFrameMs; }

private:
    void recordActivity();
    bool stepCanvasLevels (bool targetRoutes);
    void followTimeView (CurveModel& model);
    void followEnvelope (int envelope, bool targetRoutes);
    float envelopeFingerprint (int envelope);
    // A node drag, a segment bend, a group move or a rubber band: the time window follows at once.
    bool isEditingCurve() const noexcept;

    // Draws the still part of the canvas (the painter, in the plot) from its
    // cached layer, drawn once per size, pixel scale, page, theme and what it
    // shows, with the canvas's well under it while the panel paints (the
    // caller's words already in layerKey). The caller clips to the plot after.
    void drawCanvasLayer (juce::Graphics& g, juce::Rectangle<float> plot, const std::function<void (juce::Graphics&)>& painter);
    CachedLayer canvasLayer;
    CachedLayer::Key layerKey;
    juce::Rectangle<int> wellUnderCanvas; // set while paint draws the canvas
    // The envelope canvas's nodes, read once for its whole paint (nothing edits
    // them while it paints); null outside it.
    const std::vector<CurveNode>* nodesWhilePainting = nullptr;

    std::array<float, 4> masterEnvSeen { -1.0f, -1.0f, -1.0f, -1.0f };
    double lastFrameMs = 0.0;
    bool viewWasDefault = true;
    float shownEnvelopeSum = 0.0f;

private:
    std::unique_ptr<CurveModel> makeModel (const Entry& entry);
    void buildControls (Page& page, const Entry& entry);
    void buildToolbar (Page& page, const Entry& entry);
    void buildModeColumn (Page& page, const Entry& entry);
    void buildCanvasWatchers (Page& page, const Entry& entry);
    std::unique_ptr<ParameterControl> makeControl (const ControlSpec& spec);

    void updateMemberSelector();
    void updatePageVisibility();
    juce::Rectangle<int> crossFadeArea() const;
    void repaintCanvas();
    void repaintArea (juce::Rectangle<int> area);

    // The tool strips' layout and visibility, the envelope page's extras and
    // the LFO page's switches and texts.
    void layoutToolStrips (Page& page);
    void updateToolVisibility();
    void buildEnvelopeExtras (Page& page, const Entry& entry);
    void buildLfoWatchers (Page& page, const Entry& entry);

    // The canvas mapping with the phase and plot taken once for a whole list.
    float shownPhase() const;
    juce::Point<float> pointAt (const CurveNode& node, const juce::Rectangle<float>& plot, float phase) const;
    static float levelY (float level, const juce::Rectangle<float>& plot);
    juce::Point<float> handlePointOf (const std::vector<CurveNode>& nodes, int segment, const juce::Rectangle<float>& plot,
                                      float phase) const;
    // Whether a route into the destination is hovered, or shown while a source is dragged.
    bool isRouteActive (const juce::String& destinationId) const;

    // The regions of one page.
    const Page* currentPagePointer() const;
    int captionOf (const Page* page) const;
    int cellsOf (const Page* page) const;
    juce::Rectangle<int> contentAreaOf (const Page* page) const;
    juce::Rectangle<int> pageColumnAreaOf (const Page* page) const;
    int contentFirstCellOf (const Page* page) const;
    juce::Rectangle<int> modeColumnAreaOf (const Page* page) const;
    int firstCellOf (const Page* page) const;
    int stripHeightOf (const Page* page) const;
    int canvasHeightOf (const Page* page) const;
    juce::Rectangle<int> canvasBoundsOf (const Page* page) const;
    juce::Rectangle<int> sideColumnAreaOf (const Page* page) const;
    bool hasSideColumnOf (const Page* page) const;
    juce::Rectangle<int> captionStripAreaOf (const Page* page) const;
    juce::Rectangle<int> controlStripAreaOf (const Page* page) const;
    int cellHeightOf (const Page& page, int control) const;

    void layoutPage (Page& page);
    void layoutStrip (Page& page);
    void layoutSideColumn (Page& page);
    void layoutCaptionStrip (Page& page);
    void layoutModeColumn (Page& page);
    int tabPosition (int page) const;

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& state;

    MoreGlyph moreGlyph { "more" };
    SegmentRun memberSelector;
    std::vector<std::unique_ptr<Page>> pages;
    PlayheadSmoother phaseSmoother;
    PlayheadSmoother playheadPosition, playheadLevel;

    int fixedTabColumns = 0;
    std::map<juce::String, int> rememberedMember;
    std::vector<bool> hiddenPages;
    int displacedPage = -1;
    bool showActivity = false;
    bool pageColumnOnRight = false;
    int leftEdgeMode = -1;
    int rightEdgeMode = -1;
    int tabScroll = 0;
    int defaultControlCells = 5;
    int current = 0;
    int focusNode = -1;
    int addedNode = -1;
    int dropTarget = -1;
    juce::String dropSource;
    std::vector<int> routeCounts;
    std::uint64_t countedRevision = 0;
    int routeRecounts = 0;
    std::array<float, traceLength> traceRing {};
    int traceCount = 0;
    int traceWriteIndex = 0;
    juce::String tracedSource;
    float shownLfoPhase = -1.0f;
    float shownTrackerSum = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatorPanel)
};

// The source of the route shown on a destination: the last route when it is
// marked shown, else the first; empty without routes.
juce::String shownRouteSource (BrevalonProcessor* processor, const juce::String& destinationId);

// The y of one activity sample in a preview box.
float historySampleY (juce::Rectangle<float> box, float value, bool bipolar);

// The curve value that makes a segment reach the level fraction at the
// position fraction (the inverse of curves::shape at that position).
float curveThroughPoint (float position, float level);

std::unique_ptr<ModulatorPanel> makeModulatorPanel (BrevalonProcessor& processor, std::vector<ModulatorPanel::Entry> entries);

namespace specs
{
    // The six LFO pages.
    std::vector<ModulatorPanel::Entry> lfoEntries();
    // PLAY, TRK 1..4, KEY and ZONES.
    std::vector<ModulatorPanel::Entry> trackerEntries();
    // OSC 1..3, SUB, FILTER 1..3, NOISE 1..3, ENV 1..8 and MASTER.
    std::vector<ModulatorPanel::Entry> envelopeEntries();
    // One envelope page from row envelope of envelopeIdTable.
    ModulatorPanel::Entry envelopeEntry (int envelope, const juce::String& title, const juce::String& id);
} // namespace specs
} // namespace brevalon
