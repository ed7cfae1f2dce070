/*
 * Lays out a row of page tabs under a strip of modulation-source chips and runs the drags of
 * sources. A click on a tab, a wheel step and a click on a chip that is not a macro end in
 * selectTab, which reports the page through onTabSelected. The strip and the separate source
 * handles share the selection through the processor's selectedModSource, which they write on a
 * press or drag and read back on a timer. Both publish hoveredModSource, and startDrag keeps the
 * dragged id in draggedModSource until the drag ends. Resizing places the tab buttons before the
 * chips, because the chips take their order from the buttons' bounds.
 */
#include "ui/editor/DrawerTabs.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragHandCursor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/WholePicture.h"

#include <algorithm>

namespace brevalon
{
namespace
{
    // The strip and the handles follow the processor's selection at no more
    // than 15 Hz.
    void startSelectionTimer (juce::Timer& timer)
    {
        // The rate is read once per call, so a running timer keeps its interval when the rate
        // changes later. At 60 fps the interval is 1000 / 15 = 66 ms, at 10 fps it is 100 ms. Zero
        // must not reach the division, and a rate of zero or less stops the polling.
        const int fps = frameRate();
        if (fps > 0)
            timer.startTimer (1000 / std::min (fps, 15));
        else
            timer.stopTimer();
    }

    void repaintTopLevel (juce::Component& c)
    {
        // Repaints from the top-level component down, so that drop targets outside this bar are
        // redrawn too when the drag mark changes.
        if (auto* top = c.getTopLevelComponent())
            repaintWhole (*top);
    }
} // namespace

//==============================================================================
DrawerTabs::DrawerTabs (BrevalonProcessor& processor, const juce::StringArray& tabTexts, int initialTab)
    : current (initialTab)
{
    for (int i = 0; i < tabTexts.size(); ++i)
    {
        auto* button = tabs.add (new juce::TextButton (tabTexts[i]));
        setFlag (*button, props::flushTab, true);
        button->setTitle (tabTexts[i] + " page");
        button->setToggleable (true);
        button->setRadioGroupId (1);
        // The initial tab is not clamped here: an index outside the row leaves each button off,
        // and paint then draws no marker. No notification is sent, because the owner can set
        // onTabSelected only after construction.
        button->setToggleState (i == current, juce::dontSendNotification);
        button->onClick = [this, i] { selectTab (i); };
        addAndMakeVisible (button);
    }

    strip = std::make_unique<ModulationSourceStrip> (
        processor, sources::stripRows(), [this] (int tab) { selectTab (tab); },
        [this] (const juce::String& description, juce::Component& source, const juce::Image& image)
        { startDrag (description, source, image); });
    // The wrapper reads the outer callback at the moment of the event, so the owner may set or
    // replace it after the strip has been built.
    strip->onAssignSource = [this] (int source)
    {
        if (onAssignSource != nullptr)
            onAssignSource (source);
    };
    strip->onShowSource = [this] (const juce::String& id)
    {
        if (onShowSource != nullptr)
            onShowSource (id);
    };
    addAndMakeVisible (*strip);
}

DrawerTabs::~DrawerTabs() = default;

void DrawerTabs::selectTab (int index)
{
    const int n = tabs.size();
    // Fewer than two tabs give 0, which also keeps an upper limit of -1 away from jlimit. With 7
    // tabs, index 9 becomes 6 and -1 becomes 0.
    current = n < 2 ? 0 : juce::jlimit (0, n - 1, index);
    for (int i = 0; i < n; ++i)
        tabs[i]->setToggleState (i == current, juce::dontSendNotification);
    repaint();
    // Called last, so the listener already sees the new currentTab() and the new button states.
    if (onTabSelected != nullptr)
        onTabSelected (current);
}

void DrawerTabs::startDrag (const juce::String& description, juce::Component& source, const juce::Image& image)
{
    if (isDragAndDropActive())
        return;
    draggedModSource = description;
    repaintTopLevel (*this);
    // The description becomes the var that drop targets receive in their SourceDetails. No input
    // source is named, so JUCE finds the dragging pointer itself.
    startDragging (juce::var (description), &source, juce::ScaledImage (image, 1.0), false, nullptr, nullptr);
    // A drag that could not start (no button is down any more) marks nothing.
    if (! isDragAndDropActive())
    {
        draggedModSource.clear();
        repaintTopLevel (*this);
    }
}

void DrawerTabs::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    // JUCE calls this after a drop and after a cancelled drag alike. An empty id means there is no
    // mark to remove, so the repaint of the whole window is spared.
    if (draggedModSource.isEmpty())
        return;
    draggedModSource.clear();
    repaintTopLevel (*this);
}

int DrawerTabs::margin() const
{
    return juce::roundToInt (palette::get().layoutGapG);
}

int DrawerTabs::stripHeight() const
{
    return std::min (getHeight(), 24);
}

int DrawerTabs::rowTop() const
{
    // Leaves one pixel between strip and tab row as long as there is room. A height of 60 gives a
    // 24 pixel strip and a row from 25; at 24 or less the row starts at the bottom edge and has no
    // height.
    const int s = stripHeight();
    return s + std::min (std::max (getHeight() - s, 0), 1);
}

void DrawerTabs::resized()
{
    // Also protects the divisions by n below.
    if (tabs.isEmpty())
        return;
    const int m = margin(), w = getWidth(), h = getHeight();
    const int s = stripHeight(), y = rowTop(), rowHeight = std::max (0, h - y);
    const int rowWidth = std::max (0, std::max (0, w - 2 * m) - rightReserve);
    const int n = tabs.size();
    for (int i = 0; i < n; ++i)
    {
        // A tab's right edge uses the same formula as the next tab's left edge, so rounding leaves
        // no gap or overlap and the last edge meets the row's end. A row of 654 pixels with 7 tabs
        // has its edges at 0, 93, 187, 280, 374, 467, 561 and 654.
        const int x0 = (n / 2 + i * rowWidth) / n, x1 = (n / 2 + (i + 1) * rowWidth) / n;
        tabs[i]->setBounds (m + x0, y, x1 - x0, rowHeight);
    }
    strip->setBounds (0, 0, w, s);

    // The list below reads tab 5, so at least six tabs are needed. With fewer, the strip keeps the
    // anchors it had.
    if (n > 5)
    {
        std::vector<TabAnchor> anchors;
        // A source whose home tab is not in this list gets no visible chip. The strip sorts the
        // anchors by centre, so the order written here counts only for equal centres, as in a row
        // without width.
        for (int t : { 0, 3, 2, 4, 5 })
        {
            const auto b = tabs[t]->getBounds().toFloat();
            anchors.push_back ({ t, b.getX(), b.getY(), b.getWidth(), b.getHeight() });
        }
        strip->setTabAnchors (std::move (anchors));
    }
}

void DrawerTabs::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const int m = margin(), w = getWidth(), h = getHeight(), s = stripHeight();
    draw::well (g, { (float) m, 1.0f, (float) std::max (0, w - 2 * m), (float) std::max (0, s - 2) }, p.controlCorner);

    const int y = rowTop(), rowHeight = h - y;
    if (w - 2 * m <= 0 || rowHeight <= 0 || tabs.isEmpty())
        return;
    draw::well (g, { (float) m, (float) y, (float) (w - 2 * m), (float) rowHeight }, p.controlCorner);

    // Needed because the constructor takes its initial tab unchecked.
    if (current < 0 || current >= tabs.size())
        return;
    const auto b = tabs[current]->getBounds();
    const float left = (float) b.getX() + 2.0f, right = left + (float) std::max (0, b.getWidth() - 4);
    const float top = (float) b.getY() + 2.0f, height = (float) std::max (0, b.getHeight() - 4);
    // The two edges are eased under separate keys and with different rates, so the marker can
    // change its width on the way. The minimum of 8 keeps it drawable while the edges are close
    // together or crossed.
    const float e = ease::follow (this, 1, left, 0.3f), f = ease::follow (this, 2, right, 0.22f);
    const float width = std::max (f - e, 8.0f);
    draw::chipButton (g, { e, top, width, height }, {}, true, false, false, p.accent, juce::Justification::centred, true);
    g.setColour (p.accent.withAlpha ((juce::uint8) 76));
    // The underline takes the middle 36 percent of the marker: at a width of 90 it starts 28.8 in
    // and is 32.4 long. This fainter band goes beneath it and reaches 2 pixels further on both
    // sides.
    g.fillRoundedRectangle (e + 0.32f * width - 2.0f, top + height - 3.0f, std::max (0.0f, 0.36f * width + 4.0f), 3.5f, 2.0f);
    g.setColour (p.accent);
    g.fillRoundedRectangle (e + 0.32f * width, top + height - 2.0f, 0.36f * width, 1.5f, 0.75f);
}

void DrawerTabs::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int m = margin(), w = getWidth(), h = getHeight(), y = rowTop();
    // Wheel events that a tab button does not handle are passed up to its parent, so the position
    // is taken relative to this bar before it is tested.
    const auto pos = e.getEventRelativeTo (this).position;
    // Without any row height, bottom equals the row's top and the test below rejects each
    // position.
    const float bottom = (float) (h - y > 0 ? h : y);
    if (pos.x < (float) m || pos.x >= (float) (m + std::max (0, w - 2 * m)) || pos.y < (float) y || pos.y >= bottom)
        return;

    // The axis with the larger movement decides, and a tie goes to the vertical one. Before any
    // reversal, a positive deltaY leads to the previous tab and a positive deltaX to the next.
    float v = std::abs (wheel.deltaY) >= std::abs (wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (wheel.isReversed)
        v = -v;
    // Small movements add up across events: three of 0.04 reach 0.12 and switch on the third,
    // while a single 0.25 switches at once. The sum is then emptied, so one event moves by one tab
    // at most.
    wheelSum += v;
    if (std::abs (wheelSum) < 0.1f)
        return;
    const int step = wheelSum > 0.0f ? -1 : 1;
    wheelSum = 0.0f;
    // The row does not wrap round at its ends. The comparison matters because selectTab reports a
    // page even when it is unchanged.
    const int target = juce::jlimit (0, tabs.size() - 1, current + step);
    if (target != current)
        selectTab (target);
}

//==============================================================================
DrawerTabs::ModulationSourceStrip::ModulationSourceStrip (BrevalonProcessor& owner, std::vector<SourceInfo>&& rows,
                                                          std::function<void (int)>&& selectTab,
                                                          StartDragFunction&& startDrag)
    : processor (&owner), sources (std::move (rows)), onSelectTab (std::move (selectTab)), onStartDrag (std::move (startDrag))
{
    setTitle ("Modulation sources");
    setDescription ("Drag a source to a modulation destination");
    // Gives slots one entry per source even before there is a width or an anchor. The paint code
    // indexes slots by source and relies on equal sizes.
    layoutSlots();
    synchronise();
    startSelectionTimer (*this);
}

DrawerTabs::ModulationSourceStrip::~ModulationSourceStrip()
{
    stopTimer();
    // Another component may have published its own id in the meantime, so the shared value is
    // cleared only if it still names this strip's chip.
    if (hover >= 0 && hoveredModSource == sources[(size_t) hover].id)
        hoveredModSource.clear();
}

void DrawerTabs::ModulationSourceStrip::setTabAnchors (std::vector<TabAnchor>&& anchors)
{
    tabAnchors = std::move (anchors);
    layoutSlots();
    repaint();
}

void DrawerTabs::ModulationSourceStrip::resized()
{
    layoutSlots();
}

void DrawerTabs::ModulationSourceStrip::layoutSlots()
{
    // Each slot starts out invisible, and stays so without anchors or width or when no anchor
    // matches the source's home tab.
    slots.assign (sources.size(), {});
    const float width = (float) getWidth();
    if (tabAnchors.empty() || width < 1.0f)
        return;

    auto anchors = tabAnchors;
    std::stable_sort (anchors.begin(), anchors.end(), [] (const TabAnchor& a, const TabAnchor& b)
                      { return a.x + a.width / 2.0f < b.x + b.width / 2.0f; });

    // Divides the width between 20 and width - 20 into 40 steps, enough for 41 chips. A width of
    // 700 gives steps of 16.5. The hit area is never narrower than 18, so there it reaches 9 to
    // either side and neighbours overlap by 1.5.
    const float b = std::max (0.0f, width - 40.0f) / 40.0f;
    const float c = std::max (b, 18.0f) / 2.0f;
    const float y = (float) getHeight() / 2.0f;
    int k = 0;
    for (const auto& anchor : anchors)
    {
        // The anchors decide only the order. k runs on from one tab to the next, so the chips
        // stand evenly spaced instead of each group sitting at its tab.
        for (size_t i = 0; i < sources.size(); ++i)
        {
            if (sources[i].homeTab != anchor.tab)
                continue;
            const float x = 20.0f + (float) k * b;
            slots[i] = { x, y, x - c, std::max (x + c, x - c), true };
            ++k;
        }
    }
}

int DrawerTabs::ModulationSourceStrip::sourceAt (float x) const
{
    // Only x is tested, so a chip answers over the strip's full height. Both edges belong to it.
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].visible && slots[i].left <= x && x <= slots[i].right)
            return (int) i;
    return -1;
}

void DrawerTabs::ModulationSourceStrip::synchronise()
{
    // The raw value is remembered, so the id search and the repaint run only when it changes.
    // Between changes, a selection set by mouseDown stays untouched.
    const int s = processor->selectedModSource.load();
    if (s == lastSelectedSource)
        return;
    lastSelectedSource = s;
    selected = -1;
    if (s >= 0 && s < modulationSourceCount)
    {
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // The processor counts in modulationSources and the strip in its own list, so the two
            // are matched by id. A source without a chip leaves selected at -1.
            if (juce::String (sources[i].id) == modulationSources[s])
            {
                selected = (int) i;
                break;
            }
        }
    }
    repaint();
}

void DrawerTabs::ModulationSourceStrip::timerCallback()
{
    synchronise();
}

void DrawerTabs::ModulationSourceStrip::setHover (int index)
{
    // The cursor is set before the early return, because mouseUp has to replace the drag cursor
    // even when the hovered chip is the same as before.
    if (dragging)
        setMouseCursor (draggingHandCursor());
    else
        setMouseCursor (index < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownLeftRightResizeCursor);

    if (index == hover)
        return;
    hover = index;

    if (index >= 0 && modSourceIndex (sources[(size_t) index].id) >= 0)
        hoveredModSource = sources[(size_t) index].id;
    else
        hoveredModSource.clear();

    // The chips are painted and are not components, so the strip's own title and description tell
    // accessibility tools which one is hovered.
    if (index < 0)
    {
        setTitle ("Modulation sources");
        setDescription ("Drag a source to a modulation destination");
    }
    else
    {
        const juce::String name (sources[(size_t) index].name);
        setTitle (name + " modulation source");
        setDescription ("Drag " + name + " to a modulation destination");
    }
    repaint();
}

void DrawerTabs::ModulationSourceStrip::mouseMove (const juce::MouseEvent& e)
{
    // While a chip is held, the hover stays where it was; mouseUp finds it again from the release
    // position.
    if (pressed < 0)
        setHover (sourceAt (e.position.x));
}

void DrawerTabs::ModulationSourceStrip::mouseEnter (const juce::MouseEvent& e)
{
    mouseMove (e);
}

void DrawerTabs::ModulationSourceStrip::mouseExit (const juce::MouseEvent&)
{
    hoveredModSource.clear();
    if (pressed < 0)
        setHover (-1);
}

void DrawerTabs::ModulationSourceStrip::mouseDown (const juce::MouseEvent& e)
{
    hoveredModSource.clear();
    const int i = sourceAt (e.position.x);
    dragging = false;
    pressed = i;
    if (i >= 0)
    {
        lastChipPressMs = juce::Time::getMillisecondCounterHiRes();
        // Shown at once instead of on the next timer tick. A source that modSourceIndex does not
        // know is selected in the strip only.
        selected = i;
        const int index = modSourceIndex (sources[(size_t) i].id);
        if (index >= 0)
            processor->selectedModSource.store (index);
    }
    repaint();
}

void DrawerTabs::ModulationSourceStrip::mouseDrag (const juce::MouseEvent& e)
{
    // A movement of up to 3 pixels still counts as a click. The dragging flag lets the code below
    // run once per press.
    if (dragging || pressed < 0 || e.getDistanceFromDragStart() <= 3)
        return;
    // Set before the callback is tested, so the release counts as the end of a drag even when
    // nobody takes it.
    dragging = true;
    setMouseCursor (draggingHandCursor());
    repaint();
    if (onStartDrag == nullptr)
        return;

    const auto& source = sources[(size_t) pressed];
    juce::Image image (juce::Image::ARGB, 22, std::max (1, getHeight()), true);
    {
        // The inner scope ends the Graphics object, and with it the drawing, before the image is
        // handed on.
        juce::Graphics g (image);
        paintSourceChip (g, source, { 11.0f, (float) getHeight() / 2.0f }, true, 1.0f);
    }
    onStartDrag (source.id, *this, image);
}

void DrawerTabs::ModulationSourceStrip::mouseUp (const juce::MouseEvent& e)
{
    // The press state is copied and then reset first, because setHover reads dragging to choose
    // the cursor.
    const bool wasDragging = dragging;
    const int wasPressed = pressed;
    dragging = false;
    pressed = -1;
    setHover (sourceAt (e.position.x));
    if (wasDragging || wasPressed < 0)
        return;

    const auto& source = sources[(size_t) wasPressed];
    const juce::String id (source.id);
    // A macro chip leaves the page as it is but is still reported below. For the others the page
    // opens first, so that onShowSource can pick the source on it.
    if (onSelectTab != nullptr && ! id.startsWith ("macro"))
        onSelectTab (source.homeTab);
    if (onShowSource != nullptr)
        onShowSource (id);
    repaint();
}

void DrawerTabs::ModulationSourceStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int i = sourceAt (e.position.x);
    if (i < 0 || onAssignSource == nullptr)
        return;
    // Listeners get the index in the engine's source table, not the chip's position in the strip.
    const int index = modSourceIndex (sources[(size_t) i].id);
    if (index >= 0)
        onAssignSource (index);
}

void DrawerTabs::ModulationSourceStrip::paint (juce::Graphics& g)
{
    // A held chip takes the emphasis from a hovered one. Chips are 22 wide and can stand closer
    // than that, so the plain ones are painted first, then the emphasised one and the selected one
    // on top.
    const int emphasised = pressed >= 0 ? pressed : hover;
    const auto centre = [this] (int i) { return juce::Point<float> (slots[(size_t) i].x, slots[(size_t) i].y); };

    for (int i = 0; i < (int) sources.size(); ++i)
    {
        if (i == emphasised || i == selected)
            continue;
        // Runs for hidden chips as well, so their level goes on following its target. Each source
        // has its own key from 100 upwards.
        const float level = ease::follow (this, 100 + i, 0.0f, 0.2f);
        if (slots[(size_t) i].visible)
            paintSourceChip (g, sources[(size_t) i], centre (i), false, level);
    }
    if (emphasised >= 0 && emphasised != selected)
    {
        const float level = ease::follow (this, 100 + emphasised, 1.0f, 0.2f);
        if (slots[(size_t) emphasised].visible)
            paintSourceChip (g, sources[(size_t) emphasised], centre (emphasised), false, level);
    }
    if (selected >= 0)
    {
        const float level = ease::follow (this, 100 + selected, selected == emphasised ? 1.0f : 0.0f, 0.2f);
        if (slots[(size_t) selected].visible)
            paintSourceChip (g, sources[(size_t) selected], centre (selected), true, level);
    }
}

void DrawerTabs::ModulationSourceStrip::paintSourceChip (juce::Graphics& g, const SourceInfo& source,
                                                         juce::Point<float> centre, bool isSelected, float level)
{
    const auto& p = palette::get();
    const auto colour = modSourceColour (modSourceIndex (source.id));
    const float x = centre.x, y = centre.y;
    // A selected chip ignores level and is drawn at full strength. For others, m scales the alphas
    // and widens the bar from 10 to 14; a level of 0.5 gives a fill alpha of 0.055 and a bar of
    // 12.
    const float m = isSelected ? 1.0f : juce::jlimit (0.0f, 1.0f, level);

    if (isSelected || m > 0.004f)
    {
        g.setColour (colour.withAlpha (isSelected ? 0.2f : 0.11f * m));
        g.fillRoundedRectangle (x - 11.0f, y - 9.0f, 22.0f, 18.0f, p.controlCorner);
        g.setColour (colour.withAlpha (isSelected ? 0.8f : 0.4f * m));
        g.drawRoundedRectangle (x - 10.5f, y - 8.5f, 21.0f, 17.0f, p.controlCorner, 1.0f);
    }

    const float v = 10.0f + 4.0f * m;
    if (isSelected)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (x - v / 2.0f - 2.0f, y + 3.5f, std::max (0.0f, v + 4.0f), 5.0f, 2.5f);
    }
    g.setColour (colour.withAlpha (0.75f + 0.25f * m));
    g.fillRoundedRectangle (x - v / 2.0f, y + 5.0f, v, 2.0f, 1.0f);

    g.setColour (isSelected ? p.textPrimary : p.textSecondary.interpolatedWith (p.textPrimary, 0.92f * m));
    g.setFont (fonts::make (10.5f, true, 0.05f, 0));
    g.drawText (juce::String (source.tag).toUpperCase(), juce::Rectangle<float> (x - 11.0f, y - 8.0f, 22.0f, 12.0f),
                juce::Justification::centred, false);
}

//==============================================================================
DrawerTabs::SourceHandle::SourceHandle (BrevalonProcessor& owner, DrawerTabs& drawerTabs, const SourceInfo& row)
    : processor (&owner), tabs (&drawerTabs), info (&row)
{
    // The handle keeps plain pointers to the processor, the tabs and the catalogue row, so all
    // three must outlive it.
    setTitle (juce::String (row.name) + " modulation source");
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    // An unknown source has a negative index, which must not match a negative stored selection.
    selected = processor->selectedModSource.load() == sourceIndex() && sourceIndex() >= 0;
    startSelectionTimer (*this);
}

DrawerTabs::SourceHandle::~SourceHandle()
{
    stopTimer();
    if (hovered && hoveredModSource == info->id)
        hoveredModSource.clear();
}

int DrawerTabs::SourceHandle::sourceIndex() const
{
    return modSourceIndex (info->id);
}

void DrawerTabs::SourceHandle::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    hoveredModSource = info->id;
    repaint();
}

void DrawerTabs::SourceHandle::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    hoveredModSource.clear();
    repaint();
}

void DrawerTabs::SourceHandle::mouseDown (const juce::MouseEvent&)
{
    hoveredModSource.clear();
    dragging = false;
}

void DrawerTabs::SourceHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging || e.getDistanceFromDragStart() <= 3)
        return;
    dragging = true;
    setMouseCursor (draggingHandCursor());
    // The selection is stored before the snapshot is taken. paint reads it from the processor, so
    // the drag image shows the chip as selected.
    if (const int index = sourceIndex(); index >= 0)
        processor->selectedModSource.store (index);
    repaint();
    const auto image = createComponentSnapshot (getLocalBounds(), true, 1.0f);
    tabs->startDrag (info->id, *this, image);
}

void DrawerTabs::SourceHandle::mouseUp (const juce::MouseEvent& e)
{
    const bool wasDragging = dragging;
    dragging = false;
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
    // A click counts only if the button is released over the handle and no drag took place. A
    // source without routes is not reported either.
    if (wasDragging || ! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    const int index = sourceIndex();
    if (index < 0 || processor->matrix.countSourceRoutes (index) == 0)
        return;
    if (tabs->onPickSource != nullptr)
        tabs->onPickSource (index);
}

void DrawerTabs::SourceHandle::timerCallback()
{
    const bool now = sourceIndex() >= 0 && processor->selectedModSource.load() == sourceIndex();
    if (now != selected)
    {
        selected = now;
        repaint();
    }
}

void DrawerTabs::SourceHandle::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float l = (float) std::max (getWidth() - 1, 0), k = (float) std::max (getHeight() - 1, 0);
    const bool isSelected = sourceIndex() >= 0 && processor->selectedModSource.load() == sourceIndex();
    const float c = isSelected ? 1.0f : juce::jlimit (0.0f, 1.0f, ease::follow (this, 1, hovered ? 1.0f : 0.0f, 0.2f));

    g.setColour (p.textPrimary.withAlpha ((juce::uint8) 20));
    g.fillRoundedRectangle (0.5f, 0.5f, l, k, 2.0f);
    g.setColour (modSourceColour (sourceIndex()).withAlpha (0.75f + 0.25f * c));
    // The bar stays 3 pixels inside the chip's body at both ends: a width of 24 gives l = 23, and
    // the bar runs from 3.5 to 20.5.
    g.fillRoundedRectangle (3.5f, k - 2.25f, l - 6.0f, 1.5f, 0.75f);
    g.setColour (isSelected ? p.textPrimary : p.textSecondary.interpolatedWith (p.textPrimary, 0.92f * c));
    g.setFont (fonts::make (9.5f, true, 0.0f, 1));
    g.drawText (juce::String (info->tag).toUpperCase(), juce::Rectangle<float> (0.5f, 0.5f, l, std::max (k - 3.0f, 0.0f)),
                juce::Justification::centred, false);
}

std::unique_ptr<DrawerTabs::SourceHandle> makeSourceHandle (DrawerTabs& tabs, BrevalonProcessor& processor,
                                                            const juce::String& id)
{
    // The handle stores the address of this row, so find must return a lasting one. The caller
    // owns the handle and has to add it to a parent.
    if (const auto* row = sources::find (id))
        return std::make_unique<DrawerTabs::SourceHandle> (processor, tabs, *row);
    return nullptr;
}
} // namespace brevalon
