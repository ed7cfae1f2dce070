/*
 * Pins the pattern page's layout to exact pixels at 1000 x 600, and checks its hit testing, tools,
 * parameter controls and behaviour at tiny sizes. The tests choose a section and the normal or
 * expanded form, let the page lay itself out, and read back its public areas, tools and control
 * sections. areasOf() and findTool() turn that state into something that can be compared by name
 * or by command. Two further tests leave geometry aside: one compares the parameters the page
 * reaches with the stored settings, the other follows controls that are enabled or dimmed at a
 * frame.
 */
#include "PatternTestSupport.h"

#include "engine/processor/SettingsFile.h"
#include "library/PatternStorage.h"
#include "ui/controls/ParameterControl.h"

#include <map>
#include <set>

namespace brevalon
{
namespace
{
    using Rect = juce::Rectangle<int>;

    // The names are the keys of the expected tables, so they have to match letter by letter. An
    // area added to the page goes unchecked until it is listed here.
    std::map<juce::String, Rect> areasOf (const PatternPage& p)
    {
        return { { "rail", p.sectionRailArea },     { "header", p.headerArea },       { "body", p.bodyArea },
                 { "side", p.sidePanelArea },       { "ruler", p.rulerArea },         { "keyboard", p.keyboardArea },
                 { "grid", p.noteGridArea },        { "pitchBar", p.pitchBarArea },   { "levelCorner", p.levelCornerArea },
                 { "levels", p.levelStripArea },    { "laneHeader", p.laneHeaderArea }, { "laneScale", p.laneScaleArea },
                 { "lane", p.laneArea },            { "lanePanel", p.lanePanelArea }, { "laneFooter", p.laneFooterArea },
                 { "overview", p.overviewArea },    { "arp", p.arpArea } };
    }

    // Returns the first tool with exactly this command and value, or null when the current layout
    // has none. The pointer leads into the page's own list, so it should not be kept across a new
    // layout.
    const PageTool* findTool (const PatternPage& p, int command, int value)
    {
        for (const auto& t : p.tools)
            if (t.command == command && t.value == value)
                return &t;
        return nullptr;
    }
} // namespace

class PatternLayout : public test::PatternPageTest
{
};

TEST_F (PatternLayout, EverySectionNormalAndExpandedAtTheWorkedExampleSize)
{
    struct Case
    {
        int section;
        bool expanded;
        std::map<juce::String, Rect> areas; // the ones not listed are empty
        // The middle of the gaps around the side panel: 384 lies between the level strip's end at
        // 381 and the lane header at 387, and 231 between 228 and 234. Both are -1 when there is
        // no side panel.
        int splitY, edgeX;
    };
    // These three are the same in every case and are added to the expected areas in the loop. The
    // rail is 56 px wide and a gap of 2 px follows, hence 58.
    const Rect rail { 0, 5, 56, 595 }, header { 58, 5, 942, 24 }, body { 58, 31, 942, 567 };
    const std::map<juce::String, Rect> expandedCommon {
        { "side", { 58, 31, 170, 567 } },     { "ruler", { 270, 31, 722, 16 } },       { "keyboard", { 234, 47, 36, 292 } },
        { "grid", { 270, 47, 722, 292 } },    { "pitchBar", { 992, 47, 8, 292 } },     { "levelCorner", { 234, 341, 36, 40 } },
        { "levels", { 270, 341, 722, 40 } },  { "laneHeader", { 270, 387, 722, 20 } }, { "overview", { 270, 590, 722, 8 } },
    };
    auto expandedLane = expandedCommon;
    // Lane and footer together, 169 + 10 px, fill the same 179 px that the arpeggiator takes
    // below.
    expandedLane.insert ({ { "laneScale", { 234, 409, 36, 169 } }, { "lane", { 270, 409, 722, 169 } },
                           { "laneFooter", { 270, 578, 722, 10 } } });
    auto expandedArp = expandedCommon;
    expandedArp.insert ({ "arp", { 234, 409, 766, 179 } });

    const std::vector<Case> cases {
        { 0, false, { { "ruler", { 90, 31, 902, 16 } }, { "keyboard", { 58, 47, 32, 499 } }, { "grid", { 90, 47, 902, 499 } },
                      { "pitchBar", { 992, 47, 8, 499 } }, { "levelCorner", { 58, 548, 32, 40 } },
                      { "levels", { 90, 548, 902, 40 } }, { "overview", { 90, 590, 902, 8 } } }, -1, -1 },
        { 5, false, { { "ruler", { 90, 31, 902, 16 } }, { "keyboard", { 58, 47, 32, 465 } }, { "grid", { 90, 47, 902, 465 } },
                      { "pitchBar", { 992, 47, 8, 465 } }, { "arp", { 58, 516, 942, 82 } } }, -1, -1 },
        { 5, true, expandedArp, 384, 231 },
    };
    std::vector<Case> all = cases;
    // The four lanes share one geometry in either form, so only the section number differs between
    // their cases.
    for (int lane = 1; lane <= 4; ++lane)
    {
        all.push_back ({ lane, false, { { "ruler", { 90, 31, 734, 16 } }, { "laneScale", { 58, 47, 32, 541 } },
                                        { "lane", { 90, 47, 734, 541 } }, { "lanePanel", { 830, 31, 170, 557 } },
                                        { "overview", { 90, 590, 734, 8 } } }, -1, -1 });
        all.push_back ({ lane, true, expandedLane, 384, 231 });
    }
    all.push_back ({ 0, true, expandedLane, 384, 231 }); // expanding from the sequencer shows a lane

    for (const auto& c : all)
    {
        // Writing the fields does not lay anything out, so resized() has to follow before the
        // areas are read.
        page->expanded = c.expanded;
        page->section = c.section;
        page->resized();
        const auto what = "section " + std::to_string (c.section) + (c.expanded ? " expanded" : "");
        auto expected = c.areas;
        expected["rail"] = rail;
        expected["header"] = header;
        expected["body"] = body;
        for (const auto& [name, area] : areasOf (*page))
        {
            const auto it = expected.find (name);
            // An area that is not listed must equal an empty rectangle at 0, 0. Position counts
            // too, so an area left over from the previous case fails even if its size is zero.
            EXPECT_EQ (area, it != expected.end() ? it->second : Rect()) << what << ": " << name;
        }
        EXPECT_EQ (page->sidePanelSplitY, c.splitY) << what;
        EXPECT_EQ (page->sidePanelEdgeX, c.edgeX) << what;
        EXPECT_EQ (page->noteGridShown, c.expanded || c.section == 0 || c.section == 5) << what;
    }
}

TEST_F (PatternLayout, SmallSizesDownToNothingGiveNoNegativeRectangle)
{
    // Several sizes lie next to fixed measures, such as 56 and 57 around the rail's width and 60
    // just past the body's left edge at 58, where a subtraction first turns negative.
    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 40 }, { 56, 4 }, { 57, 30 }, { 60, 33 }, { 120, 45 },
                         { 240, 90 }, { 400, 140 }, { 70, 600 } })
        for (bool expanded : { false, true })
            for (int section : { 0, 2, 5 })
            {
                page->expanded = expanded;
                page->section = section;
                page->setSize (w, h);
                // JUCE calls resized() from setSize() only when the size changes. The size stays
                // the same for six combinations of section and form, so the call is needed to lay
                // out five of them.
                page->resized();
                const auto what = std::to_string (w) + " x " + std::to_string (h) + " section " + std::to_string (section)
                                  + (expanded ? " expanded" : "");
                for (const auto& [name, area] : areasOf (*page))
                {
                    EXPECT_GE (area.getWidth(), 0) << what << ": " << name;
                    EXPECT_GE (area.getHeight(), 0) << what << ": " << name;
                }
                for (const auto& t : page->tools)
                {
                    EXPECT_GE (t.bounds.getWidth(), 0) << what << ": tool " << t.command;
                    EXPECT_GE (t.bounds.getHeight(), 0) << what << ": tool " << t.command;
                }
                // The pitch limits must hold even when the grid has no height and no row is
                // visible.
                EXPECT_GE (page->topPitch, 24) << what;
                EXPECT_LE (page->topPitch, 84) << what;
            }
}

TEST_F (PatternLayout, RegionsAreTestedInOrderWithRightAndBottomEdgesExcluded)
{
    struct Probe
    {
        float x, y;
        int region;
    };
    page->resized(); // section 0
    // The probes sit on both sides of an edge: the header covers y from 5 to 28.9 and 29 is
    // already outside, and the overview ends before 598. The point at 60, 560 lies in the level
    // corner, which has no region of its own.
    for (const auto& probe : { Probe { 0, 5, PatternPage::regionRail }, Probe { 55.9f, 599.9f, PatternPage::regionRail },
                               Probe { 56, 4, PatternPage::regionNone }, Probe { 58, 5, PatternPage::regionHeader },
                               Probe { 999.9f, 28.9f, PatternPage::regionHeader }, Probe { 58, 29, PatternPage::regionNone },
                               Probe { 90, 31, PatternPage::regionRuler }, Probe { 60, 47, PatternPage::regionKeyboard },
                               Probe { 90, 47, PatternPage::regionNotes }, Probe { 991.9f, 545.9f, PatternPage::regionNotes },
                               Probe { 992, 47, PatternPage::regionPitchBar }, Probe { 60, 560, PatternPage::regionNone },
                               Probe { 90, 548, PatternPage::regionLevels }, Probe { 90, 590, PatternPage::regionOverview },
                               Probe { 90, 598, PatternPage::regionNone } })
        EXPECT_EQ (page->regionAt ({ probe.x, probe.y }), probe.region) << probe.x << ", " << probe.y;

    page->setExpanded (true); // lane 1
    EXPECT_EQ (page->regionAt ({ 100, 100 }), PatternPage::regionSidePanel);
    EXPECT_EQ (page->regionAt ({ 300, 390 }), PatternPage::regionLaneHeader);
    EXPECT_EQ (page->regionAt ({ 300, 420 }), PatternPage::regionLane);
    EXPECT_EQ (page->regionAt ({ 300, 580 }), PatternPage::regionNone) << "the lane footer has no code";
    EXPECT_EQ (page->regionAt ({ 240, 420 }), PatternPage::regionNone) << "nor the lane scale";

    // The open list takes precedence over the regions beneath it: the first probe below hit the
    // side panel before and now finds the list, while the rail stays reachable. The body ends at
    // 598, so y = 599 misses.
    page->runTool (PatternPage::cmdBrowse, 0);
    ASSERT_TRUE (page->patternListOpen);
    EXPECT_EQ (page->regionAt ({ 100, 100 }), PatternPage::regionList);
    EXPECT_EQ (page->regionAt ({ 300, 420 }), PatternPage::regionList) << "the list covers the body";
    EXPECT_EQ (page->regionAt ({ 20, 100 }), PatternPage::regionRail);
    EXPECT_EQ (page->regionAt ({ 300, 599 }), PatternPage::regionNone) << "a miss while the list is open";
}

TEST_F (PatternLayout, HeaderToolsSitWhereTheyBelong)
{
    page->resized();
    const auto* notes = findTool (*page, PatternPage::cmdNotes, -1);
    ASSERT_NE (notes, nullptr);
    // Tools start 4 px inside the header and run to the right: NOTES ends at 110, 8 px later KEY
    // starts at 118, and HOST follows without a gap at 154.
    EXPECT_EQ (notes->bounds, Rect (62, 8, 48, 18));
    EXPECT_EQ (findTool (*page, PatternPage::cmdTrigger, 0)->bounds, Rect (118, 8, 36, 18));
    EXPECT_EQ (findTool (*page, PatternPage::cmdTrigger, 1)->bounds, Rect (154, 8, 36, 18));
    // The right-hand group is measured from 996, 4 px inside the page's edge, so it moves with the
    // width while the left group stays.
    EXPECT_EQ (findTool (*page, PatternPage::cmdBrowse, 0)->bounds, Rect (996 - 56, 8, 56, 18));
    EXPECT_EQ (findTool (*page, PatternPage::cmdArp, -1)->bounds, Rect (996 - 56 - 4 - 36, 8, 36, 18));
    const auto* lengthBack = findTool (*page, PatternPage::cmdLength, -1);
    ASSERT_NE (lengthBack, nullptr);
    EXPECT_EQ (lengthBack->bounds, Rect (198, 8, 14, 18)) << "after KEY and HOST and an 8 px gap";
    EXPECT_EQ (findTool (*page, PatternPage::cmdGrid, 1)->bounds.getRight() + 4,
               findTool (*page, PatternPage::cmdSnap, -1)->bounds.getX());
    const auto* zoomTime = findTool (*page, PatternPage::cmdZoomTime, 1);
    ASSERT_NE (zoomTime, nullptr);
    // ARP starts at 900, so the group ends at 888. It is 104 px wide, and this tool comes after a
    // first button of 14 px, which gives x = 798.
    EXPECT_EQ (zoomTime->bounds.getX(), 888 - 104 + 14) << "the zoom group ends 12 px before ARP";
    // toolAt() returns an index into tools, which the pointer difference reproduces, and -1 where
    // nothing can be pressed.
    EXPECT_EQ (page->toolAt ({ 64, 10 }), (int) (notes - page->tools.data()));
    EXPECT_EQ (page->toolAt ({ 212 + 3, 10 }), -1) << "the LENGTH value field is not pressable";
    EXPECT_EQ (page->toolAt ({ 61, 10 }), -1);

    // Clusters: NOTES alone, KEY and HOST together.
    EXPECT_EQ (findTool (*page, PatternPage::cmdTrigger, 0)->group, findTool (*page, PatternPage::cmdTrigger, 1)->group);
    EXPECT_NE (notes->group, findTool (*page, PatternPage::cmdTrigger, 0)->group);

    // A lane section: the lane panel's tool row and option rows.
    page->selectSection (2);
    const auto* firstLaneTool = findTool (*page, PatternPage::cmdLaneTool, 0);
    ASSERT_NE (firstLaneTool, nullptr);
    // Seven tools share the 170 px, and the integer division gives each 24 px.
    EXPECT_EQ (firstLaneTool->bounds, Rect (830, 31 + 68, 170 / 7, 18));
    // Option rows keep 56 px at the left and use the other 114: two halves of 57 for polarity, the
    // full width for INIT 60 px further down.
    EXPECT_EQ (findTool (*page, PatternPage::cmdPolarity, 0)->bounds, Rect (830 + 56, 31 + 68 + 18 + 8, 57, 18));
    EXPECT_EQ (findTool (*page, PatternPage::cmdInit, 0)->bounds, Rect (830 + 56, 125 + 60, 170 - 56, 18));
    EXPECT_EQ (test::shownControlIds (*page), juce::StringArray ({ "lane2-level", "lane2-rate", "lane2-length" }));

    // Expanded on the arpeggiator: lane tabs but no lane tool and no lit tab.
    page->setExpanded (true);
    page->selectSection (5);
    // The tabs remain so that a lane can be chosen from here, but with the arpeggiator in the
    // lower half there is no lane to draw on and no tab that is current.
    EXPECT_EQ (findTool (*page, PatternPage::cmdLaneTool, 0), nullptr);
    for (int lane = 0; lane < 4; ++lane)
    {
        const auto* tab = findTool (*page, PatternPage::cmdLaneTab, lane);
        ASSERT_NE (tab, nullptr);
        EXPECT_EQ (tab->bounds, Rect (270 + 44 * lane, 387, 44, 20));
        EXPECT_FALSE (page->isToolLit (*tab));
    }
    // Command 0 marks the title, a label kept in the same list as the tools.
    const auto* title = findTool (*page, 0, 0);
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->label, "PATTERN");
    EXPECT_EQ (title->bounds, Rect (62, 8, 64, 18));
    EXPECT_EQ (findTool (*page, PatternPage::cmdGenerate, 2)->bounds, Rect (132, 8, 54, 18));
    EXPECT_EQ (page->sequenceControlsArea, Rect (58, 31 + 3 * 20 + 30 + 3 * 20 + 30 + 12, 170, 64));
}

TEST_F (PatternLayout, ControlsShowPerSectionAndSectionsWrapAndAlignTheirSwitches)
{
    page->resized();
    EXPECT_TRUE (test::shownControlIds (*page).isEmpty()) << "the sequencer section shows no parameter control";

    page->selectSection (5);
    const auto shown = test::shownControlIds (*page);
    EXPECT_EQ (shown.size(), 21) << "Pattern, Arp, Time, Shift, Velocity";
    // A reference to the page's live list, so the checks after the change to the expanded form see
    // the new layout.
    const auto& sections = page->controlSections;
    ASSERT_EQ (sections.size(), 5u);
    EXPECT_EQ (sections[0].title, "Pattern");
    // 21 items and 4 gaps in 942 px: columns of (942 - 48) / 21 = 42, raised to 48.
    EXPECT_EQ (sections[0].bounds, Rect (58, 520, 5 * 48, 12));
    // A section starts where the previous one ends plus a gap of 12 px: 58 + 240 + 12 = 310, then
    // 466 and 814.
    EXPECT_EQ (sections[1].bounds, Rect (58 + 240 + 12, 520, 3 * 48, 12));
    EXPECT_EQ (sections[2].bounds, Rect (466, 520, 7 * 48, 12));
    EXPECT_EQ (sections[3].bounds, Rect (814, 520, 3 * 48, 12));
    const auto* firstArp = dynamic_cast<ParameterControl*> (sections[1].items[0].control);
    // Controls sit 14 px below the top of their 12 px title and are 64 px high, so a row takes 78
    // px in all.
    EXPECT_EQ (firstArp->getBounds(), Rect (310, 534, 48, 64));
    // Velocity no longer fits after Shift in this width: it wraps to a new row.
    EXPECT_EQ (sections[4].bounds, Rect (58, 520 + 78, 3 * 48, 12));

    // Switches without a caption line up with the first knob's value field.
    juce::Component* knob = nullptr;
    for (auto& s : sections)
        for (auto& item : s.items)
            if (auto* c = dynamic_cast<ParameterControl*> (item.control); knob == nullptr && c->getKnob() != nullptr)
                knob = c;
    ASSERT_NE (knob, nullptr);
    // The field's bounds are relative to its control, so the control's own y is added to compare
    // positions on the page.
    const int line = knob->getY() + dynamic_cast<ParameterControl*> (knob)->valueFieldBounds().getCentreY();
    for (auto& s : sections)
        for (auto& item : s.items)
        {
            auto* c = dynamic_cast<ParameterControl*> (item.control);
            if (c->getKnob() == nullptr && ! c->getCaptionLabel().isVisible())
            {
                EXPECT_EQ (c->getY() + c->valueFieldBounds().getCentreY(), line) << c->parameterId();
            }
        }

    // Expanded: the sequencer controls in the side panel and no Pattern section.
    page->setExpanded (true);
    // An empty rectangle is how a section that is not shown can be recognised; its entry stays in
    // the list, so the indices of the others do not shift.
    EXPECT_TRUE (sections[0].bounds.isEmpty());
    for (auto& c : page->sequencerControls)
        EXPECT_TRUE (page->sequenceControlsArea.contains (c->getBounds().getTopLeft())) << c->parameterId();
    for (auto& c : page->sequencerSwitches)
        EXPECT_FALSE (c->isVisible());
    // The lane's controls lie in the lower part of the side panel, 23 px below the split at 384,
    // even though the arpeggiator is the current section.
    EXPECT_EQ (page->laneControls[0][0]->getBounds(), Rect (58, 384 + 23, 56, 64));

    page->runTool (PatternPage::cmdBrowse, 0);
    EXPECT_TRUE (test::shownControlIds (*page).isEmpty()) << "the open list hides every control";
}

TEST_F (PatternLayout, EveryParameterThePageReachesIsInTheLayoutAndTheAudit)
{
    // Every control's parameter, every parameter a tool sets, every one a frame watches.
    std::set<juce::String> reached;
    // Walks the direct children whether or not they are visible, so controls of sections that are
    // not showing count as well.
    for (auto* child : page->getChildren())
        if (auto* control = dynamic_cast<ParameterControl*> (child))
        {
            EXPECT_NE (control->parameterId(), "<missing>");
            reached.insert (control->parameterId());
        }
    const auto owned = page->ownedParameterIds();
    for (const auto& id : owned)
    {
        // An id that the page uses but the processor does not know would otherwise go unnoticed,
        // since an unknown id simply reads as 0.
        EXPECT_NE (processor->parameters.getParameter (id), nullptr) << id;
        reached.insert (id);
    }
    // The comparison runs one way: each stored setting has to be reachable on the page, but the
    // page may reach further parameters. A new setting needs both this count and a place on the
    // page.
    ASSERT_EQ (patternstorage::settingIds().size(), 50);
    for (const auto& id : patternstorage::settingIds())
        EXPECT_EQ (reached.count (id), 1u) << id;

    // The registered spec tables are the page's.
    int registered = 0;
    for (const auto& table : specs::tables())
        if (juce::String (table.name).startsWith ("pattern page"))
            registered += (int) table.specs.size();
    // Three tables of 5, 12 and 16 entries are expected under that name prefix; adding or removing
    // an entry means changing this sum.
    EXPECT_EQ (registered, 5 + 12 + 16);
}

TEST_F (PatternLayout, ActiveRulesDimAndDisableTheirControlsAtTheNextFrame)
{
    set ("groove-template", 0.0f);
    // The resting value here is the middle, 0.5, and not 0, which is why setting it to 0.0 further
    // down wakes its two dependent controls.
    set ("arp-shift", 12.5f / 25.0f);
    set ("arp-vel-decay", 0.0f);
    page->selectSection (5);
    // The rules are applied in the frame callback, so the test calls it by hand instead of waiting
    // for a timer.
    page->onFrame();
    // Looks among the section controls only and returns null for an id that is not there, so a
    // misspelt id would crash the checks below.
    const auto control = [this] (const char* id) -> ParameterControl*
    {
        for (auto& c : page->sectionControls)
            if (c->parameterId() == id)
                return c.get();
        return nullptr;
    };
    // Taken while the control is dimmed and compared at the end, to show that enabling it does not
    // move it.
    const auto amountBounds = control ("groove-amount")->getBounds();
    for (const char* id : { "groove-amount", "groove-jitter", "arp-shift-cycles", "arp-shift-dir", "arp-vel-target" })
    {
        EXPECT_FALSE (control (id)->isEnabled()) << id;
        // 0.35 * 255 is 89.25, stored as 89, which reads back as about 0.349.
        EXPECT_NEAR (control (id)->getAlpha(), 0.35f, 0.01f) << id; // kept in eight bits
        EXPECT_TRUE (control (id)->isVisible()) << id << " keeps its place";
    }

    set ("groove-template", 0.5f);
    set ("arp-shift", 0.0f);
    set ("arp-vel-decay", 0.5f);
    // The parameters have changed but the control has not; a rule takes effect only when the next
    // frame runs.
    EXPECT_FALSE (control ("groove-amount")->isEnabled()) << "not before the frame";
    page->onFrame();
    for (const char* id : { "groove-amount", "groove-jitter", "arp-shift-cycles", "arp-shift-dir", "arp-vel-target" })
    {
        EXPECT_TRUE (control (id)->isEnabled()) << id;
        EXPECT_FLOAT_EQ (control (id)->getAlpha(), 1.0f) << id;
    }
    EXPECT_EQ (control ("groove-amount")->getBounds(), amountBounds);
}
} // namespace brevalon
