#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/controls/ValueEntry.h"
#include "ui/lookandfeel/DragPointer.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/SourcePulseState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class BrevalonProcessor;

namespace brevalon
{
// An oscillator's pitch offset as a whole number of hundredths of a cent,
// -1009900 .. +1009900 (plus or minus 100 semitones and 99 cents), stored
// normalised in the pitch parameter (0.5 is a pitch of 0).
namespace pitch
{
    inline constexpr int unitsPerSemitone = 10000;
    inline constexpr int maximum = 1009900;

    // round (clamp (normalised, 0, 1) x 2019800) - 1009900, halves away from 0.
    int valueOf (float normalised);
    float normalisedOf (int value);

    // The parts of a value, by division truncating toward zero: semitones
    // (-100..100), cents (-99..99, their sign following the value), the
    // remainder below the semitones and the fine total in semitones.
    struct Parts
    {
        int semitones = 0;
        int cents = 0;
        int remainder = 0;
        double fine = 0.0;
    };
    Parts partsOf (int value);
} // namespace pitch

// A frequency as the fixed-frequency readout shows it: in kHz with 2 decimals
// from 10 kHz, else in Hz with 0 (from 1 kHz), 1 (from 100 Hz), 2 (from 10 Hz)
// or 3 decimals. A pitch of 0 is 440 Hz; the range runs from about 1.3 Hz to
// about 150 kHz.
struct HertzReadout
{
    float value = 0.0f;
    int decimals = 0;
    bool kilo = false;
};
HertzReadout hertzReadout (int pitchValue);
// "440.0 Hz", "12.50 kHz".
juce::String formatHertz (const HertzReadout& readout);

// The pitch readout and editor of an oscillator card: three zones, semitones,
// cents and the fine total in semitones with three decimals, or while the
// oscillator runs at a fixed frequency one zone in Hz or kHz. Each zone is
// dragged vertically (Shift finer where the zone has a fine step), clicked
// without moving or Alt-clicked for a typed value, double-clicked or
// Ctrl-clicked to reset; a right click opens the menu of the routes into the
// pitch and a dropped modulation source routes to it at 0.5 (and becomes the
// selected source). It shows the modulated pitch (the base value while
// dragged), outlines itself while routes come in and pulses while the source
// looked at modulates the pitch.
//
//     PitchField pitch { tree, "osc1-pitch", "osc1-fixed" };
//     pitch.setBounds (cardWidth - 150, 28, 144, 22);
//
// A drag is one host gesture from press to release, each reset or typed value
// one complete gesture. Without the pitch parameter the field is inert and
// shows 0. Message thread only.
class PitchField : public juce::Component,
                   public juce::DragAndDropTarget,
                   public FrameTimer,
                   public audit::OwnsParameters
{
public:
    enum class Grab
    {
        none = 0,
        semitones,
        cents,
        fine,
        hertz
    };

    struct DragSteps
    {
        float coarsePixels = 0.0f;
        float finePixels = 0.0f;
        float maxTravel = 0.0f;
    };
    static DragSteps dragSteps (Grab zone);

    PitchField (juce::AudioProcessorValueTreeState& tree, const juce::String& pitchParameterId,
                const juce::String& fixedParameterId);
    ~PitchField() override;

    // The zone's rectangle (thirds of the width, or the whole field for hertz)
    // and the zone under a point.
    juce::Rectangle<float> zoneBounds (Grab zone) const;
    Grab grabAt (juce::Point<float> position) const;

    // Opens the typed-entry box over a zone.
    void openTypedValue (Grab zone);
    ValueEntryBox* getValueEntry() const noexcept { return valueEntry.get(); }

    int getBasePitch() const noexcept { return basePitch; }
    int getShownPitch() const noexcept { return shownPitch; }
    bool isModulated() const noexcept { return modulated; }
    bool isFixedFrequency() const noexcept { return fixedFrequency; }
    bool hasIncomingRoutes() const noexcept { return hasRoutes; }
    Grab getGrab() const noexcept { return grab; }
    Grab getHover() const noexcept { return hover; }
    bool isDropHover() const noexcept { return dropHover; }
    const juce::String& getDestinationId() const noexcept { return destinationId; }

    // The text a zone shows now, in capitals ("+7 ST", "-2 CT", "+0.712",
    // "440.0 HZ"): the modulated pitch, the base value while dragged.
    juce::String zoneText (Grab zone) const;

    // The font the zones are drawn in: the Control role's height, shrunk until
    // each zone's widest text fits its width less 4 px, never below 6 px.
    juce::Font zoneFont (bool hertzZone) const;

    juce::StringArray ownedParameterIds() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void onFrame() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void resetGrab (Grab zone);
    bool refreshState();
    void setPitch (int value); // a complete gesture
    void commitTyped (Grab zone, const juce::String& text, int semitones, int remainder, bool kilo);

    juce::String pitchParameterId;
    BrevalonProcessor* processor = nullptr;
    juce::String destinationId;
    int destinationIndex = -1;
    SourcePulseState pulse;
    bool fixedFrequency = false;
    juce::RangedAudioParameter* pitchParameter = nullptr;
    std::unique_ptr<ParameterFollower> pitchFollower;
    juce::RangedAudioParameter* fixedParameter = nullptr;
    std::unique_ptr<ParameterFollower> fixedFollower;
    int basePitch = 0;
    int shownPitch = 0;
    bool modulated = false;
    bool hasRoutes = false;
    std::uint64_t routeRevision = ~std::uint64_t (0);
    std::unique_ptr<ValueEntryBox> valueEntry;
    // Gives the typed-value box its clicks back once a double click can no
    // longer be under way. Owned by the field, so it stops with it (a
    // fire-and-forget timer would outlive a field closed before it fires).
    struct ClicksBack : juce::Timer
    {
        std::function<void()> action;
        void timerCallback() override
        {
            stopTimer();
            if (action)
                action();
        }
    } clicksBack;
    float dragStartValue = 0.5f;
    float dragStartY = 0.0f;
    DragPointer dragPointer;
    Grab grab = Grab::none;
    Grab hover = Grab::none;
    bool dropHover = false;
};
} // namespace brevalon
