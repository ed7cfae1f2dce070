/*
 * Draws one slide switch per on/off parameter and flips a parameter when its row is pressed.
 * Painting and hit testing share one row layout, which shrinks the rows when the height is short.
 * A press goes through the row's follower, and the follower's callback then asks for the repaint
 * that shows the new value.
 */
#include "ui/controls/SwitchStack.h"

#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"

#include <cmath>

namespace brevalon
{
// The three lists run in parallel, one element per row. A parameter the tree doesn't know gets a
// null in both lists instead of being skipped, which keeps later rows aligned. Such a row is still
// painted, always as off, and ignores presses. The pointers are read at every paint, so the
// parameters must outlive the stack.
SwitchStack::SwitchStack (juce::AudioProcessorValueTreeState& tree, std::vector<Entry> rows)
    : entries (std::move (rows))
{
    for (const auto& entry : entries)
    {
        auto* parameter = tree.getParameter (entry.parameterId);
        parameters.push_back (parameter);
        if (parameter != nullptr)
            followers.push_back (std::make_unique<ParameterFollower> (*parameter, [this] (float) { repaint(); }));
        else
            followers.push_back (nullptr);
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

SwitchStack::~SwitchStack() = default;

juce::StringArray SwitchStack::ownedParameterIds() const
{
    juce::StringArray ids;
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            ids.add (parameter->getParameterID());
    return ids;
}

int SwitchStack::preferredHeight() const
{
    // Each row takes 22 px plus a 3 px gap. For 3 rows this gives 80, at which rowBounds() uses
    // full rows with 4 px above and below.
    return 25 * (int) entries.size() + 5;
}

bool SwitchStack::isOn (int row) const
{
    if (row < 0 || row >= (int) parameters.size() || parameters[(size_t) row] == nullptr)
        return false;
    // The value is the normalised one from 0 to 1, and exactly 0.5 counts as off.
    return parameters[(size_t) row]->getValue() > 0.5f;
}

juce::Rectangle<int> SwitchStack::rowBounds (int row) const
{
    const int W = getWidth(), H = getHeight();
    // Counting at least one row keeps the division below valid for an empty list.
    const int n = std::max ((int) entries.size(), 1);
    const int pad = juce::jlimit (0, 4, std::max (0, H - 25 * n + 3) / 2);
    const int avail = std::max (H - 2 * pad, 0);
    // Rows shrink below 22 px when space is short, while the gaps stay at 3. With 3 rows in 60 px
    // the padding drops to 0 and each row gets (60 - 9 + 3) / 3 = 18 px, at y = 0, 21 and 42.
    // Spare height is split above and below the stack.
    const int rowHeight = std::min ((avail - 3 * n + 3) / n, 22);
    const int pitch = rowHeight + 3;
    const int total = n * pitch - 3;
    return { 1, pad + (avail - total) / 2 + row * pitch, W < 3 ? 0 : W - 2, std::max (rowHeight, 0) };
}

int SwitchStack::rowAt (juce::Point<int> p) const
{
    if (p.x <= 0 || p.x >= getWidth() - 1)
        return -1;
    for (int i = 0; i < (int) entries.size(); ++i)
    {
        const auto r = rowBounds (i);
        // Each row also accepts 2 px above and below itself. Neighbours overlap there, and the
        // upper row wins: with rows at 4 and 29, a press at y = 28 goes to the first.
        if (p.y >= r.getY() - 2 && p.y <= r.getBottom() + 2)
            return i;
    }
    return -1;
}

void SwitchStack::mouseDown (const juce::MouseEvent& e)
{
    const int row = rowAt (e.getEventRelativeTo (this).getPosition());
    if (row < 0 || followers[(size_t) row] == nullptr)
        return;
    // The new state is taken before the callback, so the callback and the parameter get the same
    // one even if the callback changes the parameter itself.
    const bool on = ! isOn (row);
    if (onSwitch != nullptr)
        onSwitch (entries[(size_t) row].parameterId, on);
    followers[(size_t) row]->setValueAsCompleteGesture (on ? 1.0f : 0.0f);
}

void SwitchStack::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const auto accent = accentFor (this);
    const auto well = palette::tinted (1, palette::wellColour());
    const auto lit = palette::contrastShade (accent, well);
    const auto font = fonts::forRole (fonts::Chip);
    g.setFont (font);

    for (int row = 0; row < (int) entries.size(); ++row)
    {
        const auto r = rowBounds (row).toFloat();
        const juce::Rectangle<float> area (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                                           std::max (r.getHeight() - 1.0f, 0.0f));
        // With this flag the background spans the full component width, but the thumb and the
        // texts stay inset as before.
        if (getFlag (*this, props::flushSides))
        {
            g.setColour (fieldFillColour (this));
            g.fillRect (juce::Rectangle<float> (0.0f, area.getY(), (float) getWidth(), area.getHeight()));
        }
        else
        {
            draw::well (g, area, p.controlCorner);
        }

        const juce::Rectangle<float> inner (area.getX() + 1.5f, area.getY() + 1.5f, std::max (area.getWidth() - 3.0f, 0.0f),
                                            std::max (area.getHeight() - 3.0f, 0.0f));
        const float half = inner.getWidth() / 2.0f;
        const bool on = isOn (row);
        // Each row passes a number of its own, so the rows' thumb positions are kept apart. At 0
        // the thumb covers the left half and at 1 the right one. Halfway, with an inner width of
        // 100, it starts 25 px in.
        const float position = ease::follow (this, 10 + row, on ? 1.0f : 0.0f, 0.2f);

        const juce::Rectangle<float> thumb (inner.getX() + position * half, inner.getY(), half, inner.getHeight());
        const float corner = std::max (p.controlCorner - 1.0f, 1.5f);
        g.setColour (accent.withAlpha ((juce::uint8) 61));
        g.fillRoundedRectangle (thumb, corner);
        g.setColour (accent.withAlpha ((juce::uint8) 191));
        g.drawRoundedRectangle ({ thumb.getX() + 0.5f, thumb.getY() + 0.5f, std::max (thumb.getWidth() - 1.0f, 0.0f),
                                  std::max (thumb.getHeight() - 1.0f, 0.0f) },
                                corner, 1.0f);

        const auto left = juce::Rectangle<float> (inner.getX(), inner.getY(), half, inner.getHeight()).toNearestInt();
        const auto right = juce::Rectangle<float> (inner.getX() + half, inner.getY(), half, inner.getHeight()).toNearestInt();
        const auto& entry = entries[(size_t) row];
        // The text colours follow the parameter itself, not the thumb, so they change at once
        // while the thumb may still be on its way.
        g.setColour (on ? p.textSecondary : lit);
        g.drawText (entry.offText.toUpperCase(), left, juce::Justification::centred, false);
        g.setColour (on ? lit : p.textSecondary);
        g.drawText (entry.onText.toUpperCase(), right, juce::Justification::centred, false);
    }
}

std::unique_ptr<SwitchStack> makeSwitchStack (juce::AudioProcessorValueTreeState& tree, std::vector<SwitchStack::Entry> entries)
{
    return std::make_unique<SwitchStack> (tree, std::move (entries));
}
} // namespace brevalon
