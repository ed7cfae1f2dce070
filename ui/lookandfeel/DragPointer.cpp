/*
 * Scales mouse motion into a virtual position: begin marks the start, each follow adds the motion
 * since the last event times a gain, and mouseUp gives the system pointer back. The gain comes
 * from process-wide values set by applySensitivity, so a change reaches drags already under way.
 * Capturing registers the object as a mouse listener on the dragged component, which is how
 * mouseUp arrives without a call from the owner.
 */
#include "ui/lookandfeel/DragPointer.h"

#include <cmath>

namespace brevalon
{
namespace
{
    struct Sensitivity
    {
        const char* name;
        float gain;
        bool speedDependent;
    };
    constexpr Sensitivity sensitivities[DragPointer::sensitivityCount] = {
        { "PRECISE", 0.45f, false },
        { "NORMAL", 1.0f, false },
        { "QUICK", 1.75f, false },
        { "SMART", 1.0f, true },
    };

    float dragGain = 1.0f;
    bool dragSpeedDependent = false;

    float globalScale()
    {
        return juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    bool isUnity (float scale)
    {
        return std::abs (scale - 1.0f) <= std::numeric_limits<float>::epsilon();
    }
} // namespace

void DragPointer::applySensitivity (int choice)
{
    const auto& s = sensitivities[juce::jlimit (0, sensitivityCount - 1, choice)];
    dragGain = s.gain;
    dragSpeedDependent = s.speedDependent;
}

const char* DragPointer::sensitivityName (int choice)
{
    return sensitivities[juce::jlimit (0, sensitivityCount - 1, choice)].name;
}

float DragPointer::gain()
{
    return dragGain;
}

bool DragPointer::speedDependent()
{
    return dragSpeedDependent;
}

double DragPointer::speedFactor (double pixelsPerSecond)
{
    // At 60 px/s or slower the factor is 0.1, at 700 px/s or faster it is 2.0. Between them, 220
    // px/s gives r = 0.25 and a factor of 1.05.
    const double r = juce::jlimit (0.0, 1.0, (pixelsPerSecond - 60.0) / 640.0);
    return 0.1 + 1.9 * std::sqrt (r);
}

DragPointer::~DragPointer()
{
    stopListening();
}

void DragPointer::stopListening()
{
    // The SafePointer reads null once the component is deleted, so there is nothing left to
    // unregister from.
    if (auto* c = listenedTo.getComponent())
        c->removeMouseListener (this);
    listenedTo = nullptr;
}

void DragPointer::begin (const juce::MouseEvent& e, bool shouldCapture)
{
    start = last = virtualPos = e.position;
    smoothedDistance = smoothedTime = 0.0;
    lastTimeMs = clockMs();
    if (shouldCapture)
        capture (e);
}

void DragPointer::capture (const juce::MouseEvent& e)
{
    if (captured)
        return;

    // The registration outlasts mouseUp, so repeated drags on one component don't add the listener
    // again.
    if (listenedTo.getComponent() != e.eventComponent)
    {
        stopListening();
        if (e.eventComponent != nullptr)
        {
            e.eventComponent->addMouseListener (this, false);
            listenedTo = e.eventComponent;
        }
    }

    const float scale = globalScale();
    restorePoint = e.source.getScreenPosition();
    if (! isUnity (scale))
        restorePoint /= scale;
    restorePointSet = true;

    captured = true;
    source = e.source;
    source->enableUnboundedMouseMovement (true);
}

juce::MouseEvent DragPointer::follow (const juce::MouseEvent& e, float maxTravel)
{
    const auto d = e.position - last;

    double g = dragGain;
    if (dragSpeedDependent)
    {
        const double now = clockMs();
        const double dt = now - lastTimeMs;
        lastTimeMs = now;
        // Older motion fades with a 70 ms time constant, and a pause of 250 ms or more forgets it.
        // A first move of 7 px in 10 ms measures 700 px/s.
        const double k = dt >= 250.0 ? 0.0 : std::exp (-dt / 70.0);
        smoothedTime = std::min (dt, 250.0) + k * smoothedTime;
        smoothedDistance = (double) d.getDistanceFromOrigin() + k * smoothedDistance;
        const double speed = smoothedTime > 0.0 ? smoothedDistance / (smoothedTime / 1000.0) : 0.0;
        g = speedFactor (speed) * dragGain;
    }
    if (e.mods.isShiftDown())
        g *= 0.1;

    virtualPos += d * (float) g;
    // The raw position is kept, not the virtual one, so the next difference is pure pointer
    // motion.
    last = e.position;

    if (maxTravel > 0.0f)
    {
        // The clamped position is stored, so overshoot doesn't build up and reversing responds at
        // once.
        virtualPos.x = juce::jlimit (start.x - maxTravel, start.x + maxTravel, virtualPos.x);
        virtualPos.y = juce::jlimit (start.y - maxTravel, start.y + maxTravel, virtualPos.y);
    }
    return e.withNewPosition (virtualPos);
}

void DragPointer::mouseUp (const juce::MouseEvent&)
{
    if (! captured)
        return;
    captured = false;
    if (source.has_value())
    {
        source->enableUnboundedMouseMovement (false);
        if (restorePointSet)
        {
            const float scale = globalScale();
            source->setScreenPosition (isUnity (scale) ? restorePoint : restorePoint * scale);
        }
        source->revealCursor();
    }
}
} // namespace brevalon
