#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/Popover.h"
#include "ui/controls/SelectionPanel.h"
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

    // What the mouse is over: the answer of the hit test.
    enum class Part : int
    {
        none = 0,
        card,
        grip,
        power,
        remove,
        titleRow,
        lane,
        previousEffect,
        nextEffect,
        tailTab,
        tailPower,
        chainLink,
        signalNode,
        paletteItem
    };

    struct Hit
    {
        Part part = Part::none;
        int index = -1;
        bool operator== (const Hit& o) const noexcept { return part == o.part && index == o.index; }
    };

    // One slot box of the signal diagram.
    struct RoutingNode
    {
        int effect = 0, slot = 0, lane = 0;
        juce::Rectangle<int> bounds;
    };

    // The signal diagram's rows (0 Series, 1 lane A, 2 lane B), boxes and
    // chain toggle, for the current values and page size.
    struct RoutingLayout
    {
        std::vector<RoutingNode> nodes;
        std::array<juce::Rectangle<int>, 3> labelBounds, trackBounds, rowBounds, endBounds, placeholderBounds,
            traceBounds;
        std::array<bool, 3> rowEmpty { true, true, true };
        juce::Rectangle<int> chainBounds;
    };

    // A slot's whole content, as read before a move and written after it.
    struct SlotSnapshot
    {
        int effect = 0, lane = 0;
        bool on = false, perNote = false;
        std::vector<float> values; // the effect's parameters in table order
        bool operator== (const SlotSnapshot& o) const
        {
            return effect == o.effect && lane == o.lane && on == o.on && perNote == o.perNote && values == o.values;
        }
    };

    struct RackSummary
    {
        std::array<int, slotCount> effect {}, lane {};
        std::array<bool, slotCount> perNote {};
    };

    // An item of the inline palette of an empty rack.
    struct PaletteItem
    {
        int effect = 0;
        bool perNote = false; // from the PER NOTE group
        juce::Rectangle<int> bounds;
    };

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
    // The inline palette's two groups (0 PER NOTE, 1 MIX) and their items.
    juce::Rectangle<int> paletteGroupBounds (int group) const;
    std::vector<PaletteItem> paletteItems() const;
    RoutingLayout routingLayout() const;
    // The diagram row i (0 Series, 1 A, 2 B) as a drop target while dragging.
    juce::Rectangle<int> dropTargetBounds (int lane) const;
    // The slot column under x (5 past the last), and the drop row under p (-1).
    int slotAt (int x) const;
    int dropLaneAt (juce::Point<int> p) const;

    //==== Slots ================================================================
    int slotType (int slot) const;
    int slotLane (int slot) const;
    bool isSlotOn (int slot) const;
    // The slot's effect runs in the voices: STRING to DRIFT always, DRIVE,
    // CRUSH, RUIN, RING, RESON and SHIFT with the note switch on.
    bool isSlotPerNote (int slot) const;
    // Holds an effect, is on, and is on Series or the FX bus is on.
    bool isSlotActive (int slot) const;
    bool isFxBusOn() const;
    // The selected slot when it holds an effect, else the first that holds
    // one, else -1.
    int activeSlot() const;
    RackSummary rackSummary() const;
    SlotSnapshot readSlot (int slot) const;

    // Writers: each write is one host gesture; a slot outside 0..5 or a
    // missing parameter writes nothing.
    void setSlotType (int slot, int type, int lane);
    // Refused (other than to Series) for a per-note slot, which runs in the
    // voices whatever its lane.
    void setSlotLane (int slot, int lane);
    void setSlotOn (int slot, bool on);
    void setSlotPerNote (int slot, bool perNote);
    void writeSlot (int slot, const SlotSnapshot& snapshot);
    // One effect parameter, without a gesture (the calling control has one).
    void setSlotParameter (int slot, int type, int index, float value);
    void setDelayParameter (int slot, int index, float value);

    // What the user does to the rack.
    void setSlotEffect (int slot, int type, bool perNoteWanted);
    void chooseSlotEffect (int slot, int type);
    void stepSlotEffect (int slot, int direction);
    void clearSlot (int slot);
    void placeEffect (int slot, int type);
    void selectSlot (int slot);
    // Moves slot from to sit before insertBefore (0..6), its modulation
    // routes with it; refused when a per-note slot would follow a mix slot.
    void moveSlot (int from, int insertBefore);
    void openPalette (int slot);
    // The palette's PER NOTE and MIX groups for a slot, their items enabled
    // by the ordering rule: a per-note slot only after empty or per-note
    // slots, STRING and DRIFT only in the first two.
    std::vector<SelectionPanel::Group> paletteGroups (int slot) const;
    void closePalette();
    bool isPaletteOpen() const;
    int getPaletteSlot() const noexcept { return paletteSlot; }

    // Called by every control of the page after a touch: a slot's with its
    // slot, the tail section's with -2 (anything else is ignored).
    void flashSlot (int target);
    void startGlow (int target);
    bool isTargetLive (int target) const;
    bool isSwitchOff (const char* id) const;

    Hit partAt (juce::Point<int> p) const;
    Hit getHover() const noexcept { return { hoverPart, hoverIndex }; }
    bool isDragging() const noexcept { return dragging; }
    int getDropIndex() const noexcept { return dropIndex; }
    int getDropLane() const noexcept { return dropLane; }
    float getGlowLevel() const noexcept { return glowLevel; }
    int getGlowTarget() const noexcept { return glowTarget; }
    float getPulseLevel() const noexcept { return pulseLevel; }
    int getPulseTarget() const noexcept { return pulseTarget; }

    //==== Controls =============================================================
    void layoutTail();
    void rebuildSlotControls();
    void rebuildEditorControls();
    // Brings "moduleOff" and "panelAccent" of the controls up to date; true
    // when any changed.
    bool refreshControlStates();
    void updateStereoGlyph();
    std::unique_ptr<juce::Component> editorSecondLayer();
    // Lays controls out in rows of 56 x 56 cells (60 px apart), at most
    // maxColumns wide, centred in area; bare switches sit on the knobs' line.
    void layoutKnobGrid (juce::Rectangle<int> area, int maxColumns, const std::vector<juce::Component*>& controls);
    void tintSlotControls();
    void tintControl (juce::Component& c, juce::Colour colour);
    // The DELAY mode of a DELAY slot (0 Digital, 1 Tape, 2 BBD); 0 otherwise.
    int delayModeOf (int slot) const;
    // Takes the first control of the pool showing parameterId out of it.
    static std::unique_ptr<ParameterControl> findControl (std::vector<std::unique_ptr<ParameterControl>>& pool,
                                                          const char* parameterId);

    //==== Traces ===============================================================
    // Sample j (0 oldest .. 119 newest) of ring 0..7 on the lanes' decibel
    // scale (-48 dB .. 0 dB as 0..1), times scale.
    float traceLevel (int ring, int sample, float scale = 1.0f) const;
    // The slot whose ring the Series lane shows: the last active one on
    // Series, or -1.
    int seriesTraceSlot() const;
    // How often each slot's picture has been painted (tests count repaints).
    int slotTracePaintCount (int slot) const { return slotTracePaints[(size_t) slot]; }

    //==== What tests and the editor read =======================================
    const std::vector<TailControl>& getTailControls() const noexcept { return tailControls; }
    const std::vector<std::unique_ptr<ParameterControl>>& getSlotControls (int slot) const
    {
        return slotControls[(size_t) slot];
    }
    const std::vector<std::unique_ptr<ParameterControl>>& getEditorControls() const noexcept { return editorControls; }
    const std::vector<std::unique_ptr<ParameterControl>>& getEditorSwitches() const noexcept { return editorSwitches; }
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
    // One tick's work while the page shows, dt ms after the last: follows the
    // rack, samples the levels, runs the glow and pulse, picks the rate and
    // asks for the repaints (the timer calls it; tests and benches drive it).
    void advance (float dt);

private:
    // The parts of a card at s (page coordinates); the badge is wider for a
    // per-note slot.
    struct CardParts
    {
        juce::Rectangle<int> grip, badge, laneHit, titleRow, previous, next, remove, power;
    };
    static CardParts cardParts (juce::Rectangle<int> s, bool perNote);

    void makeTailControl (TailTab tab, ControlSpec spec);
    // A slot or editor control: normalised spec, caption below in muted ink,
    // a visible child reporting presses through onPressed.
    std::unique_ptr<ParameterControl> makePageControl (ControlSpec spec, std::function<void()> onPressed);
    float meterLevel (int index) const;
    float slotLevel (int slot) const;
    float newestSlotLevel (int slot) const;
    float pictureSignatureOf (int slot) const;
    juce::Colour slotPictureColour (int slot) const;
    void repaintClipped (juce::Rectangle<int> area);
    // The page fill, the surfaces of the occupied cards and the regions and
    // the pictures' wells, which change only with the size, the rack's
    // occupancy and the theme: kept in an image at the display's scale.
    struct BackgroundKey
    {
        int width = 0, height = 0, strip = 0, occupied = 0;
        float scale = 0.0f;
        std::array<juce::uint32, 6> colours {};
        bool operator== (const BackgroundKey& o) const noexcept
        {
            return width == o.width && height == o.height && strip == o.strip && occupied == o.occupied
                   && scale == o.scale && colours == o.colours;
        }
    };
    void paintBackground (juce::Graphics&);
    void ensureBackground (float scale);
    // The background image's part under area (page coordinates).
    void paintBackgroundPart (juce::Graphics&, juce::Rectangle<int> area);

    // A slot's picture and level bar as an opaque child over its trace area,
    // so that the timer's repaints of the pictures leave the page's own
    // painting alone. Mouse events go to the page.
    class SlotPicture : public juce::Component
    {
    public:
        SlotPicture (FxRackPage& owner, int slot);
        void paint (juce::Graphics&) override;

    private:
        FxRackPage& page;
        const int slot;
    };
    friend class SlotPicture;
    std::array<std::unique_ptr<SlotPicture>, slotCount> slotPictures;
    void placeSlotPictures();
    void paintSlotCard (juce::Graphics&, int slot);
    bool cardNeedsPainting (juce::Graphics&, int slot) const;
    void paintSlotTrace (juce::Graphics&, int slot);
    void paintEmptyRackPalette (juce::Graphics&);
    void paintTailHeader (juce::Graphics&);
    void paintRouting (juce::Graphics&);
    void paintLaneTrace (juce::Graphics&, int lane, juce::Rectangle<int> area);
    void paintDragFeedback (juce::Graphics&);
    juce::Colour pulseColour (int target, juce::Colour c) const;
    void startFrameTimer();
    void writeAsGesture (const juce::String& id, float normalised);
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
    std::array<int, slotCount> slotTracePaints {};
    bool tallLayout = false;
    juce::Image backgroundCache;
    BackgroundKey backgroundKey;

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

    // The mouse.
    Part hoverPart = Part::none, pressedPart = Part::none;
    int hoverIndex = -1;
    int paletteSlot = -1;
    int dragSlot = -1, dropIndex = -1, dropLane = -1;
    bool dragging = false, pressedOnActive = false;
    juce::Point<int> pressPosition, mousePosition;

    std::array<int, slotCount> lastSlotType {}, lastSlotLane {};
    std::array<bool, slotCount> lastSlotActive {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxRackPage)
};
} // namespace brevalon
