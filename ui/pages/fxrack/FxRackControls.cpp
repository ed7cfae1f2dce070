// The FX page's children: where resized puts them, which tail controls each
// tab shows, how the slot and editor controls are rebuilt when the rack
// changes, and how their dimmed and accent state follows the rack.

#include "ui/pages/fxrack/FxRackPage.h"

#include "ui/lookandfeel/ComponentProps.h"

namespace brevalon
{
namespace
{
    constexpr int cellWidth = 56, cellHeight = 56, rowPitch = 60;

    // Sets "moduleOff" and repaints, only when it changes; true then.
    bool setModuleOff (juce::Component& c, bool off)
    {
        if (getFlag (c, props::moduleOff) == off)
            return false;
        setFlag (c, props::moduleOff, off);
        c.repaint();
        return true;
    }

    // Bare switches (no knob, no visible caption) are re-placed on the knobs'
    // centre line: the centre of the first knob inside its control, else the
    // middle of the cell.
    void centreBareSwitches (const std::vector<ParameterControl*>& controls)
    {
        int knobCentre = -1;
        for (auto* c : controls)
            if (auto* knob = c->getKnob())
            {
                knobCentre = knob->getBounds().getCentreY();
                break;
            }
        for (auto* c : controls)
        {
            if (c->getKnob() != nullptr || c->getCaptionLabel().isVisible())
                continue;
            const auto b = c->getBounds();
            const int centre = knobCentre >= 0 ? knobCentre : b.getHeight() / 2;
            c->setBounds (b.getX() + b.getWidth() / 2 - (b.getWidth() - 2) / 2, b.getY() + centre - 14, b.getWidth() - 2, 28);
        }
    }
} // namespace

void FxRackPage::resized()
{
    const int m = margin(), g = gap();
    const int innerWidth = contentBounds().getWidth();
    const int rh = contentBounds().getHeight() - g - stripHeight();

    if (const bool tall = getHeight() > 318; tall != tallLayout)
    {
        tallLayout = tall;
        for (auto& ring : traceHistory)
            ring.fill (0.0f);
    }

    // The tail section, tab by tab.
    for (int t = 0; t < 4; ++t)
    {
        std::vector<ParameterControl*> controls;
        for (auto& tc : tailControls)
            if ((int) tc.tab == t)
                controls.push_back (tc.control.get());
        const int n = (int) controls.size();
        if (n == 0)
            continue;
        const int columns = juce::jlimit (1, 5, (n + 1) / 2);
        const int rows = (n + columns - 1) / columns;
        const int usable = std::max (rh > 27 ? rh - 32 : -4, 0);
        const int y0 = m + stripHeight() + g + 28 + std::max ((usable - rowPitch * rows + 4) / 2, 0) + 2;
        const int x0 = (m + innerWidth) - 292 + std::max ((280 - cellWidth * columns) / 2, 0) + 6;
        for (int i = 0; i < n; ++i)
            controls[(size_t) i]->setBounds (x0 + cellWidth * (i % columns), y0 + rowPitch * (i / columns), cellWidth, cellHeight);
        centreBareSwitches (controls);
    }

    busStrip->setBounds (m + innerWidth - 290, m + stripHeight() + g + 32, 288, std::max (rh > 27 ? rh - 36 : -8, 0));
}

void FxRackPage::layoutTail()
{
    for (auto& tc : tailControls)
        if (const bool shown = (int) tc.tab == tailTab; tc.control->isVisible() != shown)
            tc.control->setVisible (shown);
    busStrip->setVisible (tailTab == 0);
}

void FxRackPage::rebuildSlotControls() {}

void FxRackPage::rebuildEditorControls() {}

bool FxRackPage::refreshControlStates()
{
    bool changed = false;

    // Each tab's power switch dims its controls; the DYN tab's never.
    const bool busOff = isSwitchOff ("fx-bus-on");
    const bool eqOff = isSwitchOff ("eq-on");
    for (auto& tc : tailControls)
    {
        const bool off = tc.tab == TailTab::eq ? eqOff : (tc.tab == TailTab::dyn ? false : busOff);
        changed |= setModuleOff (*tc.control, off);
    }
    changed |= setModuleOff (*busStrip, busOff);
    return changed;
}

void FxRackPage::updateStereoGlyph() {}

std::unique_ptr<juce::Component> FxRackPage::editorSecondLayer()
{
    return nullptr;
}
} // namespace brevalon
