#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ValueEntry.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/pages/routing/ValueFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BrevalonProcessor;

// The common base of the drawer's routing and mix pages. A page is a flat list
// of hit regions that the derived page rebuilds on every resize (layoutRegions):
// value bars, chips, parameter toggles and invisible command areas. The base
// paints the standard regions, runs hover, press, value drags, reset, typed
// entry and the dropping of modulation sources onto value bars, and follows the
// bound parameters on its timer; the derived page paints the rest and reacts
// through its virtual operations.
//
// Value regions: a click jumps to the pointer and a drag moves relative to the
// click (Shift for fine steps); Alt-click opens typed entry; Ctrl-click or a
// double-click resets. Every parameter change is one complete host gesture. The
// page follows its parameters by reading them on its timer, so nothing a host
// does on its audio thread reaches the page but through the parameter's value.
//
// Message thread only.
namespace brevalon
{
class RoutingPage : public juce::Component,
                    public juce::DragAndDropTarget,
                    public juce::Timer,
                    public audit::OwnsParameters
{
public:
    // One parameter as the page shows and writes it (normalised 0..1).
    class Binding
    {
    public:
        Binding() = default;
        // A binding without parameter when the tree does not know the id.
        Binding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId);

        // The normalised value clamped to 0..1 (0 without parameter).
        float value() const;
        // Snapped to the parameter's range and written as one host gesture;
        // nothing without parameter, for a value that is not finite, or when
        // the parameter already holds it.
        void setValue (float v);
        juce::String valueText() const;
        float defaultValue() const;
        float valueForText (const juce::String& text) const;

        juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
        // The parameter's modulation destination id, empty when it is none.
        const juce::String& getDestination() const noexcept { return destination; }

    private:
        juce::RangedAudioParameter* parameter = nullptr;
        juce::String destination;
    };

    enum RegionKind : std::int32_t
    {
        valueRegion = 0,
        chipRegion,
        toggleRegion,
        commandRegion
    };

    struct Region
    {
        std::int32_t kind = valueRegion;
        juce::Rectangle<float> area;
        Binding* binding = nullptr; // kinds 0 and 2; null for a value the page holds itself
        juce::Colour colour;
        juce::String caption;       // kinds 1 and 2
        std::int32_t format = 0;    // ValueFormat of a value region
        std::int32_t id = -1;       // the page's id (-1 for toggles)
        bool on = false;            // chip: given by the page; toggle: the parameter above 0.5
        float value = 0.0f;         // value region without binding: the shown value
        bool textInside = false;    // no readout column: the text sits in the bar
        bool plain = false;         // no sunken well
        bool centredText = false;   // inline text stays centred for bipolar values
    };

    explicit RoutingPage (BrevalonProcessor& processor);
    ~RoutingPage() override;

    //==== audit::OwnsParameters ================================================
    juce::StringArray ownedParameterIds() const override;

    //==== juce::Component ======================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    //==== juce::DragAndDropTarget ==============================================
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    //==== juce::Timer ==========================================================
    // Calls tick, then, while the page shows, compares every region's value
    // with the one last shown and repaints when one moved or tick asked.
    void timerCallback() override;

    // The page's refresh interval: 1000 / min (frame rate, 24) ms.
    static int timerIntervalMs();

    // The region's current value: a bound parameter's normalised value clamped
    // to 0..1, else the region's own value.
    static float currentValue (const Region& region);
    // The value text of the region's format (not upper-cased).
    static juce::String regionValueText (const Region& region);
    // The region's bar (its area less the readout column) and the width the
    // pointer maps over (the bar less 1.5 px each side).
    static juce::Rectangle<float> barArea (const Region& region);
    static float activeBarWidth (const Region& region);

    //==== What the derived page sees ============================================
    int regionCount() const noexcept { return (int) regions.size(); }
    const Region* regionAtIndex (int index) const noexcept;
    Region* findRegion (int id) noexcept;
    int regionIndexOf (int id) const noexcept;
    int regionIdAt (int index) const noexcept;
    // -1 while a value drag runs or when nothing is hovered.
    int hoveredRegionId() const noexcept;
    // The index of the first region whose area holds the point, -1 when none.
    int regionAt (juce::Point<float> position) const noexcept;

    int hoverIndexNow() const noexcept { return hoverIndex; }
    int pressIndexNow() const noexcept { return pressIndex; }
    int dragIndexNow() const noexcept { return dragIndex; }
    int dropIndexNow() const noexcept { return dropIndex; }
    bool isPressInside() const noexcept { return pressInside; }

    ValueEntryBox* getValueEntry() const noexcept { return valueEntry.get(); }
    int getValueEntryRegionId() const noexcept { return valueEntryRegionId; }

protected:
    //==== Regions (each builder returns the new region's index) ================
    int addValueRegion (juce::Rectangle<float> area, float value, juce::Colour colour, int id, int format);
    int addParameterRegion (juce::Rectangle<float> area, Binding* binding, juce::Colour colour, int id, int format);
    int addChipRegion (juce::Rectangle<float> area, const juce::String& caption, int id, bool on, juce::Colour colour);
    int addToggleRegion (juce::Rectangle<float> area, const juce::String& caption, Binding* binding, juce::Colour colour);
    int addCommandRegion (juce::Rectangle<float> area, int id);

    void setTextInside (int index);
    void setPlain (int index);
    void setCentredText (int index);
    // The first region with the id takes the value unless it moves by less
    // than 1e-4; true when it changed.
    bool setShownValue (int id, float value);

    // The page's binding of a parameter id, made on first use and kept for the
    // page's life; never null (empty for an id the tree does not know).
    Binding* bindingFor (const juce::String& parameterId);

    // Typed entry over the value region at an index; reset of the value region
    // under a point.
    void openTypedValue (int index);
    void closeValueEntry();
    void resetRegionAt (juce::Point<float> position);

    //==== Painting helpers ======================================================
    void paintCaption (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, juce::Justification,
                       juce::Colour colour);
    // A section frame with an optional title; returns the content area.
    juce::Rectangle<float> paintSection (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title,
                                         float titleIndent, bool strongTitle);
    static juce::Colour sectionFill();
    void paintSectionWash (juce::Graphics&, juce::Rectangle<float> area);
    void paintRowRule (juce::Graphics&, float y);
    void paintColumnRule (juce::Graphics&, float x);

    //==== The derived page ======================================================
    // Adds the regions (and places child components) for the area (0, 0,
    // width, height); called by resized after the list was cleared, only for a
    // non-empty size.
    virtual void layoutRegions (const juce::Rectangle<float>& area) = 0;
    virtual void paintContent (juce::Graphics&) {}
    virtual void paintOverlay (juce::Graphics&) {}
    // A chip, a command area or a toggle without binding released inside.
    virtual void handleRegionCommand (int id) { juce::ignoreUnused (id); }
    // Every value change of a value region; true when the page took the value,
    // false to let the base write the binding.
    virtual bool setRegionValue (int id, float value)
    {
        juce::ignoreUnused (id, value);
        return false;
    }
    // The reset value of a value region without binding.
    virtual float regionDefaultValue (int id)
    {
        juce::ignoreUnused (id);
        return 0.0f;
    }
    // First thing of every timer callback, shown or hidden; true forces a repaint.
    virtual bool tick() { return false; }

    juce::AudioProcessorValueTreeState& state;
    BrevalonProcessor& processor;

private:
    int addRegion (Region region, juce::Colour fallback);
    bool isActive (int index) const noexcept;
    bool isHovered (int index) const noexcept;
    // Applies a new value to a value region: the page's own, else the binding.
    void applyValue (int index, float v);
    void applyValue (int id, Binding* binding, float v);
    float valueAtPointer (const Region& region, float x) const;
    bool isDropCandidate (const Region& region) const;
    int dropCandidateAt (juce::Point<int> position) const;

    void paintRegion (juce::Graphics&, int index);
    void paintValueRegion (juce::Graphics&, int index);
    void paintSlimValueRegion (juce::Graphics&, int index);
    void paintInlineText (juce::Graphics&, const Region& region, juce::Rectangle<float> inner,
                          juce::Rectangle<float> fill);
    void paintChip (juce::Graphics&, int index);

    std::unique_ptr<ValueEntryBox> valueEntry;
    int valueEntryRegionId = -1;
    std::vector<Region> regions;
    std::map<juce::String, std::unique_ptr<Binding>> bindings;
    std::vector<float> shownValues;
    int hoverIndex = -1;
    int dropIndex = -1;
    int pressIndex = -1;
    int dragIndex = -1;
    float dragStartValue = 0.0f;
    DragPointer dragPointer;
    bool pressInside = true;

    JUCE_DECLARE_NON_COPYABLE (RoutingPage)
};
} // namespace brevalon
