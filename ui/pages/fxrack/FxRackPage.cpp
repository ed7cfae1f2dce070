/*
 * Builds the effects page and ties its controls to the processor's parameters. The constructor
 * makes the bus strip and the tail controls, caches the slots' parameter pointers, records the
 * rack's present state, then builds and lays out the slot and editor controls before starting the
 * timer. Later steps read what earlier ones stored, so their order matters. Switching the tail tab
 * changes only page state, not a parameter. The page also reports the parameter ids it answers
 * for, limited to those the processor has.
 */
#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/fxrack/FxControlSpecs.h"
#include "ui/pages/fxrack/FxRackHelpers.h"

namespace brevalon
{
namespace
{
    using TailTab = FxRackPage::TailTab;

    // The tail section's controls in creation order, with the tab each sits on
    // (the BUS tab holds the bus strip only).
    constexpr ControlSpec tailSpecs[] = {
        { .parameterId = "fx-lane-a-pan", .label = "A Pan", .centred = true },
        { .parameterId = "fx-lane-a-width", .label = "A Width", .centred = true, .valueTextProvider = &fxrack::laneAWidthText },
        { .parameterId = "fx-lane-a-mute", .label = "", .switchText = "A MUTE" },
        { .parameterId = "fx-lane-b-pan", .label = "B Pan", .centred = true },
        { .parameterId = "fx-lane-b-width", .label = "B Width", .centred = true, .valueTextProvider = &fxrack::laneBWidthText },
        { .parameterId = "fx-lane-b-mute", .label = "", .switchText = "B MUTE" },
        { .parameterId = "eq-low", .label = "Low", .centred = true },
        { .parameterId = "eq-mid", .label = "Mid", .centred = true },
        { .parameterId = "eq-high", .label = "High", .centred = true },
        { .parameterId = "multiband-low", .label = "MB Low", .centred = true },
        { .parameterId = "multiband-mid", .label = "MB Mid", .centred = true },
        { .parameterId = "multiband-high", .label = "MB High", .centred = true },
        { .parameterId = "eq-mid-freq", .label = "Mid Freq" },
        { .parameterId = "compressor-threshold", .label = "Thresh" },
        { .parameterId = "compressor-ratio", .label = "Ratio" },
        { .parameterId = "compressor-release", .label = "Release" },
        { .parameterId = "sidechain-mix", .label = "Sidechain" },
        { .parameterId = "transient-attack", .label = "Trans Att", .centred = true },
        { .parameterId = "transient-sustain", .label = "Trans Sus", .centred = true },
    };
    // Entry i is the tab of tailSpecs[i], so both tables must be edited together: 0 to 5 are
    // PLACE, 6 ("eq-low") to 12 ("eq-mid-freq") EQ, and 13 ("compressor-threshold") to 18 DYN.
    constexpr TailTab tailTabs[] = { TailTab::place, TailTab::place, TailTab::place, TailTab::place, TailTab::place,
                                     TailTab::place, TailTab::eq,    TailTab::eq,    TailTab::eq,    TailTab::eq,
                                     TailTab::eq,    TailTab::eq,    TailTab::eq,    TailTab::dyn,   TailTab::dyn,
                                     TailTab::dyn,   TailTab::dyn,   TailTab::dyn,   TailTab::dyn };
    // Catches a missing or extra entry at compile time, but not two entries in the wrong order.
    static_assert (std::size (tailSpecs) == std::size (tailTabs));

    const specs::RegisterTable tailTable { "fx rack tail section", tailSpecs };

    // The page's rate while nothing animates.
    int idleIntervalMs()
    {
        // Caps the rate at 12 ticks a second: a frame rate of 60 gives 1000 / 12 = 83 ms, while a
        // frame rate of 10 gives 100 ms.
        return 1000 / std::min (frameRate(), 12);
    }
} // namespace

FxRackPage::FxRackPage (BrevalonProcessor& p) : processor (p), parameters (p.parameters)
{
    const auto& pal = palette::get();
    busStrip = std::make_unique<BusStrip> (processor, std::vector<BusStrip::Spec> {
                                                          { "fx-send", "SEND", pal.traceLight },
                                                          { "fx-lane-a", "BUS A", pal.accentCool },
                                                          { "fx-lane-b", "BUS B", pal.accentDefault },
                                                          { "fx-feedback", "FEEDBK", pal.destructive },
                                                          { "fx-duck", "DUCK", pal.modulation },
                                                          { "fx-dry-level", "DRY", pal.traceLight },
                                                      });
    // The strip is not among tailControls, so it needs its own hook to report touches under the
    // tail section's target.
    busStrip->onTouched = [this] { flashSlot (-2); };
    addAndMakeVisible (*busStrip);

    for (size_t i = 0; i < std::size (tailSpecs); ++i)
        makeTailControl (tailTabs[i], tailSpecs[i]);

    // Ids count slots from 1, arrays from 0: s = 0 looks up "fx-slot1" and "fx-slot1-lane". An
    // unknown id leaves a null pointer, which the next loop tests for the lane, so this loop must
    // run first.
    for (int s = 0; s < slotCount; ++s)
    {
        const juce::String n (s + 1);
        slotTypeParameters[(size_t) s] = parameters.getParameter ("fx-slot" + n);
        slotLaneParameters[(size_t) s] = parameters.getParameter ("fx-slot" + n + "-lane");
    }

    for (int s = 0; s < slotCount; ++s)
    {
        lastSlotType[(size_t) s] = slotType (s);
        // A slot without a lane parameter counts as on lane A.
        lastSlotLane[(size_t) s] = slotLaneParameters[(size_t) s] != nullptr ? slotLane (s) : 1;
        lastSlotActive[(size_t) s] = isSlotActive (s);
    }

    // activeSlot() gives -1 for an empty rack; raising it to 0 keeps selectedSlot a valid array
    // index.
    selectedSlot = std::max (0, activeSlot());

    moreGlyph.makeContent = [this] { return editorSecondLayer(); };
    addAndMakeVisible (moreGlyph);

    // The controls must exist before refreshControlStates() can set their state.
    rebuildSlotControls();
    rebuildEditorControls();
    layoutTail();
    refreshControlStates();

    startTimer (idleIntervalMs());
}

FxRackPage::~FxRackPage()
{
    // The Timer base outlives the page's members during destruction, so the timer is stopped here,
    // while everything a tick would use still exists.
    stopTimer();
}

const char* FxRackPage::tailPowerParameterId (int tab)
{
    // The cases are TailTab values, eq = 2 and dyn = 3; any other number falls to the bus switch.
    switch (tab)
    {
        case 2: return "eq-on";
        case 3: return "dyn-on";
        default: return "fx-bus-on";
    }
}

void FxRackPage::showTailTab (int t)
{
    // Clamping comes before the comparison: 7 becomes 3, so with DYN already showing there is no
    // fade.
    t = juce::jlimit (0, 3, t);
    // Made before tailTab changes, while the old tab is still laid out, and kept alive until the
    // function returns, after the new layout.
    std::unique_ptr<ease::StillCapture> fade;
    if (t != tailTab)
        fade = std::make_unique<ease::StillCapture> (*this, tailSectionBounds(), 0.18f);
    tailTab = t;
    layoutTail();
    repaint();
}

void FxRackPage::makeTailControl (TailTab tab, ControlSpec spec)
{
    tailControls.push_back ({ tab, makePageControl (spec, [this] { flashSlot (-2); }) });
}

juce::Colour FxRackPage::slotAccentColour (int slot) const
{
    // The qualifier is needed because the member of the same name hides the helper.
    return fxrack::slotAccentColour (parameters, slot);
}

float FxRackPage::slotParameterValue (int slot, int index) const
{
    return fxrack::slotParameterValue (parameters, slot, index);
}

juce::StringArray FxRackPage::ownedParameterIds() const
{
    juce::StringArray ids;
    // Skips ids the processor lacks, so callers can offer every possible suffix for each slot.
    const auto add = [&] (const juce::String& id)
    {
        if (parameters.getParameter (id) != nullptr)
            ids.add (id);
    };
    for (int s = 0; s < slotCount; ++s)
    {
        const juce::String slot = "fx-slot" + juce::String (s + 1);
        for (const char* suffix : { "", "-lane", "-on", "-note" })
            add (slot + suffix);
        // Every effect parameter of the slot: the editor shows each once its
        // effect is chosen.
        for (const char* id : fxrack::slotParameterIdTable[s])
            add (id);
    }
    // Beyond the slots, only the chain switch and the three power switches are listed; the ids in
    // tailSpecs and the bus strip's are not added here.
    add ("fx-chain-ab");
    for (const char* id : { "fx-bus-on", "eq-on", "dyn-on" })
        add (id);
    return ids;
}
} // namespace brevalon
