/*
 * Shows one of several owned pages and, from two pages up, a column of tabs to choose them by.
 * setPages swaps the whole set and resets the indices, then selectPage makes exactly one page
 * visible and resized gives them all the same bounds. The mouse handlers keep hover and press
 * state, which paint turns into tab states; a page changes only on release. The bridges at the end
 * just fill a rail with their pages and names.
 */
#include "ui/editor/PageRail.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/mix/MixMasterPage.h"
#include "ui/pages/mix/MixSendsPage.h"
#include "ui/pages/mix/MixSourcesPage.h"
#include "ui/pages/routing/RoutingPages.h"
#include "ui/shared/PageDrawing.h"

namespace brevalon
{
namespace
{
    // Hit rectangles touch each other while painted boxes leave a gap: tab 1 is hit from y 37 to
    // 63 and painted from 38 to 62.
    constexpr int tabX = 7, tabTop = 11, tabStep = 26, tabWidth = 46;

    // The painted tab box: one pixel inside the hit rectangle at the top and bottom.
    juce::Rectangle<float> paintedTab (int index)
    {
        return { (float) tabX, (float) (12 + tabStep * index), (float) tabWidth, 24.0f };
    }
} // namespace

PageRail::PageRail() = default;
PageRail::~PageRail() = default;

void PageRail::setPages (std::vector<std::unique_ptr<juce::Component>>&& newPages, juce::StringArray&& newNames)
{
    for (auto& p : pages)
        removeChildComponent (p.get());
    // This assignment destroys the old pages, which have been taken out of the component by now.
    pages = std::move (newPages);
    names = std::move (newNames);
    // The old indices could point past the end of a shorter list. With current at -1, selectPage
    // (0) also counts as a change of page.
    current = -1;
    hover = -1;
    pressed = -1;
    pressInside = true;
    for (auto& p : pages)
        addChildComponent (*p);
    selectPage (0);
    // Called directly because the rail's own size has not changed, so nothing else would give the
    // new pages their bounds.
    resized();
}

juce::Component* PageRail::page (int index) const
{
    return index >= 0 && index < pageCount() ? pages[(size_t) index].get() : nullptr;
}

void PageRail::selectPage (int index)
{
    if (index < 0 || index >= pageCount())
        return;

    // Declared outside the if so that the capture lives until the function returns, across the
    // switch of visibility. Choosing the current page again makes no capture.
    std::unique_ptr<ease::StillCapture> still;
    if (index != current)
        still = std::make_unique<ease::StillCapture> (*this, pages[(size_t) index]->getBounds(), 0.18f);

    current = index;
    for (int i = 0; i < pageCount(); ++i)
        pages[(size_t) i]->setVisible (i == current);
    repaint();
}

juce::Rectangle<int> PageRail::tabBounds (int index) const
{
    if (! hasRail() || index < 0 || index >= pageCount())
        return {};
    return { tabX, tabTop + tabStep * index, tabWidth, tabStep };
}

int PageRail::tabAt (juce::Point<float> point) const
{
    for (int i = 0; i < pageCount(); ++i)
    {
        // The right and bottom edges are excluded, so a point at y 37 belongs to tab 1 alone and
        // not to tab 0 as well.
        const auto r = tabBounds (i);
        if (! r.isEmpty() && point.x >= (float) r.getX() && point.y >= (float) r.getY() && point.x < (float) r.getRight()
            && point.y < (float) r.getBottom())
            return i;
    }
    return -1;
}

// With a rail, pages start 2 pixels right of the tab well, which ends at x 56. At 400 by 300 that
// gives 338 by 289 at (58, 7), leaving 4 pixels at the right and bottom. The widths and heights
// stop at 0 for a component too small or not yet laid out.
juce::Rectangle<int> PageRail::pageBounds() const
{
    const int w = getWidth(), h = getHeight();
    if (hasRail())
        return { 58, 7, std::max (0, w - 62), std::max (0, h - 11) };
    return { 4, 7, std::max (0, w - 8), std::max (0, h - 11) };
}

void PageRail::mouseMove (const juce::MouseEvent& e)
{
    const int h = tabAt (e.position);
    // Moves within the same tab end here, which saves a repaint for each of them.
    if (h == hover)
        return;
    hover = h;
    setMouseCursor (h >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PageRail::mouseExit (const juce::MouseEvent&)
{
    if (hover < 0)
        return;
    hover = -1;
    repaint();
}

// Only arms the tab. The choice waits for mouseUp, so dragging off the tab before letting go
// cancels it, and dragging back restores it.
void PageRail::mouseDown (const juce::MouseEvent& e)
{
    pressed = tabAt (e.position);
    pressInside = pressed >= 0;
    if (pressed >= 0)
        repaint();
}

void PageRail::mouseDrag (const juce::MouseEvent& e)
{
    if (pressed < 0)
        return;
    const bool inside = tabBounds (pressed).toFloat().contains (e.position);
    if (inside != pressInside)
    {
        pressInside = inside;
        repaint();
    }
}

void PageRail::mouseUp (const juce::MouseEvent&)
{
    if (pressed >= 0 && pressInside)
        selectPage (pressed);
    pressed = -1;
    pressInside = true;
    repaint();
}

void PageRail::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    g.fillAll (p.editorBackdrop);
    const float inset = (float) juce::roundToInt (p.layoutGapE);
    draw::surface (g, getLocalBounds().toFloat().reduced (inset), p.popupCorner);
    if (! hasRail())
        return;

    const int h = getHeight();
    // At a height of 300 the well runs from y 8 to 295. Below 13 pixels its top moves up with the
    // bottom edge and its height becomes 0.
    const int wellTop = std::min (h - 5, 8);
    draw::well (g, { 4.0f, (float) wellTop, 52.0f, (float) std::max (0, (h - 5) - 8) }, p.controlCorner);

    if (current >= 0)
        paintRailHighlight (g, *this, paintedTab (current), p.accent);
    for (int i = 0; i < pageCount(); ++i)
    {
        int state = 0;
        // A pressed tab already looks like the current one while the pointer is inside it; during
        // a press no other tab shows hover.
        if (i == current || (i == pressed && pressInside))
            state = 3;
        else if (i == hover && pressed < 0)
            state = 1;
        paintRailTab (g, paintedTab (i), names[i], state, i != current, p.accent, false);
    }
}

void PageRail::resized()
{
    const auto area = pageBounds();
    for (auto& p : pages)
        p->setBounds (area);
}

//==============================================================================
namespace
{
    template <class... Pages>
    std::vector<std::unique_ptr<juce::Component>> makePages (BrevalonProcessor& processor)
    {
        // The comma fold runs from left to right, so the pages come out in template order, which
        // must match the order of the names passed to setPages.
        std::vector<std::unique_ptr<juce::Component>> list;
        (list.push_back (std::make_unique<Pages> (processor)), ...);
        return list;
    }
} // namespace

ModRoutesBridge::ModRoutesBridge (BrevalonProcessor& processor)
{
    // A single page gives no rail, so this name is never painted.
    setPages (makePages<ModRoutingPage> (processor), juce::StringArray { "MATRIX" });
}
ModRoutesBridge::~ModRoutesBridge() = default;

RoutingBridge::RoutingBridge (BrevalonProcessor& processor)
{
    setPages (makePages<PatchRoutingPage, MidiRoutingPage> (processor), juce::StringArray { "PATCH", "MIDI" });
}
RoutingBridge::~RoutingBridge() = default;

MixBridge::MixBridge (BrevalonProcessor& processor)
{
    // SOURCE and SENDS read one history of the scope feed, so that neither
    // takes samples from the other.
    auto history = std::make_shared<MixScopeHistory>();
    // Listed by hand because two of the constructors also take the history, which makePages cannot
    // pass.
    std::vector<std::unique_ptr<juce::Component>> mixPages;
    mixPages.push_back (std::make_unique<MixSourcesPage> (processor, history));
    mixPages.push_back (std::make_unique<MixSendsPage> (processor, history));
    mixPages.push_back (std::make_unique<MixMasterPage> (processor));
    setPages (std::move (mixPages), juce::StringArray { "SOURCE", "SENDS", "MASTER" });
}
MixBridge::~MixBridge() = default;
} // namespace brevalon
