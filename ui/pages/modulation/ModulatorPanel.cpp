// The modulator panel: construction, page selection, page groups, the hidden
// first page and the settings the editor applies.

#include "ui/pages/modulation/ModulatorPanel.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/CurveTools.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/NodeReadout.h"
#include "ui/pages/modulation/ShapeCurveModels.h"
#include "ui/pages/sources/ZoneEditor.h"

namespace brevalon
{
// Both are defaulted here because the header only forward-declares SwitchStack, GridStepper,
// ZoneEditor and CurveTools, and the unique_ptr members need the complete types to destroy them.
ModulatorPanel::Page::Page() = default;
ModulatorPanel::Page::~Page() = default;

// The shared children are made first, then each page with its model and controls, and only then is
// a page selected and the frame timer started, so no frame meets a half-built list.
ModulatorPanel::ModulatorPanel (BrevalonProcessor& owner, std::vector<Entry> entries)
    : processor (owner), state (owner.parameters)
{
    memberSelector.onSelect = [this] (int member) { selectGroupMember (member); };
    addChildComponent (memberSelector);
    addChildComponent (moreGlyph);
    moreGlyph.makeContent = [this]() -> std::unique_ptr<juce::Component> { return buildLfoPopover(); };
    buildNodeReadout();

    pages.reserve (entries.size());
    for (auto& e : entries)
    {
        auto page = std::make_unique<Page>();
        page->entry = e;
        page->model = makeModel (e);
        buildControls (*page, e);
        buildToolbar (*page, e);
        buildModeColumn (*page, e);
        buildCanvasWatchers (*page, e);
        // A page joins the list only when complete, so pageCount() does not include it while its
        // own build steps run.
        pages.push_back (std::move (page));
    }

    // current already is 0, so this first selection sets up visibility and layout without a fade.
    // Without entries it returns at once.
    selectPage (0, false);
    start();
}

ModulatorPanel::~ModulatorPanel()
{
    stopTimer();
    // Only a popover opened from this panel's own glyph is dismissed; one that another component
    // opened stays.
    if (auto* popover = Popover::forComponent (*this); popover != nullptr && popover->isShowing (&moreGlyph))
        popover->dismiss (false);
}

// Envelopes count from 0, LFOs and trackers from 1, and -1 means none. An entry with none of the
// three gets a null model, which is why users of page.model test it first.
std::unique_ptr<CurveModel> ModulatorPanel::makeModel (const Entry& e)
{
    if (e.envelope >= 0)
        return std::make_unique<EnvelopeCurveModel> (processor, state, e.envelope);
    if (e.lfo >= 1)
        return std::make_unique<LfoCurveModel> (processor, state, e.lfo);
    if (e.tracker >= 1)
        return std::make_unique<TrackerCurveModel> (processor, state, e.tracker);
    return nullptr;
}

int ModulatorPanel::sourceIndexOf (const Entry& e)
{
    if (e.lfo >= 1 && e.lfo <= 6)
        return 3 + e.lfo;
    if (e.envelope >= 0)
        return e.envelope <= 3 ? e.envelope : (e.envelope <= 17 ? e.envelope + 29 : -1);
    if (e.tracker >= 1 && e.tracker <= 4)
        return 28 + e.tracker;
    return -1;
}

// Selecting the current page again is allowed: it skips the fade but still resets the view and
// selection, and sets visibility and layout anew.
void ModulatorPanel::selectPage (int index, bool notify)
{
    // A negative index is refused as one at or beyond the count is: either
    // would name a page that does not exist.
    if (index < 0 || index >= pageCount())
        return;

    // Declared outside the block so that the capture lives until the function returns, past the
    // visibility changes and the new layout. It has to be taken before current changes, while the
    // old page still shows.
    std::unique_ptr<ease::StillCapture> fade;
    if (index != current)
    {
        const auto area = crossFadeArea();
        if (! area.isEmpty())
            fade = std::make_unique<ease::StillCapture> (*this, area, 0.18f);
    }

    current = index;
    auto& page = *pages[(size_t) current];
    // Keeps the page index, not the position within the group, as the group's last shown page.
    if (page.entry.groupCaption.isNotEmpty())
        rememberedMember[page.entry.groupCaption] = index;

    // An open card was built for the page being left, so it must not stay up over another one.
    if (moreGlyph.isOpen())
        if (auto* popover = Popover::forComponent (*this))
            popover->dismiss (true);

    updateMemberSelector();
    if (page.entry.lfo > 0)
    {
        // LFO 3, for example, watches "lfo3-rise-sync", "lfo3-voice", "lfo3-grid" and
        // "lfo3-grid-down".
        const juce::String l = "lfo" + juce::String (page.entry.lfo);
        moreGlyph.watch (state, { l + "-rise-sync", l + "-voice", l + "-grid", l + "-grid-down" });
    }
    else
    {
        moreGlyph.watch (state, {});
    }
    // Node numbers index the nodes of one model, so the focus here and the selection below would
    // point at unrelated nodes on the new page.
    focusNode = -1;

    ensureTabVisible (current);

    if (page.model != nullptr)
        page.model->resetView();
    shownLfoPhase = -1.0f;
    shownTrackerSum = -1.0f;
    selectedNodes.clear();
    bandActive = false;

    if (notify)
        if (const int source = sourceIndexOf (page.entry); source >= 0)
            processor.selectedModSource.exchange (source);

    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto& p = *pages[i];
        const bool shown = (int) i == current;
        for (auto* list : { &p.controls, &p.extraControls, &p.modeControls })
            for (auto& control : *list)
                control->setVisible (shown);
        for (juce::Component* c : { static_cast<juce::Component*> (p.zoneEditor.get()), p.custom.get() })
            if (c != nullptr)
                c->setVisible (shown);
        for (size_t slot = 0; slot < 4; ++slot)
            if (p.switchStacks[slot] != nullptr)
                p.switchStacks[slot]->setVisible (shown);
    }
    // Relies on updateMemberSelector() having run above: it leaves no segments for a page without
    // a group or alone in one.
    memberSelector.setVisible (memberSelector.getSegments().size() > 0 && (page.entry.hasCanvas || page.entry.hasPreview));

    updatePageVisibility();
    resized();
    repaint();
}

bool ModulatorPanel::selectPageById (const juce::String& id)
{
    // An empty id names no source, though the pages without one have it.
    if (id.isEmpty())
        return false;
    for (int i = 0; i < pageCount(); ++i)
    {
        if (pages[(size_t) i]->entry.id == id)
        {
            // A page that is already current is not selected again, which keeps its view and node
            // selection; the result is still true.
            if (i != current)
                selectPage (i, true);
            return true;
        }
    }
    return false;
}

// Counts the pages with the current caption in page order. If they are pages 2, 5 and 7, member 1
// selects page 5; a member past the last one changes nothing.
void ModulatorPanel::selectGroupMember (int member)
{
    if (current >= pageCount() || member < 0)
        return;
    const auto& caption = pages[(size_t) current]->entry.groupCaption;
    if (caption.isEmpty())
        return;
    int seen = 0;
    for (int i = 0; i < pageCount(); ++i)
    {
        if (pages[(size_t) i]->entry.groupCaption != caption)
            continue;
        if (seen++ == member)
        {
            selectPage (i, true);
            return;
        }
    }
}

// Labels are gathered in the same page order that selectGroupMember() counts in, so a segment's
// index is the member number its click passes on.
void ModulatorPanel::updateMemberSelector()
{
    juce::StringArray labels;
    int selected = 0;
    if (current < pageCount())
    {
        const auto& caption = pages[(size_t) current]->entry.groupCaption;
        if (caption.isNotEmpty())
        {
            for (int i = 0; i < pageCount(); ++i)
            {
                if (pages[(size_t) i]->entry.groupCaption != caption)
                    continue;
                // Read before the label is added, so the size is the index this page's label is
                // about to get.
                if (i == current)
                    selected = labels.size();
                labels.add (pages[(size_t) i]->entry.memberLabel);
            }
        }
        // A group of one offers no choice, so it is treated like no group.
        if (labels.size() < 2)
        {
            labels.clear();
            selected = 0;
        }
    }
    // Segments are set again only when the labels or the selection differ; the colour is refreshed
    // either way.
    if (labels != memberSelector.getSegments() || selected != memberSelector.getSelected())
        memberSelector.setSegments (labels, selected);
    memberSelector.colour = panelAccentOf (*this);
    memberSelector.repaint();
}

// Also puts the left edge back to plain, so the early return needs both edges to match.
void ModulatorPanel::setSplitSlot (int edgeMode)
{
    if (leftEdgeMode == -1 && rightEdgeMode == edgeMode)
        return;
    leftEdgeMode = -1;
    rightEdgeMode = edgeMode;
    resized();
    repaint();
}

void ModulatorPanel::setEdgeModes (int left, int right)
{
    leftEdgeMode = left;
    rightEdgeMode = right;
    resized();
    repaint();
}

void ModulatorPanel::refreshSelection()
{
    updateNodeReadout();
    repaint();
    repaintToolStrips();
}

void ModulatorPanel::reloadCurves()
{
    refreshSelection();
    repaint();
}

void ModulatorPanel::resetAllTimeViews()
{
    // Covers the models of all pages, not just the current one; those without a time view are left
    // alone.
    for (auto& p : pages)
        if (p->model != nullptr && p->model->hasTimeView())
            p->model->resetView();
    refreshSelection();
    repaint();
}

void ModulatorPanel::setControlRowLimit (int cells)
{
    defaultControlCells = cells;
    resized();
    repaint();
}

void ModulatorPanel::setSideColumn (bool shown)
{
    showActivity = shown;
    resized();
    repaint();
}

void ModulatorPanel::setPageColumnRight (bool right)
{
    pageColumnOnRight = right;
    resized();
    repaint();
}

void ModulatorPanel::setPageListColumns (int columns)
{
    // The editor only ever asks for a single column.
    if (columns != 1 || fixedTabColumns == 1)
        return;
    fixedTabColumns = 1;
    // The old offset was measured against the previous tab layout.
    tabScroll = 0;
    resized();
    repaint();
}

// displacedPage is 0 while hiding has pushed the panel off page 0, and showing the page then
// returns to it, even if another page was picked meanwhile. If page 3 was current when page 0 was
// hidden, the mark stays -1 and showing page 0 leaves page 3 current.
void ModulatorPanel::setPageHidden (int index, bool hidden)
{
    // Only the first page (the tracker panel's PLAY, while the drawer shows the
    // play page) is ever hidden.
    const int n = pageCount();
    if (index != 0 || n == 0)
        return;
    // The flags are sized on first use; until then isPageHidden() finds no entry and reports
    // false.
    if ((int) hiddenPages.size() != n)
        hiddenPages.assign ((size_t) n, false);
    if (hiddenPages[0] == hidden)
        return;

    // Set before any selectPage() call below, so that isPageHidden() already gives the new answer
    // while the page changes.
    hiddenPages[0] = hidden;
    if (hidden)
    {
        if (current == 0)
        {
            // With no other page to show, the hidden page stays current.
            for (int i = 1; i < n; ++i)
            {
                if (! hiddenPages[(size_t) i])
                {
                    displacedPage = 0;
                    selectPage (i, false);
                    break;
                }
            }
        }
    }
    else if (displacedPage == 0)
    {
        displacedPage = -1;
        selectPage (0, false);
    }
    resized();
    repaint();
}

bool ModulatorPanel::isPageHidden (int index) const
{
    return index >= 0 && index < (int) hiddenPages.size() && hiddenPages[(size_t) index];
}

// The card without the page column, whichever side that is on. With a column at x 0..100 and a
// card at 0..600 the area spans 100..600; with the column at 500..600 it spans 0..500. Widths are
// held at 0 or more, and an empty area makes selectPage() skip the fade.
juce::Rectangle<int> ModulatorPanel::crossFadeArea() const
{
    const auto c = pageColumnArea();
    const auto a = cardArea();
    if (c.getCentreX() < a.getCentreX())
        return { c.getRight(), a.getY(), std::max (0, a.getRight() - c.getRight()), a.getHeight() };
    const int x = std::min (c.getX(), a.getX());
    return { x, a.getY(), std::max (0, c.getX() - a.getX()), a.getHeight() };
}

void ModulatorPanel::repaintArea (juce::Rectangle<int> area)
{
    area = area.getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

void ModulatorPanel::repaintCanvas()
{
    repaintArea (canvasBounds());
}

std::unique_ptr<ModulatorPanel> makeModulatorPanel (BrevalonProcessor& processor, std::vector<ModulatorPanel::Entry> entries)
{
    return std::make_unique<ModulatorPanel> (processor, std::move (entries));
}
} // namespace brevalon
