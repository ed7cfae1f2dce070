/*
 * Runs a pop-up list as a small state machine: opening copies the caller's content and starts the
 * timer, each tick either grows the panel or fades it out, and the last fading step resets the
 * state and reports the close. Layout is never stored. It is worked out on demand from the
 * component size, the anchor, the growth and the current group, so painting and hit testing use
 * the same rectangles. A press picks an item, switches the group or starts the closing. Choosing
 * reports at once, while the close callback waits until the fade has ended.
 */
#include "ui/controls/SelectionPanel.h"

#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/InstanceRegistry.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Built on the first call, so the first panel's constructor finds it ready whatever the
    // start-up order of other statics.
    InstanceRegistry<SelectionPanel>& panels()
    {
        static InstanceRegistry<SelectionPanel> registry;
        return registry;
    }

    constexpr int itemHeight = 18;

    juce::Font itemFont()
    {
        return fonts::make (fonts::roleRow (fonts::Field).height, false, 0.025f, 1);
    }

    float lerp (float a, float b, float t)
    {
        return a + (b - a) * t;
    }
} // namespace

// Every panel registers itself for the lookups and lets clicks through until it is opened.
SelectionPanel::SelectionPanel()
{
    panels().add (*this);
    setInterceptsMouseClicks (false, false);
}

SelectionPanel::~SelectionPanel()
{
    stopTimer();
    panels().remove (*this);
}

SelectionPanel* SelectionPanel::instance()
{
    return panels().newest();
}

SelectionPanel* SelectionPanel::forComponent (const juce::Component& near)
{
    return panels().nearestTo (near);
}

//==============================================================================
void SelectionPanel::open (juce::Rectangle<int> newAnchor, bool isGrouped, juce::String newTitle, std::vector<Group> newGroups,
                           juce::String newCurrent, std::function<void (int)> chosen, std::function<void()> closed,
                           juce::Colour newAccent)
{
    if (opened || closing || newGroups.empty())
        return;

    anchor = newAnchor;
    grouped = isGrouped;
    title = std::move (newTitle);
    groups = std::move (newGroups);
    current = std::move (newCurrent);
    onChoose = std::move (chosen);
    onClose = std::move (closed);
    accent = newAccent;
    // The column wish counts for one opening only and falls back to 1 below, even when this
    // opening is ungrouped and ignores it. A call turned away above leaves it standing for the
    // next one.
    columns = grouped ? std::max (1, nextColumns) : 1;
    nextColumns = 1;

    // Starts on the first group that holds the current label. If several hold it the earliest
    // wins, and if none does the first group is shown.
    currentGroup = 0;
    for (int g = 0; g < (int) groups.size(); ++g)
        if (groups[(size_t) g].labels.contains (current))
        {
            currentGroup = g;
            break;
        }

    hoveredHeading = hoveredItem = -1;
    scroll = 0;
    opened = true;
    closing = false;
    progress = 0.0f;
    fade = 1.0f;
    setInterceptsMouseClicks (true, false);
    toFront (false);
    refreshHover();
    // Restarts the time base, otherwise the first step would measure from the last tick of an
    // earlier opening and could jump straight to full size.
    lastTick = ease::clockMs();
    startTimerAtFrameRate();

    // Growth is still 0 here, so this is the anchor's rectangle with a 2 px margin. From now on
    // paintedArea holds what was last drawn, which later repaints must cover.
    paintedArea = panelBounds().getSmallestIntegerContainer().expanded (2);
    repaint (paintedArea);
}

void SelectionPanel::close()
{
    if (! opened || closing)
        return;
    // Only marks the panel as closing. The timer keeps running, and step() does the fade and the
    // clean-up. Growth is left alone, so a panel closed halfway fades at the size it had reached,
    // and clicks pass through from this moment on.
    closing = true;
    setInterceptsMouseClicks (false, false);
    refreshHover();
}

void SelectionPanel::startTimerAtFrameRate()
{
    // Whole milliseconds, so 60 frames a second give 16 ms. A rate below 1 stops the timer and
    // avoids the division by zero.
    const int rate = frameRate();
    if (rate < 1)
        stopTimer();
    else
        startTimer (1000 / rate);
}

//==============================================================================
int SelectionPanel::labelCount (int group) const
{
    if (group < 0 || group >= (int) groups.size())
        return 0;
    return groups[(size_t) group].labels.size();
}

int SelectionPanel::largestGroup() const
{
    int m = 0;
    for (const auto& g : groups)
        m = std::max (m, g.labels.size());
    return m;
}

int SelectionPanel::columnCount() const
{
    // An ungrouped list takes one column for up to 8 items and two from 9 on: (8 + 7) / 8 is 1, (9
    // + 7) / 8 is 2. An empty list still counts as one column, which keeps the divisions by this
    // number valid.
    if (grouped)
        return std::max (1, columns);
    return juce::jlimit (1, 2, (labelCount (currentGroup) + 7) / 8);
}

int SelectionPanel::rowCount() const
{
    // The rows that fit, from 1 to 18, after setting aside 38 px in grouped mode or 16 px
    // otherwise. A component 200 px high gives an ungrouped list 184 / 18 = 10 rows.
    const int maxRows = juce::jlimit (1, 18, (getHeight() + (grouped ? 0 : 22) - 38) / itemHeight);
    // Grouped mode sizes for the largest group, so the panel keeps its size when another heading
    // is picked.
    const int count = grouped ? largestGroup() : labelCount (currentGroup);
    const int c = columnCount();
    // Rounds up: 20 items in 3 columns need (20 + 2) / 3 = 7 rows. The result is never below 1,
    // because itemBounds() divides by it.
    const int needed = std::max (1, (count + c - 1) / c);
    return std::min (maxRows, needed);
}

juce::Rectangle<float> SelectionPanel::targetBounds() const
{
    const int c = columnCount();
    // In grouped mode 98 px go to the heading column and the borders, so 3 columns make 428 px,
    // while a single column gets a fixed 250. An ungrouped list is as wide as the anchor for each
    // column. The height adds the space above and below the rows: 26 + 4 grouped, 4 + 4 otherwise.
    const int w = grouped ? (c < 2 ? 250 : c * 110 + 98) : c * anchor.getWidth();
    const int h = rowCount() * itemHeight + (grouped ? 30 : 8);
    const int W = getWidth(), H = getHeight();
    int x = anchor.getX(), y = anchor.getY();
    // A panel that would run past the right edge is lined up with the anchor's right side instead.
    // With W = 400, w = 250 and an anchor from 300 to 380, 550 exceeds 396 and x becomes 130. One
    // too wide for the component keeps the anchor's left. The vertical rule below works alike.
    if (w < W - 8 && anchor.getX() + w > W - 4)
        x = std::max (4, anchor.getRight() - w);
    if (h < H - 8 && anchor.getY() + h > H - 4)
        y = std::max (4, anchor.getBottom() - h);
    return { (float) x, (float) y, (float) w, (float) h };
}

juce::Rectangle<float> SelectionPanel::panelBounds() const
{
    const auto a = anchor.toFloat();
    const auto t = targetBounds();
    // Growth 0 gives the anchor and 1 the target. Everything placed relative to this rectangle
    // therefore moves until the growth is complete.
    return { lerp (a.getX(), t.getX(), progress), lerp (a.getY(), t.getY(), progress),
             lerp (a.getWidth(), t.getWidth(), progress), lerp (a.getHeight(), t.getHeight(), progress) };
}

juce::Rectangle<float> SelectionPanel::headingBounds (int heading) const
{
    const auto r = panelBounds();
    return { r.getX() + 1.0f, r.getY() + 26.0f + (float) (itemHeight * heading), 96.0f, (float) itemHeight };
}

juce::Rectangle<float> SelectionPanel::itemBounds (int v) const
{
    const auto r = panelBounds();
    const int rows = rowCount(), c = columnCount();
    // The index is a place on screen, without the scroll offset, and places run down each column
    // first. With 5 rows and 2 columns, place 7 is column 1, row 2. paint() also asks for places
    // past the last item to find a column's left edge.
    const int column = std::min (v / rows, c - 1);
    const int row = v % rows;
    // The width is rounded before the integer division, so all columns are equally wide: (428 -
    // 98) / 3 = 110.
    const int cw = (juce::roundToInt (r.getWidth()) - (grouped ? 98 : 2)) / c;
    return { r.getX() + (grouped ? 97.0f : 1.0f) + (float) (column * cw), r.getY() + (grouped ? 26.0f : 4.0f) + (float) (row * itemHeight),
             (float) cw, (float) itemHeight };
}

bool SelectionPanel::itemEnabled (int item) const
{
    if (currentGroup < 0 || currentGroup >= (int) groups.size())
        return false;
    const auto& enabled = groups[(size_t) currentGroup].enabled;
    return item < 0 || item >= (int) enabled.size() || enabled[(size_t) item];
}

// Turns an index within the current group into one over all groups. With groups of 5 and 7 labels
// in front, item 2 of the third group becomes 2 + 5 + 7 = 14.
int SelectionPanel::flatIndex (int item) const
{
    int index = item;
    for (int g = 0; g < currentGroup && g < (int) groups.size(); ++g)
        index += groups[(size_t) g].labels.size();
    return index;
}

juce::Colour SelectionPanel::outlineAccent() const
{
    return accent.getAlpha() != 0 ? accent : accentFor (this);
}

//==============================================================================
void SelectionPanel::timerCallback()
{
    step (ease::clockMs());
}

void SelectionPanel::step (double nowMs)
{
    // Time moves both ramps linearly and is clamped to the ramp's length. A clock that goes
    // backwards changes nothing, and a long gap just completes the ramp.
    const double dt = nowMs - lastTick;
    lastTick = nowMs;
    bool changed = false;
    if (! closing)
    {
        // 220 ms scaled by the global animation factor. The lower limit of 1 ms keeps the division
        // valid at factor 0. At factor 1 a 16 ms tick adds about 0.073, and the 140 ms fade below
        // loses about 0.114.
        const double d = std::max (1.0, std::trunc (220.0 * ease::animationTimeFactor));
        const float next = std::min (1.0f, progress + (float) (juce::jlimit (0.0, d, dt) / d));
        changed = next != progress;
        progress = next;
    }
    else
    {
        const double d = std::max (1.0, std::trunc (140.0 * ease::animationTimeFactor));
        const float next = std::max (0.0f, fade - (float) (juce::jlimit (0.0, d, dt) / d));
        changed = next != fade;
        fade = next;
    }

    if (changed)
    {
        // Both the old and the new rectangle are invalidated, since the moving panel can uncover
        // pixels that the new one no longer covers.
        repaint (paintedArea);
        paintedArea = panelBounds().getSmallestIntegerContainer().expanded (2);
        repaint (paintedArea);
    }

    if (closing && fade <= 0.0f)
    {
        // All state is reset before the callback runs, so the callback may open the panel again
        // without being turned away.
        opened = closing = false;
        progress = 0.0f;
        fade = 1.0f;
        groups.clear();
        stopTimer();
        repaint (paintedArea);
        // Moved into a local first: clearing the members after the call would wipe the callbacks
        // of a panel reopened from inside it, and a reopening would replace the function while it
        // runs.
        auto closed = std::move (onClose);
        onClose = nullptr;
        onChoose = nullptr;
        if (closed != nullptr)
            closed();
    }
}

//==============================================================================
void SelectionPanel::mouseMove (const juce::MouseEvent& e)
{
    // No hovering before the panel is full size, because the rectangles are still moving.
    if (! opened || closing || progress < 1.0f)
        return;
    const auto p = e.position;
    int heading = -1;
    if (grouped)
        for (int i = 0; i < (int) groups.size(); ++i)
            if (headingBounds (i).contains (p))
                heading = i;
    int item = -1;
    const int n = labelCount (currentGroup);
    // Only places that hold an item are tested. The result is kept as a place on screen, not as an
    // item index, so scrolling makes it stale.
    for (int v = 0; v < std::min (n - scroll, visibleItemCount()); ++v)
        if (itemBounds (v).contains (p))
        {
            item = v;
            break;
        }
    if (heading != hoveredHeading || item != hoveredItem)
    {
        hoveredHeading = heading;
        hoveredItem = item;
        repaint (paintedArea);
    }
}

void SelectionPanel::mouseExit (const juce::MouseEvent&)
{
    if (! opened || closing)
        return;
    if (hoveredHeading >= 0 || hoveredItem >= 0)
    {
        hoveredHeading = hoveredItem = -1;
        repaint (paintedArea);
    }
}

void SelectionPanel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! opened || closing || progress < 1.0f || wheel.deltaY == 0.0f)
        return;
    const int n = labelCount (currentGroup);
    // One item per wheel event whatever its size, so with several columns all labels shift by one
    // place. The last offset still fills the panel: 30 items with 18 places allow 0 to 12.
    const int next = juce::jlimit (0, std::max (0, n - visibleItemCount()), scroll + (wheel.deltaY > 0.0f ? -1 : 1));
    if (next != scroll)
    {
        scroll = next;
        hoveredItem = -1;
        repaint (paintedArea);
    }
}

void SelectionPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! opened || closing)
        return;
    // A press during the growth cancels the opening, as no item has its final place yet.
    if (progress < 1.0f)
    {
        close();
        return;
    }
    const auto p = e.position;
    if (grouped)
        for (int i = 0; i < (int) groups.size(); ++i)
            if (headingBounds (i).contains (p))
            {
                // Switching the group keeps the panel open and starts its list at the top, since
                // the old scroll offset may lie beyond a shorter group.
                currentGroup = i;
                hoveredItem = -1;
                scroll = 0;
                repaint (paintedArea);
                return;
            }

    const int n = labelCount (currentGroup);
    for (int v = 0; v < std::min (n - scroll, visibleItemCount()); ++v)
        if (itemBounds (v).contains (p))
        {
            const int item = v + scroll;
            // A press on a disabled item does nothing and leaves the panel open.
            if (! itemEnabled (item))
                return;
            if (onChoose != nullptr)
            {
                // Runs a copy, which stays alive even if the callback replaces onChoose. The
                // choice is delivered before closing begins, so it comes before onClose.
                auto chosen = onChoose;
                chosen (flatIndex (item));
            }
            close();
            return;
        }
    // Reached by every press that hits no heading or item, including the title strip and empty
    // places inside the panel.
    close();
}

//==============================================================================
void SelectionPanel::paint (juce::Graphics& g)
{
    if (! opened)
        return;
    const auto& p = palette::get();
    const auto r = panelBounds();
    const auto accentColour = outlineAccent();

    {
        // The layer fades the surface as one picture. The outline and the content below apply the
        // fade to their own colours.
        g.beginTransparencyLayer (fade);
        draw::surface (g, r.reduced (0.5f), p.popupCorner);
        g.endTransparencyLayer();
    }
    g.setColour (accentColour.withMultipliedAlpha (fade));
    g.drawRoundedRectangle (r.reduced (1.0f), 6.0f, 1.0f);

    // The content stays hidden until the growth passes 0.45 and then appears over the rest: 0.725
    // gives half strength. While closing, the fade scales it down too.
    const float k = std::max (0.0f, (progress - 0.45f) / 0.55f) * fade;
    if (k <= 0.0f)
        return;

    // Rows keep their full height during the growth, so without the clip they would be drawn
    // outside the still small panel.
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (r.getSmallestIntegerContainer());
    const auto font = itemFont();

    if (grouped)
    {
        g.setColour (p.textSecondary.withMultipliedAlpha (k));
        g.setFont (fonts::forRole (fonts::Control));
        g.drawText (title, juce::Rectangle<float> (r.getX() + 8.0f, r.getY(), r.getWidth() - 16.0f, 22.0f),
                    juce::Justification::centredLeft, true);

        g.setFont (font);
        for (int i = 0; i < (int) groups.size(); ++i)
        {
            const auto h = headingBounds (i);
            if (i == currentGroup)
            {
                g.setColour (accentColour.withMultipliedAlpha (0.16f * k));
                g.fillRect (h);
            }
            else if (i == hoveredHeading)
            {
                g.setColour (p.textPrimary.withMultipliedAlpha (0.06f * k));
                g.fillRect (h);
            }
            g.setColour ((i == currentGroup ? p.textPrimary : p.textSecondary).withMultipliedAlpha (k));
            g.drawText (groups[(size_t) i].heading, juce::Rectangle<float> (h.getX() + 8.0f, h.getY(), 80.0f, h.getHeight()),
                        juce::Justification::centredLeft, true);
        }
        g.setColour (p.outline.withMultipliedAlpha (k));
        g.fillRect (juce::Rectangle<float> (r.getX() + 96.0f, r.getY() + 22.0f, 1.0f, std::max (0.0f, r.getHeight() - 26.0f)));
    }

    const int rows = rowCount();
    g.setColour (p.outline.withMultipliedAlpha (k));
    // Place c * rows is the first of column c, so its left edge is where the dividing line goes.
    for (int c = 1; c < columnCount(); ++c)
        g.fillRect (juce::Rectangle<float> (itemBounds (c * rows).getX(), r.getY() + 4.0f, 1.0f, std::max (0.0f, r.getHeight() - 8.0f)));

    g.setFont (font);
    const int n = labelCount (currentGroup);
    const int visible = visibleItemCount();
    for (int v = 0; v < std::min (n - scroll, visible); ++v)
    {
        const int item = v + scroll;
        const auto box = itemBounds (v);
        const bool enabled = itemEnabled (item);
        if (v == hoveredItem && enabled)
        {
            g.setColour (accentColour.withMultipliedAlpha (0.2f * k));
            g.fillRect (box);
        }
        const auto& label = groups[(size_t) currentGroup].labels[item];
        // The current item is found by its text, so every item in the group with the same label is
        // highlighted.
        const auto colour = label == current ? accentColour : p.textPrimary;
        g.setColour (colour.withMultipliedAlpha (k * (enabled ? 1.0f : 0.3f)));
        g.drawText (label, juce::Rectangle<float> (box.getX() + 8.0f, box.getY(), box.getWidth() - 16.0f, box.getHeight()),
                    juce::Justification::centredLeft, true);
    }

    // A thin line at the top or bottom edge shows that more items lie in that direction.
    if (n > visible)
    {
        g.setColour (p.textSecondary.withMultipliedAlpha (0.7f * k));
        const float x0 = r.getX() + (grouped ? 96.0f : 0.0f) + 10.0f, x1 = r.getRight() - 10.0f;
        if (scroll > 0)
            g.fillRect (juce::Rectangle<float> (x0, r.getY() + 2.0f, std::max (0.0f, x1 - x0), 1.0f));
        if (scroll < n - visible)
            g.fillRect (juce::Rectangle<float> (x0, r.getBottom() - 2.0f, std::max (0.0f, x1 - x0), 1.0f));
    }
}
} // namespace brevalon
