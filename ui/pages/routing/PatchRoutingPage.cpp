// The patch chart's model (layout, reachability, route classification, lanes
// and line geometry), its timer step and its editing: hit tests, hover, the
// connect, remove, switch and amount gestures, presets, undo and redo, the
// route-parameter rules and the commit.

#include "ui/pages/routing/PatchRoutingPage.h"

#include "engine/effects/EffectTable.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/DragHandCursor.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // A module's cell in the chart grid. A column picks an entry of columnX and columnWidth, a row
    // is 18 design units high, and the span is how many rows the box is centred across.
    struct ChartPlace
    {
        int column;
        int row;
        int span;
    };

    // Indexed by module number, so the order must follow the numbering in Graph. The seven entries
    // of column 0 fill rows 0 to 6, and the three of column 1 span two rows each, starting at rows
    // 0, 2 and 4.
    constexpr ChartPlace chartPlaces[PatchRoutingPage::moduleCount] = {
        { 0, 0, 1 }, { 0, 1, 1 }, { 0, 2, 1 }, { 0, 3, 1 }, { 0, 4, 1 }, { 0, 5, 1 }, { 0, 6, 1 },
        { 1, 0, 2 }, { 1, 2, 2 }, { 1, 4, 2 },
        { 2, 0, 2 }, { 2, 2, 2 }, { 2, 4, 2 },
        { 3, 2, 2 },
        { 4, 2, 2 },
    };

    // Left edges and widths in design units of a 964 wide chart; layoutRegions scales them with
    // sx(). The gaps between columns also hold the vertical legs of the lane routes, which stand
    // 15 units clear of the boxes.
    constexpr float columnX[5] = { 22.0f, 240.0f, 458.0f, 676.0f, 870.0f };
    constexpr float columnWidth[5] = { 96.0f, 96.0f, 96.0f, 72.0f, 72.0f };

    // The position is the button's meaning: indices 0 to 4 are passed to applyPreset as they are,
    // while 5 and 6 must stay equal to redoButton and undoButton.
    constexpr const char* buttonLabels[PatchRoutingPage::buttonCount] = {
        "CLEAR", "CASCADE", "SPLIT", "SERIES", "PARALLEL", "REDO", "UNDO"
    };

    // A range test, so it relies on the source modules being numbered without a gap from osc1 to
    // sub.
    bool isSource (int m) noexcept { return m >= Graph::osc1 && m <= Graph::sub; }

    // The modules a source can feed past the three filters. Such routes are tied to the source's
    // filter sends, see balanceFilterSends and isDirectRouteIdle.
    bool isDirectTarget (int m) noexcept
    {
        return m == Graph::fxSeries || m == Graph::masterFilter || m == Graph::output;
    }

    float distanceSquared (juce::Point<float> a, juce::Point<float> b) noexcept
    {
        const auto d = a - b;
        return d.x * d.x + d.y * d.y;
    }

    // The route list of each preset, by module key, added in order.
    const std::vector<std::vector<std::pair<int, int>>>& presetRoutes()
    {
        // Built once, on the first call, so the text keys are turned into module numbers a single
        // time and later calls only return the table.
        static const std::vector<std::vector<std::pair<int, int>>> table = []
        {
            // One row per preset, in the order of the first five button labels. The empty first
            // row is CLEAR, which leaves a graph without routes.
            const std::vector<std::vector<std::pair<const char*, const char*>>> keys = {
                {},
                { { "osc1", "flt1" }, { "osc2", "flt2" }, { "osc3", "flt3" }, { "nse3", "flt3" }, { "flt1", "flt3" },
                  { "flt2", "flt3" }, { "flt3", "fxser" }, { "fxser", "mflt" }, { "fxa", "flt1" }, { "mflt", "out" } },
                { { "osc1", "flt1" }, { "osc2", "flt2" }, { "osc3", "flt3" }, { "nse2", "flt2" }, { "flt1", "flt2" },
                  { "flt2", "fxa" }, { "flt3", "fxb" }, { "fxa", "mflt" }, { "fxb", "mflt" }, { "mflt", "out" } },
                { { "osc1", "flt1" }, { "osc2", "flt1" }, { "osc3", "flt1" }, { "nse1", "flt1" }, { "flt1", "flt2" },
                  { "flt2", "flt3" }, { "flt3", "fxser" }, { "fxser", "mflt" }, { "mflt", "out" } },
                { { "osc1", "flt1" }, { "osc2", "flt2" }, { "osc3", "flt3" }, { "nse1", "flt1" }, { "flt1", "fxser" },
                  { "flt2", "fxser" }, { "flt3", "fxser" }, { "fxser", "mflt" }, { "mflt", "out" } },
            };
            std::vector<std::vector<std::pair<int, int>>> built;
            for (const auto& preset : keys)
            {
                auto& routes = built.emplace_back();
                for (const auto& [from, to] : preset)
                    routes.emplace_back (Graph::moduleIndex (from), Graph::moduleIndex (to));
            }
            return built;
        }();
        return table;
    }

    // A corner of a polyline, rounded by a quadratic curve of the radius
    // (shortened to half of either leg).
    void addRoundedCorner (juce::Path& path, juce::Point<float> p0, juce::Point<float> c, juce::Point<float> p2,
                           float radius)
    {
        const float l1 = p0.getDistanceFrom (c);
        const float l2 = p2.getDistanceFrom (c);
        // A leg this short has no usable direction and would divide by almost zero below. The
        // corner is left out, and the next line drawn runs on from the previous point.
        if (l1 < 0.01f || l2 < 0.01f)
            return;
        // Half a leg is the limit because two corners can share one leg, and their curves must not
        // overlap. With radius 5 and legs of 6 and 40 the radius becomes min (5, 3, 20) = 3.
        const float r = std::min ({ radius, l1 / 2.0f, l2 / 2.0f });
        path.lineTo (c + (p0 - c) * (r / l1));
        path.quadraticTo (c, c + (p2 - c) * (r / l2));
    }
} // namespace

PatchRoutingPage::PatchRoutingPage (BrevalonProcessor& owner) : RoutingPage (owner)
{
    // Routes whose parameter does not exist in the state get no watch, so code that walks
    // routeWatches may use the value pointer without a check. The present value is stored as the
    // last one, so the first tick sees no change.
    for (const auto& route : Graph::parameterRoutes())
        if (const auto* value = state.getRawParameterValue (route.parameterId))
            routeWatches.push_back ({ route.from, route.to, value, value->load() });

    filter4On = state.getRawParameterValue ("filter4-on");
    graph.readFromState (state);
    // Remembered so that the first tick does not take the text just read for an outside change and
    // read the graph again.
    lastStateText = state.state.getProperty (Graph::stateKey()).toString();
    processor.publishPatchGraph (graph);
    // The chart area is still empty here, so this works out reachability, route kinds and lanes
    // but no geometry; layoutRegions calls it again once there is an area.
    rebuildChart();
}

PatchRoutingPage::~PatchRoutingPage() = default;

juce::StringArray PatchRoutingPage::ownedParameterIds() const
{
    juce::StringArray ids;
    for (const auto& route : Graph::parameterRoutes())
        ids.add (route.parameterId);
    for (int m = 0; m < moduleCount; ++m)
        if (const auto id = moduleSwitchParameterId (m); id.isNotEmpty())
            ids.add (id);
    return ids;
}

juce::String PatchRoutingPage::moduleSwitchParameterId (int module)
{
    // The master filter's switch is named here and the others come from Graph. The result can be
    // empty for a module without a switch, which is why ownedParameterIds tests it.
    if (module == Graph::masterFilter)
        return "filter4-on";
    return Graph::moduleSwitchId (module);
}

juce::String PatchRoutingPage::buttonLabel (int index)
{
    return juce::isPositiveAndBelow (index, buttonCount) ? juce::String (buttonLabels[index]) : juce::String();
}

int PatchRoutingPage::moduleColumn (int module) noexcept
{
    return juce::isPositiveAndBelow (module, moduleCount) ? chartPlaces[module].column : 0;
}

//==============================================================================
void PatchRoutingPage::layoutRegions (const juce::Rectangle<float>& area)
{
    // Must be stored first: sx() and sy() derive their scales from it.
    chartArea = area;
    const float scaleX = sx();
    const float scaleY = sy();

    for (int m = 0; m < moduleCount; ++m)
    {
        const auto& place = chartPlaces[m];
        auto& module = modules[(size_t) m];
        // Rows start 36 units below the top. Half of what the spanned rows leave beside the 19
        // unit box centres it: row 0 with span 1 gives 36 - 0.5 = 35.5, and row 0 with span 2
        // gives 36 + 8.5 = 44.5, midway between the single boxes of rows 0 and 1.
        const float y = area.getY() + scaleY * (36.0f + 18.0f * (float) place.row + (18.0f * (float) place.span - 19.0f) / 2.0f);
        module.box = { area.getX() + scaleX * columnX[place.column], y, scaleX * columnWidth[place.column], 19.0f * scaleY };
        module.input = { module.box.getX(), module.box.getCentreY() };
        module.output = { module.box.getRight(), module.box.getCentreY() };
    }

    // Buttons are laid out from the right edge leftwards, so index 0 ends up rightmost and UNDO
    // leftmost.
    float right = area.getX() + area.getWidth() - 6.0f * scaleX;
    for (int i = 0; i < buttonCount; ++i)
    {
        // The width is estimated from the letter count and not measured from a font: CLEAR gives 5
        // * 5.4 + 14 = 41 design units.
        const float w = ((float) juce::String (buttonLabels[i]).length() * 5.4f + 14.0f) * scaleX;
        buttons[(size_t) i] = { right - w, area.getY() + 211.5f * scaleY, w, 12.0f * scaleY };
        // The wider gap after index 4 sets the five presets apart from REDO and UNDO.
        right -= w + (i == 4 ? 10.0f : 4.0f) * scaleX;
    }

    rebuildChart();
}

// Rebuilds all derived chart data from the graph in stages: signal tracing, route kinds, lane
// order, then paths and their flattened points. lines stays parallel to graph.routes, so a line
// index is also a route index. Call it after every change to the routes, or hit tests will return
// indices that no longer fit the graph.
void PatchRoutingPage::rebuildChart()
{
    bool fed[moduleCount] {};
    bool feedsOutput[moduleCount] {};
    graph.traceSignal (fed, feedsOutput);
    for (int m = 0; m < moduleCount; ++m)
    {
        reachable[(size_t) m] = fed[m];
        reachesOut[(size_t) m] = feedsOutput[m];
    }

    const auto& routes = graph.routes;
    const int routeCount = (int) routes.size();
    lines.assign ((size_t) routeCount, ChartLine {});

    std::array<int, moduleCount> outCount {};
    std::array<int, moduleCount> inCount {};
    for (const auto& route : routes)
    {
        // The clamp keeps a route with an out-of-range module number inside the arrays. The
        // geometry pass below clamps in the same way, so the counts and the running indices agree.
        ++outCount[(size_t) juce::jlimit (0, moduleCount - 1, route.from)];
        ++inCount[(size_t) juce::jlimit (0, moduleCount - 1, route.to)];
    }

    std::vector<int> skipList;
    std::vector<int> returnList;
    for (int i = 0; i < routeCount; ++i)
    {
        const int f = routes[(size_t) i].from;
        const int t = routes[(size_t) i].to;
        const int cf = moduleColumn (f);
        const int ct = moduleColumn (t);
        auto& line = lines[(size_t) i];
        // The kind depends on the column difference alone: 0 to 2 skips ahead, 1 to 2 is adjacent,
        // and 2 to 2 or 2 to 1 goes backward.
        if (ct >= cf + 2)
        {
            line.kind = SkipAhead;
            skipList.push_back (i);
        }
        else if (ct == cf + 1)
        {
            line.kind = Adjacent;
        }
        else
        {
            line.kind = Backward;
            // A backward route is feedback only when its target leads on to its source again, so
            // that it closes a loop. Only feedback lines get an amount handle.
            line.feedback = graph.reaches (t, f);
            returnList.push_back (i);
        }
        // A line is dim when no signal arrives at its source module or when the source's filter
        // sends leave nothing for its direct route.
        line.dim = ! isReachable (f) || isDirectRouteIdle (f, t);
    }

    const auto span = [&] (int i) { return moduleColumn (routes[(size_t) i].to) - moduleColumn (routes[(size_t) i].from); };
    // Short skips come first and take the lane nearest the boxes, long ones arch over them.
    // Backward spans are zero or negative, so sorting them in descending order likewise puts the
    // shortest return nearest. The stable sort keeps graph order among equal spans, so lanes do
    // not swap between rebuilds.
    std::stable_sort (skipList.begin(), skipList.end(), [&] (int a, int b) { return span (a) < span (b); });
    std::stable_sort (returnList.begin(), returnList.end(), [&] (int a, int b) { return span (a) > span (b); });

    // Shares the band's height among the lanes, up to a largest gap. Three skip routes get min (10
    // / 2, 4.5) = 4.5 and lie at 31, 26.5 and 22; five get 2.5 and end at 21. A single lane needs
    // no spacing, which also avoids dividing by zero.
    const auto spacing = [] (size_t n, float spread, float most)
    { return n < 2 ? 0.0f : std::min (spread / (float) (n - 1), most); };
    const float skipSpacing = spacing (skipList.size(), 10.0f, 4.5f);
    const float returnSpacing = spacing (returnList.size(), 15.0f, 5.0f);
    for (size_t l = 0; l < skipList.size(); ++l)
        lines[(size_t) skipList[l]].lane = 31.0f - (float) l * skipSpacing;
    for (size_t l = 0; l < returnList.size(); ++l)
        lines[(size_t) returnList[l]].lane = 191.0f + (float) l * returnSpacing;

    // Without an area there are no box positions to draw between. Kinds, feedback, dimming and
    // lanes are already set at this point, while paths and points stay empty and routeAt finds
    // nothing.
    if (chartArea.isEmpty())
        return;

    const float scaleX = sx();
    const float scaleY = sy();
    // Fans the n line ends at one side of a box evenly around its middle, at most 4 pixels apart
    // and within 11 design units in all. Three ends at scale 1 lie at -4, 0 and 4; five lie 2.75
    // apart, from -5.5 to 5.5.
    const auto endOffset = [scaleY] (int k, int n)
    {
        if (n < 2)
            return 0.0f;
        return ((float) k - (float) (n - 1) / 2.0f) * std::min (11.0f * scaleY / (float) (n - 1), 4.0f);
    };

    std::array<int, moduleCount> outIndex {};
    std::array<int, moduleCount> inIndex {};
    for (int i = 0; i < routeCount; ++i)
    {
        const int f = juce::jlimit (0, moduleCount - 1, routes[(size_t) i].from);
        const int t = juce::jlimit (0, moduleCount - 1, routes[(size_t) i].to);
        auto& line = lines[(size_t) i];
        const float ox = modules[(size_t) f].output.x;
        const float ix = modules[(size_t) t].input.x;
        // The post-increment gives each route leaving the same module the next place in the fan,
        // in graph order. The same happens for arriving routes at the target.
        const float startY = modules[(size_t) f].output.y + endOffset (outIndex[(size_t) f]++, outCount[(size_t) f]);
        const float endY = modules[(size_t) t].input.y + endOffset (inIndex[(size_t) t]++, inCount[(size_t) t]);

        line.path.startNewSubPath (ox, startY);
        if (line.kind == Adjacent)
        {
            line.path.cubicTo (ox + 0.45f * (ix - ox), startY, ix - 0.45f * (ix - ox), endY, ix, endY);
            // The control points are symmetric, so this midpoint of the two ends lies exactly on
            // the curve.
            line.handle = { (ox + ix) / 2.0f, (startY + endY) / 2.0f };
        }
        else
        {
            const float laneY = chartArea.getY() + scaleY * line.lane;
            const float a = ox + 15.0f * scaleX;
            const float b = ix - 15.0f * scaleX;
            const float radius = 5.0f * scaleY;
            // The lane route leaves the box, turns to its lane, follows it and turns back to the
            // target's height. For a backward route b lies left of a, so the middle leg runs from
            // right to left.
            const juce::Point<float> corners[6] = { { ox, startY }, { a, startY }, { a, laneY },
                                                    { b, laneY },   { b, endY },    { ix, endY } };
            for (int c = 1; c <= 4; ++c)
                addRoundedCorner (line.path, corners[c - 1], corners[c], corners[c + 1], radius);
            line.path.lineTo (ix, endY);
            line.handle = { (a + b) / 2.0f, laneY };
        }

        // Flattens the path for hit testing and for measuring distances along it. points and
        // cumulative grow together, starting with the first segment's start at distance 0, so
        // cumulative[k] belongs to points[k] and the last entry equals length.
        juce::PathFlatteningIterator it (line.path, {}, 0.5f);
        bool first = true;
        while (it.next())
        {
            if (first)
            {
                line.points.push_back ({ it.x1, it.y1 });
                line.cumulative.push_back (0.0f);
                first = false;
            }
            const juce::Point<float> end { it.x2, it.y2 };
            line.length += end.getDistanceFrom (line.points.back());
            line.points.push_back (end);
            line.cumulative.push_back (line.length);
        }
    }
}

bool PatchRoutingPage::isModuleOff (int m) const noexcept
{
    // The master filter's switch is read live from its parameter, the others from the copy in the
    // graph, which is as fresh as the last readModuleSwitches. A missing parameter counts as
    // switched on.
    if (m == Graph::masterFilter)
        return filter4On != nullptr && filter4On->load (std::memory_order_relaxed) <= 0.5f;
    return juce::isPositiveAndBelow (m, moduleCount) && graph.moduleOff[(size_t) m];
}

bool PatchRoutingPage::isDirectRouteIdle (int from, int to) const noexcept
{
    if (! isSource (from) || ! isDirectTarget (to))
        return false;
    // Sums the source's sends to the three filters. Sends of 0.6 and 0.4 take the whole signal, so
    // the direct route is idle; the limit just below 1 allows for rounding.
    float sum = 0.0f;
    for (const auto& watch : routeWatches)
        if (watch.from == from && watch.to >= Graph::filter1 && watch.to <= Graph::filter3)
            sum += watch.value->load (std::memory_order_relaxed);
    return sum >= 0.999f;
}

float PatchRoutingPage::moduleLevel (int m) const
{
    // Maps a source's module number to its meter, since the meters are kept in a different order.
    // Module 1 reads meter 2, for example.
    static constexpr int sourceMeters[7] = { 0, 2, 4, 1, 3, 5, 6 };
    const auto meter = [this] (int i) { return processor.meters.levels[(size_t) i].load (std::memory_order_relaxed); };

    if (isSource (m))
        return meter (sourceMeters[m]);
    if (m >= Graph::filter1 && m <= Graph::filter3)
        return meter (m);
    if (m == Graph::fxLaneA || m == Graph::fxLaneB)
        return meter (m - 1);
    if (m == Graph::masterFilter || m == Graph::output)
        return processor.meters.outputLevel.load (std::memory_order_relaxed);
    if (m == Graph::fxSeries)
    {
        // Searches from the last slot back, so the level shown is that of the last filled slot on
        // this lane. A normalised lane value below a third is taken as the series lane. With no
        // such slot the level is 0.
        for (int slot = 5; slot >= 0; --slot)
        {
            const auto number = juce::String (slot + 1);
            auto* lane = state.getParameter ("fx-slot" + number + "-lane");
            auto* effect = state.getParameter ("fx-slot" + number);
            if (lane == nullptr || effect == nullptr)
                continue;
            if (lane->getValue() < 1.0f / 3.0f && fxrack::effectFromValue (effect->getValue()) != fxrack::effect::empty)
                return meter (12 + slot);
        }
    }
    return 0.0f;
}

//==============================================================================
bool PatchRoutingPage::tick()
{
    // Follow the state text: a restored state, a loaded patch or the
    // processor's route-parameter rule.
    const auto text = state.state.getProperty (Graph::stateKey()).toString();
    bool rebuild = false;
    // Edits made here store their text in lastStateText through commit, so only a change from
    // elsewhere gets in. The undo and redo steps belong to the replaced graph and are dropped, and
    // the hovered index could point at another route.
    if (text != lastStateText)
    {
        graph.readFromState (state);
        lastStateText = text;
        processor.publishPatchGraph (graph);
        undoStack.clear();
        redoStack.clear();
        hoverRoute = -1;
        rebuild = true;
    }

    if (graph.readModuleSwitches (state))
        rebuild = true;

    // The filter sends decide which direct routes are drawn dim.
    for (auto& watch : routeWatches)
    {
        const float v = watch.value->load (std::memory_order_relaxed);
        if (v != watch.last)
        {
            watch.last = v;
            // Every watch records its new value, but only sends from a source to a filter can
            // change which lines are dim, so other parameters cause no rebuild.
            rebuild = rebuild || (isSource (watch.from) && watch.to <= Graph::filter3);
        }
    }

    if (rebuild)
        rebuildChart();

    for (int m = 0; m < moduleCount; ++m)
    {
        const float target = isModuleOff (m) ? 0.0f : juce::jlimit (0.0f, 1.0f, moduleLevel (m));
        auto& level = levels[(size_t) m];
        // A NaN level would not recover by itself: the comparison below is false for it, and the
        // decay step yields NaN again.
        if (! std::isfinite (level))
            level = 0.0f;
        // Rises at once and falls by a quarter of the distance per tick: after a peak of 1 with
        // silence following it shows 0.75, then 0.5625. A module switched off has target 0 and so
        // fades out too.
        if (target > level)
            level = target;
        else
            level += (target - level) * 0.25f;
    }
    return true;
}

//==============================================================================
int PatchRoutingPage::buttonAt (juce::Point<float> p) const noexcept
{
    for (int i = 0; i < buttonCount; ++i)
    {
        const auto& b = buttons[(size_t) i];
        if (b.getX() <= p.x && p.x < b.getRight() && b.getY() <= p.y && p.y < b.getBottom())
            return i;
    }
    return -1;
}

int PatchRoutingPage::moduleAt (juce::Point<float> p) const noexcept
{
    for (int m = 0; m < moduleCount; ++m)
    {
        const auto& b = modules[(size_t) m].box;
        // A margin of 4 by 3 pixels makes the boxes easier to hit. The margins of stacked boxes
        // overlap, and there the lower module number wins because it is tested first.
        const juce::Rectangle<float> grown { b.getX() - 4.0f, b.getY() - 3.0f, std::max (b.getWidth() + 8.0f, 0.0f),
                                             std::max (b.getHeight() + 6.0f, 0.0f) };
        if (grown.contains (p))
            return m;
    }
    return -1;
}

int PatchRoutingPage::routeAt (juce::Point<float> p) const noexcept
{
    int best = -1;
    // The reach in pixels. Comparing strictly against the best so far picks the nearest line, and
    // the first in graph order when two are equally near.
    double bestDistance = 5.5;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& points = lines[i].points;
        for (size_t j = 1; j < points.size(); ++j)
        {
            const auto a = points[j - 1];
            const auto b = points[j];
            const double lengthSquared = distanceSquared (b, a);
            double distance = 0.0;
            // The position of the point's foot along the segment, 0 at a and 1 at b. Outside that
            // range, or for a segment without length, which is given -1, the distance to the
            // nearer end counts.
            const double t = lengthSquared > 0.0
                                 ? ((double) (p.x - a.x) * (b.x - a.x) + (double) (p.y - a.y) * (b.y - a.y)) / lengthSquared
                                 : -1.0;
            if (t >= 0.0 && t <= 1.0)
                distance = std::hypot ((double) p.x - (a.x + t * (b.x - a.x)), (double) p.y - (a.y + t * (b.y - a.y)));
            else
                distance = std::min (p.getDistanceFrom (a), p.getDistanceFrom (b));
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = (int) i;
            }
        }
    }
    return best;
}

int PatchRoutingPage::amountHandleAt (juce::Point<float> p) const noexcept
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].feedback)
            continue;
        const auto h = lines[i].handle;
        const juce::Rectangle<float> box { h.x - 13.0f * sx(), h.y - 5.5f * sy(), 26.0f * sx(), 11.0f * sy() };
        if (box.contains (p))
            return (int) i;
    }
    return -1;
}

//==============================================================================
void PatchRoutingPage::mouseMove (const juce::MouseEvent& e)
{
    const int b = buttonAt (e.position);
    // Button, module and route exclude one another in this order, so at most one hover index is
    // set at a time.
    const int m = b >= 0 ? -1 : moduleAt (e.position);
    const int r = (b >= 0 || m >= 0) ? -1 : routeAt (e.position);
    if (b == hoverButton && m == hoverModule && r == hoverRoute)
        return;

    hoverButton = b;
    hoverModule = m;
    hoverRoute = r;
    if (m >= 0)
        setMouseCursor (draggingHandCursor());
    else if (b >= 0)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    else if (r >= 0)
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void PatchRoutingPage::mouseExit (const juce::MouseEvent&)
{
    if (hoverButton < 0 && hoverModule < 0 && hoverRoute < 0)
        return;
    hoverButton = hoverModule = hoverRoute = -1;
    setMouseCursor (juce::MouseCursor());
    repaint();
}

void PatchRoutingPage::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        const int r = routeAt (e.position);
        const int m = moduleAt (e.position);
        // A module wins over a route running beneath it. Its switch is a parameter and takes no
        // snapshot on the undo stack, which holds routes only.
        if (m >= 0)
        {
            if (auto* parameter = state.getParameter (moduleSwitchParameterId (m)))
            {
                setParameterAsGesture (*parameter, parameter->getValue() > 0.5f ? 0.0f : 1.0f);
                refreshModuleSwitches();
            }
        }
        else if (r >= 0)
        {
            pushUndoSnapshot();
            // Copied before the removal, because the index no longer names this route afterwards.
            // The parameter is set only after the removal, since balanceFilterSends looks the
            // routes up in the graph.
            const auto removed = graph.routes[(size_t) r];
            graph.remove (r);
            setRouteParameter (removed.from, removed.to, false);
            hoverRoute = -1;
            rebuildChart();
            commit();
        }
        repaint();
        return;
    }

    const int b = buttonAt (e.position);
    // Undo and redo must be tested before the general case, which passes the remaining indices 0
    // to 4 to applyPreset.
    if (b == undoButton)
        undo();
    else if (b == redoButton)
        redo();
    else if (b >= 0)
        applyPreset (b);
    else if (const int i = amountHandleAt (e.position); i >= 0)
    {
        // Remembers the route by its ends and the amount at the press. The handle is tested before
        // the modules, so it can be grabbed where it touches a box's margin.
        amountRoute = { graph.routes[(size_t) i].from, graph.routes[(size_t) i].to };
        amountAtDragStart = graph.routes[(size_t) i].amount;
        dragStartX = e.x;
    }
    else if (const int m = moduleAt (e.position); m >= 0)
    {
        connectSource = m;
        dragPoint = e.position;
        repaint();
    }
}

void PatchRoutingPage::mouseDrag (const juce::MouseEvent& e)
{
    if (amountRoute.from >= 0)
    {
        // Keyed by its pair: a state reload during the drag may have moved the
        // route or taken it away, and then the graph is left alone.
        if (const int i = routeIndexOf (amountRoute.from, amountRoute.to); i >= 0)
        {
            // A drag over 14 percent of the chart's width covers the full range: about 135 pixels
            // in a 964 pixel chart, so 27 pixels add 0.2. The amount is worked out from the start
            // of the drag each time, so running past an end loses nothing on the way back. The
            // lower limit of 1 avoids dividing by zero.
            const float travel = std::max (0.14f * chartArea.getWidth(), 1.0f);
            graph.setAmount (i, juce::jlimit (0.0f, 1.0f, amountAtDragStart + (float) (e.x - dragStartX) / travel));
        }
        repaint();
    }
    else if (connectSource >= 0)
    {
        dragPoint = e.position;
        hoverModule = moduleAt (e.position);
        repaint();
    }
}

void PatchRoutingPage::mouseUp (const juce::MouseEvent& e)
{
    if (amountRoute.from >= 0)
    {
        amountRoute = {};
        // The whole drag is written once, here. While it runs only the graph member changes and
        // the state text stays as it was, so the tick does not mistake the drag for an outside
        // change.
        commit();
        repaint();
        return;
    }
    if (connectSource < 0)
        return;

    const int t = moduleAt (e.position);
    // Dropping on empty space, on the starting module or on a pair already joined adds nothing and
    // only ends the drag.
    if (t >= 0 && t != connectSource && routeIndexOf (connectSource, t) < 0)
    {
        // Only a route the graph takes is a step to undo: a refused one (a
        // full graph) must not clear the redo stack.
        if ((int) graph.routes.size() < Graph::maxRoutes)
        {
            pushUndoSnapshot();
            // The route has to be in the graph before its parameter is set, because
            // balanceFilterSends checks there whether the source has a direct route.
            if (graph.add (connectSource, t))
                setRouteParameter (connectSource, t, true);
        }
        rebuildChart();
        commit();
    }
    connectSource = -1;
    hoverModule = t;
    repaint();
}

//==============================================================================
void PatchRoutingPage::trimFront (std::deque<std::vector<Graph::Route>>& stack)
{
    // Drops the oldest steps first, so with 50 kept the 51st snapshot pushes out the first.
    while ((int) stack.size() > maxUndoSteps)
        stack.pop_front();
}

// Call this before changing the routes, as it copies them as they stand. A new edit starts a new
// branch, so the steps that could be redone are discarded.
void PatchRoutingPage::pushUndoSnapshot()
{
    undoStack.push_back (graph.routes);
    trimFront (undoStack);
    redoStack.clear();
}

void PatchRoutingPage::undo()
{
    if (undoStack.empty())
        return;
    // The present routes go to the redo stack directly. pushUndoSnapshot would put them on the
    // wrong stack and clear the redo steps.
    redoStack.push_back (graph.routes);
    trimFront (redoStack);
    auto snapshot = std::move (undoStack.back());
    undoStack.pop_back();
    applyRoutes (std::move (snapshot));
}

void PatchRoutingPage::redo()
{
    if (redoStack.empty())
        return;
    // Pushed by hand for the same reason: pushUndoSnapshot would empty redoStack before its last
    // entry is taken below.
    undoStack.push_back (graph.routes);
    trimFront (undoStack);
    auto snapshot = std::move (redoStack.back());
    redoStack.pop_back();
    applyRoutes (std::move (snapshot));
}

void PatchRoutingPage::applyRoutes (std::vector<Graph::Route> snapshot)
{
    // Only the routes, with their amounts, are replaced; the module switches in the graph keep
    // their state. The parameters are synchronised after this, since they are derived from the new
    // routes.
    graph.routes = std::move (snapshot);
    hoverRoute = -1;
    rebuildChart();
    syncRouteParameters();
    commit();
    repaint();
}

void PatchRoutingPage::applyPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) presetRoutes().size()))
        return;
    pushUndoSnapshot();
    // Presets replace the graph, they do not add to it. Index 0 has no routes and so simply
    // empties it, and the snapshot above makes that undoable as well.
    graph.routes.clear();
    for (const auto& [from, to] : presetRoutes()[(size_t) index])
        graph.add (from, to);
    rebuildChart();
    syncRouteParameters();
    commit();
    hoverRoute = -1;
    repaint();
}

void PatchRoutingPage::commit()
{
    const auto text = graph.toText();
    const bool changed = text != state.state.getProperty (Graph::stateKey()).toString();
    // Without this the next tick would see its own edit as an outside change, read the graph back
    // and clear the undo and redo stacks.
    lastStateText = text;
    state.state.setProperty (Graph::stateKey(), text, nullptr);
    if (changed)
    {
        // The graph text is no parameter: the editor's edit tracking and undo
        // and the host learn of it only through these.
        processor.revisions.stateRevision.fetch_add (1);
        processor.stateHooks.hostChanged();
    }
    // Published even when the text is the same, so the audio side is handed the graph after every
    // commit.
    processor.publishPatchGraph (graph);
}

//==============================================================================
int PatchRoutingPage::routeIndexOf (int from, int to) const noexcept
{
    for (size_t i = 0; i < graph.routes.size(); ++i)
        if (graph.routes[i].from == from && graph.routes[i].to == to)
            return (int) i;
    return -1;
}

float PatchRoutingPage::parameterValue (const juce::String& id) const
{
    if (auto* parameter = state.getParameter (id))
        return parameter->getValue();
    return 0.0f;
}

void PatchRoutingPage::writeParameter (const juce::String& id, float normalised)
{
    if (auto* parameter = state.getParameter (id))
        setParameterAsGesture (*parameter, normalised);
}

void PatchRoutingPage::setRouteParameter (int from, int to, bool on)
{
    // A direct route is expressed through the source's filter sends, so adding or removing one
    // rebalances those and does not look for a parameter of its own.
    if (isSource (from) && isDirectTarget (to))
    {
        balanceFilterSends (from);
        return;
    }
    const auto id = Graph::routeParameterId (from, to);
    auto* parameter = id.isNotEmpty() ? state.getParameter (id) : nullptr;
    if (parameter == nullptr)
        return;
    // Removing a route sets its parameter to 0. Adding one raises it to 1 only from 0, so a route
    // whose parameter already stands at 0.3 keeps that value.
    if (! on)
        setParameterAsGesture (*parameter, 0.0f);
    else if (! (parameter->getValue() > 0.0f))
        setParameterAsGesture (*parameter, 1.0f);
}

// Brings the parameters in line after the whole route list was replaced. Parameters without a
// route go to 0, routes with a parameter at 0 go to 1, and other values stay. The balancing comes
// last because it scales the sends the first two passes have just set.
void PatchRoutingPage::syncRouteParameters()
{
    for (const auto& route : Graph::parameterRoutes())
        if (routeIndexOf (route.from, route.to) < 0 && state.getParameter (route.parameterId) != nullptr)
            writeParameter (route.parameterId, 0.0f);

    for (const auto& route : graph.routes)
    {
        const auto id = Graph::routeParameterId (route.from, route.to);
        if (id.isNotEmpty() && state.getParameter (id) != nullptr && parameterValue (id) <= 0.0f)
            writeParameter (id, 1.0f);
    }

    for (int s = Graph::osc1; s <= Graph::sub; ++s)
        balanceFilterSends (s);
}

void PatchRoutingPage::balanceFilterSends (int source)
{
    if (! isSource (source))
        return;
    bool direct = false;
    for (int to : { (int) Graph::fxSeries, (int) Graph::masterFilter, (int) Graph::output })
        direct = direct || routeIndexOf (source, to) >= 0;

    std::array<juce::RangedAudioParameter*, 3> sends {};
    float sum = 0.0f;
    // Missing sends stay null and count as nothing. The sum is complete before any send is
    // written, so all three are scaled by the same factor.
    for (int n = 0; n < 3; ++n)
        if ((sends[(size_t) n] = state.getParameter (Graph::routeParameterId (source, Graph::filter1 + n))) != nullptr)
            sum += sends[(size_t) n]->getValue();

    // Nothing to do when no send is open, when a direct route already has some signal left to it,
    // or when without one the sends already take everything. The first test also keeps the sum
    // from being a zero divisor.
    if (sum <= 0.0001f || (direct && sum < 0.999f) || (! direct && sum >= 0.999f))
        return;

    // With a direct route the sends are scaled to half in total, otherwise to the whole, keeping
    // their proportions. Sends of 0.6 and 0.4 become 0.3 and 0.2 when a direct route is added, and
    // return to 0.6 and 0.4 when the last one is removed.
    const float target = direct ? 0.5f : 1.0f;
    for (auto* send : sends)
        if (send != nullptr)
            setParameterAsGesture (*send, juce::jlimit (0.0f, 1.0f, send->getValue() * target / sum));
}

bool PatchRoutingPage::refreshModuleSwitches()
{
    // Lets a switch clicked here show at once, without waiting for the next tick, and skips the
    // rebuild when the graph reports no change.
    if (! graph.readModuleSwitches (state))
        return false;
    rebuildChart();
    return true;
}
} // namespace brevalon
