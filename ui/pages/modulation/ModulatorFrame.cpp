// The panel's frame updates: per-page activity histories and the master
// envelope watch for the page column, the canvas's eased glow and node fade,
// the envelope time window, and a cheap fingerprint of what the current canvas
// shows, so that each frame repaints only the region that moved.
//
// The processor's published values are read without locks; a value torn by
// the audio thread only makes one frame repaint or skip once.

#include "engine/modulation/CurveStore.h"
#include "engine/params/LiveValue.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/modulation/EnvelopeCurveModel.h"
#include "ui/pages/modulation/ModulatorPanel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int historySlots = 64;
    constexpr int tallestWithoutHistory = 318; // px: no room for the previews at or below it
    constexpr float stillThreshold = 0.0005f;
    constexpr int maxTrackerValues = 16;

    // The first destinations of the per-stage curve, node level and node curve blocks.
    constexpr int curveDestinationBase = 1281;
    constexpr int nodeLevelDestinationBase = 1335;
    constexpr int nodeCurveDestinationBase = 1351;
    constexpr float levelWeight = 97.0f;

    constexpr const char* masterEnvelopeIds[] { "master-env-attack", "master-env-decay", "master-env-sustain",
                                                "master-env-release" };

    float relaxed (const std::atomic<float>& value)
    {
        return params::finiteOr (value.load (std::memory_order_relaxed), 0.0f);
    }
} // namespace

void ModulatorPanel::onFrame()
{
    if (! isShowing())
        return;

    if (showActivity && getHeight() > tallestWithoutHistory)
        recordActivity();

    const auto* page = currentPagePointer();
    if (page == nullptr)
        return;
    const auto& e = page->entry;

    // Asked once: the glow and the envelope's fingerprint both need it.
    const bool targetRoutes = e.envelope >= 0 && hasTargetRoutes();

    if (stepCanvasLevels (targetRoutes))
        repaintCanvas();

    if (page->model != nullptr && page->model->hasTimeView())
        followTimeView (*page->model);

    // Painting recounts the routes at the revision it sees.
    if (routeRevisionOf (&processor) != countedRevision)
        repaintArea (pageColumnArea());

    if (e.tracker >= 1)
    {
        std::array<float, maxTrackerValues> values {};
        const int n = trackerVoiceValues (e.tracker, values.data(), maxTrackerValues);
        float sum = (float) n;
        for (int i = 0; i < n; ++i)
            sum += (float) (i + 1) * values[(size_t) i];
        if (std::abs (sum - shownTrackerSum) >= stillThreshold)
        {
            shownTrackerSum = sum;
            repaintCanvas();
        }
        return;
    }

    if (e.envelope < 0)
    {
        if (e.lfo >= 1)
        {
            const float phase = lfoDisplayPhase (e.lfo);
            if (std::abs (phase - shownLfoPhase) >= stillThreshold)
            {
                shownLfoPhase = phase;
                repaintCanvas();
            }
        }
        return;
    }

    followEnvelope (e.envelope, targetRoutes);
}

void ModulatorPanel::recordActivity()
{
    const auto slots = (size_t) historySlots * (size_t) pageCount();
    if (activityHistory.size() != slots)
        activityHistory.assign (slots, 0.0f);

    // The index is kept in 0..63 however it was left, so the slots either side
    // of it never fall outside a page's ring.
    const int write = ((activityWriteIndex + 1) % historySlots + historySlots) % historySlots;
    activityWriteIndex = write;
    const int before = (write + historySlots - 1) % historySlots;
    const int after = (write + 1) % historySlots;

    bool changed = false;
    const auto& display = processor.display;
    for (int i = 0; i < pageCount(); ++i)
    {
        const auto& e = pages[(size_t) i]->entry;
        float v = 0.0f;
        if (e.lfo >= 1)
        {
            if (const int source = e.id.isNotEmpty() ? modSourceIndex (e.id) : -1; source >= 0)
                v = relaxed (processor.matrix.sourceValues[(size_t) source]);
        }
        else if (e.envelope >= 0 && e.envelope < voiceEnvelopeCount)
        {
            v = relaxed (display.envelopes[1][(size_t) e.envelope]);
        }

        auto* ring = activityHistory.data() + (size_t) i * historySlots;
        ring[write] = v;
        if (std::abs (v - ring[before]) > stillThreshold || std::abs (ring[after] - v) > stillThreshold)
            changed = true;
    }

    for (size_t k = 0; k < masterEnvSeen.size(); ++k)
    {
        const auto* p = state.getParameter (masterEnvelopeIds[k]);
        const float v = p != nullptr ? params::finiteOr (p->getValue(), 0.5f) : 0.5f;
        if (v != masterEnvSeen[k])
        {
            masterEnvSeen[k] = v;
            changed = true;
        }
    }

    if (changed)
        repaintArea (pageColumnArea());
}

bool ModulatorPanel::isEditingCurve() const noexcept
{
    return draggedNode >= 0 || draggedSegment >= 1 || groupMoving || bandActive;
}

bool ModulatorPanel::stepCanvasLevels (bool targetRoutes)
{
    bool glowOn = false;
    if (const auto* page = currentPagePointer(); page != nullptr && page->entry.envelope >= 0)
    {
        const int e = page->entry.envelope;
        const auto* model = currentEnvelopeModel();
        glowOn = targetRoutes || (model != nullptr && model->hasStageModulation())
              || (e < voiceEnvelopeCount && processor.display.envelopes[0][(size_t) e].load (std::memory_order_relaxed) >= 0.0f);
    }
    const bool nodesOn = canvasHovered || isEditingCurve() || draggedTarget != noTarget || dropSource.isNotEmpty();

    const bool glowMoved = stepFade (canvasGlow, glowOn);
    const bool fadeMoved = stepFade (nodeFade, nodesOn);
    return glowMoved || fadeMoved;
}

void ModulatorPanel::followTimeView (CurveModel& model)
{
    const bool immediate = isEditingCurve();
    if (! immediate && model.followGrowth())
    {
        repaintCanvas();
        refreshSelection();
    }

    const double now = ease::clockMs();
    const double elapsed = lastFrameMs > 0.0 ? now - lastFrameMs : 0.0;
    lastFrameMs = now;
    if (model.animateView (elapsed, immediate))
        repaintCanvas();

    if (! immediate)
    {
        if (const bool atDefault = model.isViewAtDefault(); atDefault != viewWasDefault)
        {
            viewWasDefault = atDefault;
            refreshSelection();
        }
    }
}

void ModulatorPanel::followEnvelope (int envelope, bool targetRoutes)
{
    // The trace follows the source of the handle or segment under the pointer.
    const int code = hoveredTarget >= 0 ? hoveredTarget : hoveredSegment;
    recordTrace (code >= 1 ? handleSource (code) : juce::String());

    const float fingerprint = envelopeFingerprint (envelope);
    const auto* model = currentEnvelopeModel();
    const float level = envelope < voiceEnvelopeCount ? processor.display.envelopes[0][(size_t) envelope].load (std::memory_order_relaxed)
                                                      : -1.0f;
    const bool still = ! targetRoutes && (model == nullptr || ! model->hasStageModulation()) && tracedSource.isEmpty()
                    && ! (level >= 0.0f) && std::abs (fingerprint - shownEnvelopeSum) < stillThreshold;
    if (still)
        return;
    shownEnvelopeSum = fingerprint;
    repaintCanvas();
}

float ModulatorPanel::envelopeFingerprint (int envelope)
{
    const auto& global = processor.matrix.globalModulation;
    const auto& voices = processor.matrix.displayVoiceModulation;
    const auto bank = [&] (int d)
    {
        if (d < 0 || d >= modulationDestinationCount)
            return 0.0f;
        return relaxed (global[(size_t) d]) + relaxed (voices[(size_t) d]);
    };

    // Every destination has a weight of its own, so a modulation that moves
    // from one destination to another changes the sum.
    float sum = 0.0f;
    float weight = 1.0f;
    const auto add = [&] (int d)
    {
        sum += weight * bank (d);
        weight += 1.0f;
    };

    for (int stage = 0; stage < 3; ++stage)
        add (curveDestinationBase + 3 * envelope + stage);

    const auto& stages = envelopeStageDestinations()[(size_t) juce::jlimit (0, envelopeCount - 1, envelope)];
    // The sustain counts only with a sustain node; its weight is used up either
    // way. Without modulation there is nothing to add, and the node is not looked for.
    if (const float sustain = bank (stages[2]); sustain != 0.0f && sustainNodeIndex() >= 0)
        sum += weight * sustain;
    weight += 1.0f;

    for (const auto& node : processor.curveStore.envelopeNodes (envelope))
    {
        if (node.link < 0 || node.link >= nodeLinkCount)
            continue;
        add (nodeLevelDestinationBase + node.link);
        add (nodeCurveDestinationBase + node.link);
    }

    for (int column : { 0, 1, 3 })
        add (stages[(size_t) column]);

    const float level = envelope < voiceEnvelopeCount ? relaxed (processor.display.envelopes[0][(size_t) envelope]) : 0.0f;
    return levelWeight * level + sum;
}
} // namespace brevalon
