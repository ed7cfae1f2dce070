// Where everything of the FX page lies: the slot strip, the three regions
// below it and the tail header. Painting, hit testing and layout share it.

#include "ui/pages/fxrack/FxRackPage.h"

#include "ui/lookandfeel/Palette.h"

namespace brevalon
{
namespace
{
    constexpr int compactStripHeight = 78;
    constexpr int tallFrom = 319;   // page height from which the strip grows
    constexpr int tailWidth = 292;  // region 1
    constexpr int editorWidth = 348; // region 0
} // namespace

int FxRackPage::margin()
{
    return juce::roundToInt (palette::get().layoutGapE);
}

int FxRackPage::gap()
{
    return juce::roundToInt (palette::get().layoutGapD);
}

bool FxRackPage::isRackEmpty() const
{
    for (int s = 0; s < slotCount; ++s)
        if (slotType (s) != 0)
            return false;
    return true;
}

int FxRackPage::stripHeight() const
{
    if (getHeight() < tallFrom || isRackEmpty())
        return compactStripHeight;
    return std::max (compactStripHeight, contentBounds().getHeight() - 148);
}

juce::Rectangle<int> FxRackPage::contentBounds() const
{
    const int m = margin();
    return { m, m, std::max (getWidth() - 2 * m, 0), std::max (getHeight() - 2 * m, 0) };
}

juce::Rectangle<int> FxRackPage::stripBounds() const
{
    const int m = margin();
    return { m, m, contentBounds().getWidth(), stripHeight() };
}

juce::Rectangle<int> FxRackPage::slotBounds (int slot) const
{
    const int m = margin(), g = gap();
    const int inner = contentBounds().getWidth();
    const int w = (inner - 5 * g) / 6;
    const int x = m + slot * (g + w);
    return { x, m, slot == slotCount - 1 ? m + inner - x : w, stripHeight() };
}

juce::Rectangle<int> FxRackPage::belowStripBounds() const
{
    const int m = margin();
    const auto content = contentBounds();
    const int y = m + stripHeight() + gap();
    return { m, y, content.getWidth(), std::max (content.getHeight() + m - y, 0) };
}

juce::Rectangle<int> FxRackPage::regionBounds (int region) const
{
    const auto below = belowStripBounds();
    const int m = margin(), g = gap();
    const bool empty = isRackEmpty();
    const juce::Rectangle<int> tail (m + below.getWidth() - tailWidth, below.getY(), tailWidth, below.getHeight());
    const juce::Rectangle<int> editor (m, below.getY(), empty ? 0 : editorWidth, below.getHeight());
    switch (region)
    {
        case 0: return editor;
        case 1: return tail;
        default:
        {
            const int x = std::min (tail.getX() - g, editor.getRight() + g);
            const int w = empty ? 0 : std::max (tail.getX() - g - (editor.getRight() + g), 0);
            return { x, below.getY(), w, below.getHeight() };
        }
    }
}

juce::Rectangle<int> FxRackPage::slotTraceBounds (int slot) const
{
    if (getHeight() < tallFrom || slotType (slot) == 0 || stripHeight() == compactStripHeight)
        return {};
    const auto s = slotBounds (slot);
    return { s.getX() + 6, s.getY() + 22, std::max (s.getWidth() - 12, 0), std::max (s.getHeight() - 84, 0) };
}

juce::Rectangle<int> FxRackPage::paletteArea() const
{
    if (! isRackEmpty())
        return {};
    const auto below = belowStripBounds();
    return { margin(), below.getY(), std::max (below.getWidth() - gap() - tailWidth, 0), below.getHeight() };
}

juce::Rectangle<int> FxRackPage::signalArea() const
{
    const auto r = regionBounds (2);
    return { r.getX(), r.getY() + 22, r.getWidth(), std::max (r.getHeight() - 22, 0) };
}

juce::Rectangle<int> FxRackPage::tailTabRowBounds() const
{
    const int m = margin();
    const int right = m + std::max (0, getWidth() - 2 * m);
    return { right - 286, m + stripHeight() + gap() + 4, 248, 20 };
}

juce::Rectangle<int> FxRackPage::tailPowerBounds() const
{
    const int m = margin();
    const int right = m + std::max (0, getWidth() - 2 * m);
    return { right - 32, m + stripHeight() + gap() + 6, 26, 16 };
}

juce::Rectangle<int> FxRackPage::tailSectionBounds() const
{
    const int m = margin(), g = gap();
    const int rh = contentBounds().getHeight() - g - stripHeight();
    return { m + contentBounds().getWidth() - tailWidth, m + stripHeight() + g + 28, tailWidth, rh > 28 ? rh - 28 : 0 };
}
} // namespace brevalon
