/*
 * Builds and opens the pop-up menus that list modulation routes. The rows are live controls: a
 * press or drag on one writes depth, range or bypass straight to the processor's matrix while the
 * menu is open. The other items return a result id, which one handler decodes by number range. The
 * build functions collect rows and make the menu with its handler; the show functions then enter
 * it in a shared list of open menus, from which it is removed when its result arrives or when its
 * editor dismisses it.
 */
#include "ui/controls/ModRouteMenus.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/MenuAtMouse.h"

#include <cmath>
#include <map>

namespace brevalon
{
namespace
{
    // A row whose depth is no larger than this counts as removed: it ignores presses and is
    // painted struck through.
    constexpr float zeroAmount = 1.0e-6f;

    // Result IDs: "Remove all", "Go to source" rows, "Invert" rows and the
    // caller's items. A source can modulate hundreds of destinations, so the
    // invert rows move up out of the way of the caller's items when needed.
    constexpr int removeAllId = 1;
    // The ids from 100 to 299 leave room for 200 source rows before the invert rows begin.
    constexpr int goToSourceBase = 100;
    constexpr int invertBase = 300;
    constexpr int extraBase = 1000;
    constexpr int largeInvertBase = 1000000;

    // Up to 700 rows fit below the caller's items: 300 + 700 = 1000, so the last invert id is 999
    // and the first extra is 1001. With 701 rows the invert ids start at 1000000 instead.
    int invertBaseFor (size_t rows)
    {
        return invertBase + (int) rows <= extraBase ? invertBase : largeInvertBase;
    }

    // The route menus shown and not yet finished, with what they were opened on.
    struct OpenMenu
    {
        // Identifies one opening of a menu, so that finishing it leaves other entries with the
        // same anchor alone.
        int id;
        juce::Component::SafePointer<juce::Component> anchor;
    };
    std::vector<OpenMenu>& openMenus()
    {
        static std::vector<OpenMenu> menus;
        return menus;
    }
    int nextMenuId = 1;

    // Does nothing when the entry has already gone, as happens after dismissModRouteMenus has
    // erased it.
    void finishMenu (int id)
    {
        auto& menus = openMenus();
        menus.erase (std::remove_if (menus.begin(), menus.end(), [id] (const OpenMenu& m) { return m.id == id; }), menus.end());
    }

    void showRegistered (juce::PopupMenu menu, juce::Component& anchor, std::function<void (int)> onResult)
    {
        const int id = nextMenuId++;
        openMenus().push_back ({ id, &anchor });
        // The entry is taken off the list before the handler runs and outside its guard, so it
        // also goes when the anchor has been deleted and the handler does nothing.
        showMenuAtMouse (std::move (menu), anchor, [id, handler = guardedMenuResult (anchor, std::move (onResult))] (int r)
                         {
                             finishMenu (id);
                             handler (r);
                         });
    }

    juce::Colour colourOf (const juce::String& sourceId)
    {
        return modSourceColour (modSourceIndex (sourceId));
    }

    juce::Font roleFont (int role)
    {
        return fonts::forRole (role);
    }
} // namespace

// Separators alone do not make a menu worth showing, but a section header does count. A submenu
// counts as one item, since the iterator does not descend into it.
bool ModRouteMenuExtra::hasItems() const
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

//==============================================================================
ModRouteMenuHeading::ModRouteMenuHeading (juce::String headingTitle)
    : juce::PopupMenu::CustomComponent (false), title (std::move (headingTitle))
{
}

ModRouteMenuHeading::~ModRouteMenuHeading() = default;

// The same width as a route row, so that the heading's columns stay above the rows' columns.
void ModRouteMenuHeading::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 396;
    idealHeight = 19;
}

void ModRouteMenuHeading::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    // Drawn at the rows' scale and in their units: DEPTH covers the bar and its number (112 to
    // 220), RANGE the range track (230 to 280).
    g.addTransform (juce::AffineTransform::scale (ModRouteRowItem::scale));
    g.setFont (roleFont (fonts::Caption));
    g.setColour (p.textSecondary.withAlpha ((juce::uint8) 204));
    g.drawText (title, juce::Rectangle<float> (8.0f, 0.0f, 100.0f, 16.0f), juce::Justification::centredLeft, false);
    g.drawText ("DEPTH", juce::Rectangle<float> (112.0f, 0.0f, 108.0f, 16.0f), juce::Justification::centred, false);
    g.drawText ("RANGE", juce::Rectangle<float> (230.0f, 0.0f, 50.0f, 16.0f), juce::Justification::centred, false);
}

//==============================================================================
ModRouteRowItem::ModRouteRowItem (BrevalonProcessor& owner, juce::String source, juce::String destination, juce::String rowLabel)
    : juce::PopupMenu::CustomComponent (false),
      processor (owner),
      sourceId (std::move (source)),
      destinationId (std::move (destination)),
      label (std::move (rowLabel)),
      colour (colourOf (sourceId))
{
}

ModRouteRowItem::~ModRouteRowItem() = default;

// 396 by 24 is 1.2 times the 330 by 20 units that paint fills for a highlighted row, so this size
// and the scale have to change together.
void ModRouteRowItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 396;
    idealHeight = 24;
}

// Read from the matrix each time instead of being kept in the row, so a press or a repaint works
// with the current depth.
float ModRouteRowItem::amount() const
{
    return processor.matrix.getRouteAmount (sourceId, destinationId);
}

void ModRouteRowItem::mouseMove (const juce::MouseEvent& e)
{
    // Pointer positions are in component pixels, while the zones are in the unscaled units of
    // paint, hence the division.
    const auto p = e.position / scale;
    const bool over = p.x >= 312.0f && p.x < 328.0f && p.y >= 0.0f && p.y < 20.0f;
    if (over != removeHovered)
    {
        removeHovered = over;
        repaint();
    }
}

void ModRouteRowItem::mouseExit (const juce::MouseEvent&)
{
    removeHovered = false;
    repaint();
}

// Picks the control by x in unscaled units: depth from 108, range from 226, bypass from 286,
// remove from 312. Only depth and range start a drag; dragMode holds 1 for depth, 2 for the
// range's min and 3 for its max, and 0 for none.
void ModRouteRowItem::mouseDown (const juce::MouseEvent& e)
{
    dragMode = 0;
    const float current = amount();
    // A removed row stays in the open menu but is inert. As dragMode is already 0, a drag that
    // follows does nothing either.
    if (std::abs (current) <= zeroAmount)
        return;
    const auto p = e.position / scale;
    auto& m = processor.matrix;
    if (p.x >= 312.0f && p.x < 328.0f && p.y >= 0.0f && p.y < 20.0f)
    {
        // Removing a route means setting its depth to zero; the row remains and is painted struck
        // through.
        m.setRouteAmount (sourceId, destinationId, 0.0f);
    }
    else if (p.x >= 286.0f && p.x < 310.0f && p.y >= 0.0f && p.y < 20.0f)
    {
        m.setRouteBypassed (sourceId, destinationId, ! m.isRouteBypassed (sourceId, destinationId));
    }
    else if (p.x >= 108.0f && p.x < 222.0f)
    {
        dragMode = 1;
        // The press itself leaves the depth alone. mouseDrag works from this value, so the bar
        // does not jump to the pointer.
        amountAtPress = current;
    }
    else if (p.x >= 226.0f && p.x <= 284.0f)
    {
        auto transfer = m.getRouteTransfer (sourceId, destinationId);
        const float lo = juce::jlimit (0.0f, 1.0f, transfer.min) * 50.0f + 230.0f;
        const float hi = juce::jlimit (0.0f, 1.0f, transfer.max) * 50.0f + 230.0f;
        const float end = juce::jlimit (0.0f, 1.0f, (p.x - 230.0f) / 50.0f);
        // The nearer handle jumps to the pointer, and a tie takes min. With a range of 0.2..0.8
        // the handles are at 240 and 270; a press at 250 is closer to the first and sets min to 20
        // / 50 = 0.4.
        if (std::abs (p.x - lo) <= std::abs (p.x - hi))
        {
            dragMode = 2;
            transfer.min = end;
        }
        else
        {
            dragMode = 3;
            transfer.max = end;
        }
        // The transfer was fetched whole and one end replaced, so the other end is written back as
        // it was.
        m.setRouteTransfer (sourceId, destinationId, transfer);
    }
    repaint();
}

void ModRouteRowItem::mouseDrag (const juce::MouseEvent& e)
{
    auto& m = processor.matrix;
    if (dragMode == 1)
    {
        // 39 units are a full depth, the same as half the painted bar, so its end keeps pace with
        // the pointer; Shift makes the drag four times finer. From 0.25, a move of 19.5 units
        // gives 0.75, or 0.375 with Shift.
        const float perUnit = e.mods.isShiftDown() ? 156.0f : 39.0f;
        float d = amountAtPress + ((e.position.x - e.mouseDownPosition.x) / scale) / perUnit;
        d = juce::jlimit (-1.0f, 1.0f, d);
        // A drag must not land on zero, which would count as removing the route and make the row
        // inert. Near the centre the depth is held at 0.01 with the sign it had at the press: from
        // -0.3, a computed 0.004 becomes -0.01. Dragging on past 0.01 still changes the sign.
        if (std::abs (d) < 0.01f)
            d = amountAtPress < 0.0f ? -0.01f : 0.01f;
        m.setRouteAmount (sourceId, destinationId, d);
    }
    else if (dragMode == 2 || dragMode == 3)
    {
        auto transfer = m.getRouteTransfer (sourceId, destinationId);
        const float end = juce::jlimit (0.0f, 1.0f, (e.position.x / scale - 230.0f) / 50.0f);
        (dragMode == 2 ? transfer.min : transfer.max) = end;
        m.setRouteTransfer (sourceId, destinationId, transfer);
    }
    else
    {
        return;
    }
    repaint();
}

void ModRouteRowItem::mouseUp (const juce::MouseEvent&)
{
    dragMode = 0;
}

// Resets the range to 0..1. The presses of the double click have already passed through mouseDown
// and may have moved a handle, so both ends are written.
void ModRouteRowItem::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.position / scale;
    if (p.x < 226.0f || p.x > 284.0f)
        return;
    auto& m = processor.matrix;
    auto transfer = m.getRouteTransfer (sourceId, destinationId);
    transfer.min = 0.0f;
    transfer.max = 1.0f;
    m.setRouteTransfer (sourceId, destinationId, transfer);
    repaint();
}

void ModRouteRowItem::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    auto& m = processor.matrix;
    const float a = amount();
    // Zero means removed and bypassed means silenced but kept. Both dim the row, but only a
    // removed one loses its controls.
    const bool zero = std::abs (a) <= zeroAmount;
    const bool bypassed = m.isRouteBypassed (sourceId, destinationId);
    const bool dim = zero || bypassed;

    g.addTransform (juce::AffineTransform::scale (scale));
    if (isItemHighlighted() && ! zero)
    {
        g.setColour (p.accentWarm.withAlpha ((juce::uint8) 26));
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 330.0f, 20.0f));
    }

    g.setColour (colour.withMultipliedAlpha (dim ? 0.35f : 1.0f));
    g.fillRoundedRectangle ({ 8.0f, 5.0f, 3.0f, 10.0f }, 1.0f);

    const auto labelColour = (dim ? p.textSecondary : p.textPrimary).withMultipliedAlpha (zero ? 0.45f : 1.0f);
    g.setColour (labelColour);
    g.setFont (roleFont (fonts::Control));
    g.drawFittedText (label, juce::Rectangle<int> (16, 0, 92, 20), juce::Justification::centredLeft, 1, 0.8f);
    if (zero)
    {
        // The line takes the label's faded colour. Returning here hides the controls that
        // mouseDown would ignore anyway.
        g.drawLine (16.0f, 10.0f, 108.0f, 10.0f, 1.0f);
        return;
    }

    // Depth.
    g.setColour (p.routeRowLine);
    g.fillRect (juce::Rectangle<float> (112.0f, 8.0f, 78.0f, 4.0f));
    // The bar grows from the centre at 151: a depth of -0.5 puts c at 131.5, so 19.5 units are
    // filled to the left of it.
    const float c = juce::jlimit (-1.0f, 1.0f, a) * 39.0f + 151.0f;
    g.setColour (colour.withMultipliedAlpha (dim ? 0.4f : 0.9f));
    g.fillRect (juce::Rectangle<float> (std::min (c, 151.0f), 7.0f, std::abs (c - 151.0f), 6.0f));
    g.setColour (p.textSecondary.withAlpha ((juce::uint8) 153));
    g.fillRect (juce::Rectangle<float> (150.5f, 5.0f, 1.0f, 10.0f));

    const int n = juce::roundToInt (a * 100.0f);
    g.setColour (p.textSecondary);
    g.drawText (n > 0 ? "+" + juce::String (n) : juce::String (n), juce::Rectangle<float> (190.0f, 0.0f, 30.0f, 20.0f),
                juce::Justification::centredRight, false);

    // Range.
    const auto transfer = m.getRouteTransfer (sourceId, destinationId);
    g.setColour (p.routeRowLine);
    g.fillRect (juce::Rectangle<float> (230.0f, 8.0f, 50.0f, 4.0f));
    const float lo = juce::jlimit (0.0f, 1.0f, transfer.min) * 50.0f + 230.0f;
    const float hi = juce::jlimit (0.0f, 1.0f, transfer.max) * 50.0f + 230.0f;
    g.setColour (colour.withAlpha ((juce::uint8) 89));
    // min may be above max after a drag, so the fill starts at the smaller position and takes the
    // absolute width.
    g.fillRect (juce::Rectangle<float> (std::min (lo, hi), 8.0f, std::abs (hi - lo), 4.0f));
    g.setColour (colour.withMultipliedAlpha (dim ? 0.4f : 1.0f));
    for (float v : { lo, hi })
        g.fillRect (juce::Rectangle<float> (v - 2.5f, 6.0f, 5.0f, 8.0f));

    // Bypass.
    const juce::Rectangle<float> toggle (287.0f, 3.0f, 22.0f, 14.0f);
    g.setColour (bypassed ? p.accentWarm.withAlpha ((juce::uint8) 217) : p.routeRowLine);
    g.fillRoundedRectangle (toggle, 2.0f);
    g.setFont (roleFont (fonts::Switch));
    g.setColour (bypassed ? palette::inkOn (p.accentWarm) : p.textSecondary);
    g.drawText ("BYP", toggle, juce::Justification::centred, false);

    // Remove.
    g.setColour (removeHovered ? p.textPrimary : p.textSecondary);
    g.drawLine (316.5f, 6.5f, 323.5f, 13.5f, 1.3f);
    g.drawLine (323.5f, 6.5f, 316.5f, 13.5f, 1.3f);
}

//==============================================================================
ModRouteMenu buildModRouteMenu (BrevalonProcessor& processor, const juce::String& title, std::vector<ModRouteMenuRow> rows,
                                bool withGoToSource, ModRouteMenuExtra extra, juce::Component* asking)
{
    ModRouteMenu result;
    // An extra menu made of separators only is treated as absent. With no rows either, the result
    // stays empty and the show functions open nothing.
    const bool extraItems = extra.hasItems();
    if (rows.empty() && ! extraItems)
        return result;

    auto& menu = result.menu;
    if (! rows.empty())
        menu.addCustomItem (0, std::make_unique<ModRouteMenuHeading> (title), nullptr, title);
    // The rows carry id 0 and are not triggered automatically, so pressing one edits its route
    // without closing the menu or producing a result.
    for (const auto& row : rows)
        menu.addCustomItem (0, std::make_unique<ModRouteRowItem> (processor, row.sourceId, row.destinationId, row.label), nullptr,
                            row.label);

    // Fixed once and captured by the handler, so that the item ids and their decoding use the same
    // base.
    const int invertAt = invertBaseFor (rows.size());
    if (! rows.empty())
    {
        menu.addSeparator();
        if (rows.size() == 1)
        {
            // A single row needs no submenu; its id is the one the handler reads as row 0. "Remove
            // all" is left out, since the row has its own cross.
            menu.addItem (invertAt, "Invert");
        }
        else
        {
            juce::PopupMenu invert;
            for (size_t i = 0; i < rows.size(); ++i)
                invert.addItem (invertAt + (int) i, rows[i].label);
            menu.addSubMenu ("Invert", invert);
            menu.addItem (removeAllId, "Remove all");
        }
    }

    // Offered only when there is a component to ask on behalf of and the hook is set for it, as
    // the handler calls the hook with that component.
    const bool goTo = withGoToSource && asking != nullptr && showSourceHook().isSetFor (*asking) && ! rows.empty();
    if (goTo)
    {
        juce::PopupMenu sources;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            juce::PopupMenu::Item item (rows[i].sourceId.toUpperCase());
            item.itemID = goToSourceBase + (int) i;
            item.colour = colourOf (rows[i].sourceId);
            sources.addItem (std::move (item));
        }
        menu.addSubMenu ("Go to source", sources);
    }

    if (extraItems)
    {
        juce::PopupMenu copies;
        int position = 0;
        for (juce::PopupMenu::MenuItemIterator it (extra.menu, false); it.next();)
        {
            auto item = it.getItem();
            // Separators and headers are counted too, so the caller gets the item's place in its
            // own menu, starting at 1. For item, separator, item the ids are 1001 and 1003, and
            // onChoose receives 1 or 3 whatever ids the items had before.
            ++position;
            if (! item.isSeparator && ! item.isSectionHeader)
                item.itemID = extraBase + position;
            copies.addItem (std::move (item));
        }
        if (! rows.empty())
            menu.addSeparator();
        menu.addSubMenu (extra.title, copies);
    }

    // The handler acts on the routes the menu lists, by source and destination.
    result.onResult = [&processor, rows = std::move (rows), invertAt, extraChoose = std::move (extra.onChoose),
                       asker = juce::Component::SafePointer<juce::Component> (asking)] (int r)
    {
        // The handler owns its copy of the rows but holds the processor by reference, so the
        // processor must outlive it. A result of 0, which JUCE gives for a menu closed without a
        // choice, matches no branch.
        auto& m = processor.matrix;
        const int count = (int) rows.size();
        if (r >= invertAt && r < invertAt + count)
        {
            const auto& row = rows[(size_t) (r - invertAt)];
            // The depth is read at the moment of choice, so a drag made while the menu was open is
            // what gets inverted. A route removed meanwhile stays at zero.
            m.setRouteAmount (row.sourceId, row.destinationId, -m.getRouteAmount (row.sourceId, row.destinationId));
        }
        else if (r == removeAllId && count > 1)
        {
            for (const auto& row : rows)
                m.setRouteAmount (row.sourceId, row.destinationId, 0.0f);
        }
        else if (r >= goToSourceBase && r < goToSourceBase + count && r < invertBase)
        {
            // The asking component can be deleted while the menu is open; the choice is then
            // dropped.
            if (auto* from = asker.getComponent())
                showSourceHook().call (*from, rows[(size_t) (r - goToSourceBase)].sourceId);
        }
        else if (r > extraBase && r < largeInvertBase)
        {
            // Undoes the numbering given when the items were copied, back to the place counted
            // from 1.
            if (extraChoose != nullptr)
                extraChoose (r - extraBase);
        }
    };
    return result;
}

// Wraps a handler so that a result arriving after the anchor's deletion is ignored; an empty
// handler is accepted too.
std::function<void (int)> guardedMenuResult (juce::Component& anchor, std::function<void (int)> onResult)
{
    return [safe = juce::Component::SafePointer<juce::Component> (&anchor), onResult = std::move (onResult)] (int r)
    {
        if (safe == nullptr || onResult == nullptr)
            return;
        onResult (r);
    };
}

void showModRouteRows (juce::Component& anchor, BrevalonProcessor& processor, const juce::String& title,
                       std::vector<ModRouteMenuRow> rows, bool withGoToSource, ModRouteMenuExtra extra)
{
    // The anchor also serves as the asking component, so "Go to source" depends on the hook being
    // set for it.
    auto built = buildModRouteMenu (processor, title, std::move (rows), withGoToSource, std::move (extra), &anchor);
    if (built.isEmpty())
        return;
    showRegistered (std::move (built.menu), anchor, std::move (built.onResult));
}

ModRouteMenu buildModDestinationRouteMenu (BrevalonProcessor& processor, const juce::String& destinationId,
                                           juce::Component* asking)
{
    if (destinationId.isEmpty())
        return {};
    std::vector<ModRouteMenuRow> rows;
    // Keeps the order of the collected list: larger depths first and the shown source last.
    for (const auto& route : collectIncomingModRoutes (&processor, destinationId))
        rows.push_back ({ route.source, destinationId, route.source.toUpperCase() });
    return buildModRouteMenu (processor, "SOURCE", std::move (rows), true, {}, asking);
}

ModRouteMenu buildModSourceRouteMenu (BrevalonProcessor& processor, const juce::String& sourceId, ModRouteMenuExtra extra)
{
    // Without a source there can still be a menu, made of the caller's items alone.
    if (sourceId.isEmpty())
        return buildModRouteMenu (processor, {}, {}, false, std::move (extra));

    std::vector<ModRouteMenuRow> rows;
    const int s = modSourceIndex (sourceId);
    // An unknown source gives no rows and falls through to the cases below.
    if (s >= 0)
        for (int d = 0; d < modulationDestinationCount; ++d)
            if (std::abs (processor.matrix.cell (s, d).amount.load()) >= zeroAmount)
                rows.push_back ({ sourceId, modulationDestinations[d], readableParameterName (modulationDestinations[d]) });

    if (! rows.empty() || extra.hasItems())
        return buildModRouteMenu (processor, sourceId.toUpperCase() + " TO", std::move (rows), false, std::move (extra));

    // With nothing to list, a disabled line says so. It keeps the menu from being empty, so the
    // caller still opens it, and the handler has nothing to do.
    ModRouteMenu none;
    none.menu.addItem (1, sourceId.toUpperCase() + ": no destinations", false);
    none.onResult = [] (int) {};
    return none;
}

void showModDestinationRouteMenu (juce::Component& anchor, BrevalonProcessor* processor, const juce::String& destinationId)
{
    if (processor == nullptr)
        return;
    auto built = buildModDestinationRouteMenu (*processor, destinationId, &anchor);
    if (! built.isEmpty())
        showRegistered (std::move (built.menu), anchor, std::move (built.onResult));
}

void showModSourceRouteMenu (juce::Component& anchor, BrevalonProcessor* processor, const juce::String& sourceId,
                             ModRouteMenuExtra extra)
{
    if (processor == nullptr)
        return;
    // No asking component is passed on, since this menu has no "Go to source" entry.
    auto built = buildModSourceRouteMenu (*processor, sourceId, std::move (extra));
    if (! built.isEmpty())
        showRegistered (std::move (built.menu), anchor, std::move (built.onResult));
}

void dismissModRouteMenus (const juce::Component& editor)
{
    auto& menus = openMenus();
    // An anchor that has been deleted counts as a match, because it can no longer be told whether
    // it belonged to this editor.
    const bool any = std::any_of (menus.begin(), menus.end(), [&editor] (const OpenMenu& m)
    {
        auto* anchor = m.anchor.getComponent();
        return anchor == nullptr || anchor == &editor || editor.isParentOf (anchor);
    });
    // Leaves early when no route menu matches, because the dismissal below closes whatever pop-up
    // menus are active, including those of other kinds.
    if (! any)
        return;
    // A pop-up menu is one at a time: the one open is the route menu.
    juce::PopupMenu::dismissAllActiveMenus();
    // Erased here without waiting for the menu's result, so openModRouteMenuCount is right at
    // once. If the result comes later, finishMenu finds no entry to remove.
    menus.erase (std::remove_if (menus.begin(), menus.end(), [&editor] (const OpenMenu& m)
    {
        auto* anchor = m.anchor.getComponent();
        return anchor == nullptr || anchor == &editor || editor.isParentOf (anchor);
    }), menus.end());
}

int openModRouteMenuCount()
{
    return (int) openMenus().size();
}
} // namespace brevalon
