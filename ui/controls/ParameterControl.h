#pragma once

#include "ui/controls/ControlPainting.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/controls/RoutableSlider.h"
#include "ui/controls/SwitchStack.h"
#include "ui/controls/ValueEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class BrevalonProcessor;

namespace brevalon
{
class ControlTicker;
class GhostTicker;

// The widget with which every page shows and edits one parameter. Built from
// a ControlSpec, it decides from the parameter's type, the ControlSpec's kind and the
// parameter's value texts whether it is a knob, a stepper, a row stepper, a
// toggle, a named switch, a two-state switch stack or a self-drawn field, and
// keeps around that child a caption, a fading value label, the modulation
// display (route rings and bars, the ghost of the modulated value), typed
// entry and the selection panel. Every change it makes is one host gesture.
//
// A spec whose parameter the tree does not hold gives a disabled placeholder
// showing "--" (and is reported: specs::unboundControlIds).
class ParameterControl : public juce::Component,
                         public juce::DragAndDropTarget
{
public:
    // The tree must outlive the control.
    ParameterControl (juce::AudioProcessorValueTreeState& tree, const ControlSpec& spec);
    ~ParameterControl() override;

    // The bound parameter's ID, or "<missing>" for a placeholder.
    juce::String parameterId() const;

    void setPlainCase();

    // The periodic update (every 50 ms from the control ticker, and once at the
    // end of construction) with the mouse position in screen coordinates.
    void tick (juce::Point<int> mouseScreenPosition);
    // What the tick does, also for a control that is not on screen (snapshots).
    void refresh (juce::Point<int> mouseScreenPosition);

    juce::Rectangle<int> bodyBounds() const;
    juce::Rectangle<int> valueFieldBounds() const;

    void resetToDefault();
    void stepToNextStop();
    int currentStopIndex() const;

    // Public layout switches, set by the owner right after construction.
    bool rowMode = false;
    bool captionBelow = true;
    int knobSize = 40;
    int captionInset = 0;

    // Called on every mouse press on the control.
    std::function<void()> onPressed;
    // Called after the control reset its parameter to the default (one gesture).
    std::function<void()> onReset;

    // The owner's value text: a non-empty text replaces the parameter's own,
    // an empty one shows it. The owner's reading of typed text: called with the
    // trimmed text, a result of 0 or more is the new normalised value, a
    // negative one leaves the text to the parameter. Either replaces what the
    // control's specification record gave it; an empty function removes it.
    void setValueTextProvider (std::function<juce::String()> provider);
    void setTextParser (std::function<float (const juce::String&)> parser);

    // For the owning card; the control does not read it.
    std::int32_t ownerTag = -1;

    //==== What the owner, the tickers and tests read ==========================
    enum class Presentation
    {
        placeholder,
        knob,
        stepper,
        rowStepper,
        toggle,
        namedSwitch,
        switchStack,
        field
    };
    Presentation presentation() const noexcept;

    RoutableSlider* getKnob() const noexcept { return knob.get(); }
    juce::TextButton* getButton() const noexcept { return button.get(); }
    SwitchStack* getSwitchStack() const noexcept { return switchStack.get(); }
    juce::ComboBox* getStepper() const noexcept { return stepper.get(); }
    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    BrevalonProcessor* getProcessor() const noexcept { return processor; }
    const juce::String& getDestinationId() const noexcept { return destinationId; }
    const juce::StringArray& getStopNames() const noexcept { return stopNames; }
    const std::vector<float>& getStopValues() const noexcept { return stopValues; }
    const std::vector<IncomingModRoute>& getIncomingRoutes() const noexcept { return incomingRoutes; }
    const juce::String& getShownSource() const noexcept { return shownSource; }
    float getGhostValue() const noexcept { return ghostValue; }
    int getMacroIndex() const noexcept { return macroIndex; }
    int getDialStyle() const noexcept { return dialStyle; }
    int getHotRowArrow() const noexcept { return hotRowArrow; }
    bool isDropHover() const noexcept { return dropHover; }
    bool isHovered() const noexcept { return hovered; }
    float getValueLabelAlpha() const noexcept { return valueLabelAlpha; }
    ValueEntryBox* getValueEntry() const noexcept { return valueEntry.get(); }
    DragValueBubble* getDragBubble() const noexcept { return dragBubble.get(); }
    // The text a self-drawn field or the row stepper shows now.
    juce::String shownFieldText() const;

    //==== juce::Component ======================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    //==== juce::DragAndDropTarget ==============================================
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // Typed entry over anchor (or the default box), and the selection panel
    // from an anchor in the editor's (the panel's) coordinates.
    void openTypedValue (juce::Rectangle<int> anchor);
    void openSelection (juce::Rectangle<int> anchorInEditor);

private:
    friend class ControlTicker;
    friend class GhostTicker;

    void buildKnob();
    void buildStepper();
    void buildButton (const juce::String& text);
    void buildToggle();
    void buildNamedSwitch();
    void findStops (const ControlSpec& spec);
    void refreshMacroCaption();
    void refreshCaptionFromProvider();
    void applyStepping (float partnerValue);
    void applyGate (float value);
    void commitTypedValue (const juce::String& text);
    void stepRow (int delta);
    void routeDragTo (float dy);
    void showValueBubble (const juce::MouseEvent& e);
    bool isPressInsideStepperField (juce::Point<int> p) const;
    juce::Rectangle<int> rowTextAnchor() const;
    juce::String currentValueText() const;
    juce::String bubbleTitle() const;
    juce::Rectangle<int> knobRingBounds() const;
    float knobAngle() const;
    void paintSelfDrawn (juce::Graphics&);
    void stepperChrome (juce::Graphics&);
    void paintKnobModulation (juce::Graphics&);
    void paintFieldModulation (juce::Graphics&, juce::Rectangle<float> field);
    bool isSelfDrawn() const noexcept { return dialStyle == 3; }
    bool isRowStepper() const noexcept { return dialStyle == 2 && stepper != nullptr; }
    bool isPie() const noexcept { return dialStyle == 1; }
    int inset() const noexcept { return compact ? 2 : 4; }
    int band() const noexcept { return compact ? 10 : 12; }

    juce::AudioProcessorValueTreeState& tree;

    std::function<juce::String()> valueTextFunction;
    std::function<float (const juce::String&)> textParserFunction;
    std::unique_ptr<ParameterFollower> syncFollower, captionFollower;
    bool captionShowsValue = false;
    bool knobHovered = false;
    std::unique_ptr<ValueEntryBox> valueEntry;
    std::vector<IncomingModRoute> incomingRoutes;
    std::int64_t routeRevisionSeen = -1;
    juce::String pickedSourceSeen;
    juce::RangedAudioParameter* parameter = nullptr;
    BrevalonProcessor* processor = nullptr;
    juce::String destinationId;
    std::int32_t destinationIndex = -1;
    std::int32_t steppedCount = 0;
    std::unique_ptr<ParameterFollower> steppedPartnerFollower;
    bool dropHover = false;
    bool centred = false;

    // Self-drawn drags.
    std::int32_t dragSteps = 0;
    float dragStartValue = 0.0f;
    float dragStartNormalised = 0.0f;
    bool valueDragActive = false;
    bool routeDragArmed = false;
    bool routeDragMoved = false;
    float routeStartAmount = 0.0f;

    juce::String shownSource;
    float shownAmount = 0.0f;

    float ghostValue = 0.0f;
    float ghostPeak = 0.0f;
    juce::uint32 ghostPeakTime = 0;

    std::int32_t kind = 0;
    bool hoverCaption = false;
    bool valueBar = false;
    bool hovered = false;
    juce::uint32 hoverHoldUntil = 0;
    std::int32_t dialStyle = 0;      // 0 dial, 1 pie dial, 2 row stepper, 3 self-drawn
    std::int32_t stepPreference = 0; // 0 stepper, 1 knob, 2 drag through stops
    bool keepCaption = false;
    bool compact = false;
    bool fillPie = false;

    juce::String offText, onText, switchText;
    std::int32_t macroIndex = -1;
    juce::String captionText, longTitle;
    juce::Label captionLabel, valueLabel;
    bool plainCase = false;
    std::unique_ptr<DragValueBubble> dragBubble;
    bool pressed = false;

    std::unique_ptr<RoutableSlider> knob;
    std::unique_ptr<juce::TextButton> button;
    std::unique_ptr<SwitchStack> switchStack;
    std::unique_ptr<juce::ComboBox> stepper;

    std::unique_ptr<SliderFollower> sliderFollower;
    std::unique_ptr<ButtonFollower> buttonFollower;
    std::unique_ptr<ParameterFollower> stepperFollower, gateFollower;

    juce::StringArray stopNames;
    std::vector<float> stopValues;
    bool hasStopFilter = false;

    ReadoutHold readout;
    double lastFadeMs = -1.0;
    float valueLabelAlpha = 0.0f;
    juce::String lastValueText;
    bool valueSeen = false;
    // What the last tick saw, so that an unchanged control does no work: the
    // parameter's value its text was made from, and the hovered route.
    float valueTextMadeFrom = -1.0f;
    juce::String hoveredRouteSeen;
    juce::String captionSwapShown; // what the knob caption swap last showed
    bool rowArrowsHovered = false;
    std::int32_t hotRowArrow = -1;
    StopSet stopSet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterControl)
};

// The caption of a companion widget: centred, no clicks, the Control role,
// textSecondary, "panelLabel", visible in its parent.
void setUpCaption (juce::Component& parent, juce::Label& label, juce::String text);
} // namespace brevalon
