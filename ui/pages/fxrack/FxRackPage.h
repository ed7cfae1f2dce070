#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/Popover.h"
#include "ui/pages/fxrack/BusStrip.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class BrevalonProcessor;

// The drawer's "FX" page: the six effect slots of the rack as cards across the
// top (the strip), and below them the active slot's editor, the signal diagram
// of the series chain and the two bus lanes, and the master tail section with
// its BUS, PLACE, EQ and DYN tabs.
//
// The page keeps nothing of the rack itself: everything lives in the
// processor's parameters, which it reads on its timer (so changes from the
// host, undo or a loaded sound show at the next tick) and writes as host
// gestures. Every control it makes reports a user's touch to flashSlot, which
// pulses the switch that keeps the touched control silent.
//
// Message thread only.
namespace brevalon
{
class FxRackPage : public juce::Component,
                   public juce::Timer,
                   public audit::OwnsParameters
{
public:
    enum class TailTab : int
    {
        bus = 0,
        place,
        eq,
        dyn
    };

    struct TailControl
    {
        TailTab tab;
        std::unique_ptr<ParameterControl> control;
    };

    static constexpr int slotCount = 6;
    static constexpr int traceLength = 120;

    explicit FxRackPage (BrevalonProcessor& processor);
    ~FxRackPage() override;

    // Selects tail tab t (clamped to 0..3), cross-fading the tail section when
    // it changes.
    void showTailTab (int t);
    int getTailTab() const noexcept { return tailTab; }

    // The tab's power parameter: "fx-bus-on" for BUS and PLACE, "eq-on" for EQ,
    // "dyn-on" for DYN.
    static const char* tailPowerParameterId (int tab);

    //==== Slot colours and values ==============================================
    juce::Colour slotAccentColour (int slot) const;
    float slotParameterValue (int slot, int index) const;

    //==== Geometry (page coordinates) ==========================================
    bool isRackEmpty() const;
    int stripHeight() const;
    juce::Rectangle<int> slotBounds (int slot) const;
    juce::Rectangle<int> belowStripBounds() const;
    // 0 slot editor, 1 tail, 2 signal.
    juce::Rectangle<int> regionBounds (int region) const;
    // A slot's picture and level bar, on a tall page only.
    juce::Rectangle<int> slotTraceBounds (int slot) const;
    // The inline effect palette, while the rack is empty.
    juce::Rectangle<int> paletteArea() const;
    // The signal region below its heading.
    juce::Rectangle<int> signalArea() const;
    juce::Rectangle<int> stripBounds() const;
    juce::Rectangle<int> contentBounds() const;
    juce::Rectangle<int> tailTabRowBounds() const;
    juce::Rectangle<int> tailPowerBounds() const;
    juce::Rectangle<int> tailSectionBounds() const;

    //==== Slots ================================================================
    int slotType (int slot) const;
    int slotLane (int slot) const;
    // The selected slot when it holds an effect, else the first that holds
    // one, else -1.
    int activeSlot() const;

    // Called by every control of the page after a touch: a slot's with its
    // slot, the tail section's with -2.
    void flashSlot (int target);

    //==== Controls =============================================================
    void layoutTail();
    void rebuildSlotControls();
    void rebuildEditorControls();
    // Brings "moduleOff" and "panelAccent" of the controls up to date; true
    // when any changed.
    bool refreshControlStates();
    void updateStereoGlyph();
    std::unique_ptr<juce::Component> editorSecondLayer();

    //==== What tests and the editor read =======================================
    const std::vector<TailControl>& getTailControls() const noexcept { return tailControls; }
    BusStrip* getBusStrip() const noexcept { return busStrip.get(); }
    juce::AudioProcessorParameter* slotTypeParameter (int slot) const { return slotTypeParameters[(size_t) slot]; }
    juce::AudioProcessorParameter* slotLaneParameter (int slot) const { return slotLaneParameters[(size_t) slot]; }
    int lastSeenType (int slot) const { return lastSlotType[(size_t) slot]; }
    int lastSeenLane (int slot) const { return lastSlotLane[(size_t) slot]; }
    int getSelectedSlot() const noexcept { return selectedSlot; }
    MoreGlyph& getMoreGlyph() noexcept { return moreGlyph; }

    juce::StringArray ownedParameterIds() const override;

    //==== juce::Component, juce::Timer =========================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void makeTailControl (TailTab tab, ControlSpec spec);
    void paintSlotCard (juce::Graphics&, int slot);
    void paintSlotTrace (juce::Graphics&, int slot);
    void paintEmptyRackPalette (juce::Graphics&);
    void paintTailHeader (juce::Graphics&);
    void paintRouting (juce::Graphics&);
    juce::Colour pulseColour (int target, juce::Colour c) const;
    // The page's margin and gap, rounded from the palette.
    static int margin();
    static int gap();

    // The 200 ms switch glow and the 800 ms pulse (targets: slot 0..5, -2 the
    // tail section, -1 none), and the slot and lane level traces.
    float glowLevel = 0.0f, pulseLevel = 0.0f;
    int glowTarget = -1, pulseTarget = -1;
    double lastTickMs = 0.0;
    std::array<std::array<float, traceLength>, slotCount + 2> traceHistory {};
    int traceWriteIndex = 0;
    std::array<float, slotCount> pictureSignature {};
    bool tallLayout = false;

    MoreGlyph moreGlyph { "fx" };

    BrevalonProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    std::array<juce::AudioProcessorParameter*, slotCount> slotTypeParameters {};
    std::array<juce::AudioProcessorParameter*, slotCount> slotLaneParameters {};

    std::array<std::vector<std::unique_ptr<ParameterControl>>, slotCount> slotControls;
    std::vector<std::unique_ptr<ParameterControl>> editorControls, editorSwitches;
    int editorMode = -1;
    std::vector<TailControl> tailControls;
    std::unique_ptr<BusStrip> busStrip;

    int selectedSlot = 0;
    int tailTab = 0;

    std::array<int, slotCount> lastSlotType {}, lastSlotLane {};
    std::array<bool, slotCount> lastSlotActive {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRackPage)
};
} // namespace brevalon
