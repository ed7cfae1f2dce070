#pragma once

#include "engine/modulation/Curves.h"
#include "ui/shared/CachedLayer.h"
#include "ui/pages/routing/RoutingPage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The modulation matrix: every route of the processor's matrix (the source x
// destination cells whose amount is not zero), for all sources or one, with its
// amount, min, max, curve, via source, bypass and the polarity of its source;
// the four GLOBAL transfer bars; a SOURCE list with route counts and mini
// traces; a strip of live meters; and a detail panel with the route under the
// pointer (its source and destination traces and its transfer curve).
//
// Three panels side by side: SOURCE (150 px), the route table, the detail
// panel (300 px). Rows and regions are rebuilt whenever the matrix changes
// (the route revision moves) and on every resize. An edit in progress (a value
// drag, an open value box, the via menu) stays with the route it began on, even
// when the list moves under it.
//
// The page repaints on every tick: what only a route, the scroll, the pointer,
// a value or the palette changes (panels, wells, captions, rows, regions) is
// kept as an image once it stands still for a frame, and only the traces,
// meters and live marker are painted over it each time.
//
// Message thread only.
namespace brevalon
{
class ModRoutingPage : public RoutingPage
{
public:
    // One listed route.
    struct RouteRow
    {
        int source = 0;      // 0..51
        int destination = 0; // index into modulationDestinations
        juce::String destinationId;
        float amount = 0.0f, min = 0.0f, max = 1.0f, curve = 0.5f;
        int via = -1;
        bool bipolar = false;
        bool switchable = false; // the source has a polarity switch
        bool bypassed = false;
    };

    // A route that stays listed while its amount is 0.
    struct RouteKey
    {
        int source = -1;
        int destination = -1;
        bool operator== (const RouteKey&) const = default;
    };

    struct MeterSource
    {
        int source = -1; // 0..51, -1 when the catalogue id is no source
        juce::String label;
    };

    static constexpr int maxVisibleRows = 20;
    static constexpr float rowPitch = 24.0f;
    static constexpr int historyLength = 120;
    static constexpr int sourceCount = 52;
    static constexpr int cellCount = 11;
    using RowCells = std::array<juce::Rectangle<float>, cellCount>;

    // Region ids.
    enum : int
    {
        allSourcesChip = 299,
        sourceChipBase = 300,  // + source
        globalAmountBar = 250, // .. 253: amount, min, max, curve
        removeChipBase = 400,  // + row slot
        amountBarBase = 500,
        minBarBase = 520,
        maxBarBase = 540,
        curveBarBase = 560,
        viaChipBase = 600,
        polarityCellBase = 620,
        bypassCellBase = 640,
        sourceCellBase = 660
    };

    // The fixed colours of the transfer parts.
    static constexpr juce::uint32 minColour = 0xff7fb2d9, maxColour = 0xffb9a7e0, curveColour = 0xffe0c07f;

    explicit ModRoutingPage (BrevalonProcessor& processor);
    ~ModRoutingPage() override;

    // Set by the owner: start a drag of a route's source (its id, this page, the
    // picture carried), and show a source's modulator page.
    std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)> onStartDrag;
    std::function<void (const juce::String& sourceId)> onShowSource;
    // How the via menu is shown (at the pointer; tests replace it).
    std::function<void (juce::PopupMenu, std::function<void (int)>)> showMenu;

    // The region commands; the editor also sends 300 + s when source s is picked.
    void handleRegionCommand (int id) override;

    // The source whose routes alone are listed, -1 for all.
    int shownSource() const noexcept { return sourceFilter; }

    //==== The route list =========================================================
    void rebuildRows();
    const std::vector<RouteRow>& getRows() const noexcept { return rows; }
    const std::vector<int>& getSourceList() const noexcept { return sourceList; }
    // Destinations that source s modulates (as counted at the last rebuild); 0
    // outside 0..51.
    int routeCountOf (int source) const noexcept;
    int totalRouteCount() const noexcept;

    void keepRoute (int source, int destination);
    void forgetKeptRoute (int source, int destination);
    bool isKeptRoute (int source, int destination) const;

    // The polarity switch of a source: lfo1..6 and track1..4 "-unipolar" (on
    // means unipolar), macro1..8 "-bipolar" (on means bipolar); null for any
    // other source or a parameter the tree lacks.
    juce::RangedAudioParameter* polarityParameterFor (int source, bool& onMeansUnipolar) const;
    // Every polarity and GLOBAL parameter id the page can reach.
    static juce::StringArray polarityParameterIds();
    static juce::StringArray globalParameterIds();

    //==== Layout =================================================================
    // The eleven cells of a table row: BYP, polarity, grip, SOURCE, DESTINATION,
    // AMOUNT, MIN, MAX, CURVE, VIA, remove; all empty without columns, and none
    // past the table's right edge.
    RowCells columnCells (float top, float height) const;
    const std::vector<float>& getColumnEdges() const noexcept { return columnEdges; }
    juce::Rectangle<float> getSourceArea() const noexcept { return sourceArea; }
    juce::Rectangle<float> getTableArea() const noexcept { return tableArea; }
    juce::Rectangle<float> getDetailArea() const noexcept { return detailArea; }
    juce::Rectangle<float> getMeterStripArea() const noexcept { return meterStripArea; }
    juce::Rectangle<float> getSourceScrollArea() const noexcept { return sourceScrollArea; }
    juce::Rectangle<float> getRowScrollArea() const noexcept { return rowScrollArea; }
    const std::vector<juce::Rectangle<float>>& getRowAreas() const noexcept { return rowAreas; }
    const std::vector<juce::Rectangle<float>>& getSourceRowAreas() const noexcept { return sourceRowAreas; }
    const std::vector<juce::Rectangle<float>>& getSourceTraceAreas() const noexcept { return sourceTraceAreas; }
    const std::vector<MeterSource>& getMeterSources() const noexcept { return meterSources; }
    float getSourceRowHeight() const noexcept { return sourceRowHeight; }
    int getRowScroll() const noexcept { return rowScroll; }
    int getVisibleRows() const noexcept { return visibleRows; }
    int getSourceScroll() const noexcept { return sourceScroll; }
    int getSourceVisibleRows() const noexcept { return sourceVisibleRows; }
    bool showsSourceColumn() const noexcept { return showSourceColumn; }

    //==== Pictures =================================================================
    // A route's output for a source value (-1..1, the amount applied).
    static float routeOutput (const RouteRow& row, float input);
    // The transfer curves the detail panel draws over a plot (65 points; output
    // 1 at the plot's top, -1 at its bottom): a route's, over the source's
    // range; the GLOBAL transfer over 0..1; and the dashed straight reference.
    static juce::Path transferPath (juce::Rectangle<float> plot, const RouteRow& row);
    static juce::Path globalTransferPath (juce::Rectangle<float> plot, const GlobalRouteTransfer& global);
    static juce::Path referencePath (juce::Rectangle<float> plot);
    // The GLOBAL record from the four GLOBAL values, (v - 0.5) x 2 each; neutral
    // (bypass) when all four are at their centre.
    GlobalRouteTransfer globalTransfer();

    // What the live pictures show: the shown route's source value (below -1.5
    // before the first reading), its source and destination histories (ring
    // buffers, the newest at historyIndex), each listed source's history and
    // each source's meter value.
    float getLiveSourceValue() const noexcept { return liveSourceValue; }
    const std::array<float, historyLength>& getSourceHistory() const noexcept { return sourceHistory; }
    const std::array<float, historyLength>& getDestinationHistory() const noexcept { return destinationHistory; }
    int getHistoryIndex() const noexcept { return historyIndex; }
    const std::array<float, historyLength>& getSourceHistoryOf (int source) const noexcept
    {
        return sourceHistories[(size_t) juce::jlimit (0, sourceCount - 1, source)];
    }
    int getSourceHistoryIndex() const noexcept { return sourceHistoryIndex; }
    float getMeterValue (int source) const noexcept { return juce::isPositiveAndBelow (source, sourceCount) ? meterValues[(size_t) source] : 0.0f; }

    //==== The shown route, the pointer ==============================================
    // The route of the detail panel and of the hovered-route texts (-1: none).
    void showRow (int row);
    int getShownRow() const noexcept { return shownRow; }
    int rowAt (juce::Point<float> position) const;
    int gripRowAt (juce::Point<float> position) const;
    void offerVia (int slot);
    // The via menu of a row: "None" (1), then every other source (index + 2).
    juce::PopupMenu viaMenuFor (const RouteRow& row) const;
    // The 56 x 18 picture carried while a route's source is dragged.
    static juce::Image makeSourceDragImage (int source);

    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;

    // Where the moving parts lie (the trace plots and the transfer plot of the
    // detail panel, the source list's traces, the meter strip), as the last
    // paint placed them: what a tick repaints.
    juce::RectangleList<int> getLiveArea() const;

    // How often the still layer was painted again (for tests).
    int stillPaintCount() const noexcept { return stillLayer.paintCount(); }

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;
    bool setRegionValue (int id, float value) override;
    float regionDefaultValue (int id) override;
    bool tick() override;

private:
    void appendRowsForSource (int source);
    int findRow (RouteKey key) const;
    RouteKey keyOf (int row) const;
    // The row a row-slot id addresses now, -1 when none.
    int rowOfSlotId (int id) const;
    void refresh();
    void togglePolarity (int source);
    void chooseVia (RouteKey key, int result);
    void scrollDragTo (juce::Point<float> position);
    void setSourceScroll (int first);
    void setRowScroll (int first);
    void updateCursor (juce::Point<float> position);
    void advanceHistories();

    // What the still layer is drawn from, besides its area and pixel scale.
    const CachedLayer::Key& stillKey();
    // The moving parts over the still layer: trace lines, meter bars, the
    // live marker of the transfer curve.
    void paintLive (juce::Graphics&);
    void paintMeterBars (juce::Graphics&);
    const RouteRow* detailRow() const;
    juce::RectangleList<int> detailLiveArea() const;

    void paintScrollBar (juce::Graphics&, juce::Rectangle<float> track, int count, int first, int visible);
    void paintMeterStrip (juce::Graphics&);
    void paintGlobalRow (juce::Graphics&);
    void paintRows (juce::Graphics&);
    void paintDetail (juce::Graphics&);
    void paintGlobalTransfer (juce::Graphics&, juce::Rectangle<float> plot, juce::Rectangle<float> labels);

    int shownRow = -1;
    int gripRow = -1;
    juce::Point<float> gripPressPosition;
    bool sourceDragStarted = false;
    std::vector<int> sourceList;
    int sourceFilter = -1;
    std::vector<RouteRow> rows;
    std::vector<RouteKey> keptRoutes;
    std::array<int, sourceCount> routeCounts {};
    std::uint64_t seenRevision = 0;
    juce::Rectangle<float> sourceArea, tableArea, headerArea, detailArea;
    float liveSourceValue = -2.0f;
    std::array<float, historyLength> sourceHistory {}, destinationHistory {};
    int historyIndex = 0;
    RouteKey historyRoute;
    float sourceRowHeight = 21.0f;
    std::vector<juce::Rectangle<float>> sourceTraceAreas;
    std::array<std::array<float, historyLength>, sourceCount> sourceHistories {};
    int sourceHistoryIndex = 0;
    juce::Rectangle<float> meterStripArea;
    std::vector<MeterSource> meterSources;
    std::array<float, sourceCount> meterValues {};
    juce::Rectangle<float> globalRowArea, allSourcesArea, sourceScrollArea, rowScrollArea, routeTotalArea;
    int sourceScroll = 0;
    int sourceVisibleRows = 1;
    int seenSourceFilter = -2;
    int rowScroll = 0;
    int visibleRows = 1;
    int scrollDrag = 0;
    int seenSelectedSource = -1;
    std::vector<juce::Rectangle<float>> sourceRowAreas;
    std::vector<juce::Rectangle<float>> rowAreas;
    std::vector<juce::Rectangle<float>> captionCells;
    std::vector<float> columnEdges;
    juce::Rectangle<float> rowsArea;
    bool showSourceColumn = true;
    bool gripCursorShown = false;

    // The route an edit that lasts began on: a value drag, the open value box.
    RouteKey dragRoute, entryRoute;
    // Whether this page wrote the process-wide hovered route last.
    bool wroteHoveredRoute = false;

    CachedLayer stillLayer;
    CachedLayer::Key stillKeyWords, lastStillKey;
    // Moves with every row rebuild and relayout (routes, filter, scroll, size).
    juce::uint32 layoutGeneration = 0;
    // Where the last still paint put the detail panel's plots, for the live
    // parts drawn over them (valid while the still layer is).
    juce::Rectangle<float> sourceTracePlot, destinationTracePlot, transferPlot;
};
} // namespace brevalon
