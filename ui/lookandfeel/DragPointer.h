#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// Turns mouse drags into a virtual pointer that moves by the pointer's motion
// times a gain, so knobs, faders and fields can be dragged finer or coarser
// than the screen pointer moves, without the pointer hitting the screen edge.
// While a drag is captured the system pointer is hidden and unbounded; on
// release it reappears where the drag started. The gain follows the mouse
// sensitivity setting; its last choice makes the gain follow the drag's speed.
//
// A widget owns one DragPointer, calls begin from mouseDown and follow from
// mouseDrag and uses the returned event. Message thread only.
namespace brevalon
{
class DragPointer : public juce::MouseListener
{
public:
    // The process-wide mouse sensitivity ("uiMouseSensitivity"), clamped to
    // 0..3: "PRECISE" 0.45, "NORMAL" 1.0, "QUICK" 1.75, "SMART" 1.0 following
    // the speed.
    static constexpr int sensitivityCount = 4;
    static void applySensitivity (int choice);
    static const char* sensitivityName (int choice);
    static float gain();
    static bool speedDependent();

    // The speed-dependent factor of the gain at a drag speed in px/s.
    static double speedFactor (double pixelsPerSecond);

    DragPointer() = default;
    ~DragPointer() override;

    void begin (const juce::MouseEvent& e, bool capture);
    void capture (const juce::MouseEvent& e);
    // e moved to the new virtual position; with maxTravel > 0 the position stays
    // within maxTravel of the start on each axis.
    juce::MouseEvent follow (const juce::MouseEvent& e, float maxTravel);

    void mouseUp (const juce::MouseEvent& e) override;

    bool isCaptured() const noexcept { return captured; }
    juce::Point<float> virtualPosition() const noexcept { return virtualPos; }
    juce::Point<float> startPosition() const noexcept { return start; }
    juce::Point<float> restorePosition() const noexcept { return restorePoint; }

    // The clock of the speed measure, in milliseconds (tests set their own).
    double (*clockMs)() = &juce::Time::getMillisecondCounterHiRes;

private:
    void stopListening();

    juce::Component::SafePointer<juce::Component> listenedTo;
    juce::Point<float> restorePoint;
    bool restorePointSet = false;
    std::optional<juce::MouseInputSource> source;
    bool captured = false;
    double smoothedDistance = 0.0;
    double smoothedTime = 0.0;
    double lastTimeMs = 0.0;
    juce::Point<float> last, virtualPos, start;
};
} // namespace brevalon
