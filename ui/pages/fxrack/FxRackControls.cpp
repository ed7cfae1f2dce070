// The FX page's children: where resized puts them, which tail controls each
// tab shows, how the slot and editor controls are rebuilt when the rack
// changes, and how their dimmed and accent state follows the rack.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/params/ParameterTables.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxControlSpecs.h"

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

    // Sets "panelAccent" and repaints, only when it changes; true then.
    bool setAccent (juce::Component& c, juce::Colour colour)
    {
        const auto* v = c.getProperties().getVarPointer (props::panelAccent);
        if (v != nullptr && (juce::uint32) (juce::int64) *v == colour.getARGB())
            return false;
        setPanelAccent (c, colour);
        c.repaint();
        return true;
    }

    constexpr int delayType = 9, delayModeIndex = 7;
    // The DELAY parameters of the "Stereo" card: right offset, right feedback,
    // cross feed and low cut.
    constexpr int stereoCardIndices[] = { 16, 17, 18, 19 };

    std::vector<juce::Component*> componentsOf (const std::vector<std::unique_ptr<ParameterControl>>& controls)
    {
        std::vector<juce::Component*> list;
        for (auto& c : controls)
            if (c != nullptr)
                list.push_back (c.get());
        return list;
    }

    // Bare switches (no knob, no visible caption) are re-placed on the knobs'
    // centre line: the centre of the first knob inside its control, else the
    // middle of the cell.
    void centreBareSwitches (const std::vector<juce::Component*>& components)
    {
        int knobCentre = -1;
        for (auto* component : components)
            if (auto* c = dynamic_cast<ParameterControl*> (component); c != nullptr && c->getKnob() != nullptr)
            {
                knobCentre = c->getKnob()->getBounds().getCentreY();
                break;
            }
        for (auto* component : components)
        {
            auto* c = dynamic_cast<ParameterControl*> (component);
            if (c == nullptr || c->getKnob() != nullptr || c->getCaptionLabel().isVisible())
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

    placeSlotPictures();

    // The slot cards' quick controls: above the picture on a tall page, else
    // under the title row.
    for (int s = 0; s < slotCount; ++s)
    {
        const auto card = slotBounds (s);
        const int y = getHeight() < 319 || slotTraceBounds (s).isEmpty() ? card.getY() + 19 : card.getBottom() - 59;
        const auto& controls = slotControls[(size_t) s];
        for (size_t j = 0; j < controls.size(); ++j)
        {
            controls[j]->setBounds (card.getX() + cellWidth * (int) j + (card.getWidth() - 3 * cellWidth) / 2, y,
                                    cellWidth, cellHeight);
            controls[j]->setVisible (true);
        }
    }

    // The slot editor: its switches, then its knobs.
    for (auto* list : { &editorControls, &editorSwitches })
        for (auto& c : *list)
            if (c != nullptr)
                c->setVisible (true);
    updateStereoGlyph();
    {
        auto grid = componentsOf (editorSwitches);
        for (auto* c : componentsOf (editorControls))
            grid.push_back (c);
        const int editorHeight = isRackEmpty() ? 0 : std::max ((rh > 21 ? rh - 22 : 0) - 4, 0);
        layoutKnobGrid ({ m + 6, m + stripHeight() + g + 24, 336, editorHeight }, 6, grid);
    }

    {
        const auto r0 = regionBounds (0);
        const int mw = std::min (r0.getWidth(), 34);
        moreGlyph.setBounds (r0.getX() + r0.getWidth() - mw + (mw - 22) / 2, r0.getY() + 5, 22, 16);
    }

    // The tail section, tab by tab.
    for (int t = 0; t < 4; ++t)
    {
        std::vector<juce::Component*> controls;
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

void FxRackPage::layoutKnobGrid (juce::Rectangle<int> area, int maxColumns, const std::vector<juce::Component*>& controls)
{
    const int n = (int) controls.size();
    if (n == 0)
        return;
    const int columns = juce::jlimit (1, std::max (1, maxColumns), (n + 1) / 2);
    const int rows = (n + columns - 1) / columns;
    const int y0 = area.getY() + std::max ((area.getHeight() - rowPitch * rows + 4) / 2, 0);
    const int x0 = area.getX() + std::max ((area.getWidth() - cellWidth * columns) / 2, 0);
    for (int i = 0; i < n; ++i)
        controls[(size_t) i]->setBounds (x0 + cellWidth * (i % columns), y0 + rowPitch * (i / columns), cellWidth,
                                         cellHeight);
    centreBareSwitches (controls);
}

int FxRackPage::delayModeOf (int slot) const
{
    if (slotType (slot) != delayType)
        return 0;
    const juce::String id = "fx-slot" + juce::String (slot + 1) + "-"
                            + fxrack::effectParameters[delayType].parameter[delayModeIndex];
    auto* p = parameters.getParameter (id);
    if (p == nullptr)
        return 0;
    const float v = p->getValue();
    return v < 0.0f ? 0 : std::min ((int) (std::min (v, 1.0f) * 3.0f), 2);
}

std::unique_ptr<ParameterControl> FxRackPage::findControl (std::vector<std::unique_ptr<ParameterControl>>& pool,
                                                           const char* parameterId)
{
    if (parameterId == nullptr)
        return nullptr;
    for (auto it = pool.begin(); it != pool.end(); ++it)
        if (*it != nullptr && (*it)->getParameter() != nullptr && (*it)->parameterId() == parameterId)
        {
            auto control = std::move (*it);
            pool.erase (it);
            return control;
        }
    return nullptr;
}

std::unique_ptr<ParameterControl> FxRackPage::makePageControl (ControlSpec spec, std::function<void()> onPressed)
{
    fxrack::normaliseSpec (spec);
    auto control = std::make_unique<ParameterControl> (parameters, spec);
    fxrack::inkCaption (*control);
    control->onPressed = std::move (onPressed);
    addAndMakeVisible (*control);
    return control;
}

void FxRackPage::rebuildSlotControls()
{
    for (int s = 0; s < slotCount; ++s)
    {
        auto& controls = slotControls[(size_t) s];
        controls.clear();
        const int type = slotType (s);
        if (type == 0)
            continue;
        const auto specs = fxrack::slotControlSpecs (s, type);
        for (const int index : fxrack::editorControlOrder (type, delayModeOf (s)).first)
        {
            if (controls.size() == 3)
                break;
            if (index < 0 || index >= (int) specs.size() || specs[(size_t) index].parameterId == nullptr
                || parameters.getParameter (specs[(size_t) index].parameterId) == nullptr)
                continue;
            auto spec = specs[(size_t) index];
            // The cards have room for plain knobs only.
            if (spec.kind == 1)
                spec.kind = 0;
            else if (spec.kind == 4)
                spec.kind = 3;
            controls.push_back (makePageControl (spec, [this, s] { flashSlot (s); }));
        }
    }
    tintSlotControls();
    resized();
}

void FxRackPage::rebuildEditorControls()
{
    std::vector<std::unique_ptr<ParameterControl>> pool;
    for (auto* list : { &editorControls, &editorSwitches })
    {
        for (auto& c : *list)
            if (c != nullptr)
                pool.push_back (std::move (c));
        list->clear();
    }

    const int a = activeSlot();
    if (a < 0)
    {
        updateStereoGlyph();
        return;
    }

    const int type = slotType (a);
    const auto specs = fxrack::slotControlSpecs (a, type);
    editorMode = delayModeOf (a);
    const auto order = fxrack::editorControlOrder (type, editorMode);
    const auto fill = [&] (const std::vector<int>& indices, std::vector<std::unique_ptr<ParameterControl>>& into)
    {
        for (const int index : indices)
        {
            if (index < 0 || index >= (int) specs.size() || specs[(size_t) index].parameterId == nullptr
                || parameters.getParameter (specs[(size_t) index].parameterId) == nullptr)
            {
                into.push_back (nullptr);
                continue;
            }
            const auto& spec = specs[(size_t) index];
            if (auto reused = findControl (pool, spec.parameterId))
                into.push_back (std::move (reused));
            else
                into.push_back (makePageControl (spec, [this] { flashSlot (activeSlot()); }));
        }
    };
    fill (order.first, editorControls);
    fill (order.second, editorSwitches);

    tintSlotControls();
    updateStereoGlyph();
    resized();
}

void FxRackPage::tintControl (juce::Component& c, juce::Colour colour)
{
    c.getProperties().set (props::dialInk, (juce::int64) colour.getARGB());
    setFlag (c, props::lampRing, true);
    c.repaint();
}

void FxRackPage::tintSlotControls()
{
    for (int s = 0; s < slotCount; ++s)
        for (auto& c : slotControls[(size_t) s])
            tintControl (*c, slotAccentColour (s));
    if (const int a = activeSlot(); a >= 0)
        for (auto* list : { &editorControls, &editorSwitches })
            for (auto& c : *list)
                if (c != nullptr)
                    tintControl (*c, slotAccentColour (a));
}

bool FxRackPage::refreshControlStates()
{
    bool changed = false;

    for (int s = 0; s < slotCount; ++s)
    {
        const bool off = ! isSlotActive (s);
        const auto accent = slotAccentColour (s);
        for (auto& c : slotControls[(size_t) s])
        {
            changed |= setModuleOff (*c, off);
            changed |= setAccent (*c, accent);
        }
    }

    {
        const int a = activeSlot();
        const bool off = a < 0 || ! isSlotActive (a);
        const auto accent = a < 0 ? palette::get().accent : slotAccentColour (a);
        for (auto* list : { &editorControls, &editorSwitches })
            for (auto& c : *list)
                if (c != nullptr)
                {
                    changed |= setModuleOff (*c, off);
                    changed |= setAccent (*c, accent);
                }
    }

    // Each tab's power switch dims its controls.
    const bool busOff = isSwitchOff ("fx-bus-on");
    const bool eqOff = isSwitchOff ("eq-on");
    const bool dynOff = isSwitchOff ("dyn-on");
    for (auto& tc : tailControls)
    {
        const bool off = tc.tab == TailTab::eq ? eqOff : (tc.tab == TailTab::dyn ? dynOff : busOff);
        changed |= setModuleOff (*tc.control, off);
    }
    changed |= setModuleOff (*busStrip, busOff);
    return changed;
}

void FxRackPage::updateStereoGlyph()
{
    const int a = activeSlot();
    if (a >= 0 && slotType (a) == delayType)
    {
        juce::StringArray ids;
        for (const int index : stereoCardIndices)
            ids.add ("fx-slot" + juce::String (a + 1) + "-" + fxrack::effectParameters[delayType].parameter[index]);
        moreGlyph.watch (parameters, ids);
        moreGlyph.setVisible (true);
        return;
    }
    if (moreGlyph.isOpen())
        if (auto* popover = Popover::forComponent (*this))
            popover->dismiss (true);
    moreGlyph.setVisible (false);
}

std::unique_ptr<juce::Component> FxRackPage::editorSecondLayer()
{
    const int a = activeSlot();
    if (a < 0 || slotType (a) != delayType)
        return nullptr;
    auto card = std::make_unique<PopoverCard> (parameters, "Stereo");
    const auto colour = slotAccentColour (a);
    const auto specs = fxrack::slotControlSpecs (a, delayType);
    for (const int index : stereoCardIndices)
    {
        if (index >= (int) specs.size())
            continue;
        auto& knob = card->addKnob (specs[(size_t) index]);
        setPanelAccent (knob, colour);
        tintControl (knob, colour);
        knob.onPressed = [this] { flashSlot (activeSlot()); };
    }
    card->fitToContent();
    return card;
}
} // namespace brevalon
