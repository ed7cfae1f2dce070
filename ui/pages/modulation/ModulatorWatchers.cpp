// What keeps a modulator page's canvas in step with the parameters it draws:
// a watcher per parameter, the LFO page's switches and grid, the preset shape
// a pick on the shape selector draws, the synced rate and rise texts, and the
// LFO settings card of short panels.

#include "engine/modulation/Curves.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/TransportTiming.h"
#include "ui/controls/Card.h"
#include "ui/controls/GridStepper.h"
#include "ui/controls/SwitchStack.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/modulation/ShapeCurveModels.h"

namespace brevalon
{
namespace
{
    const juce::Identifier flatFields { "flatFields" };

    // Spaces gone, upper case, "BARS" read as "BAR" and a final "." as dotted.
    juce::String divisionKey (const juce::String& text)
    {
        auto key = text.removeCharacters (" \t").toUpperCase().replace ("BARS", "BAR");
        if (key.endsWithChar ('.'))
            key = key.dropLastCharacters (1) + "D";
        return key;
    }

    std::unique_ptr<SwitchStack> flatStack (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                            const char* off, const char* on)
    {
        auto stack = makeSwitchStack (state, { { id, off, on } });
        stack->getProperties().set (flatFields, true);
        return stack;
    }
} // namespace

void ModulatorPanel::buildCanvasWatchers (Page& page, const Entry& e)
{
    for (const auto& id : e.watchedIds)
        if (auto* parameter = state.getParameter (id))
            page.watchers.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { repaintCanvas(); }));
    if (e.lfo >= 1)
        buildLfoWatchers (page, e);
}

void ModulatorPanel::buildLfoWatchers (Page& page, const Entry& e)
{
    const int n = e.lfo;
    const juce::String L = "lfo" + juce::String (n);
    auto* shapeModel = dynamic_cast<LfoCurveModel*> (page.model.get());

    // A press on the shape selector arms the next "-wave" change to draw that
    // preset; automation and patch loads change "-wave" without a press.
    for (auto& control : page.modeControls)
        if (control->parameterId().endsWith ("-wave"))
            control->onPressed = [shapeModel]
            {
                if (shapeModel != nullptr)
                    shapeModel->applyPresetArmed = true;
            };

    for (const char* suffix : { "-wave", "-rate", "-sync", "-phase", "-delay", "-rise", "-smooth", "-amount", "-unipolar",
                                "-direction", "-grid", "-grid-down", "-levels" })
    {
        auto* parameter = state.getParameter (L + suffix);
        if (parameter == nullptr)
            continue;
        const bool wave = juce::String (suffix) == "-wave";
        page.watchers.push_back (std::make_unique<juce::ParameterAttachment> (*parameter, [this, wave, shapeModel, n] (float v)
        {
            if (wave && shapeModel != nullptr && shapeModel->applyPresetArmed)
            {
                shapeModel->applyPresetArmed = false;
                const int preset = std::min (71, (int) (juce::jlimit (0.0f, 1.0f, v) * 72.0f));
                // The page's own model: the watcher may run while another page shows.
                shapeModel->setNodes (presetShapeNodes (preset));
                LfoCurveModel::applyPresetTiming (state, n, preset);
            }
            repaintCanvas();
        }));
    }

    page.switchStacks[2] = flatStack (state, L + "-sync", "HZ", "BPM");
    page.switchStacks[2]->onSwitch = [this, L] (const juce::String& id, bool on)
    {
        if (id.endsWith ("-sync"))
            convertLfoRate (L, on);
    };
    page.switchStacks[3] = flatStack (state, L + "-unipolar", "BI", "UNI");
    page.switchStacks[4] = flatStack (state, L + "-rise-sync", "SEC", "BAR");
    page.switchStacks[5] = flatStack (state, L + "-voice", "ALL", "PER");
    for (size_t slot = 2; slot <= 5; ++slot)
        addAndMakeVisible (*page.switchStacks[slot]);

    page.gridStepper = std::make_unique<GridStepper> (state, L + "-grid", L + "-grid-down", "Grid");
    addAndMakeVisible (*page.gridStepper);

    page.snapParameterId = L + "-snap";
    if (auto* snap = state.getParameter (page.snapParameterId))
        page.watchers.push_back (std::make_unique<juce::ParameterAttachment> (*snap, [this] (float) { repaintCanvas(); }));

    const auto rateId = L + "-rate", syncId = L + "-sync";
    if (! page.controls.empty())
    {
        page.controls.front()->setValueTextProvider ([this, rateId, syncId]() -> juce::String
        {
            auto* rate = state.getParameter (rateId);
            auto* sync = state.getParameter (syncId);
            if (rate == nullptr || sync == nullptr || sync->getValue() < 0.5f)
                return {};
            const int row = std::min (23, (int) (juce::jlimit (0.0f, 1.0f, rate->getValue()) * 24.0f));
            return tempoDivisions[(size_t) row].name;
        });
        page.controls.front()->setTextParser ([this, syncId] (const juce::String& text) -> float
        {
            auto* sync = state.getParameter (syncId);
            if (sync == nullptr || ! (sync->getValue() > 0.5f))
                return -1.0f;
            const auto key = divisionKey (text);
            for (size_t i = 0; i < tempoDivisions.size(); ++i)
                if (divisionKey (tempoDivisions[i].name) == key)
                    return ((float) i + 0.5f) / 24.0f;
            return -1.0f;
        });
    }

    const auto riseId = L + "-rise", riseSyncId = L + "-rise-sync";
    for (auto* list : { &page.controls, &page.extraControls, &page.modeControls })
    {
        for (auto& control : *list)
        {
            if (! control->parameterId().endsWith ("-rise"))
                continue;
            control->setValueTextProvider ([this, riseId, riseSyncId]() -> juce::String
            {
                auto* rise = state.getParameter (riseId);
                auto* riseSync = state.getParameter (riseSyncId);
                if (rise == nullptr || riseSync == nullptr || ! (riseSync->getValue() > 0.5f))
                    return {};
                const int row = std::min (11, (int) (juce::jlimit (0.0f, 1.0f, rise->getValue()) * 12.0f));
                return barDivisions[(size_t) row].name;
            });
        }
    }

    if (auto* trigger = state.getParameter (L + "-trigger"))
        page.triggerWatcher = std::make_unique<juce::ParameterAttachment> (*trigger, [this] (float) { repaintCanvas(); });
}

//==============================================================================
bool ModulatorPanel::isLfoPage (int index) const
{
    return index >= 0 && index < pageCount() && pages[(size_t) index]->entry.lfo > 0;
}

juce::StringArray ModulatorPanel::lfoPopoverIds (int index) const
{
    if (! isLfoPage (index))
        return {};
    const juce::String L = "lfo" + juce::String (pages[(size_t) index]->entry.lfo);
    return { L + "-rise-sync", L + "-voice", L + "-grid", L + "-grid-down" };
}

std::unique_ptr<PopoverCard> ModulatorPanel::buildLfoPopover()
{
    if (current < 0 || current >= pageCount())
        return nullptr;
    const auto& e = pages[(size_t) current]->entry;
    auto card = std::make_unique<PopoverCard> (state, e.title);
    for (const auto* id : { &props::panelAccent, &props::brevalonPanelAccentSource })
        if (getProperties().contains (*id))
            card->getProperties().set (*id, getProperties()[*id]);
    if (e.lfo > 0)
    {
        const juce::String L = "lfo" + juce::String (e.lfo);
        card->addComponent (flatStack (state, L + "-rise-sync", "SEC", "BAR"), 0, "Rise");
        card->addComponent (flatStack (state, L + "-voice", "ALL", "PER"), 0, "Voice");
        card->addComponent (std::make_unique<GridStepper> (state, L + "-grid", L + "-grid-down", "Grid"), 64, {});
    }
    card->fitToContent();
    return card;
}

//==============================================================================
void ModulatorPanel::paintSwitchCaptions (juce::Graphics& g) const
{
    const auto* page = currentPagePointer();
    if (page == nullptr || page->modeControls.empty())
        return;
    const auto mode = modeColumnAreaOf (page);
    const std::pair<size_t, const char*> captions[] { { 3, "Polarity" }, { 4, "Rise" }, { 5, "Voice" } };
    g.setFont (fonts::make (10.5f, false, 0.0f, 1));
    g.setColour (palette::mutedInk());
    for (const auto& [slot, text] : captions)
    {
        const auto* stack = page->switchStacks[slot].get();
        if (stack == nullptr || ! stack->isVisible() || ! stack->getBounds().intersects (mode))
            continue;
        const auto r = stack->getBounds();
        g.drawFittedText (juce::String (text).toUpperCase(), { r.getX() - 2, r.getBottom(), r.getWidth() + 4, 12 },
                          juce::Justification::centred, 1, 0.8f);
    }
}
} // namespace brevalon
