#pragma once

#include "ui/shared/CachedLayer.h"
#include "ui/pages/routing/RoutingPage.h"

#include <array>

class BrevalonProcessor;

// The MIDI page of the routing drawer: how incoming MIDI reaches the sound.
// CONTROLLERS: four controller slots (number, live level, LEARN), then the
// bend range and the velocity amounts to oscillator 1 and to the filter.
// VELOCITY: the response (curve, floor, fixed) drawn with the last twelve
// note velocities. INPUT, on a page at least 319 px tall: a seven-octave
// keyboard lit by incoming notes and seven scrolling traces (bend, mod wheel,
// pressure, the four controllers).
//
// Editing runs through the base's regions; the page lays them out, draws the
// rest and drains the processor's MIDI activity queue on every tick, also while
// it is hidden (it is the queue's only reader). Message thread only.
namespace brevalon
{
class MidiRoutingPage : public RoutingPage
{
public:
    // Region ids of the value bars.
    enum RegionId
    {
        bendRangeBar = 600,
        oscVelocityBar = 601,
        filterVelocityBar = 602,
        curveBar = 603,
        controllerNumberBase = 609, // + slot 1..4
        floorBar = 660
    };

    static constexpr int tallHeight = 319;
    static constexpr int traceLength = 160;
    static constexpr int traceCount = 7;
    static constexpr int velocityDots = 12;
    static constexpr int lowestKey = 24;
    static constexpr int highestKey = 108;

    explicit MidiRoutingPage (BrevalonProcessor& processor);
    ~MidiRoutingPage() override;

    // Every parameter the page binds (learn, number, the three assignments,
    // fixed, curve and floor).
    static juce::StringArray bindingIds();

    //==== What the page shows (for its tests and the gallery) ===================
    float noteLevel (int note) const noexcept { return juce::isPositiveAndBelow (note, 128) ? noteLevels[(size_t) note] : 0.0f; }
    int recentVelocityCountNow() const noexcept { return recentVelocityCount; }
    float recentVelocity (int k) const noexcept { return juce::isPositiveAndBelow (k, velocityDots) ? recentVelocities[(size_t) k] : 0.0f; }
    float controllerValueShown (int slot) const noexcept { return juce::isPositiveAndBelow (slot, 4) ? controllerValues[(size_t) slot] : 0.0f; }
    int traceWriteIndexNow() const noexcept { return traceWriteIndex; }
    float traceSample (int trace, int index) const noexcept;
    juce::Rectangle<float> getControllerArea() const noexcept { return controllerArea; }
    juce::Rectangle<float> getVelocityArea() const noexcept { return velocityArea; }
    juce::Rectangle<float> getInputArea() const noexcept { return inputArea; }
    juce::Rectangle<float> getKeyboardArea() const noexcept { return keyboardArea; }
    juce::Rectangle<float> getTraceArea() const noexcept { return traceArea; }
    juce::Rectangle<float> getMeterArea (int slot) const noexcept { return controllerMeterAreas[(size_t) juce::jlimit (0, 3, slot)]; }
    // The velocity graph's plot, empty when the column shows no graph.
    juce::Rectangle<float> getVelocityPlot() const noexcept { return velocityPlot; }

    // The response of the velocity section at a velocity, 0..1 of the plot's
    // height: the floor plus the rest of the curve, 1 when fixed.
    float responseAt (float velocity) const;
    // How many LEDs of a meter with n segments a value lights.
    static int litSegments (float value, int segments) noexcept;
    // The segment count of a meter of the given width.
    static int segmentCount (float meterWidth) noexcept;

    bool tick() override;

protected:
    void layoutRegions (const juce::Rectangle<float>& area) override;
    void paintContent (juce::Graphics&) override;

private:
    // The still layer (sections, wells, captions, the response curve), kept
    // as an image; then what moves on every tick over it.
    void paintStill (juce::Graphics&);
    void paintTraceWell (juce::Graphics&);
    void paintVelocityGraph (juce::Graphics&);
    void paintKeys (juce::Graphics&);
    void paintTracePaths (juce::Graphics&);
    void paintLeds (juce::Graphics&);
    void paintVelocityDots (juce::Graphics&);
    float plotY (float velocity) const;

    CachedLayer stillLayer;

    juce::Rectangle<float> velocityArea, controllerArea;
    std::array<juce::Rectangle<float>, 3> assignmentCaptionAreas {};
    std::array<juce::String, 3> assignmentCaptions;
    std::array<juce::Rectangle<float>, 4> controllerCaptionAreas {};
    std::array<juce::Rectangle<float>, 4> controllerMeterAreas {};
    juce::Rectangle<float> floorCaptionArea, curveCaptionArea;
    float dividerY = 0.0f;
    std::array<float, 4> controllerValues {};
    juce::Rectangle<float> inputArea, keyboardArea, traceArea;
    juce::Rectangle<float> velocityPlot;
    std::array<float, 128> noteLevels {};
    std::array<std::array<float, traceLength>, traceCount> traceHistory {};
    int traceWriteIndex = 0;
    std::array<float, velocityDots> recentVelocities {};
    int recentVelocityCount = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiRoutingPage)
};
} // namespace brevalon
