// The pattern page's section rail: its rows, choosing a section, a lane
// source's bypass switch and route menu, and dragging a lane onto a
// destination elsewhere in the editor.

#include "ui/pages/pattern/PatternPage.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/DragHandCursor.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
namespace
{
    // Source names count lanes from one. Rail rows 1 to 4 can be passed as they are, while
    // zero-based lanes need one added.
    juce::String laneSourceName (int lane)
    {
        return "lane" + juce::String (lane);
    }
} // namespace

// Rows are 26 high with no gap, so a press between two painted tabs still lands on one. With the
// rail at y 0, row 0 covers 6 to 32 and row 1 covers 32 to 58.
juce::Rectangle<float> PatternPage::railRowArea (int row) const
{
    const auto& r = sectionRailArea;
    return { (float) r.getX() + 6.0f, (float) (row * 26 + r.getY() + 6), (float) std::max (0, r.getWidth() - 12), 26.0f };
}

// The left 14 pixels of a lane row. Other rows give an empty rectangle, so callers can test a
// point without checking the row first.
juce::Rectangle<float> PatternPage::railGripArea (int row) const
{
    if (row < 1 || row > 4)
        return {};
    return railRowArea (row).withWidth (std::max (0.0f, (float) std::min (sectionRailArea.getWidth() - 12, 14)));
}

// The right 12 pixels of a lane row. In a rail 100 wide the row spans 6 to 94, with the grip from
// 6 to 20 and this box from 82 to 94. In one 30 wide they overlap, and pressRail then lets the
// bypass win by testing it first.
juce::Rectangle<float> PatternPage::railBypassArea (int row) const
{
    if (row < 1 || row > 4)
        return {};
    const auto box = railRowArea (row);
    const float w = std::max (0.0f, (float) std::min (sectionRailArea.getWidth() - 12, 12));
    return box.withLeft (box.getRight() - w);
}

int PatternPage::railRowAt (juce::Point<float> p) const
{
    // Only the six row boxes act: not the margin above the first nor the rail below the last.
    for (int row = 0; row < 6; ++row)
    {
        const auto box = railRowArea (row);
        if (box.getX() <= p.x && p.x < box.getRight() && box.getY() <= p.y && p.y < box.getBottom())
            return row;
    }
    return -1;
}

// Takes a zero-based lane. A source missing from the modulation table counts as not bypassed.
bool PatternPage::isLaneBypassed (int lane) const
{
    const int index = modulationIndex (laneSourceName (lane + 1), modulationSources);
    return index >= 0 && processor.matrix.isSourceBypassed (laneSourceName (lane + 1));
}

void PatternPage::pressRail (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const int row = railRowAt (p);
    if (row < 0)
        return;
    // A right press opens the route menu on lane rows; on the notes and play rows it goes on to
    // choose the section.
    if (row >= 1 && row <= 4 && e.mods.isRightButtonDown())
    {
        showModSourceRouteMenu (*this, &processor, laneSourceName (row), {});
        return;
    }
    // Returns after the switch so that toggling a bypass neither changes section nor arms a drag.
    if (railBypassArea (row).contains (p))
    {
        const auto name = laneSourceName (row);
        const bool known = modulationIndex (name, modulationSources) >= 0;
        processor.matrix.setSourceBypassed (name, ! known || ! processor.matrix.isSourceBypassed (name));
        repaint();
        return;
    }
    // This arms a drag without starting it; dragSource does that once the pointer has moved. There
    // is no return, so pressing a grip also chooses that lane's section.
    if (railGripArea (row).contains (p))
    {
        sourceDragLane = row;
        sourceDragStart = p;
        sourceDragStarted = false;
        sourceDragFromRoute = false;
    }
    if (row != section || patternListOpen)
    {
        // The part of the page on the wider side of the rail, chosen by which half the rail's
        // centre lies in. The rail itself is left out.
        const auto& rail = sectionRailArea;
        const auto beside = rail.getCentreX() < getWidth() / 2
                                ? juce::Rectangle<int>::leftTopRightBottom (rail.getRight(), 0, getWidth(), getHeight())
                                : juce::Rectangle<int>::leftTopRightBottom (std::min (rail.getX(), 0), 0, rail.getX(), getHeight());
        // Created before the list closes or the section changes, while the old content is still in
        // place, and kept until selectSection has run.
        std::unique_ptr<ease::StillCapture> still;
        if (isShowing() && ! beside.isEmpty())
            still = std::make_unique<ease::StillCapture> (*this, beside, 0.18f);
        if (patternListOpen)
            closePatternList();
        selectSection (row);
    }
}

// Keeps the lane number and the source name in step, so change them here together. A lane of -1
// clears the name.
void PatternPage::setHoveredLaneSource (int lane)
{
    if (lane == hoveredLaneSource)
        return;
    hoveredLaneSource = lane;
    hoveredModSource = lane >= 0 ? laneSourceName (lane + 1) : juce::String();
}

void PatternPage::clearHoveredLaneSource()
{
    setHoveredLaneSource (-1);
}

void PatternPage::hoverRail (juce::Point<float> p)
{
    const int row = railRowAt (p);
    setHoveredLaneSource (row >= 1 && row <= 4 ? row - 1 : -1);
}

juce::MouseCursor::StandardCursorType PatternPage::railCursorAt (juce::Point<float> p) const
{
    const int row = railRowAt (p);
    if (row < 0)
        return juce::MouseCursor::NormalCursor;
    return railGripArea (row).contains (p) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::PointingHandCursor;
}

// Arms a drag from the current lane, stored as a row number. The route flag makes a release
// without a drag open the menu instead.
void PatternPage::armRouteDrag (juce::Point<float> p)
{
    sourceDragLane = currentLane() + 1;
    sourceDragStart = p;
    sourceDragStarted = false;
    sourceDragFromRoute = true;
}

// Takes a lane counted from one, hence the - 1 for its colour. The image starts out clear and is
// at least one pixel wide; the 24 pixel box leaves a transparent pixel above and below.
juce::Image PatternPage::laneDragImage (int lane) const
{
    juce::Image image (juce::Image::ARGB, std::max (1, sectionRailArea.getWidth()), 26, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> box { 0.0f, 1.0f, (float) image.getWidth(), 24.0f };
    g.setColour (laneColour (lane - 1));
    g.fillRect (box);
    g.setColour (palette::get().windowBackground);
    g.setFont (fonts::tab());
    g.drawText ("LANE " + juce::String (lane), box, juce::Justification::centred, false);
    return image;
}

void PatternPage::dragSource (const juce::MouseEvent& e)
{
    setMouseCursor (draggingHandCursor());
    // Movement under 4 pixels still counts as a click, which releaseSource depends on.
    if (sourceDragStarted || e.position.getDistanceFrom (sourceDragStart) < 4.0f || onStartDrag == nullptr)
        return;
    // Set before the callback, so further drag events return early and do not start a second drag.
    sourceDragStarted = true;
    onStartDrag (laneSourceName (sourceDragLane), *this, laneDragImage (sourceDragLane));
}

void PatternPage::releaseSource (const juce::MouseEvent& e)
{
    // Must run before the resets below, since it needs the lane and both flags.
    if (sourceDragFromRoute && ! sourceDragStarted)
        showModSourceRouteMenu (*this, &processor, laneSourceName (sourceDragLane), {});
    sourceDragLane = -1;
    sourceDragStarted = false;
    sourceDragFromRoute = false;
    // Runs after the drag state is cleared, so hover handling sees no drag in progress. The
    // repaint then removes a grip that was shown because of the drag.
    mouseMove (e);
    repaint (sectionRailArea.getIntersection (getLocalBounds()));
}
} // namespace brevalon
