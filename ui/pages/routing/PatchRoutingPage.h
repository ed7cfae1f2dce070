#pragma once

#include "engine/modulation/Graph.h"
#include "ui/shared/CachedLayer.h"
#include "ui/shared/StrokeSprite.h"
#include "ui/pages/routing/RoutingPage.h"

#include <array>
#include <atomic>
#include <deque>
#include <vector>

class BrevalonProcessor;

// The PATCH page of the routing drawer: the processor's module routing graph
// as a chart of 15 module boxes in five columns (sources, filters, FX buses,
// master filter, output) joined by route lines. Routes into the next column
// curve between the columns; routes that jump further run through the SKIP
// AHEAD band above the boxes, routes that go back or stay in their column
// through the RETURN / FEEDBACK band below them.
//
// A drag from one module to another adds a route, the right button removes a
// route or switches a module, a horizontal drag on a feedback route's handle
// sets its amount, and seven buttons apply five preset graphs, undo and redo.
// Every change is written into the state text "patchGraph" and handed to the
// audio side; the page follows the state text and the module switches, so a
// restored state, a loaded patch or the processor's own route-parameter rule
// shows up within one tick.
//
// The page adds no regions: it paints everything itself and handles the mouse
// itself. Message thread only.
namespace brevalon
{
class PatchRoutingPage : public RoutingPage
{
public:
    enum RouteKind : std::int32_t
    {
        Adjacent = 0, // target in the next column
        SkipAhead,    // target two or more columns to the right
        Backward      // target in the same column or further left
    };

    struct ModuleBox
    {
        juce::Rectangle<float> box;
        juce::Point<float> input;  // middle of the left edge
        juce::Point<float> output; // middle of the right edge
    };

    struct ChartLine
    {
        juce::Path path;
        std::vector<juce::Point<float>> points; // the path flattened
        std::vector<float> cumulative;          // distance along the line at each point
        float length = 0.0f;
        juce::Point<float> handle;              // where the amount handle sits
        std::int32_t kind = Adjacent;
        bool feedback = false;
        bool dim = false;
        float lane = 0.0f;                      // design y of a skip or return lane
        // The whole line's stroke outline at strokeThickness, made on first use.
        juce::Path stroke;
        float strokeThickness = -1.0f;
        // The still dashes' outline (dotted or feedback lines), likewise.
        juce::Path dashes;
        float dashThickness = -1.0f;
        float dashPeriod = 0.0f;
        // The still part as drawn (stroke or still dashes and arrow head).
        StrokeSprite still;
    };

    static constexpr int moduleCount = Graph::moduleCount;
    static constexpr int buttonCount = 7;
    static constexpr int redoButton = 5;
    static constexpr int undoButton = 6;
    static constexpr int maxUndoSteps = 50;
    static constexpr float designWidth = 964.0f;
    static constexpr float designHeight = 228.0f;

    explicit PatchRoutingPage (BrevalonProcessor& processor);
    ~PatchRoutingPage() override;

    //==== audit::OwnsParameters ================================================
    // The route parameters and the module switches.
    juce::StringArray ownedParameterIds() const override;

    //==== juce::Component ======================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    //==== The chart model ======================================================
    const Graph& getGraph() const noexcept { return graph; }
    const std::vector<ChartLine>& getLines() const noexcept { return lines; }
    const ModuleBox& getModule (int m) const noexcept { return modules[(size_t) juce::jlimit (0, moduleCount - 1, m)]; }
    juce::Rectangle<float> getButton (int i) const noexcept { return buttons[(size_t) juce::jlimit (0, buttonCount - 1, i)]; }
    juce::Rectangle<float> getChartArea() const noexcept { return chartArea; }
    bool isReachable (int m) const noexcept { return juce::isPositiveAndBelow (m, moduleCount) && reachable[(size_t) m]; }
    bool reachesOutput (int m) const noexcept { return juce::isPositiveAndBelow (m, moduleCount) && reachesOut[(size_t) m]; }
    float moduleLevelShown (int m) const noexcept { return juce::isPositiveAndBelow (m, moduleCount) ? levels[(size_t) m] : 0.0f; }
    int undoDepth() const noexcept { return (int) undoStack.size(); }
    int redoDepth() const noexcept { return (int) redoStack.size(); }
    int hoveredModule() const noexcept { return hoverModule; }
    int hoveredRoute() const noexcept { return hoverRoute; }
    int hoveredButton() const noexcept { return hoverButton; }
    int connectDragSource() const noexcept { return connectSource; }

    // Recomputes reachability, classification, lanes and line geometry.
    void rebuildChart();
    bool isModuleOff (int m) const noexcept;
    float moduleLevel (int m) const;
    // The source's direct route past the filters carries nothing: the three
    // filter sends of the source take all of it.
    bool isDirectRouteIdle (int from, int to) const noexcept;

    //==== Hit tests (page coordinates; -1 when nothing) ========================
    int buttonAt (juce::Point<float> p) const noexcept;
    int moduleAt (juce::Point<float> p) const noexcept;
    int routeAt (juce::Point<float> p) const noexcept;
    int amountHandleAt (juce::Point<float> p) const noexcept;

    //==== Editing ===============================================================
    void pushUndoSnapshot();
    void undo();
    void redo();
    void applyRoutes (std::vector<Graph::Route> snapshot);
    void applyPreset (int index);
    // Writes the graph text into the state and publishes the graph; when the
    // text changed, the sound is marked edited and the host told.
    void commit();

    static juce::String moduleSwitchParameterId (int module);
    static juce::String buttonLabel (int index);
    static int moduleColumn (int module) noexcept;

    //==== Painting ==============================================================
    juce::Colour moduleColour (int m) const;
    static juce::Colour rawModuleColour (int m);
    juce::String moduleSubtitle (int m) const;

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;
    bool tick() override;
    // The clock the running dashes move by, in milliseconds.
    virtual juce::uint32 flowClock() const { return juce::Time::getMillisecondCounter(); }

private:
    struct RouteKey
    {
        int from = -1;
        int to = -1;
    };

    float sx() const noexcept { return chartArea.getWidth() / designWidth; }
    float sy() const noexcept { return chartArea.getHeight() / designHeight; }
    // The index of the route from → to, -1 when the graph has none.
    int routeIndexOf (int from, int to) const noexcept;
    float parameterValue (const juce::String& id) const;
    void writeParameter (const juce::String& id, float normalised);

    void setRouteParameter (int from, int to, bool on);
    void syncRouteParameters();
    void balanceFilterSends (int source);
    bool refreshModuleSwitches();
    void trimFront (std::deque<std::vector<Graph::Route>>& stack);

    void paintBackdrop (juce::Graphics&);
    void paintCachedBackdrop (juce::Graphics&);
    static void strokeWholeLine (juce::Graphics&, ChartLine& line, float thickness);
    void paintLaneCaption (juce::Graphics&, const juce::String& shortText, const juce::String& longText, float y);
    void paintRoute (juce::Graphics&, int index);
    void paintRouteFlow (juce::Graphics&, const ChartLine& line, float thickness);
    // The part of a line between two distances along it, as a sub-path; the
    // search starts at the segment first (ending at points[first]).
    static void appendRouteSpan (juce::Path& path, const ChartLine& line, float a, float b, size_t first = 1);
    // Dashes of a length every period from the line's start, outline kept.
    static void fillStillDashes (juce::Graphics&, ChartLine& line, float period, float dashLength, float thickness);
    void paintAmountHandles (juce::Graphics&);
    void paintConnectDrag (juce::Graphics&);
    void paintModule (juce::Graphics&, int m);
    void paintModuleBox (juce::Graphics&, int m, const juce::String& subtitle, bool routeEnds, bool routeStarts);
    void paintButtons (juce::Graphics&);

    struct RouteWatch
    {
        std::int32_t from = 0;
        std::int32_t to = 0;
        const std::atomic<float>* value = nullptr;
        float last = 0.0f; // value at the previous tick
    };

    std::vector<RouteWatch> routeWatches;
    std::array<float, moduleCount> levels {};
    const std::atomic<float>* filter4On = nullptr;
    Graph graph;
    std::vector<ChartLine> lines;
    std::array<ModuleBox, moduleCount> modules {};
    std::array<bool, moduleCount> reachable {};
    std::array<bool, moduleCount> reachesOut {};
    juce::Rectangle<float> chartArea;
    std::array<juce::Rectangle<float>, buttonCount> buttons {};
    int hoverModule = -1;
    int hoverRoute = -1;
    int hoverButton = -1;
    int connectSource = -1;
    juce::Point<float> dragPoint;
    RouteKey amountRoute;
    float amountAtDragStart = 0.0f;
    int dragStartX = 0;
    juce::String lastStateText;
    CachedLayer backdrop; // drawn once per size, pixel scale and colours
    std::array<StrokeSprite, moduleCount> moduleSprites; // each box as last drawn
    juce::Path flowSpans; // the running dashes of one line, kept for its storage
    std::deque<std::vector<Graph::Route>> undoStack;
    std::deque<std::vector<Graph::Route>> redoStack;

    JUCE_DECLARE_NON_COPYABLE (PatchRoutingPage)
};
} // namespace brevalon
