/*
 * Implements the editor's overlay and the small header controls that go with it. Pressing a
 * MoreGlyph builds a component and hands it to the Popover found for its window, which places it
 * beside the glyph, fades it in and holds it until a press outside, Escape or another show removes
 * it. The glyph's own address serves as the owner token, so whether it is open is asked of the
 * popover and not stored twice. RiseGlyph and SegmentRun keep only what they display: a press is
 * reported through a callback, and the owner sets the new state.
 */
#include "ui/controls/Popover.h"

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
    // One registry for all editors in the process, created on first use; popovers enter it in
    // their constructor and leave it in their destructor.
    InstanceRegistry<Popover>& popovers()
    {
        static InstanceRegistry<Popover> registry;
        return registry;
    }

    // The half-pixel inset centres a one-pixel outline on whole pixels: a 20 px wide glyph gives
    // 0.5 to 19.5. The size is held at zero so that a component not yet laid out gives no negative
    // rectangle.
    juce::Rectangle<float> glyphWell (const juce::Component& c)
    {
        return { 0.5f, 0.5f, std::max ((float) c.getWidth() - 1.0f, 0.0f), std::max ((float) c.getHeight() - 1.0f, 0.0f) };
    }

    juce::Rectangle<float> glyphInner (const juce::Component& c)
    {
        return { 2.0f, 2.0f, std::max ((float) c.getWidth() - 4.0f, 0.0f), std::max ((float) c.getHeight() - 4.0f, 0.0f) };
    }

    // The well of a small header glyph, lit (open, raised) or washed when hovered.
    void paintGlyphChrome (juce::Graphics& g, const juce::Component& c, bool lit, bool hovered)
    {
        const auto& p = palette::get();
        draw::well (g, glyphWell (c), p.controlCorner);
        if (! lit && ! hovered)
            return;
        // Lit wins over hovered, so an open glyph does not change its fill under the pointer.
        g.setColour (lit ? p.surface.interpolatedWith (juce::Colours::white, 0.1f) : juce::Colours::white.withAlpha ((juce::uint8) 10));
        g.fillRoundedRectangle (glyphInner (c), p.chipCorner);
    }
} // namespace

//==============================================================================
Popover::Popover()
{
    popovers().add (*this);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
}

Popover::~Popover()
{
    // The animator belongs to the desktop and outlives this object, so a fade still running on the
    // content is stopped before the content is destroyed.
    popovers().remove (*this);
    juce::Desktop::getInstance().getAnimator().cancelAnimation (content.get(), false);
}

Popover* Popover::current()
{
    return popovers().newest();
}

Popover* Popover::forComponent (const juce::Component& near)
{
    return popovers().nearestTo (near);
}

int Popover::liveCount()
{
    return popovers().size();
}

void Popover::show (juce::Component& anchorComponent, juce::Rectangle<int> area, std::unique_ptr<juce::Component> newContent,
                    const void* newOwner, std::function<void()> whenDismissed)
{
    // Whatever is up goes first, and its onDismiss runs before any field is set for the new
    // content. Passing null content therefore just closes the popover.
    dismiss (true);
    if (newContent == nullptr)
        return;

    content = std::move (newContent);
    owner = newOwner;
    onDismiss = std::move (whenDismissed);
    // The anchor is held weakly and becomes null if its component is deleted while the content is
    // up. The owner is only ever compared by address.
    anchor = &anchorComponent;
    anchorArea = area;

    addAndMakeVisible (*content);
    // Placement reads the content's own width and height, so the content must have its size before
    // it is passed in.
    positionContent();
    toFront (false);
    content->setAlpha (0.0f);
    // The target bounds are those it already has, so only the alpha moves, from 0 to 1 in 110 ms.
    juce::Desktop::getInstance().getAnimator().animateComponent (content.get(), content->getBounds(), 1.0f, 110, false, 1.0, 1.0);
    // Focus lets keyPressed receive Escape, and JUCE expects a component to be on screen when it
    // grabs focus. The call is qualified because isShowing (owner) hides the inherited method.
    if (juce::Component::isShowing())
        grabKeyboardFocus();
    repaint();
}

void Popover::dismiss (bool animated)
{
    // Dismissing an empty popover does nothing, so onDismiss runs at most once for each show.
    if (content == nullptr)
        return;

    // The still has to be taken while the content is a child. The margin of 24 covers the shadow
    // painted around it, 18 of radius plus 6 of downward offset.
    std::optional<ease::StillCapture> still;
    if (animated)
        still.emplace (*this, content->getBounds().expanded (24), 0.18f);

    juce::Desktop::getInstance().getAnimator().cancelAnimation (content.get(), false);
    removeChildComponent (content.get());
    content.reset();
    owner = nullptr;
    anchor = nullptr;
    repaint();

    // The callback is moved out and run last, when the popover is already empty. It may then call
    // show again without its new onDismiss being overwritten here.
    auto callback = std::move (onDismiss);
    onDismiss = nullptr;
    if (callback != nullptr)
        callback();
    // The still's fade starts as it goes out of scope.
}

void Popover::positionContent()
{
    if (content == nullptr)
        return;
    // The area is kept in the anchor's coordinates and converted on each call, so a resized editor
    // places the content against the anchor's present position.
    auto a = anchorArea;
    if (auto* anchored = anchor.get())
        a = getLocalArea (anchored, anchorArea);

    const int cw = content->getWidth(), ch = content->getHeight();
    const int W = getWidth(), H = getHeight();

    // Right edges are aligned, then x is held at least 4 px inside the overlay. With W = 800 and
    // cw = 200, an anchor ending at 500 gives 300, one ending at 60 gives -140 and so 4, and one
    // ending at 799 gives 599 and so 596. Content too wide to fit starts at 4.
    int x = a.getRight() - cw;
    const int maxX = std::max (W - cw - 4, 4);
    x = x <= 3 ? 4 : std::min (maxX, x);

    int y = 0;
    // Goes below when there is at least as much room there as above, or when the space above
    // cannot hold the content and its gap. With H = 600 and an anchor from 400 to 420, a height of
    // 150 goes above at 246. A height of 450 does not fit above, so it starts at 424 and is pulled
    // up to 146 by the limit that follows, overlapping the anchor.
    if (H - a.getBottom() >= a.getY() || a.getY() < ch + 4)
        y = a.getBottom() + 4;
    else
        y = a.getY() - ch - 4;
    const int maxY = std::max (H - ch - 4, 4);
    y = y < 4 ? 4 : std::min (maxY, y);

    content->setBounds (x, y, cw, ch);
}

bool Popover::isShowing (const void* contentOwner) const
{
    // The content test matters for a null owner, which would otherwise match an empty popover.
    return content != nullptr && owner == contentOwner;
}

bool Popover::hitTest (int, int)
{
    // While content is up the whole overlay takes the mouse; this is how a press outside the
    // content reaches mouseDown, and why that press closes the popover without also working the
    // control beneath.
    return content != nullptr;
}

void Popover::mouseDown (const juce::MouseEvent& e)
{
    if (content != nullptr && ! content->getBounds().contains (e.getEventRelativeTo (this).getPosition()))
        dismiss (true);
}

bool Popover::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Escape with Shift, Ctrl or Alt is left unhandled, as is every other key, so that it can
    // travel on to the parent components.
    if (content != nullptr && key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown()
        && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        dismiss (true);
        return true;
    }
    return false;
}

void Popover::resized()
{
    positionContent();
}

void Popover::paint (juce::Graphics& g)
{
    if (content == nullptr)
        return;
    const auto& p = palette::get();
    const auto r = content->getBounds();
    // A component paints before its children, so shadow and border lie under the content. The
    // border rectangle is half a pixel larger on each side, which puts the 1 px line just outside
    // the content's edge.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 140), 18, { 0, 6 }).drawForRectangle (g, r);
    g.setColour (p.accent.withAlpha ((juce::uint8) 140));
    g.drawRoundedRectangle (r.toFloat().expanded (0.5f), p.popupCorner + 0.5f, 1.0f);
}

//==============================================================================
MoreGlyph::MoreGlyph (const juce::String& name)
{
    setName (name);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

MoreGlyph::~MoreGlyph()
{
    stopTimer();
    // No popover may keep naming a glyph that has gone.
    popovers().forEach ([this] (Popover& popover)
    {
        if (popover.isShowing (this))
            popover.dismiss (false);
    });
}

bool MoreGlyph::isOpen() const
{
    auto* popover = Popover::forComponent (*this);
    return popover != nullptr && popover->isShowing (this);
}

void MoreGlyph::open()
{
    auto* popover = Popover::forComponent (*this);
    if (popover == nullptr || makeContent == nullptr)
        return;
    // Opening while already open closes, which makes the same call a toggle.
    if (popover->isShowing (this))
    {
        popover->dismiss (true);
        return;
    }
    // The new content is built while the old is still up. If makeContent returns null, the old
    // content is closed all the same and nothing replaces it.
    auto newContent = makeContent();
    popover->dismiss (true);
    if (newContent != nullptr)
    {
        // The dismissal repaint returns the glyph to its unlit look; the safe pointer makes it a
        // no-op once the glyph is gone.
        popover->show (*this, getLocalBounds(), std::move (newContent), this,
                       [glyph = juce::Component::SafePointer<MoreGlyph> (this)]
                       {
                           if (glyph != nullptr)
                               glyph->repaint();
                       });
    }
    repaint();
}

void MoreGlyph::watch (juce::AudioProcessorValueTreeState& tree, const juce::StringArray& ids)
{
    watched.clear();
    // Ids the tree does not know are skipped. The pointers are borrowed from the tree, so its
    // parameters must outlive the polling, which reads them four times a second.
    for (const auto& id : ids)
        if (auto* parameter = tree.getParameter (id))
            watched.push_back (parameter);
    changed = anyChanged();
    if (! watched.empty())
        startTimer (250);
}

bool MoreGlyph::anyChanged() const
{
    for (auto* parameter : watched)
        if (std::abs (parameter->getValue() - parameter->getDefaultValue()) > 1.0e-4f)
            return true;
    return false;
}

void MoreGlyph::timerCallback()
{
    const bool now = anyChanged();
    // Repaints only when the answer flips, not on each tick.
    if (now != changed)
    {
        changed = now;
        repaint();
    }
}

void MoreGlyph::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const bool open = isOpen();
    paintGlyphChrome (g, *this, open, hovered);
    g.setColour (open ? dimIfModuleOff (this, p.accent).brighter (0.2f) : (hovered ? p.textPrimary : p.textSecondary));
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    // Three dots 5 px apart around the centre: in a 20 px wide glyph their centres are at 5, 10
    // and 15.
    for (int k = -1; k <= 1; ++k)
        g.fillEllipse (juce::Rectangle<float> (2.6f, 2.6f).withCentre ({ cx + 5.0f * (float) k, cy }));
    if (changed)
    {
        g.setColour (p.accent);
        g.fillEllipse ((float) getWidth() - 5.5f, 1.5f, 4.0f, 4.0f);
    }
}

void MoreGlyph::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        open();
}

void MoreGlyph::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void MoreGlyph::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
RiseGlyph::RiseGlyph()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void RiseGlyph::setRaised (bool shouldBeRaised)
{
    if (raised == shouldBeRaised)
        return;
    raised = shouldBeRaised;
    repaint();
}

void RiseGlyph::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    paintGlyphChrome (g, *this, raised, hovered);
    const float l = ease::follow (this, 0, raised ? 1.0f : 0.0f, 0.2f);
    const float cx = (float) getWidth() / 2.0f, cy = (float) getHeight() / 2.0f;
    // Maps 0..1 to -2..2. At -2 the middle point lies above the ends and the chevron points up; at
    // 2 it points down, and halfway it is a flat line.
    const float d = 4.0f * l - 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - d);
    chevron.lineTo (cx, cy + d);
    chevron.lineTo (cx + 4.0f, cy - d);
    g.setColour (raised ? p.accent.brighter (0.2f) : (hovered ? p.textPrimary : p.textSecondary));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void RiseGlyph::mouseDown (const juce::MouseEvent& e)
{
    // The raised state is not touched here; the chevron turns only when the owner calls setRaised.
    if (e.mods.isLeftButtonDown() && onClick != nullptr)
        onClick();
}

void RiseGlyph::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void RiseGlyph::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

//==============================================================================
SegmentRun::SegmentRun()
    : colour (palette::get().accent)
{
}

void SegmentRun::setSegments (juce::StringArray newLabels, int newSelected)
{
    // Unchanged input returns early, so owners may call this on every refresh. The selected index
    // is not clamped: one outside the labels simply highlights nothing.
    if (newLabels == labels && newSelected == selected)
        return;
    labels = std::move (newLabels);
    selected = newSelected;
    repaint();
}

int SegmentRun::perRow() const
{
    const int n = labels.size();
    // Zero columns, or more columns than labels, means a single row. Without labels the result is
    // 0, which rowCount checks before dividing.
    return (columns <= 0 || columns > n) ? n : columns;
}

int SegmentRun::rowCount() const
{
    const int c = perRow();
    // Division rounded up: 7 labels in 3 columns make (7 + 2) / 3 = 3 rows.
    return c > 0 ? std::max (1, (labels.size() + c - 1) / c) : 1;
}

juce::Rectangle<int> SegmentRun::segmentBounds (int index) const
{
    const int n = labels.size();
    if (index < 0 || index >= n)
        return {};
    const int c = perRow(), r = rowCount();
    const int W = std::max (getWidth() - 4, 0), H = std::max (getHeight() - 4, 0);
    const int col = index % c, row = index / c;
    // Multiplying before dividing makes each segment end exactly where the next begins, with the
    // rounding spread along the row. A width of 100 in 3 columns has edges at 2, 35, 68 and 102,
    // so widths of 33, 33 and 34.
    const int x0 = 2 + W * col / c, x1 = 2 + W * (col + 1) / c;
    const int y0 = 2 + H * row / r, y1 = 2 + H * (row + 1) / r;
    return { x0, y0, x1 - x0, y1 - y0 };
}

int SegmentRun::indexAt (juce::Point<int> p) const
{
    for (int i = 0; i < labels.size(); ++i)
        if (segmentBounds (i).contains (p))
            return i;
    // Reached for the 2 px border and for the unfilled cells of a last row.
    return -1;
}

int SegmentRun::preferredWidth() const
{
    const auto font = fonts::tab();
    int w = 4;
    // Sums the labels as one row: text width rounded up plus 10, at least 18 each, on top of 4 for
    // the border on both sides.
    for (const auto& label : labels)
        w += std::max ((int) std::ceil (stringWidth (font, label)) + 10, 18);
    return w;
}

int SegmentRun::preferredHeight() const
{
    const int n = labels.size();
    const int c = columns <= 0 ? std::max (n, 1) : columns;
    const int rows = (n + c - 1) / c;
    // Each row takes 18 px plus 4 for the border, so 8 labels in 3 columns ask for 58; an empty
    // run still asks for one row, 22.
    return std::max (rows, 1) * 18 + 4;
}

void SegmentRun::paint (juce::Graphics& g)
{
    const int n = labels.size();
    if (n == 0)
        return;
    const auto& p = palette::get();
    draw::well (g, getLocalBounds().toFloat(), p.controlCorner);
    g.setFont (fonts::tab());
    // The selected chip is drawn first and without text, since the loop below draws every label on
    // top of it.
    if (selected >= 0 && selected < n)
        draw::chipButton (g, ease::bounds (this, segmentBounds (selected).toFloat()), {}, true, false, false, colour,
                          juce::Justification::centred, true);
    for (int i = 0; i < n; ++i)
    {
        const auto r = segmentBounds (i);
        if (i == hovered && i != selected)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 9));
            g.fillRoundedRectangle (r.toFloat(), p.chipCorner);
        }
        g.setColour (i == selected ? colour.brighter (0.15f) : (i == hovered ? p.textPrimary : p.textSecondary));
        g.drawText (labels[i], r, juce::Justification::centred, false);
    }
}

void SegmentRun::mouseMove (const juce::MouseEvent& e)
{
    const int at = indexAt (e.getPosition());
    setMouseCursor (at >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (at != hovered)
    {
        hovered = at;
        repaint();
    }
}

void SegmentRun::mouseExit (const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void SegmentRun::mouseDown (const juce::MouseEvent& e)
{
    const int at = indexAt (e.getPosition());
    // Pressing the selected segment again reports nothing, and the selection stays as it is until
    // the owner calls setSegments.
    if (at >= 0 && at != selected && onSelect != nullptr)
        onSelect (at);
}
} // namespace brevalon
