// What the patch browser draws itself: the panels, the header and footer bars,
// the library tree, the tag panel and the sound list. Painting only reads.

#include "ui/pages/browser/BrowserPainting.h"
#include "ui/pages/browser/PatchBrowser.h"

#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace brevalon
{
namespace
{
    using namespace browserpaint;

    // A thumb of the tree or the tag panel: only when the content has more
    // rows than fit, in floating point.
    void paintSideThumb (juce::Graphics& g, juce::Rectangle<int> area, int fit, int content, int first, int trackInset,
                         juce::Colour colour)
    {
        // Rows are compared as whole counts. Past this line content is greater than fit, so the
        // scroll range content - fit used below is at least 1.
        if (content <= fit)
            return;
        const float track = (float) std::max (area.getHeight() - 2 * trackInset, 0);
        const float trackTop = (float) (area.getY() + trackInset);
        // The thumb sits in a strip of up to 7 px at the right edge with 2 px free on each side.
        // With a right edge at 200 it runs from 195 to 198; an area 4 px wide or less gives it no
        // width.
        const float w7 = (float) std::min (area.getWidth(), 7);
        const float width = std::max (w7 - 4.0f, 0.0f);
        const float x = (float) (area.getX() + area.getWidth()) - w7 + 2.0f;
        // The height is the visible share of the track, but at least 16 px so that it stays
        // visible in long lists. On a 180 px track, 10 rows of 40 give 45 px, while 10 rows of 200
        // would give 9 and are raised to 16.
        const float height = std::max ((float) fit * track / (float) content, 16.0f);
        // The first row is mapped onto the travel that the thumb's height leaves over. In the 180
        // px example with 10 of 40 rows, first = 30 moves the 45 px thumb down by 135, so the last
        // page ends exactly at the end of the track.
        const float top = trackTop + (track - height) * (float) first / (float) std::max (content - fit, 1);
        g.setColour (colour);
        g.fillRoundedRectangle (x, top, width, height, width * 0.5f);
    }

    // Joins the active filters into one line and leaves out those that are not set. The path
    // "Bass/Sub" with the tags warm and dark and favourites on gives "BASS  >  SUB   |   WARM +
    // DARK   |   FAVOURITES".
    juce::String shelfSummary (const juce::String& shelfPath, const juce::StringArray& filterTags, bool favouritesOnly)
    {
        juce::StringArray parts;
        parts.add (shelfPath.isEmpty() ? juce::String ("ALL SOUNDS") : shelfPath.toUpperCase().replace ("/", "  >  "));
        if (! filterTags.isEmpty())
            parts.add (filterTags.joinIntoString (" + ").toUpperCase());
        if (favouritesOnly)
            parts.add ("FAVOURITES");
        return parts.joinIntoString ("   |   ");
    }

    // Halves in floating point, so an odd difference keeps its half pixel: a size of 8 in a width
    // of 13 starts 2.5 px in. A size larger than the rectangle overhangs it equally on both sides.
    juce::Rectangle<float> squareCentredIn (juce::Rectangle<int> r, float size)
    {
        return { (float) r.getX() + ((float) r.getWidth() - size) / 2.0f, (float) r.getY() + ((float) r.getHeight() - size) / 2.0f,
                 size, size };
    }
    // Whether the context maps component pixels onto whole device pixels, so
    // that clipping out a rectangle stays a plain rectangle list.
    bool wholePixelScale (juce::Graphics& g)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // A scale of 2.0 passes and 1.5 does not: there a rectangle's edge can fall inside a
        // device pixel, and clipping it out would leave a partly covered seam. The tolerance
        // absorbs floating point error in the factor.
        return scale >= 1.0f && std::abs (scale - std::round (scale)) < 1.0e-4f;
    }

    // The part of a rounded rectangle's fill that covers whole pixels with
    // room to spare: a pixel inside it ends as the fill's colour.
    juce::Rectangle<int> coveredInterior (juce::Rectangle<int> box, float corner)
    {
        // The curves lie within the top and bottom corner heights, so insetting the rows past them
        // leaves straight sides, which need just 1 px. A corner of 6 gives an inset of 7, and a
        // 200 x 100 box yields 198 x 86.
        const int inset = (int) std::ceil (corner) + 1;
        // A box too small to have such an interior returns an empty rectangle, so nothing is left
        // out beneath it and it is painted over a full background.
        if (box.getWidth() <= 2 || box.getHeight() <= 2 * inset)
            return {};
        return box.reduced (1, inset);
    }
} // namespace

// The large wells the paint fills over its panels (the chips' small wells
// are left aside); each is painted by paintFieldWell over this rectangle.
std::vector<juce::Rectangle<int>> PatchBrowser::largeWells() const
{
    // Whatever is listed here gets neither backdrop nor panel surface under its interior. Each
    // entry must therefore be filled later in the same paint, over the same rectangle: these two
    // by paintLibraryTree and paintSoundList, the two info boxes by paintInfoPanel.
    std::vector<juce::Rectangle<int>> wells { layout.treeArea, layout.listFrame };
    // paintInfoPanel returns early while the info panel is hidden, so its wells may be listed only
    // when it is shown. The height taken off for the caption has to match the one in
    // paintCaptionedBox.
    if (infoShown)
        for (const auto& box : { layout.descriptionBox, layout.notesBox })
            wells.push_back (box.withHeight (box.getHeight() - std::min (box.getHeight(), 14)));
    return wells;
}

// Works from back to front: backdrop, panel surfaces, the contents of each panel, then the action
// bar over everything. As a save-as overlay the browser draws the action bar alone, and what lies
// behind the component shows through the dimming.
void PatchBrowser::paint (juce::Graphics& g)
{
    if (! saveAsOverlay)
    {
        const auto& p = palette::get();
        const auto panels = { &layout.headerBar, &layout.treePanel, &layout.tagPanel, &layout.listPanel, &layout.infoPanel,
                              &layout.footerBar };
        {
            // The panels and the large wells are opaque and cover most of the
            // window; what lies wholly under one is overwritten, so the fills
            // below it leave it out: the same picture from fewer pixels.
            const juce::Graphics::ScopedSaveState underWells (g);
            const bool exclude = wholePixelScale (g);
            // A translucent well lets the surface beneath it show, so leaving that surface out
            // would change the picture. In that case, or at a fractional scale, everything is
            // simply painted in full.
            if (exclude && palette::wellColour().isOpaque())
                for (const auto& well : largeWells())
                    g.excludeClipRegion (coveredInterior (well, p.controlCorner));
            {
                // The nested state limits the panel exclusion to the backdrop fill. It has to be
                // restored before the loop below, or the panels would be clipped out of their own
                // area.
                const juce::Graphics::ScopedSaveState underPanels (g);
                if (exclude && p.surface.isOpaque() && p.surfaceTop.isOpaque())
                    for (const auto* panel : panels)
                        g.excludeClipRegion (coveredInterior (*panel, p.popupCorner));
                // Fills what is left of the clip: the gaps between the panels, and the strips
                // along their edges where the rounded corners let the backdrop show.
                g.fillAll (p.editorBackdrop);
            }
            for (const auto* panel : panels)
                if (panel->getWidth() > 0 && panel->getHeight() > 0)
                    draw::surface (g, panel->toFloat(), p.popupCorner);
        }
        paintBars (g);
        paintLibraryTree (g);
        paintTagsPanel (g);
        paintSoundList (g);
        paintInfoPanel (g);
    }
    // Stands outside the branch because both modes need it, and comes last so that its dimming
    // covers the contents painted before. It returns at once when no action is open.
    paintActionBar (g);
}

// Covers three separate strips: the header bar, the title row of the sound list and the footer.
// Text inside wells uses the text colours, while text directly on a panel uses the surfaceText
// ones.
void PatchBrowser::paintBars (juce::Graphics& g) const
{
    const auto& p = palette::get();
    const auto isHovered = [this] (int kind, int index) { return hovered.kind == kind && hovered.index == index; };

    // Header: search well with its magnifier, the filter line, switches, close.
    const auto& search = layout.searchBox;
    paintFieldWell (g, search);
    {
        // The lens is a circle of radius 4 around (x + 12, m). Its lower right point at 45 degrees
        // is about (x + 14.8, m + 2.8), which is why the handle starts at x + 15, m + 3.
        const float m = (float) (search.getY() + search.getHeight() / 2);
        const float x = (float) search.getX();
        g.setColour (p.textSecondary);
        g.drawEllipse (x + 8.0f, m - 4.0f, 8.0f, 8.0f, 1.2f);
        g.drawLine (x + 15.0f, m + 3.0f, x + 18.5f, m + 6.5f, 1.2f);
    }

    const auto& path = layout.pathBox;
    paintFieldWell (g, path);
    const bool filtering = hasActiveFilter();
    g.setFont (fieldFont());
    g.setColour (filtering ? p.textPrimary : p.textSecondary);
    // The text leaves 8 px at the left and 20 px at the right for the clear cross. That room is
    // kept even without a filter, so the text does not shift when the cross appears. A 200 px box
    // leaves 172 px, and longer text ends in an ellipsis.
    g.drawText (shelfSummary (shelfPath, filterTags, favouritesOnly),
                juce::Rectangle<int> (path.getX() + 8, path.getY(), std::max (std::max (path.getWidth() - 8, 0) - 20, 0),
                                      path.getHeight()),
                juce::Justification::centredLeft, true);
    if (filtering)
    {
        g.setColour (isHovered (Target::ClearFilter, 0) ? p.ratingStar : p.textSecondary);
        draw::cross (g, squareCentredIn (layout.clearFilterButton, 8.0f), 1.4f);
    }

    paintChip (g, layout.favouritesButton, "FAVOURITES", favouritesOnly, isHovered (Target::Favourites, 0), true, {});
    // The slots of headerControls are fixed: 0 is the preview switch, 1 and 2 the octave stepper,
    // 3 and 4 the length stepper, 5 and 6 the switches here. The hover index uses the same
    // numbers, so a slot has to be changed in both.
    paintChip (g, layout.headerControls[5], "INFO", infoShown, isHovered (Target::HeaderControl, 5), true, {});
    paintChip (g, layout.headerControls[6], "PIN", pinned, isHovered (Target::HeaderControl, 6), true, {});
    g.setColour (isHovered (Target::Close, 0) ? p.ratingStar : p.surfaceTextSecondary);
    draw::cross (g, squareCentredIn (layout.closeButton, 10.0f), 1.6f);

    // The list's title row: caption and counts.
    paintPanelCaption (g, layout.listPanel, "SOUNDS", p.surfaceText);
    juce::String counts;
    // A single picked sound is not announced. With 3 picked, 12 shown and 840 in the library the
    // row reads "3 PICKED   12 OF 840".
    if (picked.size() > 1)
        counts << (int) picked.size() << " PICKED   ";
    counts << (int) visible.size() << " OF " << (int) library.sounds.size();
    g.setFont (controlFont());
    g.setColour (p.surfaceTextSecondary);
    g.drawText (counts, layout.listTitle, juce::Justification::centredRight, true);

    // Footer: what is loaded, the preview controls, the sound buttons.
    const auto& status = layout.statusBox;
    paintFieldWell (g, status);
    {
        // x and free describe the space still unused, and each piece drawn takes its share from
        // them. Widths are capped by free, so it never goes below zero and a narrow box cuts the
        // later pieces short first.
        int x = status.getX() + 8;
        int free = std::max (status.getWidth() - 16, 0);
        const auto font = controlFont();
        const int loadedWidth = std::min (textWidth (font, "LOADED"), free);
        g.setFont (font);
        g.setColour (p.textSecondary);
        g.drawText ("LOADED", juce::Rectangle<int> (x, status.getY(), loadedWidth, status.getHeight()),
                    juce::Justification::centredLeft, false);
        x += loadedWidth;
        free -= loadedWidth;
        const int gap = std::min (free, 10);
        x += gap;
        free -= gap;
        if (edited)
        {
            // EDITED is taken from the right end before the name is drawn, so x stays and only
            // free shrinks. With 234 px left and a 38 px word, the name keeps 234 - 38 - 10 = 186
            // px.
            const int editedWidth = std::min (textWidth (font, "EDITED"), free);
            g.setColour (p.ratingStar);
            g.drawText ("EDITED", juce::Rectangle<int> (x + free - editedWidth, status.getY(), editedWidth, status.getHeight()),
                        juce::Justification::centredRight, false);
            free -= editedWidth;
            free -= std::min (free, 10);
        }
        g.setFont (fieldFont());
        g.setColour (p.textPrimary);
        g.drawText (currentSoundName(), juce::Rectangle<int> (x, status.getY(), free, status.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    paintChip (g, layout.headerControls[0], "PREVIEW", previewOn, isHovered (Target::HeaderControl, 0), true, {});
    // Draws two neighbouring header slots, first and first + 1, as one selector box. If one slot
    // is empty the other supplies the box. lit tells which half is hovered: 0 for the first, 1 for
    // the second, -1 for neither.
    const auto stepper = [&] (int first, const juce::String& text)
    {
        const auto& a = layout.headerControls[(size_t) first];
        const auto& b = layout.headerControls[(size_t) first + 1];
        const auto box = a.isEmpty() ? b : b.isEmpty() ? a : a.getUnion (b);
        const int lit = isHovered (Target::HeaderControl, first) ? 0 : isHovered (Target::HeaderControl, first + 1) ? 1 : -1;
        // The cast is needed because this method is const while selectorBox wants a non-const
        // component.
        draw::selectorBox (g, const_cast<PatchBrowser&> (*this), box, text, lit, false);
    };
    stepper (1, "C" + juce::String (previewOctave));
    stepper (3, "LEN " + juce::String (previewSeconds, 1) + " S");

    // The position of a label is the button's number, shared with layout.soundButtons, the hover
    // index and canRunSoundButton. Reordering the labels alone would put a name on the wrong
    // action; the 5 tested below is DELETE.
    static const char* const soundLabels[6] = { "RANDOM", "FAVOURITE", "SAVE", "SAVE AS...", "RENAME", "DELETE" };
    for (int i = 0; i < 6; ++i)
        paintChip (g, layout.soundButtons[(size_t) i], soundLabels[i], false, isHovered (Target::SoundButton, i),
                   canRunSoundButton (i), i == 5 ? p.ratingStar : juce::Colour());
}

void PatchBrowser::paintLibraryTree (juce::Graphics& g) const
{
    const auto& p = palette::get();
    paintPanelCaption (g, layout.treePanel, "LIBRARY", p.surfaceText);

    // The reload glyph: an open arc with an arrow head at its start.
    {
        const bool over = hovered.kind == Target::Refresh;
        const auto centre = squareCentredIn (layout.refreshButton, 11.0f).getCentre();
        juce::Path arc;
        // Angles run clockwise from twelve o'clock. The arc goes from 0.5 to 2 pi - 0.3 radians
        // and so leaves a gap of 0.8 radians around the top.
        arc.addCentredArc (centre.x, centre.y, 5.5f, 5.5f, 0.0f, 0.5f, juce::MathConstants<float>::twoPi - 0.3f, true);
        g.setColour (over ? p.surfaceText : p.surfaceTextSecondary);
        g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // Sine for x and minus cosine for y follow the same clockwise convention, which puts the
        // arrow head on the arc's start at 0.5 radians. Changing the start angle or the radius
        // means changing it here too.
        const juce::Point<float> tip (centre.x + 5.5f * std::sin (0.5f), centre.y - 5.5f * std::cos (0.5f));
        juce::Path head;
        head.addTriangle (tip.x - 3.0f, tip.y - 2.5f, tip.x + 2.5f, tip.y - 3.5f, tip.x + 0.5f, tip.y + 2.5f);
        g.fillPath (head);
    }

    static const char* const folderLabels[4] = { "NEW", "RENAME", "DELETE", "OPEN FOLDER" };
    for (int i = 0; i < 4; ++i)
        paintChip (g, layout.folderButtons[(size_t) i], folderLabels[i], false,
                   hovered.kind == Target::FolderButton && hovered.index == i, canRunFolderButton (i), {});

    const auto& area = layout.treeArea;
    paintFieldWell (g, area);
    const juce::Graphics::ScopedSaveState save (g);
    // Keeps the rows off the well's outermost pixel. The inset is limited to half the size, so a
    // tiny area cannot turn inside out.
    g.reduceClipRegion (area.reduced (std::min (1, area.getWidth() / 2), std::min (1, area.getHeight() / 2)));
    // Drawn before the rows, so the highlight of a selected or hovered row lies over the thumb.
    // The 18 is the row height used for the row positions below, and the two must agree.
    paintSideThumb (g, area, area.getHeight() / 18, (int) treeRows.size(), treeFirstRow, 3, p.textSecondary.withAlpha (0.5f));

    const auto selectedInk = selectedRowInk (p.accent);
    // A row counts as soon as part of it shows. Because of the 2 px top margin this includes the
    // row just above treeFirstRow: it starts at -16 and ends at +2, so its last 2 px are visible.
    const auto onScreen = [&area, this] (int i)
    {
        const int y = area.getY() + (i - treeFirstRow) * 18 + 2;
        return y + 18 > area.getY() && y < area.getBottom();
    };

    // The sound counts of the shelves on screen, all from one walk over the
    // library (byte comparisons: equal UTF-8 bytes are equal texts).
    std::vector<std::pair<const char*, int>> shelfCounts;
    for (int i = 0; i < (int) treeRows.size(); ++i)
        if (treeRows[(size_t) i].depth == 0 && onScreen (i))
            shelfCounts.emplace_back (treeRows[(size_t) i].path.toRawUTF8(), 0);
    // The walk is skipped when no top-level row is on screen. It goes over library.sounds and not
    // visible, so the numbers do not change with the filter.
    if (! shelfCounts.empty())
        for (const auto& sound : library.sounds)
        {
            // Sounds of one shelf mostly share its name's text: the same
            // address is the same text, without reading it.
            const char* const bank = sound.bank.getCharPointer().getAddress();
            for (auto& shelf : shelfCounts)
                shelf.second += bank == shelf.first || std::strcmp (bank, shelf.first) == 0 ? 1 : 0;
        }

    // shelf steps through shelfCounts in the order in which it was filled. Both loops must pick
    // the same rows, by depth 0 and onScreen, or the counts would move to the wrong shelves.
    for (int i = 0, shelf = 0; i < (int) treeRows.size(); ++i)
    {
        const int y = area.getY() + (i - treeFirstRow) * 18 + 2;
        if (! onScreen (i))
            continue;
        const auto& row = treeRows[(size_t) i];
        const bool selected = row.path == shelfPath;
        const bool over = hovered.kind == Target::TreeRow && hovered.index == i;
        draw::chipButton (g, { (float) area.getX() + 2.0f, (float) y + 1.0f, (float) std::max (area.getWidth() - 4, 0), 16.0f }, {},
                          selected, over, false, {}, juce::Justification::centred, true);
        // Each level indents by 14 px: depth 0 starts at 14, depth 1 at 28. The disclosure
        // triangle uses the 12 px before the text, so names line up with or without one.
        const int x1 = area.getX() + (row.depth + 1) * 14;
        const int labelWidth = std::max (area.getRight() - x1, 0);
        if (row.hasChildren)
        {
            juce::Path triangle;
            addDisclosureTriangle (triangle, { (float) x1 - 12.0f, (float) y + 4.5f, 8.0f, 9.0f }, row.expanded);
            g.setColour (selected ? p.accent : p.textSecondary);
            g.fillPath (triangle);
        }
        g.setFont (row.depth == 0 ? titleFont() : bodyFont());
        g.setColour (selected ? selectedInk : (over || row.depth == 0) ? p.textPrimary : p.textSecondary);
        g.drawText (row.name, juce::Rectangle<int> (x1, y, labelWidth, 18), juce::Justification::centredLeft, true);
        if (row.depth == 0)
        {
            const int count = shelfCounts[(size_t) shelf++].second;
            g.setFont (captionFont());
            g.setColour (p.textSecondary);
            // The count ends 10 px before the right edge, which keeps it clear of the scroll thumb
            // that begins 5 px from that edge.
            g.drawText (juce::String (count), juce::Rectangle<int> (x1, y, std::max (labelWidth - 10, 0), 18),
                        juce::Justification::centredRight, false);
        }
    }
}

void PatchBrowser::paintTagsPanel (juce::Graphics& g) const
{
    const auto& p = palette::get();
    if (layout.tagPanel.isEmpty())
        return;
    paintPanelCaption (g, layout.tagPanel, "TAGS", p.surfaceText);
    const auto manage = manageButtonBounds();
    paintChip (g, manage, "MANAGE", false, hovered.kind == Target::Manage, true, {});
    if (! filterTags.isEmpty())
    {
        // The note on active tags is right-aligned to end 5 px before the MANAGE button. If the
        // button leaves no room in front of it, the width becomes 0 instead of negative.
        const int left = std::min (layout.tagPanel.getX(), manage.getX() - 5);
        const int width = std::max (manage.getX() - 5 - layout.tagPanel.getX(), 0);
        g.setFont (controlFont());
        g.setColour (p.accent);
        g.drawText (juce::String (filterTags.size()) + " ON", juce::Rectangle<int> (left, layout.tagPanel.getY(), width, 26),
                    juce::Justification::centredRight, false);
    }
    const auto& area = layout.tagChipArea;
    // Scrolling counts rows of chips, not single chips. The thumb is drawn before the clip is set
    // and uses the surfaceText colour because it lies on the panel, not in a well.
    paintSideThumb (g, area, tagRowsOnScreen(), tagRowCount, tagScroll, 1, p.surfaceTextSecondary.withAlpha (0.5f));
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    for (int i = 0; i < library.tags.size(); ++i)
    {
        const auto chip = tagChipBounds (i);
        // Chips that merely touch the area's edge are skipped; those partly inside are drawn and
        // cut by the clip.
        if (chip.getBottom() <= area.getY() || chip.getY() >= area.getBottom())
            continue;
        paintChip (g, chip, library.tags[i], filterTags.contains (library.tags[i]),
                   hovered.kind == Target::VocabularyChip && hovered.index == i, true, {});
    }
}

void PatchBrowser::paintSoundList (juce::Graphics& g) const
{
    const auto& p = palette::get();
    static const char* const headerLabels[4] = { "NAME", "CATEGORY", "AUTHOR", "RATING" };
    g.setFont (captionFont());
    for (int i = 0; i < 4; ++i)
    {
        const auto& h = layout.sortHeaders[(size_t) i];
        auto text = juce::Rectangle<int> (h.getX() + 2, h.getY(), std::max (h.getWidth() - 2, 0), h.getHeight());
        if (i == sortColumn)
        {
            // The arrow is 4 px high, so starting 2 px above the middle centres it. Ascending puts
            // the tip at the top, descending at the bottom.
            const float m = (float) (h.getY() + h.getHeight() / 2 - 2);
            const float x = (float) h.getX() + 2.0f;
            juce::Path arrow;
            if (sortAscending)
                arrow.addTriangle (x, m + 4.0f, x + 7.0f, m + 4.0f, x + 3.5f, m);
            else
                arrow.addTriangle (x, m, x + 7.0f, m, x + 3.5f, m + 4.0f);
            // The accent colour stays set for the heading text drawn after the branch, so arrow
            // and label of the sorted column match.
            g.setColour (p.accent);
            g.fillPath (arrow);
            text = { text.getX() + 10, text.getY(), std::max (text.getWidth() - 10, 0), text.getHeight() };
        }
        else
        {
            g.setColour (hovered.kind == Target::SortHeader && hovered.index == i ? p.surfaceText : p.surfaceTextSecondary);
        }
        g.drawText (headerLabels[i], text, juce::Justification::centredLeft, true);
    }

    paintFieldWell (g, layout.listFrame);

    // Counts whole rows of 20 px: a height of 410 gives 20 rows and leaves 10 px blank. The
    // minimum of 1 still paints a row in an area lower than that, cut by the clip.
    const int fit = std::max (layout.rowsArea.getHeight() / 20, 1);
    if ((int) visible.size() > fit)
    {
        const auto thumb = scrollThumb();
        const auto& track = layout.scrollbarTrack;
        // A drag keeps the thumb bright even when the pointer has moved off the scrollbar.
        const bool active = hovered.kind == Target::Scrollbar || dragMode == 2;
        g.setColour (p.textSecondary.withAlpha (active ? 0.9f : 0.5f));
        g.fillRoundedRectangle ((float) (track.getX() + track.getWidth() / 2) - 1.5f, (float) thumb.getStart() + 1.0f, 3.0f,
                                (float) std::max (thumb.getLength() - 2, 0), 1.5f);
    }

    const auto& area = layout.rowsArea;
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area);
    const int loadedEntry = indexOfLoadedSound(); // once per paint, not per row
    const auto selectedInk = selectedRowInk (p.accent);
    const auto body = bodyFont();
    RatingStarsBatch stars; // filled after the rows, which they never overlap
    for (int i = 0; i < fit; ++i)
    {
        // Three kinds of number meet here. i is the row on screen and matches hovered.index, n is
        // the place in the filtered list and matches selectedRow, and entry is the index into
        // library.sounds and matches picked and loadedEntry. With firstVisibleRow at 40, screen
        // row 3 is n = 43, whose entry may be 512.
        const int n = firstVisibleRow + i;
        if (n < 0 || n >= (int) visible.size())
            break;
        const int entry = visible[(size_t) n];
        const auto& sound = library.sounds[(size_t) entry];
        const int top = area.getY() + 20 * i;
        // The audition button and the stars are hover targets of their own, so they are listed
        // here to keep the row highlighted while the pointer is on them.
        const bool rowHovered = hovered.index == i
                             && (hovered.kind == Target::ListRow || hovered.kind == Target::AuditionButton || hovered.kind == Target::Stars);
        const bool selected = n == selectedRow;
        const bool isPicked = std::find (picked.begin(), picked.end(), entry) != picked.end();
        const juce::Rectangle<float> box ((float) area.getX(), (float) top + 1.0f, (float) area.getWidth(), 18.0f);
        // One background is drawn per row, in this order of priority: selected, picked, hovered. A
        // picked row under the pointer therefore keeps its tint.
        if (selected)
        {
            draw::chipButton (g, box, {}, true, false, false, {}, juce::Justification::centred, true);
        }
        else if (isPicked)
        {
            g.setColour (p.accent.withAlpha (0.12f));
            g.fillRoundedRectangle (box, p.chipCorner);
        }
        else if (rowHovered)
        {
            draw::chipButton (g, box, {}, false, true, false, {}, juce::Justification::centred, true);
        }

        if (selected || rowHovered)
        {
            const bool buttonHovered = hovered.kind == Target::AuditionButton && hovered.index == i;
            // Centres the 14 px button in the first 20 px of the row, which gives an offset of 3
            // both ways.
            const float bx = (float) (area.getX() + (std::min (area.getWidth(), 20) - 14) / 2), by = (float) top + 3.0f;
            g.setColour (buttonHovered ? p.accent : p.textSecondary.withAlpha (0.6f));
            // The half pixel offset puts the 1 px outline on pixel centres, so at a scale of 1 it
            // is not spread over two pixels.
            g.drawEllipse (bx + 0.5f, by + 0.5f, 13.0f, 13.0f, 1.0f);
            juce::Path play;
            play.addTriangle (bx + 4.0f, by + 3.5f, bx + 4.0f, by + 10.5f, bx + 11.0f, by + 7.0f);
            g.setColour (buttonHovered ? p.accent : p.textSecondary);
            g.fillPath (play);
        }

        if (entry == loadedEntry)
        {
            g.setColour (p.ratingStar);
            g.fillEllipse ((float) (area.getRight() - 9), (float) top + 7.0f, 6.0f, 6.0f);
        }

        g.setFont (body);
        // The cells take their x and width from the sort headers, so the columns follow the
        // headings when the layout changes. Vertical positions come from the row.
        const auto& nameHeader = layout.sortHeaders[0];
        g.setColour (selected ? selectedInk : isPicked ? p.accent : p.textPrimary);
        g.drawText (sound.name, juce::Rectangle<int> (nameHeader.getX(), top, std::max (nameHeader.getWidth() - 6, 0), 20),
                    juce::Justification::centredLeft, true);
        g.setColour (p.textSecondary);
        const auto& categoryHeader = layout.sortHeaders[1];
        const auto& authorHeader = layout.sortHeaders[2];
        g.drawText (sound.category, juce::Rectangle<int> (categoryHeader.getX(), top, categoryHeader.getWidth(), 20),
                    juce::Justification::centredLeft, true);
        g.drawText (sound.author, juce::Rectangle<int> (authorHeader.getX(), top, authorHeader.getWidth(), 20),
                    juce::Justification::centredLeft, true);

        const auto& ratingHeader = layout.sortHeaders[3];
        const bool starsHovered = hovered.kind == Target::Stars && hovered.index == i;
        // This only collects the stars, 10 px high and centred in the row; -1 means that no star
        // is hovered.
        stars.add ({ ratingHeader.getX(), top + 5, std::max (ratingHeader.getWidth() - 10, 0), 10 }, sound.rating,
                   starsHovered ? hoveredStar : -1);
    }
    // Must run while the clip to rowsArea is still active, so stars of a row that is cut off are
    // cut with it.
    stars.paint (g);
}

//==== Info panel and action bar ===============================================
namespace
{
    // A box whose bottom 14 px (at most) hold its caption; the rest is a well.
    int paintCaptionedBox (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& caption)
    {
        // The returned caption height lets callers work out the well above it. A box of 14 px or
        // less is all caption and has a well of zero height. largeWells repeats this sum and must
        // be kept in step.
        const int c = std::min (box.getHeight(), 14);
        paintFieldWell (g, box.withHeight (box.getHeight() - c));
        paintDimCentredText (g, { box.getX(), box.getBottom() - c, box.getWidth(), c }, caption);
        return c;
    }

    void paintInfoField (juce::Graphics& g, juce::Rectangle<int> box, const juce::String& caption, const juce::String& value,
                         juce::Colour ink)
    {
        const int c = paintCaptionedBox (g, box, caption);
        g.setFont (fieldFont());
        g.setColour (ink);
        // Keeps the value on one line: text that is too wide is squeezed to as little as 80
        // percent of its width before it is shortened.
        g.drawFittedText (value, { box.getX() + 6, box.getY(), std::max (box.getWidth() - 12, 0), std::max (box.getHeight() - c, 0) },
                          juce::Justification::centred, 1, 0.8f);
    }
} // namespace

void PatchBrowser::paintInfoPanel (juce::Graphics& g) const
{
    if (! infoShown)
        return;
    const auto& p = palette::get();
    const auto& panel = layout.infoPanel;

    // The grip also stays lit while the divider is dragged, when the pointer may have left it.
    if (hovered.kind == Target::Divider || dragMode == 1)
    {
        const auto& d = layout.divider;
        g.setColour (p.accent);
        g.fillRoundedRectangle ((float) d.getX() + ((float) d.getWidth() - 3.0f) / 2.0f,
                                (float) d.getY() + ((float) d.getHeight() - 40.0f) / 2.0f, 3.0f, 40.0f, 1.5f);
    }

    // Null when there is no selected sound. The boxes are still drawn then, with "-" as text, and
    // the method returns before it reaches the tag chips.
    const auto* sound = selectedSound();
    if (sound != nullptr)
        paintPanelCaption (g, panel, sound->name, p.surfaceText);
    else
        paintPanelCaption (g, panel, "INFO", p.surfaceTextSecondary);

    if (sound != nullptr && sound->favourite)
    {
        const int w = std::max (panel.getWidth() - 6, 0);
        const int s = std::min (w, 20);
        juce::Path star;
        // Places the 13 px star in the middle of a 20 px square that ends 6 px before the panel's
        // right edge. In a 240 px panel it covers 217.5 to 230.5.
        addStarShape (star, { (float) (panel.getX() + (w - s)) + (float) (s - 13) / 2.0f, (float) panel.getY() + 6.5f, 13.0f, 13.0f });
        g.setColour (p.ratingStar);
        g.fillPath (star);
    }

    const auto ink = sound != nullptr ? p.textPrimary : p.textSecondary;
    paintInfoField (g, layout.authorBox, "AUTHOR", sound != nullptr ? sound->author : juce::String ("-"), ink);
    paintInfoField (g, layout.categoryBox, "CATEGORY", sound != nullptr ? sound->category : juce::String ("-"), ink);

    {
        const auto& box = layout.descriptionBox;
        const int c = paintCaptionedBox (g, box, "DESCRIPTION");
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (box.getX() + 1, box.getY() + 1, std::max (box.getWidth() - 2, 0), std::max (box.getHeight() - c - 2, 0));
        // The same width is used to break the lines and to draw them, with 8 px free on each side.
        // Text too long for the well is cut by the clip above.
        const float width = (float) std::max (box.getWidth() - 16, 0);
        makeInfoTextLayout (sound != nullptr ? sound->description : juce::String ("-"), width, ink)
            .draw (g, { (float) box.getX() + 8.0f, (float) box.getY() + 5.0f, width, (float) std::max (box.getHeight() - c - 10, 0) });
    }

    paintCaptionedBox (g, layout.notesBox, "NOTES");
    const auto& tagBox = layout.infoTagBox;
    if (! tagBox.isEmpty())
        paintDimCentredText (g, { tagBox.getX(), tagBox.getBottom() - 14, tagBox.getWidth(), 14 }, "TAGS");

    if (sound == nullptr)
        return;
    for (int i = 0; i < sound->tags.size(); ++i)
    {
        // An empty rectangle marks a chip that has no place in the box, and it is skipped.
        const auto chip = infoChipBounds (i);
        if (chip.isEmpty())
            continue;
        const bool over = hovered.kind == Target::InfoChip && hovered.index == i;
        paintChip (g, chip, sound->tags[i] + "  x", over || filterTags.contains (sound->tags[i]), over, true,
                   over ? p.ratingStar : juce::Colour());
    }
    // The add chip takes the slot after the last tag: with three tags in slots 0 to 2 it asks for
    // slot 3. infoChipBounds must therefore accept an index equal to the number of tags.
    const auto add = infoChipBounds (sound->tags.size());
    if (! add.isEmpty())
        paintChip (g, add, "+ TAG", false, hovered.kind == Target::AddTagChip, true, {});
    if (canResetTags())
        paintChip (g, resetTagsBounds(), "RESET", false, hovered.kind == Target::ResetTags, true, {});
}

void PatchBrowser::paintActionBar (juce::Graphics& g) const
{
    const auto mode = (ActionMode) actionMode;
    if (mode == ActionMode::None)
        return;
    const auto& p = palette::get();

    juce::String title, confirm;
    bool destructive = false;
    switch (mode)
    {
        case ActionMode::SaveAs: title = "SAVE AS"; confirm = "SAVE"; break;
        case ActionMode::RenameSound: title = "RENAME SOUND"; confirm = "RENAME"; break;
        case ActionMode::DeleteSounds:
        {
            const auto targets = selectedEntries();
            // Factory sounds are not counted in the title. With five selected, two of them
            // factory, it reads "DELETE 3 SOUNDS"; a count of 0 or 1 gives the singular.
            const auto n = std::count_if (targets.begin(), targets.end(),
                                          [this] (int i) { return ! library.sounds[(size_t) i].isFactory(); });
            title = n >= 2 ? "DELETE " + juce::String ((int) n) + " SOUNDS" : juce::String ("DELETE SOUND");
            confirm = "DELETE";
            // This flag turns the outline, the caption and the confirm button to the ratingStar
            // colour further down.
            destructive = true;
            break;
        }
        case ActionMode::NewFolder: title = "NEW FOLDER"; confirm = "CREATE"; break;
        case ActionMode::RenameFolder: title = "RENAME FOLDER"; confirm = "RENAME"; break;
        case ActionMode::DeleteFolder:
            title = "DELETE FOLDER";
            confirm = "DELETE";
            destructive = true;
            break;
        case ActionMode::AddTag: title = "ADD TAG"; confirm = "ADD"; break;
        case ActionMode::None: break;
    }

    g.setColour (juce::Colours::black.withAlpha (saveAsOverlay ? 0.55f : 0.5f));
    g.fillRect (getLocalBounds());
    const auto& box = layout.actionBox;
    // The cast selects the overload that takes alpha from 0 to 255, where 128 is about half. A
    // plain int would be ambiguous between that one and the float version.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 128), 14, {}).drawForRectangle (g, box);
    draw::surface (g, box.toFloat(), p.popupCorner);
    if (destructive)
    {
        g.setColour (p.ratingStar.withAlpha ((juce::uint8) 204));
        // Moving in by half the line width keeps the whole 1 px outline inside the box.
        g.drawRoundedRectangle (box.toFloat().reduced (0.5f), p.popupCorner, 1.0f);
    }
    paintPanelCaption (g, box, title, destructive ? p.ratingStar : p.surfaceText);
    // The field's own visibility decides, not the mode, so no empty well appears in an action that
    // asks for no text.
    if (actionField.isVisible())
        paintFieldWell (g, layout.actionFieldBox);
    paintChip (g, layout.actionButtons[0], "CANCEL", false, hovered == Target { Target::ActionButton, 0 }, true, {});
    paintChip (g, layout.actionButtons[1], confirm, true, hovered == Target { Target::ActionButton, 1 }, true,
               destructive ? p.ratingStar : p.accent);
}
} // namespace brevalon
