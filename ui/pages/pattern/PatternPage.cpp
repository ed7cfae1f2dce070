// The pattern page as a whole: its controls and their tables, construction and
// destruction, the computed layout, the sections and the expanded state, the
// region hit test, the view settings and the pattern hand-over.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "ui/controls/ControlPainting.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // Builds one table row from the values that differ between controls; whatever it does not set
    // keeps the default of ControlSpec. The two sequencer switches and the latch pass an empty
    // label and a switch text instead.
    constexpr ControlSpec controlSpec (const char* id, const char* label, int kind, bool centred = false,
                                       const char* switchText = nullptr)
    {
        ControlSpec s;
        s.parameterId = id;
        s.label = label;
        s.kind = kind;
        s.centred = centred;
        s.switchText = switchText;
        return s;
    }

    // The sequencer's three controls, then its two switches.
    const ControlSpec sequencerSpecs[] {
        // The order matters: the constructor puts the first sequencerControlCount rows with the
        // controls and the rest with the switches.
        controlSpec ("seq-rate", "Rate", 0, true),
        controlSpec ("seq-swing", "Swing", 0),
        controlSpec ("seq-gate", "Gate", 0),
        controlSpec ("seq-legato", "", 0, false, "LEGATO"),
        controlSpec ("seq-follow", "", 0, false, "FOLLOW"),
    };
    // Must be changed together with the table above; a row added before the switches without
    // raising it would put a control among the switches.
    constexpr int sequencerControlCount = 3;

    // Level, rate and length of each lane.
    const ControlSpec laneSpecs[] {
        // Read as lane * 3 + control, both counted from zero, so each lane needs exactly three
        // rows in this order. Index 7 is lane 2, control 1: lane3-rate.
        controlSpec ("lane1-level", "Level", 0), controlSpec ("lane1-rate", "Rate", 0, true), controlSpec ("lane1-length", "Length", 0),
        controlSpec ("lane2-level", "Level", 0), controlSpec ("lane2-rate", "Rate", 0, true), controlSpec ("lane2-length", "Length", 0),
        controlSpec ("lane3-level", "Level", 0), controlSpec ("lane3-rate", "Rate", 0, true), controlSpec ("lane3-length", "Length", 0),
        controlSpec ("lane4-level", "Level", 0), controlSpec ("lane4-rate", "Rate", 0, true), controlSpec ("lane4-length", "Length", 0),
    };

    // The arpeggiator's four sections, in order: Arp (3), Time (7), Shift (3),
    // Velocity (3).
    const ControlSpec arpeggiatorSpecs[] {
        // The constructor picks these rows by fixed offsets from 0 to 15. Adding or moving a row
        // means renumbering the offsets there, or controls end up in the wrong section with the
        // wrong condition.
        controlSpec ("arp-mode", "Order", 3),
        controlSpec ("arp-octaves", "Octaves", 3),
        controlSpec ("arp-latch", "", 0, false, "LATCH"),
        controlSpec ("note-rate", "Clock", 3),
        controlSpec ("arp-rate-mult", "Rate", 3),
        controlSpec ("arp-gate", "Gate", 0),
        controlSpec ("arp-repeats", "Repeats", 3),
        controlSpec ("groove-template", "Groove", 3),
        controlSpec ("groove-amount", "Amount", 0),
        controlSpec ("groove-jitter", "Jitter", 0),
        controlSpec ("arp-shift", "Shift", 3, true),
        controlSpec ("arp-shift-cycles", "Range", 3),
        controlSpec ("arp-shift-dir", "Dir", 3),
        controlSpec ("arp-velocity", "Level", 0),
        controlSpec ("arp-vel-decay", "Decay", 0),
        controlSpec ("arp-vel-target", "Target", 0),
    };

    // The tables are defined after the arrays they refer to, since objects within one file are
    // initialised in the order of their definition.
    const specs::RegisterTable sequencerTable { "pattern page sequencer", sequencerSpecs };
    const specs::RegisterTable laneTable { "pattern page lanes", laneSpecs };
    const specs::RegisterTable arpeggiatorTable { "pattern page arpeggiator", arpeggiatorSpecs };

    // The process-wide view settings, shared by every page of the process.
    struct ViewSettings
    {
        // Set by the first page that loads, so the settings file is read once for the process and
        // not once for every page.
        bool loaded = false;
        // The order is also that of the stored text and of the arrays compared in
        // storeViewSettings, so all of them have to change together.
        std::array<int, 6> values { 2, 0, 3, 1, 3, 1 }; // snap, tool, bars, rows, expanded rows, snap on
    };
    ViewSettings& sharedView()
    {
        // Created on first use and kept until the process ends.
        static ViewSettings view;
        return view;
    }
    const juce::String viewSettingsKey { "patternView" };

    // Joins the six numbers with commas, the form loadViewSettings splits again; the defaults
    // become 2,0,3,1,3,1.
    juce::String viewSettingsText (const std::array<int, 6>& values)
    {
        juce::StringArray parts;
        for (int v : values)
            parts.add (juce::String (v));
        return parts.joinIntoString (",");
    }
} // namespace

//==============================================================================
PatternPage::PatternPage (BrevalonProcessor& p)
    : processor (p), parameters (p.parameters)
{
    // Adds each control as a hidden child; resized shows those the current section needs. The
    // returned pointer owns the control, because the component only refers to its children.
    const auto make = [this] (const ControlSpec& spec)
    {
        auto control = std::make_unique<ParameterControl> (parameters, spec);
        addChildComponent (*control);
        return control;
    };

    int i = 0;
    // i counts the rows, so the first three go to the controls and the remaining two to the
    // switches.
    for (const auto& spec : sequencerSpecs)
        (i++ < sequencerControlCount ? sequencerControls : sequencerSwitches).push_back (make (spec));
    for (int lane = 0; lane < 4; ++lane)
        for (int c = 0; c < 3; ++c)
            laneControls[(size_t) lane].push_back (make (laneSpecs[lane * 3 + c]));

    // Looked up once, in the order of settingIds, so that later code need not search by name.
    for (const auto& id : patternstorage::settingIds())
        settingParameters.push_back (findParameter (id));
    signatureParameter = findParameter ("seq-signature");
    lengthParameter = findParameter ("seq-length");
    for (int lane = 0; lane < 4; ++lane)
        laneLengthParameters[(size_t) lane] = findParameter ("lane" + juce::String (lane + 1) + "-length");

    ControlSection patternSection { "Pattern", {}, {}, true };
    // The section stores plain pointers to controls that the two vectors own, so it can only be
    // filled after they have been made.
    for (auto* controls : { &sequencerControls, &sequencerSwitches })
        for (auto& control : *controls)
            patternSection.items.push_back ({ control.get(), [] { return true; } });
    controlSections.push_back (std::move (patternSection));

    // These conditions decide whether a control is active. They read the parameters each time they
    // are called, so they follow later changes. Groove amount and jitter need a chosen template,
    // range and direction a shift other than index 12, the middle of 25, and the target a decay
    // above 0.005.
    const auto always = [] { return true; };
    const auto grooveChosen = [this] { return choiceIndex ("groove-template", 4) != 0; };
    const auto shiftNotZero = [this] { return choiceIndex ("arp-shift", 25) != 12; };
    const auto decayOn = [this] { return parameterValue ("arp-vel-decay") > 0.005f; };
    const auto items = [] (std::initializer_list<std::pair<const ControlSpec*, std::function<bool()>>> rows)
    {
        std::vector<SectionItemSpec> result;
        for (const auto& [spec, active] : rows)
            result.push_back ({ *spec, active });
        return result;
    };
    // Offsets into arpeggiatorSpecs: 0 to 2, 3 to 9, 10 to 12 and 13 to 15 make up the four
    // sections.
    const auto* a = arpeggiatorSpecs;
    addControlSection ("Arp", items ({ { a + 0, always }, { a + 1, always }, { a + 2, always } }));
    addControlSection ("Time", items ({ { a + 3, always }, { a + 4, always }, { a + 5, always }, { a + 6, always },
                                        { a + 7, always }, { a + 8, grooveChosen }, { a + 9, grooveChosen } }));
    addControlSection ("Shift", items ({ { a + 10, always }, { a + 11, shiftNotZero }, { a + 12, shiftNotZero } }));
    addControlSection ("Velocity", items ({ { a + 13, always }, { a + 14, always }, { a + 15, decayOn } }));

    addChildComponent (nameEditor);
    nameEditor.setJustification (juce::Justification::centredLeft);
    nameEditor.onReturnKey = [this] { commitNameEdit(); };
    nameEditor.onEscapeKey = [this] { cancelNameEdit(); };

    setWantsKeyboardFocus (true);
    // The view settings and the pattern are in place before start() is called, so whatever it sets
    // going finds a complete page.
    loadViewSettings();
    pullPattern();
    start();
}

// Hands over an edit that is still waiting, for example from a drag cut short by closing the page.
// The timer stops first so that no callback runs during the teardown. The pattern is sent
// directly, since tidying the page's own copy no longer matters.
PatternPage::~PatternPage()
{
    stopTimer();
    if (patternDirty)
    {
        patternDirty = false;
        processor.setSequencerPattern (pattern, true);
        seenPatternRevision = (std::int64_t) processor.revisions.stateRevision.load();
    }
    fileChooser.reset();
}

// Gives null for an id that does not exist, so the stored pointers need a check before use, as
// dragLengthTo does.
juce::RangedAudioParameter* PatternPage::findParameter (const juce::String& id) const
{
    return parameters.getParameter (id);
}

// Creates the controls of one section. sectionControls owns them while the section keeps plain
// pointers, which stay valid when that vector grows because each control has its own allocation.
void PatternPage::addControlSection (const juce::String& title, const std::vector<SectionItemSpec>& specs)
{
    ControlSection added { title, {}, {}, false };
    for (const auto& item : specs)
    {
        auto control = std::make_unique<ParameterControl> (parameters, item.spec);
        addChildComponent (*control);
        // The plain pointer has to be taken before the next line moves the owner away.
        added.items.push_back ({ control.get(), item.isActive });
        sectionControls.push_back (std::move (control));
    }
    controlSections.push_back (std::move (added));
}

// Lists the parameters that this page covers without a ParameterControl from the tables above:
// five general ones and three for each of the four lanes, 17 in all, such as lane2-loop.
juce::StringArray PatternPage::ownedParameterIds() const
{
    juce::StringArray ids { "seq-notes", "seq-trigger", "seq-length", "seq-signature", "arp-on" };
    for (int lane = 1; lane <= 4; ++lane)
        for (const char* control : { "-bipolar", "-trigger", "-loop" })
            ids.add ("lane" + juce::String (lane) + control);
    return ids;
}

//==============================================================================
void PatternPage::computeLayout()
{
    // Every area is emptied first, so those the current view does not use match no mouse position.
    // The -1 values likewise mean that there is no side panel edge or split.
    for (auto* r : { &sectionRailArea, &headerArea, &bodyArea, &sidePanelArea, &rulerArea, &keyboardArea,
                     &noteGridArea, &pitchBarArea, &levelCornerArea, &levelStripArea, &laneHeaderArea,
                     &laneScaleArea, &laneArea, &lanePanelArea, &laneFooterArea, &overviewArea, &arpArea })
        *r = {};
    noteGridShown = false;
    sidePanelSplitY = -1;
    sidePanelEdgeX = -1;

    const int W = std::max (0, getWidth()), H = std::max (0, getHeight());
    // At 800 by 400 the rail is 56 wide from y 5, the header starts at x 58 and is 742 wide and 24
    // high, and the body runs from y 31 for 367 pixels. The min and max calls keep sizes from
    // going negative in a very small window.
    sectionRailArea = { 0, 5, std::min (W, 56), std::max (0, H - 5) };
    const int x0 = sectionRailArea.getWidth() + std::min (W - sectionRailArea.getWidth(), 2);
    const int wr = W - x0;
    headerArea = { x0, std::min (H, 5), wr, std::max (0, std::min (H - 5, 24)) };
    juce::Rectangle<int> body { x0, headerArea.getBottom(), wr, H - headerArea.getBottom() };
    body.removeFromTop (2);
    body.removeFromBottom (2);
    bodyArea = body;

    // The keyboard, grid and pitch bar columns of a row.
    struct Columns
    {
        int kx, kw, gx, gw, px, pw;
    };
    // Works on a copy of the row, so the caller's rectangle stays whole. A body 742 wide at x 58,
    // with 32 for the keyboard and 8 for the pitch bar, leaves a grid of 702 starting at x 90.
    const auto columnsOf = [] (juce::Rectangle<int> r, int keyboardWidth, int pitchBarWidth)
    {
        auto keyboard = r.removeFromLeft (keyboardWidth);
        auto pitchBar = r.removeFromRight (pitchBarWidth);
        return Columns { keyboard.getX(), keyboard.getWidth(), r.getX(), r.getWidth(), pitchBar.getX(), pitchBar.getWidth() };
    };
    // Takes the horizontal extent from a column and the vertical one from a row, which keeps
    // ruler, grid, levels and overview on the same x positions.
    const auto over = [] (int x, int w, juce::Rectangle<int> row) { return juce::Rectangle<int> { x, row.getY(), w, row.getHeight() }; };
    // The ruler over the grid column at the top, the level row (when there is
    // one) at the bottom with a gap above it, the keyboard, grid and pitch bar
    // over the rest.
    const auto layNotes = [&] (juce::Rectangle<int> part, const Columns& c, bool withLevels)
    {
        rulerArea = over (c.gx, c.gw, part.removeFromTop (16));
        if (withLevels)
        {
            auto levelRow = part.removeFromBottom (40);
            part.removeFromBottom (2);
            levelCornerArea = over (c.kx, c.kw, levelRow);
            levelStripArea = over (c.gx, c.gw, levelRow);
        }
        keyboardArea = over (c.kx, c.kw, part);
        noteGridArea = over (c.gx, c.gw, part);
        pitchBarArea = over (c.px, c.pw, part);
        noteGridShown = true;
    };

    if (expanded)
    {
        sidePanelArea = body.removeFromLeft (170);
        // The middle of the 6 pixel gap between the side panel and the rest.
        sidePanelEdgeX = sidePanelArea.getRight() + 3;
        body.removeFromLeft (6);
        auto b = body;
        const int h = b.getHeight();
        // The notes get five eighths of the height left after the 6 pixel gap, and the lane part
        // the rest. A height of 367 gives 361 * 5 / 8 = 225 for the notes and 136 below.
        const int t = std::max (0, std::min (h, ((h - 6) * 5) / 8));
        auto notePart = b.removeFromTop (t);
        b.removeFromTop (6);
        sidePanelSplitY = notePart.getY() + t + 3;
        auto lower = b;

        // Both halves share these columns, so a tick has the same x in the note grid and in the
        // lane below.
        const auto c = columnsOf (body, 36, 8);
        layNotes (notePart, c, true);

        laneHeaderArea = { c.gx, lower.getY(), c.gw, std::min (lower.getHeight(), 20) };
        lower.removeFromTop (20);
        lower.removeFromTop (2);
        auto overviewRow = lower.removeFromBottom (8);
        lower.removeFromBottom (2);
        overviewArea = over (c.gx, c.gw, overviewRow);
        // The arpeggiator takes the full width under the notes; lane, scale and footer then stay
        // empty.
        if (section == 5)
        {
            arpArea = { c.kx, lower.getY(), body.getWidth(), lower.getHeight() };
        }
        else
        {
            auto footerRow = lower.removeFromBottom (10);
            laneFooterArea = over (c.gx, c.gw, footerRow);
            laneScaleArea = over (c.kx, c.kw, lower);
            laneArea = over (c.gx, c.gw, lower);
        }
        return;
    }

    if (section == 5)
    {
        // Outside the expanded view the arpeggiator takes 82 pixels at the bottom, and the notes
        // above do without level row and overview.
        arpArea = body.removeFromBottom (82);
        body.removeFromBottom (4);
        layNotes (body, columnsOf (body, 32, 8), false);
        return;
    }

    if (isLaneSection())
    {
        const int panelWidth = std::min (body.getWidth(), 170);
        // Ends 10 pixels above the body's bottom, level with the lane, which gives 8 pixels to the
        // overview and 2 to the gap.
        lanePanelArea = { body.getRight() - panelWidth, body.getY(), panelWidth, std::max (0, body.getHeight() - 10) };
        auto column = body;
        column.removeFromRight (panelWidth);
        column.removeFromRight (6);
        // A lane has no pitch bar, hence the width of 0. Neither keyboard nor note grid is laid
        // out here, and noteGridShown stays false.
        const auto c = columnsOf (column, 32, 0);
        auto overviewRow = column.removeFromBottom (8);
        column.removeFromBottom (2);
        auto rulerRow = column.removeFromTop (16);
        rulerArea = over (c.gx, c.gw, rulerRow);
        laneScaleArea = over (c.kx, c.kw, column);
        laneArea = over (c.gx, c.gw, column);
        overviewArea = over (c.gx, c.gw, overviewRow);
        return;
    }

    const auto c = columnsOf (body, 32, 8);
    // The overview is cut off before the notes are laid out, so the level row ends up above it.
    overviewArea = over (c.gx, c.gw, body.removeFromBottom (8));
    body.removeFromBottom (2);
    layNotes (body, c, true);
}

// Fills the area row by row with cells of 56 by 64 and shows each control. A width of 170 holds
// three columns, so a fourth control starts the second row. At least one column is assumed, as the
// column count is a divisor.
void PatternPage::layoutControlGrid (std::vector<std::unique_ptr<ParameterControl>>& controls, juce::Rectangle<int> area)
{
    const int columns = std::max (1, area.getWidth() / 56);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const int column = (int) i % columns, row = (int) i / columns;
        controls[i]->setBounds (area.getX() + column * 56, area.getY() + row * 64, 56, 64);
        controls[i]->setVisible (true);
    }
}

void PatternPage::resized()
{
    // The tools and controls are placed by the areas worked out here, so this comes first.
    computeLayout();
    layoutTools();

    // Everything is hidden and then only the current view's controls are shown again. Without
    // this, controls of the section just left would stay on screen.
    for (auto* controls : { &sequencerControls, &sequencerSwitches })
        for (auto& control : *controls)
            control->setVisible (false);
    for (auto& lane : laneControls)
        for (auto& control : lane)
            control->setVisible (false);
    for (auto& s : controlSections)
    {
        s.bounds = {};
        for (auto& item : s.items)
            item.control->setVisible (false);
    }

    // While the pattern list is open it takes the body, and no parameter controls are shown.
    if (! patternListOpen)
    {
        auto& lane = laneControls[(size_t) currentLane()];
        if (expanded)
        {
            layoutControlGrid (sequencerControls, sequenceControlsArea);
            layoutControlGrid (lane, { sidePanelArea.getX(), sidePanelSplitY + 23, sidePanelArea.getWidth(), 64 });
            if (section == 5)
                layoutControlSections ({ arpArea.getX(),
                                         arpArea.getY() + 4 + (std::max (0, arpArea.getHeight() - 8) - 78) / 2,
                                         arpArea.getWidth(), 78 });
        }
        else if (section == 5)
        {
            layoutControlSections ({ arpArea.getX(), arpArea.getY() + 4, arpArea.getWidth(),
                                     std::max (0, arpArea.getHeight() - 4) });
        }
        else if (isLaneSection())
        {
            layoutControlGrid (lane, { lanePanelArea.getX(), lanePanelArea.getY(), lanePanelArea.getWidth(), 64 });
        }
    }

    // Runs last, when the new areas are in place.
    clampView();
}

//==============================================================================
void PatternPage::selectSection (int n)
{
    // The expanded view always has a lane or the arpeggiator in its lower part, so section 0 does
    // not exist there and the request is ignored.
    if (expanded && n == 0)
        return;
    // Made before the section changes and destroyed at the end of the function, so it spans the
    // whole switch. It is skipped when the section stays the same or the page is not visible.
    std::unique_ptr<ease::StillCapture> still;
    if (n != section && isShowing())
        still = std::make_unique<ease::StillCapture> (*this, getLocalBounds(), 0.18f);
    section = n;
    // Sections 1 to 4 are lanes 0 to 3. The last one is remembered so that setExpanded can return
    // to it from section 0.
    if (n >= 1 && n <= 4)
        lastLane = n - 1;
    resized();
    repaint();
}

// Opens a section by name and returns false, changing nothing, for a name it does not know. Known
// names are arp, sequencer and lane followed by a number from 1 to 4.
bool PatternPage::showSection (const juce::String& name)
{
    int target = -1;
    if (name == "arp")
    {
        target = 5;
    }
    else
    {
        // Walks back over the digits at the end: lane3 leaves digitsFrom at 4 and the number 3. A
        // name without digits skips the lane branch.
        int digitsFrom = name.length();
        while (digitsFrom > 0 && juce::CharacterFunctions::isDigit (name[digitsFrom - 1]))
            --digitsFrom;
        if (digitsFrom < name.length() && name.startsWith ("lane"))
        {
            auto number = name.substring (digitsFrom).getLargeIntValue();
            // A minus before the digits makes the number negative, so lane-2 is turned down by the
            // range check and not taken as lane 2.
            if (digitsFrom > 0 && name[digitsFrom - 1] == '-')
                number = -number;
            if (number >= 1 && number <= 4)
                target = (int) number;
        }
        if (target < 0 && name == "sequencer")
            target = 0;
    }
    if (target < 0)
        return false;
    if (patternListOpen)
        closePatternList();
    selectSection (target);
    return true;
}

void PatternPage::setExpanded (bool e)
{
    if (e == expanded)
        return;
    expanded = e;
    // Section 0 has no place in the expanded view, so the lane used last is opened instead; lane
    // index 2 becomes section 3.
    if (e && section == 0)
        section = lastLane + 1;
    // Called before the page lays itself out, so that a change of size made by the listener is
    // already in effect.
    if (onExpandedChanged != nullptr)
        onExpandedChanged (e);
    resized();
    repaint();
    if (isShowing())
        grabKeyboardFocus();
}

// Finds the area under a point. Left and top edges belong to an area, right and bottom ones do
// not. The rail and the header still answer while the pattern list is open, but the list covers
// everything else in the body. Areas not in the table, such as the lane scale or the footer, give
// regionNone.
int PatternPage::regionAt (juce::Point<float> p) const
{
    const auto inside = [p] (const juce::Rectangle<int>& r)
    {
        return (float) r.getX() <= p.x && p.x < (float) r.getX() + (float) r.getWidth() && (float) r.getY() <= p.y
               && p.y < (float) r.getY() + (float) r.getHeight();
    };
    if (inside (sectionRailArea))
        return regionRail;
    if (inside (headerArea))
        return regionHeader;
    if (patternListOpen)
        return inside (bodyArea) ? regionList : regionNone;

    const std::pair<const juce::Rectangle<int>*, int> order[] {
        { &sidePanelArea, regionSidePanel }, { &rulerArea, regionRuler },         { &keyboardArea, regionKeyboard },
        { &noteGridArea, regionNotes },      { &pitchBarArea, regionPitchBar },   { &levelStripArea, regionLevels },
        { &laneHeaderArea, regionLaneHeader }, { &laneArea, regionLane },         { &overviewArea, regionOverview },
    };
    for (const auto& [area, code] : order)
        if (inside (*area))
            return code;
    return regionNone;
}

//==============================================================================
void PatternPage::loadViewSettings()
{
    auto& shared = sharedView();
    if (! shared.loaded)
    {
        // Set even when there is no settings file, so the defaults then stand and the file is not
        // looked for again by the next page.
        shared.loaded = true;
        if (auto* file = settingsfile::current())
        {
            const auto tokens = juce::StringArray::fromTokens (file->getValue (viewSettingsKey), ",", {});
            // Five values are enough, and a missing sixth means snap on. With fewer than five the
            // text is ignored as a whole and the defaults remain.
            if (tokens.size() >= 5)
            {
                for (int i = 0; i < 5; ++i)
                    shared.values[(size_t) i] = tokens[i].trim().getIntValue();
                shared.values[5] = tokens.size() >= 6 ? (tokens[5].trim().getIntValue() != 0 ? 1 : 0) : 1;
            }
        }
    }
    const auto& v = shared.values;
    // Stored values may be out of range, so each is limited before it is used as an index: a snap
    // value of 40 becomes 12.
    snapIndex = juce::jlimit (0, 12, v[0]);
    laneTool = juce::jlimit (0, 6, v[1]);
    viewBarsIndex = juce::jlimit (0, 3, v[2]);
    rowSizeIndex = juce::jlimit (0, 5, v[3]);
    expandedRowSizeIndex = juce::jlimit (0, 5, v[4]);
    snapOn = v[5] != 0;
    // Holds the limited values, so correcting a stored number does not by itself count as a change
    // that must be saved.
    viewValuesSeen = { snapIndex, laneTool, viewBarsIndex, rowSizeIndex, expandedRowSizeIndex, snapOn ? 1 : 0 };
}

// Makes the next page read the settings file again. Pages already open keep the settings they
// show.
void PatternPage::forgetSharedViewSettings()
{
    sharedView() = {};
}

void PatternPage::storeViewSettings()
{
    // Only this page's own changes are stored: two pages that show different
    // settings must not write theirs over each other's every frame.
    const std::array<int, 6> now { snapIndex, laneTool, viewBarsIndex, rowSizeIndex, expandedRowSizeIndex, snapOn ? 1 : 0 };
    if (now == viewValuesSeen)
        return;
    viewValuesSeen = now;
    auto& shared = sharedView();
    // Pages opened later start from these values. The loaded flag keeps them from being replaced
    // by the text in the file.
    shared.values = now;
    shared.loaded = true;
    if (auto* file = settingsfile::current())
        file->setValue (viewSettingsKey, viewSettingsText (now));
}

//==============================================================================
void PatternPage::pullPattern()
{
    // The revision is read before the pattern. If the state changes between the two reads, the
    // older number is kept and the change is noticed later; the other way round it could be
    // missed.
    seenPatternRevision = (std::int64_t) processor.revisions.stateRevision.load();
    auto incoming = processor.getSequencerPattern();
    auto mine = pattern;
    // The page may still hold notes that tidying would drop. Comparing a tidied copy avoids taking
    // that difference for a change from outside, which would clear the selection for nothing.
    mine.sanitise();
    if (incoming == mine)
        return;
    pattern = std::move (incoming);
    // The old flags belong to the notes just replaced, so none of them are carried over.
    selection.assign (pattern.notes.size(), 0);
    repaint();
}

// Hands the page's notes to the processor. The revision is read again afterwards, so that the page
// does not take its own change for one from outside.
void PatternPage::pushPattern()
{
    patternDirty = false;
    processor.setSequencerPattern (pattern, true);
    seenPatternRevision = (std::int64_t) processor.revisions.stateRevision.load();
    // Outside a gesture the page shows what the processor plays: the notes it
    // dropped go, and each selection flag follows its note.
    if (gesture.mode == GestureMode::None)
        pattern.sanitise (&selection);
}

} // namespace brevalon
