// The FX page's timer: the slot and lane level traces, following changes of
// the rack made elsewhere (host, undo, a loaded sound), the glow and pulse of
// the switches, and the page's own rate.

#include "ui/pages/fxrack/FxRackPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/fxrack/FxPictures.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int tallFromHeight = 319;
    constexpr int firstSlotMeter = 12, laneMeterA = 10, laneMeterB = 11;
    constexpr int idleRateCap = 12, tallRateCap = 30;

    // 1000 / min(fps, cap) ms, or 0 (stopped) when the frame rate is not positive.
    int intervalForCap (int cap)
    {
        // At 60 frames per second a cap of 30 gives 33 ms and a cap of 12 gives 83 ms; a frame
        // rate below the cap is used as it is.
        const int fps = frameRate();
        return fps > 0 ? 1000 / std::min (fps, cap) : 0;
    }

    // An interval of 0 has to stop the timer, as startTimer would raise it to 1 ms.
    void restartAt (juce::Timer& timer, int intervalMs)
    {
        if (intervalMs > 0)
            timer.startTimer (intervalMs);
        else
            timer.stopTimer();
    }
} // namespace

float FxRackPage::meterLevel (int index) const
{
    // Each level is read on its own and orders no other memory, so relaxed is enough.
    return processor.meters.levels[(size_t) index].load (std::memory_order_relaxed);
}

float FxRackPage::slotLevel (int slot) const
{
    return meterLevel (firstSlotMeter + slot);
}

// Folds the picture's parameters into one number the timer can compare. Growing weights make the
// position count: 0.5 and 0.2 give 0.5 + 0.74 = 1.24, while swapped they give 2.05.
float FxRackPage::pictureSignatureOf (int slot) const
{
    float signature = 0.0f, weight = 1.0f;
    for (const int index : fxpictures::pictureParameters (slotType (slot)))
    {
        signature += slotParameterValue (slot, index) * weight;
        weight *= 3.7f;
    }
    return signature;
}

void FxRackPage::repaintClipped (juce::Rectangle<int> area)
{
    if (const auto r = area.getIntersection (getLocalBounds()); ! r.isEmpty())
        repaint (r);
}

void FxRackPage::timerCallback()
{
    const double now = ease::clockMs();
    // The cap keeps a long stall from ending a glow in one step. lastTickMs moves on even while
    // the page is hidden, so hidden time is not counted later.
    const float dt = (float) juce::jlimit (0.0, 100.0, now - lastTickMs);
    lastTickMs = now;

    if (isShowing())
        advance (dt);
}

// One tick: notes what changed, records the levels, rebuilds controls, moves the glow and pulse,
// then repaints the whole page if any of these asked for it.
void FxRackPage::advance (float dt)
{
    bool rebuild = false, modeChanged = false, repaintAll = false;
    for (int s = 0; s < slotCount; ++s)
    {
        const auto i = (size_t) s;
        if (const int type = slotType (s), lane = slotLane (s); type != lastSlotType[i] || lane != lastSlotLane[i])
        {
            lastSlotType[i] = type;
            lastSlotLane[i] = lane;
            rebuild = true;
        }
        if (const bool active = isSlotActive (s); active != lastSlotActive[i])
        {
            lastSlotActive[i] = active;
            repaintAll = true;
        }
    }

    if (const int a = activeSlot(); a >= 0 && editorMode >= 0 && editorMode != delayModeOf (a))
        modeChanged = true;

    if (getHeight() >= tallFromHeight)
    {
        // The index moves first, so it points at the entry written in this tick; the one before
        // wraps from 0 to traceLength - 1.
        traceWriteIndex = (traceWriteIndex + 1) % traceLength;
        const auto newest = (size_t) traceWriteIndex;
        const auto previous = (size_t) ((traceWriteIndex + traceLength - 1) % traceLength);
        for (int s = 0; s < slotCount; ++s)
        {
            auto& ring = traceHistory[(size_t) s];
            const int type = slotType (s);
            const float h = type != 0 ? slotLevel (s) : 0.0f;
            const float before = ring[previous];
            ring[newest] = h;
            // A steady level above 0.0005 still counts as dirty, since the trace keeps moving
            // while its value stays the same.
            bool dirty = std::abs (h - before) > 0.0005f || h > 0.0005f;

            const float signature = pictureSignatureOf (s);
            if (signature != pictureSignature[(size_t) s] || fxpictures::pictureAnimates (type))
            {
                pictureSignature[(size_t) s] = signature;
                dirty = true;
            }
            if (dirty)
                repaintClipped (slotTraceBounds (s));
        }
        // Rings 6 and 7 belong to buses A and B, so slot rings must stay below 6.
        traceHistory[6][newest] = meterLevel (laneMeterA);
        traceHistory[7][newest] = meterLevel (laneMeterB);
        repaintClipped (signalArea());

        if (getTimerInterval() >= 34)
            restartAt (*this, intervalForCap (tallRateCap));
    }

    // A rebuild includes the editor, so a mode change in the same tick needs no second one.
    if (rebuild)
    {
        rebuildSlotControls();
        rebuildEditorControls();
        repaintAll = true;
    }
    else if (modeChanged)
    {
        rebuildEditorControls();
        repaintAll = true;
    }

    if (glowLevel > 0.0f)
    {
        // A full glow lasts 200 ms: from 1.0, a tick of 50 ms leaves 0.75.
        glowLevel -= dt / 200.0f;
        if (glowLevel <= 0.0f)
        {
            glowLevel = 0.0f;
            glowTarget = -1;
        }
        repaintAll = true;
    }
    if (pulseLevel > 0.0f)
    {
        pulseLevel -= dt / 800.0f;
        if (pulseLevel <= 0.0f)
        {
            pulseLevel = 0.0f;
            pulseTarget = -1;
        }
        repaintAll = true;
    }

    // Once both animations are over the page returns to its resting rate: 83 ms
    // compact, 33 ms tall (a glow or pulse ran it at the full frame rate).
    if (glowLevel <= 0.0f && pulseLevel <= 0.0f)
    {
        if (getHeight() < tallFromHeight)
        {
            if (getTimerInterval() < 83)
                restartAt (*this, intervalForCap (idleRateCap));
        }
        else if (const int rest = intervalForCap (tallRateCap); rest > 0 && getTimerInterval() < rest)
            restartAt (*this, rest);
    }

    // refreshControlStates stands first because || would skip it whenever repaintAll is already
    // true, leaving the controls' states behind.
    if (refreshControlStates() || repaintAll)
        repaint();
}
} // namespace brevalon
