// The pattern page's tools (its own buttons, options, steppers, titles and
// list rows): where each is laid out in every state of the page, the commands
// they run and when they show lit; and the layout of the parameter control
// sections.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace brevalon
{
namespace
{
    struct Option
    {
        int value;
        const char* label;
    };

    // Cuts tools off a working rectangle, numbering their clusters.
    class ToolRows
    {
    public:
        // Empties the borrowed list, so each layout pass replaces the earlier tools instead of
        // adding to them.
        explicit ToolRows (std::vector<PageTool>& list) : tools (list) { tools.clear(); }

        void add (int command, int value, juce::Rectangle<int> bounds, const juce::String& label, int style)
        {
            tools.push_back ({ command, value, bounds, label, cluster, style });
        }
        void endCluster() { ++cluster; }

        // Takes the gap from the same side as the button, so repeated calls with fromRight place
        // tools from right to left. The rectangle shrinks in place, and once it is used up later
        // tools get zero width.
        void button (juce::Rectangle<int>& r, int command, int value, const juce::String& label, int width, int gap,
                     bool fromRight = false)
        {
            add (command, value, fromRight ? r.removeFromRight (width) : r.removeFromLeft (width), label, 0);
            endCluster();
            fromRight ? r.removeFromRight (gap) : r.removeFromLeft (gap);
        }

        void optionRow (juce::Rectangle<int>& r, int command, std::initializer_list<Option> options, int optionWidth, int gap)
        {
            for (const auto& o : options)
                add (command, o.value, r.removeFromLeft (optionWidth), o.label, 0);
            endCluster();
            r.removeFromLeft (gap);
        }

        // The arrows carry -1 and +1, which runTool adds to the current index or bar count. The
        // middle part carries 0, which toolAt treats as not pressable.
        void stepper (juce::Rectangle<int>& r, int command, int valueWidth, int gap)
        {
            add (command, -1, r.removeFromLeft (14), "<", 1);
            // A negative width would give space back to the rectangle and pull the right arrow
            // over the left one.
            add (command, 0, r.removeFromLeft (std::max (0, valueWidth)), {}, 1);
            add (command, 1, r.removeFromLeft (14), ">", 1);
            endCluster();
            r.removeFromLeft (gap);
        }

        // A row of the side panel with its title; returns the rest of the row.
        juce::Rectangle<int> labelRow (juce::Rectangle<int>& r, const juce::String& title, int titleWidth = 60)
        {
            // Each row uses 20 px, 18 for the tools and 2 below; the fixed heights 60 and 260 in
            // layoutTools count on this.
            auto row = r.removeFromTop (18);
            r.removeFromTop (2);
            add (0, 0, row.removeFromLeft (titleWidth), title, 3);
            endCluster();
            return row;
        }

        // Shares out the width after the title in whole pixels: 100 px for three options gives 33
        // each and leaves 1 px empty. The list must not be empty, as its size is the divisor.
        void labelledOptionRow (juce::Rectangle<int>& r, const juce::String& title, int command,
                                std::initializer_list<Option> options, int titleWidth = 60)
        {
            auto row = labelRow (r, title, titleWidth);
            const int each = row.getWidth() / (int) options.size();
            for (const auto& o : options)
                add (command, o.value, row.removeFromLeft (each), o.label, 0);
            endCluster();
        }

        // Values 0 and 1 make runTool set the state outright; the single buttons in the compact
        // header pass -1 instead, which flips it.
        void switchRow (juce::Rectangle<int>& r, const juce::String& title, int command)
        {
            labelledOptionRow (r, title, command, { { 0, "OFF" }, { 1, "ON" } });
        }

        void stepperRow (juce::Rectangle<int>& r, const juce::String& title, int command)
        {
            auto row = labelRow (r, title);
            stepper (row, command, row.getWidth() - 28, 0);
        }

        // Works on its own copy of the rectangle and uses 98 of the 104 px that callers cut off.
        // For time, minus raises viewBarsIndex and plus lowers it; for rows it is the other way
        // round.
        void zoomGroup (juce::Rectangle<int> r)
        {
            add (0, 0, r.removeFromLeft (14), {}, 4);
            endCluster();
            optionRow (r, PatternPage::cmdZoomTime, { { 1, "-" }, { -1, "+" } }, 16, 6);
            add (0, 1, r.removeFromLeft (14), {}, 4);
            endCluster();
            optionRow (r, PatternPage::cmdZoomRows, { { -1, "-" }, { 1, "+" } }, 16, 0);
        }

        // Takes 60 px for its three rows. LOOP has value 0 and ONCE 1, the reverse of the stored
        // parameter, so runTool and isToolLit both turn it round.
        void laneOptionRows (juce::Rectangle<int>& r, int titleWidth)
        {
            labelledOptionRow (r, "POLARITY", PatternPage::cmdPolarity, { { 0, "UNI" }, { 1, "BI" } }, titleWidth);
            labelledOptionRow (r, "TRIGGER", PatternPage::cmdLaneTrigger, { { 0, "PATT" }, { 1, "KEY" }, { 2, "FREE" } },
                               titleWidth);
            labelledOptionRow (r, "LOOP", PatternPage::cmdLoop, { { 0, "LOOP" }, { 1, "ONCE" } }, titleWidth);
        }

        std::vector<PageTool>& tools;
        int cluster = 0;
    };

    const char* const laneSuffixes[] { "-level", "-bipolar", "-rate", "-length", "-trigger", "-loop" };

    // Lanes count from 0 in the code but from 1 in parameter names: lane 0 with "-loop" gives
    // lane1-loop.
    juce::String laneParameter (int lane, const char* suffix)
    {
        return "lane" + juce::String (lane + 1) + suffix;
    }
} // namespace

// Rebuilds the tools for one of three states: the open pattern list, the compact page or the
// expanded page; the first two return early. Each tool is cut from what earlier ones left, so the
// order of calls sets both its position and which tools keep their width when space runs short. An
// index from toolAt holds only until the next pass.
void PatternPage::layoutTools()
{
    ToolRows rows (tools);
    auto inner = headerArea;
    inner = { inner.getX() + 4, inner.getY() + 3, std::max (0, inner.getWidth() - 8), std::max (0, inner.getHeight() - 6) };

    if (patternListOpen)
    {
        rows.button (inner, cmdBrowse, 0, "CLOSE", 56, 4, true);
        rows.add (0, 0, inner.removeFromLeft (200), "PATTERNS", 3);
        rows.endCluster();

        juce::Rectangle<int> b { bodyArea.getX() + 4, bodyArea.getY() + 4, std::max (0, bodyArea.getWidth() - 8),
              std::max (0, bodyArea.getHeight() - 8) };
        auto buttonRow = b.removeFromBottom (22);
        auto buttons = buttonRow.withTrimmedTop (std::min (4, buttonRow.getHeight()));
        buttons.setHeight (std::min (18, buttons.getHeight()));
        rows.button (buttons, cmdLoad, 0, "LOAD", 60, 4);
        rows.button (buttons, cmdSaveAs, 0, "SAVE AS", 70, 4);
        rows.button (buttons, cmdRename, 0, "RENAME", 64, 4);
        rows.button (buttons, cmdDelete, 0, "DELETE", 60, 12);
        rows.button (buttons, cmdExport, 0, "EXPORT", 60, 4, true);
        rows.button (buttons, cmdImport, 0, "IMPORT", 60, 0, true);
        if (nameEditMode != 0)
        {
            // The field gets what the six buttons left between DELETE and IMPORT, so this has to
            // follow them.
            nameEditor.setBounds (buttons.withWidth (std::min (200, buttons.getWidth())));
            nameEditor.setVisible (true);
        }

        auto categories = b.withWidth (std::min (b.getWidth(), 130));
        for (int i = 0; i < patternCategories.size(); ++i)
            rows.add (cmdCategory, i, categories.removeFromTop (16), patternCategories[i], 2);
        rows.endCluster();

        const int x = b.getX() + std::min (b.getWidth(), 134);
        const int w = b.getWidth() - std::min (b.getWidth(), 134);
        // At least one row per column, since the loop below divides by this count.
        const int perColumn = std::max (1, b.getHeight() / 16);
        const int columns = w < 300 ? 1 : std::min (w / 300, 4);
        const int columnWidth = w / columns;
        for (int i = 0; i < perColumn * columns && listScrollRow + i < (int) visibleEntries.size(); ++i)
        {
            // The tool carries the index into patternEntries, not its place on screen, so it still
            // matches selectedEntry after scrolling.
            const int k = visibleEntries[(size_t) (listScrollRow + i)];
            const auto& entry = patternEntries[(size_t) k];
            // Entries fill one column from top to bottom before the next starts: with 12 rows per
            // column, i = 14 lands in column 1, row 2.
            rows.add (cmdPatternRow, k,
                      { x + (i / perColumn) * columnWidth, b.getY() + (i % perColumn) * 16,
                        columnWidth - (columns > 1 ? 8 : 0), 16 },
                      entry.name, 2);
        }
        rows.endCluster();
        return;
    }

    nameEditor.setVisible (false);
    if (! expanded)
    {
        rows.button (inner, cmdNotes, -1, "NOTES", 48, 8);
        rows.optionRow (inner, cmdTrigger, { { 0, "KEY" }, { 1, "HOST" } }, 36, 8);
        rows.button (inner, cmdBrowse, 0, "BROWSE", 56, 4, true);
        rows.button (inner, cmdArp, -1, "ARP", 36, 12, true);
        if (section != 5)
        {
            rows.stepper (inner, cmdLength, 50, 8);
            rows.stepper (inner, cmdMeter, 30, 6);
            rows.stepper (inner, cmdGrid, 50, 4);
            rows.button (inner, cmdSnap, -1, "SNAP", 40, 8);
            rows.zoomGroup (inner.removeFromRight (std::min (inner.getWidth(), 104)));
        }
        if (isLaneSection())
        {
            const auto& p = lanePanelArea;
            juce::Rectangle<int> r { p.getX(), p.getY() + 68, p.getWidth(), std::max (0, p.getHeight() - 68) };
            auto toolRow = r.removeFromTop (18);
            const int each = p.getWidth() / 7;
            for (int t = 0; t < 7; ++t)
                rows.add (cmdLaneTool, t, toolRow.removeFromLeft (each), {}, 0);
            rows.endCluster();
            r.removeFromTop (8);
            rows.laneOptionRows (r, 56);
            rows.add (cmdInit, 0, { r.getX() + 56, r.getY(), std::max (0, r.getWidth() - 56), std::min (r.getHeight(), 18) },
                      "INIT", 0);
            rows.endCluster();
        }
        return;
    }

    rows.add (0, 0, inner.removeFromLeft (64), "PATTERN", 3);
    rows.endCluster();
    inner.removeFromLeft (6);
    rows.optionRow (inner, cmdGenerate, { { 2, "EUCLID" }, { 5, "RANDOM" }, { 7, "FILL" } }, 54, 8);
    rows.button (inner, cmdClear, 0, "CLEAR", 48, 8);
    rows.button (inner, cmdBrowse, 0, "BROWSE", 56, 12, true);
    rows.zoomGroup (inner.removeFromRight (std::min (inner.getWidth(), 104)));
    inner.removeFromRight (12);
    // Command 0 keeps toolAt from returning this field, although pressable list rows share its
    // style.
    rows.add (0, 99, inner.removeFromRight (std::min (inner.getWidth(), 190)), {}, 2);
    rows.endCluster();

    // The side panel's sequencer half.
    juce::Rectangle<int> s { sidePanelArea.getX(), sidePanelArea.getY(), sidePanelArea.getWidth(),
                             std::max (0, sidePanelSplitY - 3 - sidePanelArea.getY()) };
    // The content needs 260 px: nine rows of 20 px, the 12 px title and 68 px for the sequence
    // controls. The rest is split over three gaps, so 320 px gives gaps of 20 px, and 260 px or
    // less gives none. A row added below has to be added to the 260 too.
    const int u = std::max (0, s.getHeight() - 260) / 3;
    rows.switchRow (s, "NOTES", cmdNotes);
    rows.labelledOptionRow (s, "TRIGGER", cmdTrigger, { { 0, "KEY" }, { 1, "HOST" } });
    rows.stepperRow (s, "LENGTH", cmdLength);
    s.removeFromTop (u);
    rows.stepperRow (s, "METER", cmdMeter);
    rows.stepperRow (s, "GRID", cmdGrid);
    rows.switchRow (s, "SNAP", cmdSnap);
    s.removeFromTop (u);
    rows.add (0, 0, s.removeFromTop (12), "SEQUENCE", 3);
    rows.endCluster();
    sequenceControlsArea = { s.getX(), s.getY(), s.getWidth(), 64 };
    s.removeFromTop (68);
    s.removeFromTop (u);
    rows.switchRow (s, "LEGATO", cmdLegato);
    rows.switchRow (s, "FOLLOW KEY", cmdFollow);
    rows.switchRow (s, "ARP", cmdArp);

    // The side panel's lane half.
    const int y0 = sidePanelSplitY + 5;
    const int h = std::max (0, sidePanelArea.getBottom() - y0);
    juce::Rectangle<int> laneRow { sidePanelArea.getX(), y0, sidePanelArea.getWidth(), std::min (h, 16) };
    rows.add (cmdInit, 0, laneRow.removeFromRight (std::min (laneRow.getWidth(), 50)), "INIT", 0);
    rows.endCluster();
    rows.add (0, 0, laneRow, "LANE " + juce::String (currentLane() + 1), 3);
    rows.endCluster();
    const int w = std::max (0, h - 16);
    const int bandTop = std::min (w, 68);
    // Centres the 60 px of option rows in what remains under the free 68 px. With h = 184, w is
    // 168 and 40 px are spare, so the rows start 20 px lower and leave 20 px below.
    const int centring = std::max (0, (w - bandTop - 60) / 2);
    juce::Rectangle<int> band { sidePanelArea.getX(), y0 + 16 + bandTop + centring, sidePanelArea.getWidth(),
                                std::max (0, w - bandTop - centring) };
    rows.laneOptionRows (band, 60);

    // The lane header over the lower half.
    auto header = laneHeaderArea;
    for (int lane = 0; lane < 4; ++lane)
        rows.add (cmdLaneTab, lane, header.removeFromLeft (44), "P" + juce::String (lane + 1), 0);
    rows.endCluster();
    if (section != 5)
    {
        header.removeFromLeft (12);
        for (int t = 0; t < 7; ++t)
            rows.add (cmdLaneTool, t, header.removeFromLeft (22), {}, 0);
        rows.endCluster();
        rows.button (header, cmdRoute, 0, "ROUTE", 56, 4, true);
        rows.add (cmdOverlay, 0, header.removeFromRight (64), "OVERLAY", 0);
        rows.endCluster();
    }
}

// Searches from the last tool to the first, so where two overlap the one added later is hit.
// Returns -1 when the point meets nothing pressable.
int PatternPage::toolAt (juce::Point<int> p) const
{
    for (int i = (int) tools.size() - 1; i >= 0; --i)
    {
        const auto& t = tools[(size_t) i];
        const bool pressable = t.command != 0 && t.style != 3 && t.style != 4 && ! (t.style == 1 && t.value == 0);
        if (pressable && t.bounds.contains (p))
            return i;
    }
    return -1;
}

//==============================================================================
bool PatternPage::notesOn() const
{
    return parameterValue ("seq-notes") > 0.5f;
}

// The length parameter runs from 0 to 1 over eight bars of the given meter, so three bars give
// 0.375 whatever the meter. Longer lengths end at 1.
float PatternPage::lengthValueForTicks (double ticks, int meterIndex)
{
    const double span = (double) timing::ticksPerBar (juce::jlimit (0, 4, meterIndex)) * 8.0;
    return (float) juce::jlimit (0.0, 1.0, ticks / span);
}

void PatternPage::setParameter (const juce::String& id, float value)
{
    // An unknown id is passed over. The finite test is needed besides the clamp, because jlimit
    // would let a NaN through.
    if (auto* p = findParameter (id); p != nullptr && std::isfinite (value))
        setParameterAsGesture (*p, juce::jlimit (0.0f, 1.0f, value));
}

// The command decides what v means: a chosen option, a step, a list index, or -1 to flip a switch.
// Cases ending in break share the relayout and repaint at the bottom; those that return skip it.
void PatternPage::runTool (int c, int v)
{
    const auto lane = currentLane();
    switch (c)
    {
        // Aims for the middle of the option's share of 0 to 1, well away from the borders: v = 1
        // gives 0.75, which isToolLit reads back as (int) 1.5 = 1. Meter and lane trigger do the
        // same with five and three shares.
        case cmdTrigger: setParameter ("seq-trigger", ((float) juce::jlimit (0, 1, v) + 0.5f) / 2.0f); break;
        case cmdLength:
        {
            // Steps from the nearest whole bar: 2.4 bars count as 2, so +1 gives 3 bars and a
            // value of 0.375. The result stays within 1 to 8 bars.
            const int meter = signatureIndex();
            const int barTicks = timing::ticksPerBar (meter);
            const int bars = (int) std::round (patternLengthTicks() / barTicks);
            const int n = juce::jlimit (1, 8, bars + v);
            setParameter ("seq-length", lengthValueForTicks ((double) n * barTicks, meter));
            break;
        }
        case cmdMeter: setParameter ("seq-signature", ((float) juce::jlimit (0, 4, signatureIndex() + v) + 0.5f) / 5.0f); break;
        case cmdGrid: snapIndex = juce::jlimit (0, 12, snapIndex + v); break;
        case cmdLaneTool: laneTool = juce::jlimit (0, 6, v); break;
        case cmdZoomTime: viewBarsIndex = juce::jlimit (0, 3, viewBarsIndex + v); break;
        case cmdZoomRows:
        {
            // Each view keeps its own row size, so zooming in one leaves the other alone.
            auto& index = expanded ? expandedRowSizeIndex : rowSizeIndex;
            index = juce::jlimit (0, 5, index + v);
            break;
        }
        case cmdArp:
            if (v < 0)
                setParameter ("arp-on", parameterValue ("arp-on") > 0.5f ? 0.0f : 1.0f);
            else
                setParameter ("arp-on", (float) v);
            break;
        case cmdGenerate: generate (v); return;
        case cmdClear: generate (8); return;
        case cmdBrowse:
            if (patternListOpen)
                closePatternList();
            else
                openPatternList();
            return;
        case cmdImport: importPattern(); return;
        case cmdExport: exportPattern(); return;
        case cmdLegato: setParameter ("seq-legato", (float) v); break;
        case cmdFollow: setParameter ("seq-follow", (float) v); break;
        case cmdNotes:
            if (v < 0)
                setParameter ("seq-notes", notesOn() ? 0.0f : 1.0f);
            else
                setParameter ("seq-notes", (float) v);
            break;
        case cmdSnap: snapOn = v < 0 ? ! snapOn : v == 1; break;
        case cmdPolarity: setParameter (laneParameter (lane, "-bipolar"), (float) v); break;
        case cmdLaneTrigger: setParameter (laneParameter (lane, "-trigger"), ((float) juce::jlimit (0, 2, v) + 0.5f) / 3.0f); break;
        case cmdLoop: setParameter (laneParameter (lane, "-loop"), v != 0 ? 0.0f : 1.0f); break;
        case cmdInit:
            // The points and the lane's six parameters are reset before pushPattern runs.
            // getDefaultValue() is already in the 0 to 1 range that setParameter expects.
            currentLanePoints().clear();
            for (const char* suffix : laneSuffixes)
                if (auto* p = findParameter (laneParameter (lane, suffix)))
                    setParameter (p->paramID, p->getDefaultValue());
            pushPattern();
            break;
        case cmdLaneTab: selectSection (v + 1); return;
        case cmdOverlay: laneOverlay = ! laneOverlay; break;
        case cmdCategory: selectCategory (v); break;
        case cmdPatternRow: selectedEntry = v; break;
        case cmdLoad: loadSelectedPattern(); return;
        case cmdSaveAs: beginNameEdit (1); return;
        case cmdRename: beginNameEdit (2); return;
        case cmdDelete: deleteSelectedPattern(); repaint(); return;
        default: return;
    }
    resized();
    repaint();
}

// Decodes each setting the way runTool encodes it, so the two have to change together. Commands
// without a case, such as LOAD, stay unlit.
bool PatternPage::isToolLit (const PageTool& tool) const
{
    const int v = tool.value;
    const auto on = [this] (const juce::String& id) { return parameterValue (id) > 0.5f; };
    const auto lane = currentLane();
    switch (tool.command)
    {
        // A stored value of exactly 1 gives 2, one past the last option, so it is cut to 1.
        case cmdTrigger: return std::min ((int) (std::max (0.0f, parameterValue ("seq-trigger")) * 2.0f), 1) == v;
        case cmdMeter: return signatureIndex() == v;
        case cmdLaneTool: return laneTool == v;
        case cmdArp: return v < 0 ? on ("arp-on") : v == (on ("arp-on") ? 1 : 0);
        case cmdBrowse: return patternListOpen;
        case cmdLegato: return v == (on ("seq-legato") ? 1 : 0);
        case cmdFollow: return v == (on ("seq-follow") ? 1 : 0);
        case cmdNotes: return v < 0 ? notesOn() : v == (notesOn() ? 1 : 0);
        case cmdSnap: return v < 0 ? snapOn : v == (snapOn ? 1 : 0);
        case cmdPolarity: return v == (on (laneParameter (lane, "-bipolar")) ? 1 : 0);
        case cmdLaneTrigger:
            return v == std::min ((int) (std::max (0.0f, parameterValue (laneParameter (lane, "-trigger"))) * 3.0f), 2);
        case cmdLoop: return v == (on (laneParameter (lane, "-loop")) ? 0 : 1);
        case cmdLaneTab: return v == lane && section != 5;
        case cmdOverlay: return laneOverlay;
        case cmdCategory: return v == categoryIndex;
        case cmdPatternRow: return v == selectedEntry;
        default: return false;
    }
}

//==============================================================================
void PatternPage::layoutControlSections (juce::Rectangle<int> r)
{
    // Sections run from left to right and wrap as a whole; a second pass then moves switches to
    // the knobs' line.
    std::vector<ControlSection*> taken;
    int items = 0;
    for (auto& s : controlSections)
        if (! (s.hideWhenExpanded && expanded))
        {
            taken.push_back (&s);
            items += (int) s.items.size();
        }
    const int sectionCount = (int) taken.size();
    // One slot width serves all controls: what the 12 px gaps leave, divided by the number of
    // controls and held between 48 and 56 px. For 500 px, 3 sections and 9 controls it is 476 / 9
    // = 52.
    const int b = juce::jlimit (48, 56, (r.getWidth() - std::max (0, sectionCount - 1) * 12) / std::max (1, items));

    int x = r.getX(), y = r.getY();
    for (auto* s : taken)
    {
        const int f = (int) s->items.size() * b;
        // A section at the start of a line stays there even if it is too wide, as wrapping it
        // would only leave an empty line above. The 78 px are its title, a 2 px gap and 64 px of
        // controls.
        if (x + f > r.getRight() && x > r.getX())
        {
            x = r.getX();
            y += 78;
        }
        s->bounds = { x, y, f, 12 };
        for (size_t j = 0; j < s->items.size(); ++j)
        {
            auto& item = s->items[j];
            // A control without a condition counts as active; an inactive one keeps its place,
            // dimmed and disabled.
            const bool active = item.isActive == nullptr || item.isActive();
            item.control->setBounds (x + (int) j * b, y + 14, b, 64);
            item.control->setEnabled (active);
            item.control->setAlpha (active ? 1.0f : 0.35f);
            item.control->setVisible (true);
        }
        x += f + 12;
    }

    // Switches line up with the value field of the first knob.
    std::optional<int> line;
    // Only the first knob found sets the line; its height is the control's top plus the middle of
    // its value field.
    for (auto* s : taken)
        for (auto& item : s->items)
            if (auto* control = dynamic_cast<ParameterControl*> (item.control); control != nullptr && ! line
                                                                                && control->getKnob() != nullptr)
                line = control->getY() + control->valueFieldBounds().getCentreY();
    if (! line)
        return;
    // Needs the bounds from the first pass. With the line at 70 and a switch whose value field is
    // centred 20 px below its own top, that top moves to 50.
    for (auto* s : taken)
        for (auto& item : s->items)
            if (auto* control = dynamic_cast<ParameterControl*> (item.control);
                control != nullptr && control->getKnob() == nullptr && ! control->getCaptionLabel().isVisible())
                control->setTopLeftPosition (control->getX(),
                                             control->getY() + *line - (control->getY() + control->valueFieldBounds().getCentreY()));
}
} // namespace brevalon
